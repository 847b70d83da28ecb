// CI_Thread: the class library's thread, a counted, lockable object that
// runs one closure on a new platform thread.
//
// The class keeps a registry of every thread it started or adopted (the
// process's primary thread and any foreign thread that calls getSelf), with
// a name and a free-text status for diagnostics, wraps thread-specific data
// keys, runs the process-wide thread-specific destructors as its threads
// end, and turns an exception escaping a thread's closure into an end state:
// error level and milder are logged and end the thread; fatal, standard,
// integer and foreign exceptions are logged and end the process.
//
// References: the creator holds one and gives it back with detach; start
// adds one for the platform thread, dropped when the thread ends; the
// closure's reference passes to the thread. An adopted thread's object lives
// until its platform thread ends (the primary one until process exit).
//
// Thread-safety: every accessor holds the object's _mu; the registry is
// guarded by an untracked mutex taken before any thread's _mu.
#ifndef CI_THREAD_H
#define CI_THREAD_H

#include <cstdint>

#include "CI_Closure.h"
#include "CI_Exception.h"
#include "CI_Lockable.h"
#include "CI_Mutex.h"
#include "CI_Sequence_U.h"
#include "CI_String.h"
#include "dv_si_thread.h"
#include "dv_si_types.h"

enum thread_state_t : int32_t {
    THREAD_UNINITIALIZED = 0,
    THREAD_INITIALIZED = 1,
    THREAD_STARTED = 2,
    THREAD_ENDED = 3,
    THREAD_ENDED_WITH_EXCEPTION = 4,
    THREAD_ENDED_WITH_UNKNOWN_EXCEPTION = 5
};

// Snapshot of one thread.
class CI_ThreadData {
public:
    CI_ThreadData(si_thread_t id, CI_String const& status, CI_String const& name,
                  thread_state_t state)
        : _id(id), _status(status), _name(name), _state(state) {}

    si_thread_t _id;
    CI_String _status;
    CI_String _name;
    thread_state_t _state;
};

class CI_RegisterPrimary_;

class CI_Thread : public CI_Lockable {
public:
    // Leaves a running thread's closure early (see exit).
    class ExExit : public CI_Exception {
    public:
        ExExit(dv_err_t code, void const* ret)
            : CI_Exception(0u, CI_String(), code), _ret(ret) {}
        ExExit(ExExit const& other) : CI_Exception(other), _ret(other._ret) {}
        ExExit& operator=(ExExit const& other)
        {
            CI_Exception::operator=(other);
            _ret = other._ret;
            return *this;
        }
        ~ExExit() override;

        level_t getLevel() const override;
        [[noreturn]] void throwThis() const override;
        ExExit* clone() const override;
        [[noreturn]] void rethrow() const override;

        void const* _ret;   // the value given to exit
    };

    // Snapshots of threads; owns its elements.
    class ThreadList : public CI_Sequence_U<CI_ThreadData*> {
    public:
        ThreadList();
        ThreadList(ThreadList const& other);
        ThreadList& operator=(ThreadList const& other);
        ~ThreadList();
    };

    class ThreadListIterator {
    public:
        explicit ThreadListIterator(ThreadList const& list) : _tlp(&list), _pos(SIZE_MAX) {}
        // Moves to the next element; false after the last.
        dv_bool_t operator()();
        // A copy of the current element.
        CI_ThreadData key() const;
        void reset() { _pos = SIZE_MAX; }

    private:
        ThreadList const* _tlp;
        size_t _pos;
    };

    // Takes over the caller's reference to closure, which must not be null.
    explicit CI_Thread(CI_Closure* closure);
    // Adopts an existing platform thread as the calling thread's object.
    explicit CI_Thread(si_thread_t id);

    void start();
    // Leaves the calling thread with ret as its exit value (see the source).
    [[noreturn]] static void exit(void* ret);
    // The calling thread's object, adopting the thread if needed; never null.
    static CI_Thread* getSelf();

    void setName(CI_String const& name);
    CI_String getName() const;
    void setStatus(CI_String const& status);
    CI_String getStatus() const;
    thread_state_t getState() const;
    si_thread_t getThreadId() const;

    static CI_String stateToString(thread_state_t state);
    static ThreadList enumerate();
    // Every known thread's lock table to standard error.
    static void dumpLocks();

    unsigned int hash() const;
    bool operator==(CI_Thread const& other) const { return this == &other; }

    // Thread-specific data; failures raise CI_ExError.
    static void keyCreate(si_thread_key_t& key, void (*destructor)(void*));
    static void setSpecific(si_thread_key_t key, void* value);
    static void* getSpecific(si_thread_key_t key);
    // Appends to the destructors every ending thread runs (newest first);
    // takes over the caller's reference.
    static void registerDestructor(CI_Closure* closure);

    static si_thread_t PrimaryThreadID;

protected:
    CI_Thread();
    ~CI_Thread() noexcept(false) override;
    // For subclasses built without a closure; no attach.
    void setClosure(CI_Closure* closure);

private:
    friend class CI_RegisterPrimary_;

    static void* threadBody(void* arg);
    static void detachThread(void* value);
    void setEndState(thread_state_t state);

    static si_thread_key_t _selfkey;

    CI_Mutex _mu;
    CI_Closure* _closure;
    si_thread_t _id;
    CI_String _status;
    CI_String _name;
    thread_state_t _state;
    void* _lockTable;
};

#endif
