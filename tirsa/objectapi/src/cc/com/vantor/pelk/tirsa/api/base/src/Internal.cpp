#include "com/vantor/pelk/tirsa/api/base/src/Internal.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

#include "com/vantor/pelk/bexl/sys/system_error.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"

namespace com::vantor::pelk::tirsa::api::base {

namespace {

const std::size_t FLUSH_AT = 1 << 16;

thread_local const bexl::mt::ThreadPool* workerPool = nullptr;

std::string directoryOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

void markWorkerPool(const bexl::mt::ThreadPool* pool)
{
    workerPool = pool;
}

const bexl::mt::ThreadPool* currentWorkerPool()
{
    return workerPool;
}

void throwClassNotFound(const std::string& fq_name)
{
    throw Exception(0, ERROR_CLASS_RESOURCE_UNAVAILABLE, ERROR_FAMILY_INVALID_CLASS, 0, 0,
                    "Class \"" + fq_name + "\" not found.");
}

void CacheFile::create(const std::string& path)
{
    const int made = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (made < 0) {
        const int err = bexl::sys::sys_err_num();
        throw Exception(static_cast<uint32_t>(err), ERROR_CLASS_RESOURCE_UNAVAILABLE,
                        ERROR_FAMILY_FAILED, 0, 0,
                        "Unable to open \"" + path + "\" for writing: "
                            + bexl::sys::sys_err_string(err));
    }
    ::close(made);
}

CacheFile::CacheFile(const std::string& path) : target(path), fd(-1), failed(false) {}

CacheFile::~CacheFile()
{
    if (fd >= 0)
        ::close(fd);
    if (!temp.empty())
        ::unlink(temp.c_str());
}

bool CacheFile::open()
{
    std::string name = target + ".XXXXXX";
    // mkstemp makes the file with mode 0600.
    fd = ::mkstemp(&name[0]);
    if (fd < 0)
        return false;
    temp = name;
    return true;
}

bool CacheFile::flush()
{
    std::size_t done = 0;
    while (done < buffer.size()) {
        const ssize_t n = ::write(fd, buffer.data() + done, buffer.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            failed = true;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    buffer.clear();
    return true;
}

bool CacheFile::write(const std::string& text)
{
    if (failed)
        return false;
    buffer += text;
    return buffer.size() < FLUSH_AT || flush();
}

bool CacheFile::commit()
{
    if (failed || !flush())
        return false;
    if (::fsync(fd) != 0)
        return false;
    const int closing = fd;
    fd = -1;
    if (::close(closing) != 0)
        return false;
    if (::rename(temp.c_str(), target.c_str()) != 0)
        return false;
    temp.clear();
    // The rename itself reaches the disk with the directory.
    const int dir = ::open(directoryOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

}  // namespace com::vantor::pelk::tirsa::api::base
