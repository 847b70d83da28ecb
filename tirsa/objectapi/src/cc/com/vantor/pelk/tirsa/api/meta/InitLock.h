// com::vantor::pelk::tirsa::api::meta::InitLock: holds, for its scope, the
// one process-wide recursive lock under which every lazily completed piece
// of metadata is built. A thread that holds it may take it again; a holder
// belongs to one thread.
#ifndef COM_VANTOR_PELK_TIRSA_API_META_INITLOCK_H
#define COM_VANTOR_PELK_TIRSA_API_META_INITLOCK_H

namespace com::vantor::pelk::tirsa::api::meta {

class InitLock {
public:
    InitLock();
    InitLock(const InitLock&) = delete;
    InitLock& operator=(const InitLock&) = delete;
    ~InitLock();
};

}  // namespace com::vantor::pelk::tirsa::api::meta

#endif
