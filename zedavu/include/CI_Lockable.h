// CI_Lockable: an object that is both reference counted and a mutex.
//
// Both bases are virtual, so a class that reaches them along several paths
// still has one count and one mutex; any code may lock a lockable object
// directly, for example with a CI_Locked_ on the object itself. Destruction
// destroys the mutex first, then the counted base, which raises the fatal
// "_refc != 0" assertion if references are left.
#ifndef CI_LOCKABLE_H
#define CI_LOCKABLE_H

#include "CI_Mutex.h"
#include "CI_RefCounted.h"

class CI_Lockable : public virtual CI_RefCounted_PRIVATE_, public virtual CI_Mutex {
public:
    CI_Lockable() {}

protected:
    ~CI_Lockable() noexcept(false) override {}
};

#endif
