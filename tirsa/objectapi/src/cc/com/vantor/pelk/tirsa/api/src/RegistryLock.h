// The session registry's one recursive process-wide lock, held for a
// scope. Private to the library.
#ifndef COM_VANTOR_PELK_TIRSA_API_SRC_REGISTRYLOCK_H
#define COM_VANTOR_PELK_TIRSA_API_SRC_REGISTRYLOCK_H

#include "com/vantor/pelk/bexl/mt/CriticalSection.h"
#include "com/vantor/pelk/bexl/mt/MutexHolder.h"

namespace com::vantor::pelk::tirsa::api {

// Made on first use and kept to process exit.
const bexl::mt::CriticalSection& getLocker();

class RegistryLock {
public:
    RegistryLock() : holder(getLocker().acquire()) {}
    RegistryLock(const RegistryLock&) = delete;
    RegistryLock& operator=(const RegistryLock&) = delete;
    void release() { holder.release(true); }

private:
    bexl::mt::MutexHolder<bexl::mt::CriticalSection> holder;
};

}  // namespace com::vantor::pelk::tirsa::api

#endif
