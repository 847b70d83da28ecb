// CI_JVM: one thread's handle on the process's embedded Java VM.
//
// The first CI_JVM made in a process is the primary: it collects the start
// options and creates the VM at its create (or its first call). Every later
// one belongs to another thread and attaches that thread to the same VM;
// getJVM finds the calling thread's object, making it when needed. An
// attachment ends with detach or when its thread ends. The primary's detach
// waits for every attached thread, then destroys the VM; a process creates
// its VM at most once.
//
// A startup closure selects the background mode: the primary then lives on
// the thread "CI_JVM PRIMARY", where the closure adds options and may start
// the VM, until the orderly shutdown of the process.
//
// Thread-safety: an object and its JNI environment belong to the thread that
// made it; create, detach, getJNIEnv, getJVMHandle and the operations that
// say so refuse any other thread with CI_EPRECONDFAIL. The start and the end
// of the VM are guarded by the process-wide control mtCtl.
#ifndef CI_JVM_H
#define CI_JVM_H

#include <jni.h>

#include <cstddef>

#include "CI_JavaErrors.h"
#include "CI_Mutex.h"
#include "CI_String.h"
#include "dv_si_jvm.h"
#include "dv_si_thread.h"
#include "dv_si_types.h"

class CI_Closure;
class CI_Condition;
class CI_Exception;
class CI_JavaArgs;
class CI_JVM_String;
class CI_JVM_Class;
class CI_JVM_Object;

// The call families of one return type: static by name with variable
// arguments (a) or an argument set (b), static by identifiers (c),
// non-virtual (d) and virtual (e) on an object.
#define CI_JVM_DECLARE_CALLS_(NAME, RT)                                              \
    RT invoke##NAME##Method(const CI_String& className, const CI_String& methodName, \
                            const char* signature, ...);                             \
    RT invoke##NAME##Method(const CI_String& className, const CI_String& methodName, \
                            const char* signature, CI_JavaArgs& args);               \
    RT invoke##NAME##Method(jclass cls, jmethodID mid, ...);                         \
    RT invokeNonvirtual##NAME##Method(jobject obj, jclass clz, jmethodID mid, ...);  \
    RT invoke##NAME##Method(jobject obj, jmethodID mid, ...);

class CI_JVM {
public:
    enum mtJVM_state_t {
        JVM_UNINITIALIZED = 0,
        JVM_INITING = 1,
        JVM_STARTED = 2,
        JVM_ENDED = 3
    };

    // A startup closure selects the background mode.
    explicit CI_JVM(CI_Closure* startup = nullptr, dv_bool_t internalDebug = 0);
    CI_JVM(const CI_String& maxheapsize, CI_Closure* startup, dv_bool_t internalDebug);

    // The calling thread's object, made (and attached) when it has none.
    static CI_JVM* getJVM();
    void create();
    JNIEnv* getJNIEnv() const;
    dv_jvm_t& getJVMHandle();
    void detach();
    static dv_bool_t isShutdown();
    dv_bool_t isValid() const { return _jvmValid; }
    dv_bool_t isPrimary() const { return _isPrimary; }
    // Print the options to standard output when the VM is created.
    void showOptionsAtJVMinit(dv_bool_t show) { _showOptions = show; }

    // Start options; no effect on an attached object or once the VM exists.
    void addProp(const CI_String& prop, const CI_String& value);
    void addProp(const char* prop, const CI_String& value);
    void addProp(const CI_String& prop, const char* value);
    void addProp(const char* prop, const char* value);
    // Definitions name=value separated by 0x03, each added as "-D" option.
    void addDefine(const CI_String& userDefs);
    void addDefine(const char* userDefs);
    void AddEnvVariable(const CI_String& javaDefine, const CI_String& EnvVarName,
                        const CI_String& def);
    void AddEnvVariable(const char* javaDefine, const char* EnvVarName);
    void addArchive(const CI_String& archive);
    // The names end with a null pointer.
    void addArchive(const char* archive1, ...) __attribute__((sentinel));
    CI_String& getVMargs(CI_String& args);
    static CI_String formLibraryName(const CI_String& libName);

    // Clears the pending Java exception, if any, chaining its message and
    // stack trace to ex; never throws.
    void javaException(CI_Exception& ex, const CI_String& text) const;
    // Leaves a pending Java exception of exceptionClass ("pkg/Name") whose
    // message is the text of ex.
    void throwInJava(const CI_Exception& ex, const CI_String& exceptionClass);

    // Lookups; returned jclass and jobject are local references.
    jclass findClass(const CI_String& name) const;
    jfieldID getFieldID(jclass cls, const CI_String& fieldName, const CI_String& signature) const;
    jfieldID getFieldID(const CI_String& className, const CI_String& fieldName,
                        const CI_String& sig) const;
    jmethodID getStaticMethod(const CI_String& className, const CI_String& methodName,
                              const CI_String& sig) const;
    jmethodID getMethod(const CI_String& className, const CI_String& methodName,
                        const CI_String& sig) const;
    dv_bool_t getBooleanField(jobject obj, const CI_String& className,
                              const CI_String& fieldName) const;
    jbyte getByteField(jobject obj, const CI_String& className, const CI_String& fieldName) const;
    jchar getCharField(jobject obj, const CI_String& className, const CI_String& fieldName) const;
    jshort getShortField(jobject obj, const CI_String& className,
                         const CI_String& fieldName) const;
    jint getIntField(jobject obj, const CI_String& className, const CI_String& fieldName) const;
    jlong getLongField(jobject obj, const CI_String& className, const CI_String& fieldName) const;
    jfloat getFloatField(jobject obj, const CI_String& className,
                         const CI_String& fieldName) const;
    jdouble getDoubleField(jobject obj, const CI_String& className,
                           const CI_String& fieldName) const;
    jobject getObjectField(jobject obj, const CI_String& className, const CI_String& fieldName,
                           const CI_String& sig) const;
    CI_String& getString(CI_String& result, jobject obj, jfieldID fieldID) const;
    dv_bool_t isInstanceOf(jobject obj, jclass cls) const;
    dv_bool_t isInstanceOf(jobject obj, const CI_String& className) const;

    // Calls; a Java exception thrown by the method becomes the family's error.
    CI_JVM_DECLARE_CALLS_(Double, jdouble)
    CI_JVM_DECLARE_CALLS_(Float, jfloat)
    CI_JVM_DECLARE_CALLS_(Long, jlong)
    CI_JVM_DECLARE_CALLS_(Int, jint)
    CI_JVM_DECLARE_CALLS_(Short, jshort)
    CI_JVM_DECLARE_CALLS_(Char, jchar)
    CI_JVM_DECLARE_CALLS_(Byte, jbyte)
    CI_JVM_DECLARE_CALLS_(Boolean, dv_bool_t)
    CI_JVM_DECLARE_CALLS_(Void, void)
    jobject invokeNonvirtualObjectMethod(jobject obj, jclass clz, jmethodID mid, ...);
    jobject invokeObjectMethod(jobject obj, jmethodID mid, ...);
    // clsName.main(argv), clsName in "pkg/Name" form.
    void invokeMain(CI_String clsName, const char** argv, int nargs);

    static CI_String Separator;
    static CI_String udefSeparator;

protected:
    // Only the class deletes its objects: the primary in its detach.
    virtual ~CI_JVM();

private:
    struct CI_mtJVM {
        CI_mtJVM();
        CI_Mutex ctl;
        mtJVM_state_t _state;
        CI_JVM* pStdJVM;
        CI_Mutex _lock;
        CI_Condition* _primaryValid;
        CI_Condition* _done;
        CI_Condition* _shutdown;
        dv_bool_t _timeToShutdown;
        CI_Condition* _sepThreadStarted;
    };

    CI_JVM(const char* special, const CI_String& maxheapsize, dv_bool_t internalDebug);
    CI_JVM(const CI_JVM&);
    CI_JVM& operator=(const CI_JVM&);

    void makeJVM(const CI_String& maxheapsize, CI_Closure* startup, dv_bool_t internalDebug);
    void make_primary_jvm(const CI_String& maxheapsize, dv_bool_t internalDebug);
    void becomePrimary(const CI_String& maxheapsize, dv_bool_t internalDebug);
    void initialize();
    static void initialize_primary_jvm(const CI_String& maxheapsize, CI_Closure* startup,
                                       dv_bool_t internalDebug);
    static void create_primary_jvm(const CI_String maxheapsize, CI_Closure* startup,
                                   int internalDebug);
    static void signal_shutdown();
    static void tssDestructor(void* value);
    void JVM_Setup(const CI_String& maxheapsize, dv_bool_t internalDebug);
    void initClassLoader();
    void _javaException(CI_Exception& ex, const CI_String& text) const;
    void _javaExceptionNEW(CI_Exception& ex, const CI_String& text) const;
    jfieldID getFieldIDinternal(jclass cls, const CI_String& fieldName,
                                const CI_String& signature) const;
    void checkOwner(unsigned line, const char* file) const;
    void releaseOptions();

    // State of the process's VM, and the end of the start: the state is set
    // and the threads waiting to attach are woken.
    static mtJVM_state_t state();
    static void endStart(mtJVM_state_t to);
    static dv_bool_t claimPrimary();
    // Deletes a wrapper's global reference through the calling thread's
    // environment; nothing once the VM has ended or is shutting down, or
    // on a thread that is not attached (it is never attached for this).
    static void releaseGlobal(jobject ref);

    friend class CI_JVM_String;
    friend class CI_JVM_Class;
    friend class CI_JVM_Object;

    mutable dv_bool_t _isInExceptionHandler;
    dv_jvm_t _jvm;
    dv_bool_t _isPrimary;
    CI_JVM* Primary;
    dv_bool_t _jvmValid;
    dv_bool_t _showOptions;
    JavaVMOption* _options;
    size_t _maxOptions;
    size_t _nOptions;
    JavaVMInitArgs vmargs;
    CI_String _classes;
    si_thread_t tid;

    static CI_mtJVM mtCtl;
    static CI_Mutex_Untracked _threadLock;
    static int _threadCount;
    static si_thread_key_t jvmKey;
};

#undef CI_JVM_DECLARE_CALLS_

#endif // CI_JVM_H
