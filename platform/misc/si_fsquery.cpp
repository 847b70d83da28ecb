// File-system and path queries: directories, file facts, canonical paths,
// the program's own path and the mount point of a file.
#include <errno.h>
#include <limits.h>
#include <mntent.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mutex>
#include <string>

#define DV_SI_ERROR_NO_STATIC_REGISTRARS
#include "dv_si_error.h"
#include "dv_si_fsquery.h"
#include "misc/si_fsquery_internal.h"

namespace {

const char *const kDefaultMountTable = "/proc/mounts";
// dv_si_getfs reads mount entries with a line buffer of this size.
const size_t kMountLineMax = 8192;

std::mutex mount_table_lock;
std::string mount_table = kDefaultMountTable;

std::string current_mount_table()
{
    std::lock_guard<std::mutex> hold(mount_table_lock);
    return mount_table;
}

// Copies src into dst (size bytes with the NUL); true when all of it fitted.
bool copy_cut(char *dst, size_t size, const char *src)
{
    size_t n = strlen(src);
    if (n < size) {
        memcpy(dst, src, n + 1);
        return true;
    }
    memcpy(dst, src, size - 1);
    dst[size - 1] = '\0';
    return false;
}

} // namespace

extern "C" {

dv_err_t si_fsquery_set_mount_table(const char *path)
{
    try {
        std::lock_guard<std::mutex> hold(mount_table_lock);
        mount_table = path != nullptr ? path : kDefaultMountTable;
    } catch (...) {
        return ENOMEM;
    }
    return 0;
}

dv_err_t dv_si_isdir(const char *path)
{
    if (path == nullptr)
        return EINVAL;
    struct stat st;
    if (stat(path, &st) != 0)
        return errno;
    return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
}

dv_err_t si_fstat(const char *path, si_fstat_t *filestat)
{
    if (path == nullptr || filestat == nullptr)
        return EINVAL;
    struct stat st;
    if (stat(path, &st) != 0)
        return errno;
    filestat->st_dev = st.st_dev;
    filestat->st_mtim = st.st_mtime;
    filestat->st_size = static_cast<size_t>(st.st_size);
    return 0;
}

dv_err_t dv_si_getcryptodata_(const char *path, si_cryptodata_t *filestat)
{
    if (path == nullptr || filestat == nullptr)
        return EINVAL;
    struct stat st;
    if (stat(path, &st) != 0)
        return errno;
    filestat->st_ino = st.st_ino;
    filestat->st_dev = st.st_dev;
    return 0;
}

dv_err_t dv_si_getrealpath(const char *path, size_t realPathLen, char *realPath)
{
    if (path == nullptr || realPath == nullptr || realPathLen == 0 ||
        strlen(path) >= SI_REALPATH_MAX)
        return EINVAL;
    // realpath writes up to PATH_MAX bytes into a caller's buffer.
    static_assert(PATH_MAX <= SI_REALPATH_MAX, "realpath buffer too small");
    char resolved[SI_REALPATH_MAX];
    if (realpath(path, resolved) == nullptr)
        return errno;
    return copy_cut(realPath, realPathLen, resolved) ? 0 : MISC_ETRUNCATED;
}

dv_err_t dv_si_getprocesspath(char *pathBuf, size_t len)
{
    if (pathBuf == nullptr || len == 0)
        return EINVAL;
    char link[SI_REALPATH_MAX];
    ssize_t n = readlink("/proc/self/exe", link, sizeof link - 1);
    if (n < 0)
        return errno;
    if (static_cast<size_t>(n) >= len)
        return MISC_ETRUNCATED;
    link[n] = '\0';
    return dv_si_getrealpath(link, len, pathBuf);
}

dv_err_t dv_si_getfs(const char *filespec, char *buffer, size_t buflen)
{
    if (buffer == nullptr || buflen == 0)
        return EINVAL;
    struct stat file;
    if (filespec == nullptr || stat(filespec, &file) != 0)
        return -1;

    std::string table;
    try {
        table = current_mount_table();
    } catch (...) {
        return ENOMEM;
    }
    FILE *mounts = setmntent(table.c_str(), "r");
    if (mounts == nullptr)
        return -1;

    char *line = static_cast<char *>(malloc(kMountLineMax));
    if (line == nullptr) {
        endmntent(mounts);
        return ENOMEM;
    }
    dv_err_t result = -1;
    struct mntent entry;
    while (getmntent_r(mounts, &entry, line, static_cast<int>(kMountLineMax)) != nullptr) {
        struct stat dir;
        if (stat(entry.mnt_dir, &dir) != 0)
            continue;
        if (dir.st_dev == file.st_dev) {
            result = copy_cut(buffer, buflen, entry.mnt_dir) ? 0 : E2BIG;
            break;
        }
    }
    free(line);
    endmntent(mounts);
    return result;
}

} // extern "C"
