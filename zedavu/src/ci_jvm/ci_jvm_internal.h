// Helpers shared by the units of the Java bridge.
#ifndef CI_JVM_INTERNAL_H
#define CI_JVM_INTERNAL_H

#include "CI_Exception.h"
#include "CI_JVM.h"

// The owner-thread precondition, with the caller's source location.
#define CI_JVM_OWNER_CHECK() checkOwner((unsigned)__LINE__, __FILE__)

namespace ci_jvm_internal {

// Hands ex with the context to the calling thread's converter and throws it.
[[noreturn]] void report(const CI_JVM* jvm, CI_ExError ex, const char* context);

// A global reference of local, whose local reference is deleted; a null
// global reference is reported as JVM_ENULLGLOBAL.
jobject globalOf(const CI_JVM* jvm, jobject local);

// A new global reference to src for the calling thread's wrapper; a null
// one is reported as JVM_ENULLGLOBAL.
jobject shareGlobal(jobject src);

// The characters of a Java string, or none when it is null; the string's
// local reference is deleted.
CI_String takeString(JNIEnv* env, jstring s);

} // namespace ci_jvm_internal

#endif
