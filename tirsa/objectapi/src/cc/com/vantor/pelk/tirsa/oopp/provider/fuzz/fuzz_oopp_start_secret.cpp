// libFuzzer target of the provider host's first line of standard input: the
// bytes go through a pipe to OOPP::readStartSecret, which must take a
// secret exactly when they begin with 64 lower-case hexadecimal digits and
// a line feed, hand back those digits, and leave every byte after the one
// that decided on the pipe.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "com/vantor/pelk/tirsa/oopp/ipc/tcp/ConnectionSecret.h"
#include "com/vantor/pelk/tirsa/oopp/provider/OOPP.h"

namespace {

namespace tcp = com::vantor::pelk::tirsa::oopp::ipc::tcp;

bool digit(uint8_t c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // What one pipe holds without a reader.
    if (size > 60000)
        size = 60000;
    int fds[2];
    if (::pipe(fds) != 0)
        std::abort();
    ::fcntl(fds[1], F_SETPIPE_SZ, 65536);
    if (size > 0 && ::write(fds[1], data, size) != static_cast<ssize_t>(size))
        std::abort();
    ::close(fds[1]);

    const tcp::ConnectionSecretRef secret = com::vantor::pelk::tirsa::oopp::provider::OOPP::readStartSecret(fds[0]);

    // The byte that decides: the first that does not fit, or the line feed.
    size_t used = 0;
    while (used < size && used < tcp::ConnectionSecret::DIGITS && digit(data[used]))
        ++used;
    const bool valid = used == tcp::ConnectionSecret::DIGITS && size > used && data[used] == '\n';
    used = used < size ? used + 1 : size;
    if (valid != !!secret)
        std::abort();
    if (secret && std::memcmp(secret->message(), data, tcp::ConnectionSecret::DIGITS) != 0)
        std::abort();
    std::string rest;
    char buf[4096];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;)
        rest.append(buf, static_cast<size_t>(n));
    ::close(fds[0]);
    if (rest != std::string(reinterpret_cast<const char*>(data) + used, size - used))
        std::abort();
    return 0;
}
