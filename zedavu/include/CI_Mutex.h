// CI_Mutex, CI_Mutex_Untracked and their scope guards CI_Locked_ and
// CI_Locked_Untracked_: thin classes over the portability layer's mutexes.
//
// CI_Mutex is the layer's tracked mutex: while held it is entered in the
// holder's lock table, so lock tables can be dumped and a thread that ends
// holding it is caught. It is not recursive. CI_Mutex_Untracked never shows
// in a lock table; it is for bookkeeping that must stay out of them (the
// thread registry).
//
// Every platform failure raises CI_ExFatal with the platform's error number;
// only tryLock's EBUSY is an ordinary answer (false). Guards unlock when they
// go out of scope, also while an exception passes.
#ifndef CI_MUTEX_H
#define CI_MUTEX_H

#include "dv_si_mutex.h"
#include "dv_si_types.h"

class CI_Condition;

class CI_Mutex {
public:
    CI_Mutex();
    CI_Mutex(CI_Mutex const&) = delete;
    CI_Mutex& operator=(CI_Mutex const&) = delete;
    virtual ~CI_Mutex() noexcept(false);

    void lock() const;
    void unlock() const;
    // True when taken; false when held elsewhere.
    dv_bool_t tryLock() const;

private:
    friend class CI_Condition;
    mutable si_mutex_t _mutex;
};

class CI_Mutex_Untracked {
public:
    CI_Mutex_Untracked();
    CI_Mutex_Untracked(CI_Mutex_Untracked const&) = delete;
    CI_Mutex_Untracked& operator=(CI_Mutex_Untracked const&) = delete;
    virtual ~CI_Mutex_Untracked() noexcept(false);

    void lock() const;
    void unlock() const;
    dv_bool_t tryLock() const;

private:
    mutable si_mutex_untracked_t _mutex;
};

// Holds the mutex from construction to the end of its scope. The pointer
// forms must not be given null.
class CI_Locked_ {
public:
    explicit CI_Locked_(CI_Mutex const& mu) : _mutex(&mu) { _mutex->lock(); }
    explicit CI_Locked_(CI_Mutex const* mu) : _mutex(mu) { _mutex->lock(); }
    CI_Locked_(CI_Locked_ const&) = delete;
    CI_Locked_& operator=(CI_Locked_ const&) = delete;
    ~CI_Locked_() noexcept(false)
    {
        if (_mutex != nullptr)
            _mutex->unlock();
    }

private:
    CI_Mutex const* _mutex;
};

class CI_Locked_Untracked_ {
public:
    explicit CI_Locked_Untracked_(CI_Mutex_Untracked const& mu) : _mutex(&mu)
    {
        _mutex->lock();
    }
    CI_Locked_Untracked_(CI_Locked_Untracked_ const&) = delete;
    CI_Locked_Untracked_& operator=(CI_Locked_Untracked_ const&) = delete;
    ~CI_Locked_Untracked_() noexcept(false)
    {
        if (_mutex != nullptr)
            _mutex->unlock();
    }

private:
    CI_Mutex_Untracked const* _mutex;
};

#endif
