// CI_JVM: the process's one VM, its primary, the attached threads and the
// background primary thread.
#if __has_include(<jni.h>)

#include "CI_JVM.h"

#include "CI_Closure.h"
#include "CI_Condition.h"
#include "CI_Exception.h"
#include "CI_ShutdownRegistry.h"
#include "CI_Thread.h"
#include "CI_Time.h"
#include "ci_jvm_internal.h"
#include "dv_si_time.h"

#include <cstdio>

CI_String CI_JVM::Separator(":");
CI_String CI_JVM::udefSeparator("\x03");
CI_JVM::CI_mtJVM CI_JVM::mtCtl;
CI_Mutex_Untracked CI_JVM::_threadLock;
int CI_JVM::_threadCount = 0;
si_thread_key_t CI_JVM::jvmKey = 0;

namespace {

// Set once the primary has made jvmKey; before that no thread has an object.
int keyMade = 0;

void yieldTwice()
{
    (void)dv_si_thread_yield();
    (void)dv_si_thread_yield();
}

} // namespace

CI_JVM::CI_mtJVM::CI_mtJVM()
    : _state(JVM_UNINITIALIZED), pStdJVM(nullptr), _primaryValid(nullptr), _done(nullptr),
      _shutdown(nullptr), _timeToShutdown(0), _sepThreadStarted(nullptr)
{
}

// The state is read outside mtCtl._lock only to claim the primary role
// under ctl, so it is accessed atomically.
CI_JVM::mtJVM_state_t CI_JVM::state()
{
    return __atomic_load_n(&mtCtl._state, __ATOMIC_ACQUIRE);
}

void CI_JVM::endStart(mtJVM_state_t to)
{
    CI_Locked_ g(mtCtl._lock);
    __atomic_store_n(&mtCtl._state, to, __ATOMIC_RELEASE);
    if (mtCtl._primaryValid != nullptr)
        mtCtl._primaryValid->broadcast();
}

dv_bool_t CI_JVM::claimPrimary()
{
    CI_Locked_ g(mtCtl.ctl);
    if (state() != JVM_UNINITIALIZED)
        return 0;
    mtCtl._primaryValid = new CI_Condition(mtCtl._lock);
    mtCtl._done = new CI_Condition(mtCtl._lock);
    mtCtl._shutdown = new CI_Condition(mtCtl._lock);
    mtCtl._timeToShutdown = 0;
    __atomic_store_n(&mtCtl._state, JVM_INITING, __ATOMIC_RELEASE);
    return 1;
}

CI_JVM::CI_JVM(CI_Closure* startup, dv_bool_t internalDebug)
    : _isInExceptionHandler(0), _jvm(), _isPrimary(0), Primary(nullptr), _jvmValid(0),
      _showOptions(0), _options(nullptr), _maxOptions(0), _nOptions(0), vmargs(), tid(0)
{
    makeJVM(CI_String::none, startup, internalDebug);
}

CI_JVM::CI_JVM(const CI_String& maxheapsize, CI_Closure* startup, dv_bool_t internalDebug)
    : _isInExceptionHandler(0), _jvm(), _isPrimary(0), Primary(nullptr), _jvmValid(0),
      _showOptions(0), _options(nullptr), _maxOptions(0), _nOptions(0), vmargs(), tid(0)
{
    makeJVM(maxheapsize, startup, internalDebug);
}

CI_JVM::CI_JVM(const char* /*special*/, const CI_String& maxheapsize, dv_bool_t internalDebug)
    : _isInExceptionHandler(0), _jvm(), _isPrimary(0), Primary(nullptr), _jvmValid(0),
      _showOptions(0), _options(nullptr), _maxOptions(0), _nOptions(0), vmargs(), tid(0)
{
    becomePrimary(maxheapsize, internalDebug);
}

// A failed set-up ends the start, so that no thread waits for the VM.
void CI_JVM::becomePrimary(const CI_String& maxheapsize, dv_bool_t internalDebug)
{
    try {
        make_primary_jvm(maxheapsize, internalDebug);
    } catch (...) {
        releaseOptions();
        endStart(JVM_ENDED);
        throw;
    }
}

void CI_JVM::makeJVM(const CI_String& maxheapsize, CI_Closure* startup, dv_bool_t internalDebug)
{
    tid = dv_si_thread_self();
    if (startup != nullptr && claimPrimary())
        initialize_primary_jvm(maxheapsize, startup, internalDebug);

    if (claimPrimary()) {
        becomePrimary(maxheapsize, internalDebug);
        yieldTwice();
        return;
    }

    {
        CI_Locked_Untracked_ g(_threadLock);
        ++_threadCount;
    }
    mtJVM_state_t now;
    JavaVM* vm = nullptr;
    {
        CI_Locked_ g(mtCtl._lock);
        while ((now = state()) != JVM_STARTED && now != JVM_ENDED)
            mtCtl._primaryValid->wait();
        if (now == JVM_STARTED) {
            Primary = mtCtl.pStdJVM;
            vm = Primary->_jvm.jvm;
        }
    }
    auto giveBack = [] {
        CI_Locked_ g(mtCtl._lock);
        {
            CI_Locked_Untracked_ c(_threadLock);
            --_threadCount;
        }
        mtCtl._done->signal();
    };
    if (now == JVM_ENDED || vm == nullptr) {
        giveBack();
        CI_ExWarning(JVM_ECANTATTACH).throwThis();
    }
    vmargs = JavaVMInitArgs();
    JNIEnv* env = nullptr;
    if (vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) != JNI_OK) {
        giveBack();
        CI_ExError(JVM_ECANTATTACH).throwThis();
    }
    _jvm.env = env;
    CI_Thread::setSpecific(jvmKey, this);
    _jvm.jvm = vm;
    _jvm.libhandle = Primary->_jvm.libhandle;
    initClassLoader();
}

void CI_JVM::make_primary_jvm(const CI_String& maxheapsize, dv_bool_t internalDebug)
{
    tid = dv_si_thread_self();
    CI_Thread::keyCreate(jvmKey, tssDestructor);
    __atomic_store_n(&keyMade, 1, __ATOMIC_RELEASE);
    CI_Thread::registerDestructor(
        new CI_TSDClosure(tssDestructor, jvmKey, CI_String("CI_JVM::tssDestructor")));
    Primary = this;
    _isPrimary = 1;
    JVM_Setup(maxheapsize, internalDebug);
    {
        CI_Locked_Untracked_ g(_threadLock);
        ++_threadCount;
    }
    CI_Locked_ g(mtCtl._lock);
    CI_Thread::setSpecific(jvmKey, this);
    mtCtl.pStdJVM = this;
}

void CI_JVM::initialize()
{
    if (!_isPrimary || _jvmValid)
        return;
    addProp(CI_String("-Djava.class.path"), _classes);
    vmargs.options = _options;
    vmargs.nOptions = static_cast<jint>(_nOptions);
    if (_showOptions) {
        for (size_t i = 0; i < _nOptions; ++i)
            std::printf("%zu.  %s\n", i, _options[i].optionString);
        std::fflush(stdout);
    }
    dv_err_t err = dv_si_jvm_create(&_jvm, &vmargs);
    if (err != 0) {
        endStart(JVM_ENDED);
        CI_ExFatal ex(CI_LOCATION, err);
        ex.chain(JVM_EJNOCREATE);
        ex.throwThis();
    }
    _jvmValid = 1;
    initClassLoader();
    endStart(JVM_STARTED);
}

void CI_JVM::checkOwner(unsigned line, const char* file) const
{
    if (tid != dv_si_thread_self())
        CI_ExFatal(line, CI_String(file), CI_EPRECONDFAIL, CI_String("tid == si_thread_self()"))
            .throwThis();
}

void CI_JVM::create()
{
    CI_JVM_OWNER_CHECK();
    initialize();
}

JNIEnv* CI_JVM::getJNIEnv() const
{
    CI_JVM_OWNER_CHECK();
    return _jvm.env;
}

dv_jvm_t& CI_JVM::getJVMHandle()
{
    CI_JVM_OWNER_CHECK();
    return _jvm;
}

dv_bool_t CI_JVM::isShutdown()
{
    return __atomic_load_n(&mtCtl._timeToShutdown, __ATOMIC_ACQUIRE);
}

CI_JVM* CI_JVM::getJVM()
{
    if (__atomic_load_n(&keyMade, __ATOMIC_ACQUIRE)) {
        auto* mine = static_cast<CI_JVM*>(CI_Thread::getSpecific(jvmKey));
        if (mine != nullptr)
            return mine;
    }
    return new CI_JVM(nullptr, 0);
}

void CI_JVM::releaseGlobal(jobject ref)
{
    if (ref == nullptr || isShutdown() || state() != JVM_STARTED)
        return;
    JavaVM* vm = nullptr;
    {
        CI_Locked_ g(mtCtl._lock);
        if (state() == JVM_STARTED && mtCtl.pStdJVM != nullptr)
            vm = mtCtl.pStdJVM->_jvm.jvm;
    }
    JNIEnv* env = nullptr;
    if (vm != nullptr && vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_2) == JNI_OK)
        env->DeleteGlobalRef(ref);
}

void CI_JVM::detach()
{
    CI_JVM_OWNER_CHECK();
    if (_isPrimary) {
        {
            CI_Locked_ g(mtCtl._lock);
            __atomic_store_n(&mtCtl._state, JVM_ENDED, __ATOMIC_RELEASE);
            mtCtl.pStdJVM = nullptr;
            mtCtl._primaryValid->broadcast();
        }
        {
            CI_Locked_ g(mtCtl._lock);
            CI_Locked_Untracked_ c(_threadLock);
            --_threadCount;
        }
        {
            CI_Locked_ g(mtCtl._lock);
            for (;;) {
                int left;
                {
                    CI_Locked_Untracked_ c(_threadLock);
                    left = _threadCount;
                }
                if (left <= 0)
                    break;
                mtCtl._done->wait();
            }
        }
        CI_Thread::setSpecific(jvmKey, nullptr);
        delete this;
        return;
    }
    CI_Thread::setSpecific(jvmKey, nullptr);
    if (_jvm.jvm != nullptr)
        (void)_jvm.jvm->DetachCurrentThread();
    CI_Locked_ g(mtCtl._lock);
    {
        CI_Locked_Untracked_ c(_threadLock);
        --_threadCount;
    }
    mtCtl._done->signal();
}

// Runs as a thread ends; nothing may escape into the thread's exit.
void CI_JVM::tssDestructor(void* value)
{
    auto* jvm = static_cast<CI_JVM*>(value);
    if (jvm == nullptr)
        return;
    try {
        jvm->detach();
    } catch (CI_Exception& e) {
        e.log();
    } catch (...) {
    }
}

void CI_JVM::releaseOptions()
{
    for (size_t i = 0; i < _nOptions; ++i) {
        delete[] _options[i].optionString;
        _options[i].extraInfo = nullptr;
    }
    delete[] _options;
    _options = nullptr;
    _nOptions = 0;
    _maxOptions = 0;
}

CI_JVM::~CI_JVM()
{
    if (_isPrimary) {
        releaseOptions();
        if (_jvmValid)
            dv_si_jvm_destroy(&_jvm);
    }
    _classes = CI_String();
}

void CI_JVM::initialize_primary_jvm(const CI_String& maxheapsize, CI_Closure* startup,
                                    dv_bool_t internalDebug)
{
    {
        CI_Locked_ g(mtCtl._lock);
        if (mtCtl._sepThreadStarted == nullptr)
            mtCtl._sepThreadStarted = new CI_Condition(mtCtl._lock);
        mtCtl.pStdJVM = nullptr;
    }
    auto* body = new CI_Closure3<const CI_String, CI_Closure*, int>(
        create_primary_jvm, maxheapsize, startup, internalDebug ? 1 : 0);
    auto* thread = new CI_Thread(body);
    thread->setName(CI_String("CI_JVM PRIMARY"));
    try {
        thread->start();
    } catch (...) {
        thread->detach();
        endStart(JVM_ENDED);
        throw;
    }
    thread->detach();
    mtJVM_state_t now;
    {
        CI_Locked_ g(mtCtl._lock);
        while ((now = state()) != JVM_STARTED && now != JVM_ENDED)
            mtCtl._sepThreadStarted->wait();
    }
    if (now != JVM_STARTED) {
        {
            CI_Locked_ g(mtCtl._lock);
            mtCtl._primaryValid->broadcast();
        }
        CI_ExFatal(CI_LOCATION, JVM_ENOJAVA).throwThis();
    }
}

void CI_JVM::create_primary_jvm(const CI_String maxheapsize, CI_Closure* startup,
                                int internalDebug)
{
    CI_JVM* primary = nullptr;
    mtJVM_state_t outcome = JVM_ENDED;
    try {
        primary = new CI_JVM("private", maxheapsize, internalDebug != 0);
        startup->apply();
        // A closure that did not start the VM leaves it to this thread, so
        // that no thread attaches to a VM that does not exist.
        if (!primary->_jvmValid)
            primary->initialize();
        CI_ShutdownRegistry::std()->insert(new CI_Closure0(signal_shutdown), CI_RelTime(120.0));
        outcome = JVM_STARTED;
    } catch (CI_Exception& e) {
        e.log();
        outcome = JVM_ENDED;
    }
    {
        CI_Locked_ g(mtCtl._lock);
        __atomic_store_n(&mtCtl._state, outcome, __ATOMIC_RELEASE);
        mtCtl._sepThreadStarted->signal();
        if (outcome == JVM_STARTED) {
            while (!mtCtl._timeToShutdown)
                mtCtl._shutdown->wait();
        }
    }
    if (outcome == JVM_ENDED) {
        for (int i = 0; i < 20; ++i) {
            (void)dv_si_thread_yield();
            si_timespec_t pause = {0, 100000};
            (void)dv_si_nanosleep(&pause, nullptr);
        }
    }
    if (primary != nullptr)
        primary->detach();
    CI_Thread::exit(nullptr);
}

void CI_JVM::signal_shutdown()
{
    CI_Locked_ g(mtCtl._lock);
    __atomic_store_n(&mtCtl._timeToShutdown, 1, __ATOMIC_RELEASE);
    mtCtl._shutdown->signal();
}

#endif
