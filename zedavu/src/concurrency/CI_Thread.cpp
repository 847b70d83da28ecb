// Threads of the class library: start, the thread body and its end states,
// adoption of foreign threads, thread-specific data and destructors, the
// thread registry and its dumps.
#include "CI_Thread.h"

#include <errno.h>
#include <stdint.h>
#include <unistd.h>

#include <exception>
#include <mutex>

#include "CI_Errors.h"
#include "CI_Exception.h"
#include "CI_HashSet_U.h"
#include "CI_fmt.h"
#include "dv_si_syslog.h"
#include "dv_si_thread.h"

namespace {

char const kLocation[] = "zedavu/ci_thread";

// The registry outlives every static object that may still ask for the
// calling thread at exit, so it is never destroyed.
CI_HashSet_U<CI_Thread const*>& knownThreads()
{
    static CI_HashSet_U<CI_Thread const*>* set = new CI_HashSet_U<CI_Thread const*>(16);
    return *set;
}

CI_Mutex_Untracked& knownThreads_mutex()
{
    static CI_Mutex_Untracked* mu = new CI_Mutex_Untracked;
    return *mu;
}

[[noreturn]] void threadPanic(unsigned line)
{
    dv_si_panic_internal(kLocation, line);
}

} // namespace

// The process-wide thread-specific destructors, run by every ending thread.
class CI_TSDDestructor {
public:
    CI_TSDDestructor() : _destructors(nullptr), _initialized(0) {}
    CI_TSDDestructor(CI_TSDDestructor const&) = delete;
    CI_TSDDestructor& operator=(CI_TSDDestructor const&) = delete;
    ~CI_TSDDestructor()
    {
        if (_destructors == nullptr)
            return;
        try {
            while (!_destructors->isEmpty())
                _destructors->remhi()->detach();
        } catch (CI_Exception_ const& e) {
            e.log();
        }
        delete _destructors;
    }

    void initialize()
    {
        std::call_once(_once, [this] {
            _destructors = new CI_Sequence_U<CI_Closure*>(16);
            _initialized = 1;
        });
    }

    void append(CI_Closure* closure)
    {
        initialize();
        CI_Locked_ g(_mutex);
        _destructors->addhi(closure);
    }

    // Newest first; one failing destructor does not stop the others.
    void applyDestructors()
    {
        CI_Locked_ g(_mutex);
        for (size_t i = _destructors->size(); i-- > 0;) {
            CI_Closure* c = (*_destructors)[i];
            try {
                c->apply();
            } catch (CI_Exception_& e) {
                e.chain(CI_ETHREAD_TSD, c->asString());
                e.log();
            }
        }
    }

private:
    CI_Sequence_U<CI_Closure*>* _destructors;
    dv_bool_t _initialized;
    CI_Mutex _mutex;
    std::once_flag _once;
};

namespace {

// Never destroyed: class-library threads still ending at process exit lock it.
CI_TSDDestructor& TSDDestructor()
{
    static CI_TSDDestructor* list = new CI_TSDDestructor;
    return *list;
}

CI_Thread* primaryThread = nullptr;
std::once_flag primaryOnce;

} // namespace

si_thread_t CI_Thread::PrimaryThreadID = 0;
si_thread_key_t CI_Thread::_selfkey = 0;

// Registers the thread that loads the library. getSelf also runs it, for a
// caller in another unit's static initialisation that comes first.
class CI_RegisterPrimary_ {
public:
    CI_RegisterPrimary_()
    {
        knownThreads();
        knownThreads_mutex();
        TSDDestructor();
        ensure();
    }
    ~CI_RegisterPrimary_()
    {
        CI_Thread* t = primaryThread;
        if (t == nullptr)
            return;
        primaryThread = nullptr;
        // Static destructors run on the thread that called exit; only the
        // primary thread's own value may be cleared.
        if (dv_si_thread_getspecific(CI_Thread::_selfkey) == t)
            dv_si_thread_setspecific(CI_Thread::_selfkey, nullptr);
        try {
            t->detach();
        } catch (CI_Exception_ const& e) {
            e.log();
        }
    }

    static void ensure() { std::call_once(primaryOnce, registerPrimary); }

private:
    static void registerPrimary()
    {
        try {
            CI_Thread::keyCreate(CI_Thread::_selfkey, CI_Thread::detachThread);
            CI_Thread::PrimaryThreadID = dv_si_thread_self();
            primaryThread = new CI_Thread(CI_Thread::PrimaryThreadID);
            primaryThread->setName(CI_String("<Primary Thread>"));
        } catch (CI_Exception_ const& e) {
            e.log();
            threadPanic((unsigned)__LINE__);
        }
    }
};

namespace {
CI_RegisterPrimary_ primaryRegistrar;
}

// Exit exception.

CI_Thread::ExExit::~ExExit() {}

CI_Exception_::level_t CI_Thread::ExExit::getLevel() const
{
    return PRIVATE_Level;
}

void CI_Thread::ExExit::throwThis() const
{
    throw ExExit(*this);
}

CI_Thread::ExExit* CI_Thread::ExExit::clone() const
{
    return new ExExit(*this);
}

void CI_Thread::ExExit::rethrow() const
{
    throw ExExit(*this);
}

// Thread lists.

CI_Thread::ThreadList::ThreadList() : CI_Sequence_U<CI_ThreadData*>(16) {}

CI_Thread::ThreadList::ThreadList(ThreadList const& other)
    : CI_Sequence_U<CI_ThreadData*>(16)
{
    try {
        for (size_t i = 0; i < other.size(); i++)
            addhi(new CI_ThreadData(*other[i]));
    } catch (...) {
        while (!isEmpty())
            delete remhi();
        throw;
    }
}

CI_Thread::ThreadList& CI_Thread::ThreadList::operator=(ThreadList const& other)
{
    if (this == &other)
        return *this;
    while (!isEmpty())
        delete remhi();
    for (size_t i = 0; i < other.size(); i++)
        addhi(new CI_ThreadData(*other[i]));
    return *this;
}

CI_Thread::ThreadList::~ThreadList()
{
    while (!isEmpty())
        delete remhi();
}

dv_bool_t CI_Thread::ThreadListIterator::operator()()
{
    size_t next = _pos == SIZE_MAX ? 0 : _pos + 1;
    if (next >= _tlp->size()) {
        _pos = _tlp->size();
        return 0;
    }
    _pos = next;
    return 1;
}

CI_ThreadData CI_Thread::ThreadListIterator::key() const
{
    return *(*_tlp)[_pos];
}

// Construction and lifetime.

CI_Thread::CI_Thread(CI_Closure* closure)
    : _mu(), _closure(closure), _id(0), _status(), _name(),
      _state(THREAD_INITIALIZED), _lockTable(nullptr)
{
    if (closure == nullptr)
        throwFromConstructor(CI_ExFatal((unsigned)__LINE__, CI_String(kLocation), EFAULT));
}

CI_Thread::CI_Thread()
    : _mu(), _closure(nullptr), _id(0), _status(), _name(),
      _state(THREAD_INITIALIZED), _lockTable(nullptr)
{
}

CI_Thread::CI_Thread(si_thread_t id)
    : _mu(), _closure(nullptr), _id(id), _status(), _name(),
      _state(THREAD_STARTED), _lockTable(nullptr)
{
    try {
        CI_Locked_Untracked_ g(knownThreads_mutex());
        setSpecific(_selfkey, this);
        knownThreads().add(this);
    } catch (CI_Exception_ const& e) {
        if (dv_si_thread_getspecific(_selfkey) == this)
            dv_si_thread_setspecific(_selfkey, nullptr);
        throwFromConstructor(e);
    }
}

CI_Thread::~CI_Thread() noexcept(false)
{
    if (_state == THREAD_INITIALIZED) {
        // Never handed to a platform thread.
        if (_closure != nullptr)
            _closure->detach();
    } else {
        CI_Locked_Untracked_ g(knownThreads_mutex());
        knownThreads().remove(this);
    }
}

void CI_Thread::setClosure(CI_Closure* closure)
{
    CI_Locked_ g(_mu);
    _closure = closure;
}

// Running.

void CI_Thread::start()
{
    attach();   // the platform thread's reference
    try {
        CI_Locked_ g(_mu);
        if (_closure == nullptr)
            CI_ExFatal((unsigned)__LINE__, CI_String(kLocation), CI_EPRECONDFAIL,
                       CI_String("_closure != NULL")).throwThis();
        if (_state != THREAD_INITIALIZED)
            CI_ExFatal((unsigned)__LINE__, CI_String(kLocation), CI_EPRECONDFAIL,
                       CI_String("_state == THREAD_INITIALIZED")).throwThis();
        _state = THREAD_STARTED;
        // Holding _mu: a thread that ends at once waits until start returns.
        dv_err_t rc = dv_si_thread_create(&_id, nullptr, threadBody, this);
        if (rc != 0) {
            _state = THREAD_ENDED_WITH_EXCEPTION;
            CI_Closure* c = _closure;
            _closure = nullptr;
            c->detach();
            CI_ExError((unsigned)__LINE__, CI_String(kLocation), rc).throwThis();
        }
    } catch (...) {
        detach();
        throw;
    }
}

void CI_Thread::setEndState(thread_state_t state)
{
    CI_Locked_ g(_mu);
    _state = state;
}

void* CI_Thread::threadBody(void* arg)
{
    CI_Thread* t = static_cast<CI_Thread*>(arg);
    CI_InstallHandlers();

    bool abort = false;
    void* exitValue = nullptr;
    try {
        setSpecific(_selfkey, t);
        {
            CI_Locked_Untracked_ g(knownThreads_mutex());
            // Kept under the registry lock so dumpLocks never sees a table
            // that has been freed.
            t->_lockTable = dv_si_thread_getLockTable();
            knownThreads().add(t);
        }
        t->_closure->apply();
        t->setEndState(THREAD_ENDED);
    } catch (ExExit const& e) {
        t->setEndState(THREAD_ENDED);
        exitValue = reinterpret_cast<void*>(static_cast<intptr_t>(e.getCode()));
    } catch (CI_ExError const& e) {
        t->setEndState(THREAD_ENDED_WITH_EXCEPTION);
        e.log();
        exitValue = reinterpret_cast<void*>(static_cast<intptr_t>(e.getCode()));
    } catch (CI_ExFatal& e) {
        t->setEndState(THREAD_ENDED_WITH_EXCEPTION);
        e.chain(CI_ETHREAD, t->getName(), CI_fmt(static_cast<int>(t->getThreadId())));
        e.log();
        abort = true;
    } catch (std::exception const& se) {
        t->setEndState(THREAD_ENDED_WITH_EXCEPTION);
        CI_ExFatal e(CI_ECPPEXCEPTION, CI_String(se.what()));
        e.chain(CI_ETHREAD, t->getName(), CI_fmt(static_cast<int>(t->getThreadId())));
        e.log();
        abort = true;
    } catch (int n) {
        t->setEndState(THREAD_ENDED_WITH_EXCEPTION);
        CI_ExFatal e(n);
        e.chain(CI_EINTEXCEPTION, CI_fmt(n));
        e.chain(CI_ETHREAD, t->getName(), CI_fmt(static_cast<int>(t->getThreadId())));
        e.log();
        abort = true;
    } catch (...) {
        t->setEndState(THREAD_ENDED_WITH_UNKNOWN_EXCEPTION);
        CI_ExFatal e(CI_EUNKNOWN);
        e.chain(CI_ETHREAD, t->getName(), CI_fmt(static_cast<int>(t->getThreadId())));
        e.log();
        abort = true;
    }

    try {
        TSDDestructor().initialize();
        TSDDestructor().applyDestructors();
    } catch (CI_ExError const& e) {
        CI_ExNotice n(e);
        n.log();
    }

    if (si_thread_holdingLocks()) {
        CI_ExFatal e(CI_THREAD_HOLDLOCKS, t->getName());
        e.log();
        threadPanic((unsigned)__LINE__);
    }

    {
        // The platform frees the lock table when this thread ends.
        CI_Locked_Untracked_ g(knownThreads_mutex());
        t->_lockTable = nullptr;
    }
    CI_Closure* closure = t->_closure;
    closure->detach();
    t->detach();
    dv_si_thread_setspecific(_selfkey, nullptr);

    if (abort)
        threadPanic((unsigned)__LINE__);
    return exitValue;
}

void CI_Thread::exit(void* ret)
{
    CI_Thread* self = getSelf();
    CI_Closure* closure;
    {
        CI_Locked_ g(self->_mu);
        closure = self->_closure;
    }
    if (closure == nullptr)
        dv_si_thread_exit(ret);
    ExExit(0, ret).throwThis();
}

CI_Thread* CI_Thread::getSelf()
{
    CI_RegisterPrimary_::ensure();
    void* self = dv_si_thread_getspecific(_selfkey);
    if (self != nullptr)
        return static_cast<CI_Thread*>(self);
    // The new object's reference belongs to the thread; detachThread drops
    // it when the thread ends.
    return new CI_Thread(dv_si_thread_self());
}

void CI_Thread::detachThread(void* value)
{
    static_cast<CI_Thread*>(value)->detach();
}

// Naming and inspection.

void CI_Thread::setName(CI_String const& name)
{
    CI_Locked_ g(_mu);
    _name = name;
}

CI_String CI_Thread::getName() const
{
    CI_Locked_ g(_mu);
    return _name;
}

void CI_Thread::setStatus(CI_String const& status)
{
    CI_Locked_ g(_mu);
    _status = status;
}

CI_String CI_Thread::getStatus() const
{
    CI_Locked_ g(_mu);
    return _status;
}

thread_state_t CI_Thread::getState() const
{
    CI_Locked_ g(_mu);
    return _state;
}

si_thread_t CI_Thread::getThreadId() const
{
    CI_Locked_ g(_mu);
    return _id;
}

CI_String CI_Thread::stateToString(thread_state_t state)
{
    static CI_String const texts[] = {
        CI_String("UNINITIALIZED"), CI_String("INITIALIZED"),
        CI_String("RUNNING"),       CI_String("ENDED"),
        CI_String("ENDED_WITH_EXCEPTION"), CI_String("ENDED_WITH_UNKNOWN_EXCEPTION"),
    };
    int32_t v = static_cast<int32_t>(state);
    if (v >= 0 && v < static_cast<int32_t>(sizeof texts / sizeof texts[0]))
        return texts[v];
    return CI_String("Invalid state #") + CI_fmt(static_cast<int>(v));
}

CI_Thread::ThreadList CI_Thread::enumerate()
{
    ThreadList list;
    CI_Locked_Untracked_ g(knownThreads_mutex());
    CI_SetIterator_U<CI_Thread const*> it(knownThreads());
    while (it.next()) {
        CI_Thread const* t = it.element();
        CI_Locked_ tg(t->_mu);
        list.addhi(new CI_ThreadData(t->_id, t->_status, t->_name, t->_state));
    }
    return list;
}

void CI_Thread::dumpLocks()
{
    static char const header[] = "\n-----------------Lock Table--------------\n";
    CI_Locked_Untracked_ g(knownThreads_mutex());
    ssize_t n = ::write(2, header, sizeof header - 1);
    (void)n;
    CI_SetIterator_U<CI_Thread const*> it(knownThreads());
    while (it.next()) {
        CI_Thread const* t = it.element();
        if (t->_lockTable != nullptr)
            dv_si_thread_dump_locktable(static_cast<si_lockTable_t*>(t->_lockTable),
                                        t->_name.data());
    }
}

unsigned int CI_Thread::hash() const
{
    return static_cast<unsigned int>(reinterpret_cast<uintptr_t>(this));
}

// Thread-specific data.

void CI_Thread::keyCreate(si_thread_key_t& key, void (*destructor)(void*))
{
    dv_err_t rc = dv_si_thread_keycreate(&key, destructor);
    if (rc != 0)
        CI_ExError(rc).throwThis();
}

void CI_Thread::setSpecific(si_thread_key_t key, void* value)
{
    dv_err_t rc = dv_si_thread_setspecific(key, value);
    if (rc != 0)
        CI_ExError(rc).throwThis();
}

void* CI_Thread::getSpecific(si_thread_key_t key)
{
    return dv_si_thread_getspecific(key);
}

void CI_Thread::registerDestructor(CI_Closure* closure)
{
    TSDDestructor().append(closure);
}
