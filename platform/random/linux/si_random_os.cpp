// The operating system's random source.
#include <errno.h>
#include <sys/random.h>

#include "random/si_random_internal.h"

namespace {
// Interrupted reads retried before giving up; getrandom is only interrupted
// while the kernel's pool is still being initialised at boot.
constexpr int MAX_INTERRUPTS = 64;
} // namespace

extern "C" dv_err_t si_random_os_bytes(si_uchar8_t *buf, size_t n)
{
    if (buf == nullptr && n > 0)
        return EINVAL;
    size_t done = 0;
    int interrupts = 0;
    while (done < n) {
        const ssize_t got = getrandom(buf + done, n - done, 0);
        if (got < 0) {
            if (errno == EINTR && ++interrupts < MAX_INTERRUPTS)
                continue;
            return errno;
        }
        if (got == 0)
            return EIO;
        done += (size_t)got;
    }
    return 0;
}
