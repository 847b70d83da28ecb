// Java strings, classes and objects kept beyond one JNI call.
//
// Each wrapper holds a JNI global reference, made with the wrapper and
// deleted with it, so the value is valid on every thread attached to the VM.
// They work through the calling thread's CI_JVM (CI_JVM::getJVM). A release
// never attaches a thread and never throws: once the process's VM has ended
// or its shutdown has been signalled, the reference is left alone.
//
// Thread-safety: a wrapper is used by one thread at a time; it may be made
// on one attached thread and used or released on another.
#ifndef CI_JVMOBJECTS_H
#define CI_JVMOBJECTS_H

#include <jni.h>

#include "CI_String.h"
#include "dv_si_types.h"

class CI_JVM;
class CI_JVM_Object;

class CI_JVM_String {
public:
    // A Java string of the characters of str (modified UTF-8).
    explicit CI_JVM_String(const CI_String& str);
    // The object itself, which must be a java/lang/String.
    explicit CI_JVM_String(CI_JVM_Object& obj);
    // Takes over a local reference (deleted at once); null is refused.
    explicit CI_JVM_String(jstring local);
    ~CI_JVM_String();

    jstring data() const { return _jstr; }

private:
    CI_JVM_String(const CI_JVM_String&);
    CI_JVM_String& operator=(const CI_JVM_String&);

    jstring _jstr;
};

class CI_JVM_Class {
public:
    CI_JVM_Class();
    // The class of that name ("pkg/Name").
    explicit CI_JVM_Class(const CI_String& className);
    // The class of obj; className is only recorded (none: not yet known).
    CI_JVM_Class(const jobject& obj, CI_String className);
    CI_JVM_Class(const CI_JVM_Class& src);
    CI_JVM_Class& operator=(const CI_JVM_Class& src);
    ~CI_JVM_Class();

    jclass data() const { return _jcls; }
    // The recorded name, or the Java name (dotted) once Java was asked; in
    // silent mode "-" when it cannot be read.
    CI_String getClassName(dv_bool_t silent);
    // The Java text of a method of this class; none when it cannot be had.
    CI_String getFullMethodName(jmethodID mid) const;

private:
    void release();

    jclass _jcls;
    CI_String _className;
};

class CI_JVM_Object {
public:
    // A new instance made with the constructor of that signature.
    CI_JVM_Object(const CI_String& ClassName, const char* signature, ...);
    // The object returned by the static method mid of cls.
    CI_JVM_Object(jclass cls, jmethodID mid, ...);
    // The object returned by the named static method of the named class.
    CI_JVM_Object(const CI_String& ClassName, const CI_String& MethodName,
                  const char* signature, ...);
    // An existing object; null is refused.
    CI_JVM_Object(jobject jobj, const CI_String& ClassName);
    CI_JVM_Object(const CI_JVM_Object& src);
    CI_JVM_Object& operator=(const CI_JVM_Object& src);
    ~CI_JVM_Object();

    jobject data() const { return _jobj; }
    // Calls the void instance method on the object.
    void invokeVoidMethod(const CI_String& methodName, const char* signature, ...);

private:
    jmethodID getMethodInternal(CI_JVM* jvm, const char* etext, const CI_String& methodName,
                                const char* signature);
    CI_String whatClassName(dv_bool_t silent);
    void takeGlobal(CI_JVM* jvm, jobject local);
    void release();

    jobject _jobj;
    CI_JVM_Class _jcls;
};

#endif // CI_JVMOBJECTS_H
