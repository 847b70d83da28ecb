#include "WXNPort.h"

#include <dlfcn.h>
#include <errno.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include "CI_Mutex.h"
#include "dv_si_time.h"

namespace WXNPort {

const WXNString providerLibraryExt("so");

int renameFile(const char* from, const char* to)
{
    if (::rename(from, to) == 0)
        return 0;
    return errno;
}

int deleteFile(const char* path)
{
    if (path == nullptr)
        return EINVAL;
    if (::unlink(path) == 0)
        return 0;
    int rc = errno;
    if (rc != EACCES)
        return rc;
    // A read-only file refused the unlink: make it writable and try once more.
    if (::chmod(path, S_IWUSR) != 0)
        return errno;
    if (::unlink(path) != 0)
        return errno;
    return 0;
}

int mkdir(const char* path)
{
    if (path == nullptr)
        return EINVAL;
    if (::mkdir(path, 0755) == 0)
        return 0;
    return errno;
}

int changeFileOwner(const char* path, uint32_t uid, uint32_t gid)
{
    return ::chown(path, static_cast<uid_t>(uid), static_cast<gid_t>(gid));
}

int fsync(int fd)
{
    if (::fsync(fd) == 0)
        return 0;
    return errno;
}

void* getModuleHandle()
{
    return ::dlopen(nullptr, RTLD_LAZY);
}

void blockForever()
{
    const si_timespec_t year = {31536000, 0};
    for (;;)
        dv_si_nanosleep(&year, nullptr);
}

MuxHolder::MuxHolder(CI_Mutex* m) : mu(m)
{
    mu->lock();
}

MuxHolder::~MuxHolder() noexcept(false)
{
    CI_Mutex* held = mu;
    mu = nullptr;
    held->unlock();
}

}  // namespace WXNPort
