#include "FileSyncUtil.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include "WXNEntropy.h"

namespace FileSyncUtil {

namespace {

const char* cstr(const WXNString& s) { return s.buffer() != nullptr ? s.buffer() : ""; }

}  // namespace

WXNString directoryOf(const WXNString& path)
{
    const char* p = cstr(path);
    size_t cut = 0;
    for (size_t i = 0; i < path.length(); ++i)
        if (p[i] == '/')
            cut = i + 1;
    return cut == 0 ? WXNString("") : WXNString(p, cut);
}

bool randomTmpName(WXNString& name)
{
    WXNEntropy source;
    WXNSecureBuffer bytes = source.entropy(8);
    if (bytes.size() < 8)
        return false;
    char text[13];
    for (int i = 0; i < 8; ++i) {
        unsigned v = bytes.buffer()[i] % 36u;
        text[i] = static_cast<char>(v < 26 ? 'a' + v : '0' + (v - 26));
    }
    text[8] = '\0';
    name = WXNString(text) + ".tmp";
    return true;
}

int createExclusive(const WXNString& path, mode_t mode)
{
    int fd;
    do {
        fd = ::open(cstr(path), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

int openOwnerOnly(const WXNString& path, int flags)
{
    int fd;
    do {
        fd = ::open(cstr(path), flags | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return -1;
    struct stat st;
    // Someone else's file keeps its mode: only its owner may change it.
    if (::fstat(fd, &st) == 0 && st.st_uid == ::geteuid() &&
        (st.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        ::fchmod(fd, st.st_mode & S_IRWXU);
    return fd;
}

bool writeAll(int fd, const unsigned char* data, size_t n)
{
    while (n > 0) {
        ssize_t w = ::write(fd, data, n);
        if (w < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // Nothing written of something is a full device, never a retry.
        if (w == 0) {
            errno = ENOSPC;
            return false;
        }
        data += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

bool secureAndSync(const WXNString& path)
{
    int fd = ::open(cstr(path), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0 && ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

int renameDurably(const WXNString& from, const WXNString& to)
{
    if (::rename(cstr(from), cstr(to)) != 0)
        return errno;
    syncDirectoryOf(to);
    return 0;
}

void syncDirectoryOf(const WXNString& path)
{
    WXNString dir = directoryOf(path);
    int fd = ::open(dir.isNull() ? "." : cstr(dir), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace FileSyncUtil
