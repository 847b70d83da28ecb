// libFuzzer target for the site master key file: each input is written as
// the key file (only its owner may read it) and a crypto context is made
// from it. Anything but a well-formed record must fail with a class-library
// exception, never read past the record or crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "CI_CryptoPtr_U.h"
#include "CI_Exception.h"
#include "CI_String.h"

namespace {

std::string keyFile;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    char dir[] = "/tmp/fuzz_site_key.XXXXXX";
    if (mkdtemp(dir) == nullptr)
        std::abort();
    keyFile = std::string(dir) + "/imk.dat";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    int fd = open(keyFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        std::abort();
    size_t at = 0;
    while (at < size) {
        ssize_t n = write(fd, data + at, size - at);
        if (n <= 0)
            std::abort();
        at += static_cast<size_t>(n);
    }
    close(fd);
    try {
        CI_CryptoPtr_U ptr(CI_String("fuzz application"), CI_String(keyFile.c_str()));
        (void)ptr.get();
    } catch (CI_Exception const&) {
    }
    return 0;
}
