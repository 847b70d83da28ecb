#include "com/vantor/pelk/tirsa/oopp/ipc/tcp/ConnectionSecret.h"

#include <errno.h>
#include <unistd.h>

#include <cstring>
#include <mutex>
#include <utility>

#include "dv_si_random.h"
#include "com/vantor/pelk/tirsa/oopp/ipc/IpcException.h"

namespace com::vantor::pelk::tirsa::oopp::ipc::tcp {

namespace {

const char DIGIT[] = "0123456789abcdef";

bool isDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

std::mutex hostLock;
ConnectionSecretRef& hostSlot()
{
    static ConnectionSecretRef slot;
    return slot;
}

}  // namespace

void wipe(void* bytes, std::size_t n)
{
    volatile unsigned char* p = static_cast<volatile unsigned char*>(bytes);
    while (n--)
        *p++ = 0;
}

ConnectionSecret::ConnectionSecret()
{
    std::memset(framed, 0, sizeof framed);
    framed[DIGITS] = '\x04';
}

ConnectionSecret::~ConnectionSecret()
{
    wipe(framed, sizeof framed);
}

ConnectionSecretRef ConnectionSecret::generate()
{
    unsigned char raw[BYTES];
    if (dv_si_srandom(raw, BYTES) != 0) {
        wipe(raw, sizeof raw);
        throw IpcException("no random data for the connection secret");
    }
    ConnectionSecret* s = new ConnectionSecret();
    for (std::size_t i = 0; i < BYTES; ++i) {
        s->framed[2 * i] = DIGIT[raw[i] >> 4];
        s->framed[2 * i + 1] = DIGIT[raw[i] & 0xf];
    }
    wipe(raw, sizeof raw);
    return ConnectionSecretRef(s);
}

ConnectionSecretRef ConnectionSecret::fromDigits(const char* text, std::size_t length)
{
    while (length > 0 && (text[length - 1] == '\n' || text[length - 1] == '\r'))
        --length;
    bool good = length == DIGITS;
    for (std::size_t i = 0; good && i < DIGITS; ++i)
        good = isDigit(text[i]);
    if (!good)
        throw IpcException("malformed connection secret");
    ConnectionSecret* s = new ConnectionSecret();
    std::memcpy(s->framed, text, DIGITS);
    return ConnectionSecretRef(s);
}

ConnectionSecretRef ConnectionSecret::readLine(int fd)
{
    char line[DIGITS + 2];
    std::size_t got = 0;
    while (got < sizeof line) {
        const ssize_t n = ::read(fd, line + got, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        if (line[got++] == '\n')
            break;
    }
    try {
        ConnectionSecretRef s = fromDigits(line, got);
        wipe(line, sizeof line);
        return s;
    } catch (...) {
        wipe(line, sizeof line);
        throw;
    }
}

bool ConnectionSecret::matches(const char* received, std::size_t length) const
{
    if (length != MESSAGE)
        return false;
    unsigned char diff = 0;
    for (std::size_t i = 0; i < MESSAGE; ++i)
        diff |= static_cast<unsigned char>(received[i] ^ framed[i]);
    return diff == 0;
}

void ConnectionSecret::writeLine(int fd) const
{
    char line[DIGITS + 1];
    std::memcpy(line, framed, DIGITS);
    line[DIGITS] = '\n';
    std::size_t done = 0;
    while (done < sizeof line) {
        const ssize_t n = ::write(fd, line + done, sizeof line - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    wipe(line, sizeof line);
    if (done != sizeof line)
        throw IpcException("could not hand the connection secret over");
}

void ConnectionSecret::setHostSecret(const ConnectionSecretRef& s)
{
    ConnectionSecretRef old(s);
    std::lock_guard<std::mutex> hold(hostLock);
    std::swap(old, hostSlot());
}

ConnectionSecretRef ConnectionSecret::hostSecret()
{
    std::lock_guard<std::mutex> hold(hostLock);
    return hostSlot();
}

}  // namespace com::vantor::pelk::tirsa::oopp::ipc::tcp
