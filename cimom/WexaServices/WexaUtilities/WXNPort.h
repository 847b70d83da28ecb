// WXNPort: the operating-system calls that the server side keeps behind one
// face. File operations return 0 or the system's error number and never
// raise. All may be used from any thread; a MuxHolder belongs to one scope.
#ifndef WXNPORT_H
#define WXNPORT_H

#include <stdint.h>

#include "WXNString.h"

class CI_Mutex;

namespace WXNPort {

const int SI_RUSR = 0400;
const int SI_WUSR = 0200;
const int SI_RGRP = 040;
const int SI_ROTH = 04;
const int SI_O_RDONLY = 0;
const int SI_O_RDWR = 02;
const int SI_O_CREAT = 0100;
const int SI_O_TRUNC = 01000;

// File extension of a provider library.
extern const WXNString providerLibraryExt;

// rename(2); an existing target is replaced.
int renameFile(const char* from, const char* to);
// unlink(2), retried after making the file owner-writable when refused
// with EACCES. 22 (EINVAL) for a null path.
int deleteFile(const char* path);
// One directory, mode 0755. 22 for a null path.
int mkdir(const char* path);
// chown(2): 0, or -1 with errno set.
int changeFileOwner(const char* path, uint32_t uid, uint32_t gid);
// fsync(2) of the descriptor.
int fsync(int fd);
// The running program's own handle from the dynamic loader.
void* getModuleHandle();
// Blocks the calling thread for good.
[[noreturn]] void blockForever();

// Holds a class-library mutex locked for its own lifetime; not owned.
class MuxHolder {
public:
    explicit MuxHolder(CI_Mutex* mu);
    ~MuxHolder() noexcept(false);

private:
    MuxHolder() = delete;
    MuxHolder(const MuxHolder&) = delete;
    MuxHolder& operator=(const MuxHolder&) = delete;

    CI_Mutex* mu;
};

}  // namespace WXNPort

#endif
