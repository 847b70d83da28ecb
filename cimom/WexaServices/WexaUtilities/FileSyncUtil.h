// FileSyncUtil: the durable road by which whole files are replaced. A new
// version goes to a file created exclusively beside the target, is synced,
// renamed over the target in one step, and the directory is synced, so that
// a crash leaves either the old file or the new one whole.
// No state; callable from any thread.
#ifndef FILESYNCUTIL_H
#define FILESYNCUTIL_H

#include <sys/types.h>

#include <cstddef>

#include "WXNString.h"

namespace FileSyncUtil {

// The directory part of path with its trailing "/", or "" for a bare name.
WXNString directoryOf(const WXNString& path);

// 8 characters of [a-z0-9] drawn from the entropy source, then ".tmp";
// false when too few random bytes came back.
bool randomTmpName(WXNString& name);

// Creates path for writing, refusing an existing file or a symbolic link.
// The file descriptor, or -1 with errno set.
int createExclusive(const WXNString& path, mode_t mode);

// Opens path with flags (O_CREAT added), creating it owner-only (0600)
// whatever the umask; a file of the caller's that was readable by others
// is made owner-only too. The file descriptor, or -1 with errno set.
int openOwnerOnly(const WXNString& path, int flags);

// Writes all n bytes; false with errno set on failure (ENOSPC for a write
// that writes nothing).
bool writeAll(int fd, const unsigned char* data, size_t n);

// Sets the file's mode to 0600 and syncs its data; false when the file
// cannot be opened (or is a symbolic link) or the sync fails.
bool secureAndSync(const WXNString& path);

// Renames from over to, then syncs to's directory; 0 or the rename's errno.
int renameDurably(const WXNString& from, const WXNString& to);

// Syncs the directory holding path; errors are ignored.
void syncDirectoryOf(const WXNString& path);

}  // namespace FileSyncUtil

#endif
