// CI_Closure and its templates: the unit of work of threads, queues, the
// shutdown registry and thread-specific destructors.
//
// A closure is a counted, lockable heap object that binds a function (or an
// object and a member function) to arguments kept by value, and runs it when
// apply is called. Handing a closure to a thread, a queue, the shutdown
// registry or CI_Thread::registerDestructor hands over the caller's
// reference; whoever runs or discards it detaches it. A member-function
// closure neither counts nor owns its object.
//
// Plain and member closures let exceptions of the bound function pass out of
// apply. Result closures (CI_ClosureR_ family) and completion closures
// (CI_ClosureS_ family) capture anything raised and re-raise a copy on every
// result / waitForCompletion; any number of threads may wait on one closure.
// A timed wait that ends first raises a CI_ExWarning with error 62 (ETIME)
// and leaves the closure as it was. Each of these is applied once.
#ifndef CI_CLOSURE_H
#define CI_CLOSURE_H

#include "CI_Condition.h"
#include "CI_Lockable.h"
#include "CI_String.h"
#include "dv_si_thread.h"
#include "dv_si_types.h"

class CI_Exception;
class CI_Time;

class CI_Closure : public CI_Lockable {
public:
    CI_Closure(CI_Closure const&) = delete;
    CI_Closure& operator=(CI_Closure const&) = delete;

    virtual void apply() = 0;
    // Diagnostic name: the mangled type name, "@" and the address.
    virtual CI_String asString(CI_String const& s = CI_String()) const;

protected:
    CI_Closure() {}
    ~CI_Closure() noexcept(false) override {}

    // Helpers of the result and completion families, kept out of line.
    // The exception in flight as a new class-library exception.
    static CI_Exception* captureCurrent_();
    [[noreturn]] static void raiseCaptured_(CI_Exception const* ex);
    static void deleteCaptured_(CI_Exception* ex) noexcept;
    // Waits, holding this closure's mutex, until done is set; with a limit
    // raises the ETIME warning when it passes first.
    void waitDone_(CI_Condition const& cond, dv_bool_t const& done,
                   CI_Time const* limit) const;
    // Sets done and wakes every waiter, under this closure's mutex.
    void setDone_(CI_Condition const& cond, dv_bool_t& done);
};

template <class F>
class CI_Closure_ : public CI_Closure {
protected:
    explicit CI_Closure_(F fp) : _fp(fp) {}
    ~CI_Closure_() noexcept(false) override {}
    F _fp;
};

// Plain functions.

class CI_Closure0 : public CI_Closure_<void (*)()> {
public:
    explicit CI_Closure0(void (*fp)()) : CI_Closure_<void (*)()>(fp) {}
    void apply() override { this->_fp(); }

protected:
    ~CI_Closure0() noexcept(false) override {}
};

template <class A1>
class CI_Closure1 : public CI_Closure_<void (*)(A1)> {
public:
    CI_Closure1(void (*fp)(A1), A1 a1) : CI_Closure_<void (*)(A1)>(fp), _a1(a1) {}
    void apply() override { this->_fp(_a1); }

protected:
    ~CI_Closure1() noexcept(false) override {}
    A1 _a1;
};

template <class A1, class A2>
class CI_Closure2 : public CI_Closure_<void (*)(A1, A2)> {
public:
    CI_Closure2(void (*fp)(A1, A2), A1 a1, A2 a2)
        : CI_Closure_<void (*)(A1, A2)>(fp), _a1(a1), _a2(a2) {}
    void apply() override { this->_fp(_a1, _a2); }

protected:
    ~CI_Closure2() noexcept(false) override {}
    A1 _a1;
    A2 _a2;
};

template <class A1, class A2, class A3>
class CI_Closure3 : public CI_Closure_<void (*)(A1, A2, A3)> {
public:
    CI_Closure3(void (*fp)(A1, A2, A3), A1 a1, A2 a2, A3 a3)
        : CI_Closure_<void (*)(A1, A2, A3)>(fp), _a1(a1), _a2(a2), _a3(a3) {}
    void apply() override { this->_fp(_a1, _a2, _a3); }

protected:
    ~CI_Closure3() noexcept(false) override {}
    A1 _a1;
    A2 _a2;
    A3 _a3;
};

// Member functions; a pointer to a virtual member dispatches on the dynamic
// type of the object.

template <class T, class F>
class CI_ClosureM_ : public CI_Closure_<F> {
protected:
    CI_ClosureM_(T* obj, F fp) : CI_Closure_<F>(fp), _obj(obj) {}
    ~CI_ClosureM_() noexcept(false) override {}
    T* _obj;
};

template <class T>
class CI_ClosureM0 : public CI_ClosureM_<T, void (T::*)()> {
public:
    CI_ClosureM0(T* obj, void (T::*fp)()) : CI_ClosureM_<T, void (T::*)()>(obj, fp) {}
    void apply() override
    {
        T* obj = this->_obj;
        void (T::*fp)() = this->_fp;
        (obj->*fp)();
    }

protected:
    ~CI_ClosureM0() noexcept(false) override {}
};

template <class T, class A1>
class CI_ClosureM1 : public CI_ClosureM_<T, void (T::*)(A1)> {
public:
    CI_ClosureM1(T* obj, void (T::*fp)(A1), A1 a1)
        : CI_ClosureM_<T, void (T::*)(A1)>(obj, fp), _a1(a1) {}
    void apply() override
    {
        T* obj = this->_obj;
        void (T::*fp)(A1) = this->_fp;
        (obj->*fp)(_a1);
    }

protected:
    ~CI_ClosureM1() noexcept(false) override {}
    A1 _a1;
};

template <class T, class A1, class A2>
class CI_ClosureM2 : public CI_ClosureM_<T, void (T::*)(A1, A2)> {
public:
    CI_ClosureM2(T* obj, void (T::*fp)(A1, A2), A1 a1, A2 a2)
        : CI_ClosureM_<T, void (T::*)(A1, A2)>(obj, fp), _a1(a1), _a2(a2) {}
    void apply() override
    {
        T* obj = this->_obj;
        void (T::*fp)(A1, A2) = this->_fp;
        (obj->*fp)(_a1, _a2);
    }

protected:
    ~CI_ClosureM2() noexcept(false) override {}
    A1 _a1;
    A2 _a2;
};

// Result closures: apply stores the function's value, or captures what it
// raised; result waits for either.

template <class F, class R>
class CI_ClosureR_ : public CI_Closure_<F> {
public:
    // Waits until done; re-raises the captured exception, else the result.
    virtual R const& result()
    {
        this->waitDone_(_cond, _done, nullptr);
        if (_ex != nullptr)
            CI_Closure::raiseCaptured_(_ex);
        return _result;
    }
    // The same within a limit; ETIME warning when it passes first.
    virtual R const& result(CI_Time const& limit)
    {
        this->waitDone_(_cond, _done, &limit);
        if (_ex != nullptr)
            CI_Closure::raiseCaptured_(_ex);
        return _result;
    }

protected:
    explicit CI_ClosureR_(F fp)
        : CI_Closure_<F>(fp), _result(), _ex(nullptr),
          _cond(static_cast<CI_Mutex const&>(*this)), _done(0) {}
    ~CI_ClosureR_() noexcept(false) override { CI_Closure::deleteCaptured_(_ex); }

    virtual void markDone() { this->setDone_(_cond, _done); }
    // Supplies a result other than the function's value.
    virtual void resultIs(R const& r)
    {
        CI_Locked_ g(static_cast<CI_Mutex const&>(*this));
        _result = r;
        _done = 1;
        _cond.broadcast();
    }

    R _result;
    CI_Exception* _ex;
    CI_Condition _cond;
    dv_bool_t _done;
};

template <class A1, class R>
class CI_Closure1R : public CI_ClosureR_<R (*)(A1), R> {
public:
    CI_Closure1R(R (*fp)(A1), A1 a1) : CI_ClosureR_<R (*)(A1), R>(fp), _a1(a1) {}
    // The function runs without this closure's mutex held.
    void apply() override
    {
        try {
            this->_result = this->_fp(_a1);
        } catch (...) {
            this->_ex = CI_Closure::captureCurrent_();
        }
        this->markDone();
    }

protected:
    ~CI_Closure1R() noexcept(false) override {}
    A1 _a1;
};

template <class R>
class CI_Closure0R : public CI_ClosureR_<R (*)(), R> {
public:
    explicit CI_Closure0R(R (*fp)()) : CI_ClosureR_<R (*)(), R>(fp) {}
    void apply() override
    {
        try {
            this->_result = this->_fp();
        } catch (...) {
            this->_ex = CI_Closure::captureCurrent_();
        }
        this->markDone();
    }

protected:
    ~CI_Closure0R() noexcept(false) override {}
};

// Completion closures: as the result closures without a result.

template <class F>
class CI_ClosureS_ : public CI_Closure_<F> {
public:
    void waitForCompletion()
    {
        this->waitDone_(_cond, _done, nullptr);
        if (_ex != nullptr)
            CI_Closure::raiseCaptured_(_ex);
    }
    virtual void waitForCompletion(CI_Time const& limit)
    {
        this->waitDone_(_cond, _done, &limit);
        if (_ex != nullptr)
            CI_Closure::raiseCaptured_(_ex);
    }

protected:
    explicit CI_ClosureS_(F fp)
        : CI_Closure_<F>(fp), _ex(nullptr),
          _cond(static_cast<CI_Mutex const&>(*this)), _done(0) {}
    ~CI_ClosureS_() noexcept(false) override { CI_Closure::deleteCaptured_(_ex); }

    virtual void markDone() { this->setDone_(_cond, _done); }

    CI_Exception* _ex;
    CI_Condition _cond;
    dv_bool_t _done;
};

class CI_Closure0S : public CI_ClosureS_<void (*)()> {
public:
    explicit CI_Closure0S(void (*fp)()) : CI_ClosureS_<void (*)()>(fp) {}
    void apply() override
    {
        try {
            this->_fp();
        } catch (...) {
            this->_ex = CI_Closure::captureCurrent_();
        }
        this->markDone();
    }

protected:
    ~CI_Closure0S() noexcept(false) override {}
};

template <class T, class F>
class CI_ClosureMS_ : public CI_ClosureS_<F> {
protected:
    CI_ClosureMS_(T* obj, F fp) : CI_ClosureS_<F>(fp), _obj(obj) {}
    ~CI_ClosureMS_() noexcept(false) override {}
    T* _obj;
};

template <class T>
class CI_ClosureM0S : public CI_ClosureMS_<T, void (T::*)()> {
public:
    CI_ClosureM0S(T* obj, void (T::*fp)()) : CI_ClosureMS_<T, void (T::*)()>(obj, fp) {}
    void apply() override
    {
        T* obj = this->_obj;
        void (T::*fp)() = this->_fp;
        try {
            (obj->*fp)();
        } catch (...) {
            this->_ex = CI_Closure::captureCurrent_();
        }
        this->markDone();
    }

protected:
    ~CI_ClosureM0S() noexcept(false) override {}
};

// Runs a thread-specific-data destructor on the calling thread's value for
// the key; a thread without a value calls nothing.
class CI_TSDClosure : public CI_Closure_<void (*)(void*)> {
public:
    CI_TSDClosure(void (*fp)(void*), si_thread_key_t key, CI_String const& name)
        : CI_Closure_<void (*)(void*)>(fp), _key(key), _name(name) {}
    void apply() override;
    CI_String asString(CI_String const& s = CI_String()) const override;

protected:
    ~CI_TSDClosure() noexcept(false) override {}
    si_thread_key_t _key;
    CI_String _name;
};

#endif
