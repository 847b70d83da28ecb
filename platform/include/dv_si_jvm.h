/*
 * An embedded Java VM through JNI 1.2.
 *
 * The VM library libjvm.so is loaded at run time: first through the dynamic
 * loader's search path, then from the JDK named by DV_JDK_HOME
 * ("$DV_JDK_HOME/lib/server/libjvm.so"). When that JDK has bin/jstack, stack
 * traces of the process use it for the Java threads. Nothing here links
 * against the VM.
 *
 * Ownership: the caller owns the dv_jvm_t (zero it before the first call).
 * The VM library stays loaded for the life of the process.
 * Thread-safety: env belongs to the thread that created the VM; every call
 * that uses it must be made on that thread. Only one VM can exist in a
 * process, and a destroyed VM cannot be created again.
 */
#ifndef DV_SI_JVM_H
#define DV_SI_JVM_H

#include <jni.h>

#include "dv_si_module.h"
#include "dv_si_types.h"

DV_EXTERN_C_BEGIN

typedef struct dv_jvm {
    JavaVM *jvm;            /* null until created */
    JNIEnv *env;            /* of the creating thread */
    dv_lhandle_t libhandle; /* the VM library, null until loaded */
} dv_jvm_t;

/* Loads the VM library if needed and creates the VM with vmargs (its
 * version is set to JNI 1.2 and unrecognised options are ignored; the
 * options are the caller's). 0; the loader's error; JVMI_ENOCREATE when the
 * library lacks JNI_CreateJavaVM; JVMI_ECREATE when creation fails. */
dv_err_t dv_si_jvm_create(dv_jvm_t *jvmdata, JavaVMInitArgs *vmargs);
/* Destroys the VM when there is one. */
void dv_si_jvm_destroy(dv_jvm_t *jvmdata);
/* True when the VM library can be loaded (it stays loaded). */
dv_bool_t dv_si_jvm_enabled(dv_jvm_t *jvmdata);

/* Calls className.main(String[]) with args (className in JNI form,
 * "pkg/Name"). As dv_si_jvm_invokeStaticVoid. */
dv_err_t dv_si_jvm_invokeMain(dv_jvm_t *jvmdata, const char *className,
                              jobjectArray args);
/* Calls the static void method rtn(String[]) of className. 0;
 * JVMI_ECLASSNFND or JVMI_EMETHODNFND (the VM's error stays pending);
 * JVMI_EXCEPTION when the method threw (pending until shown or cleared);
 * EINVAL for missing arguments or no VM. */
dv_err_t dv_si_jvm_invokeStaticVoid(dv_jvm_t *jvmdata, const char *className,
                                    const char *rtn, jobjectArray args);
/* True when a Java exception is pending. */
dv_bool_t dv_si_jvm_isException(dv_jvm_t *jvmdata);
/* 0 when no exception is pending; otherwise writes text (when given) and the
 * VM's description of the exception to standard error, clears it and
 * returns JVMI_EXCEPTION. */
dv_err_t dv_si_jvm_showException(dv_jvm_t *jvmdata, const char *text);
/* A new String[] local reference holding count texts, or null. */
jobjectArray si_JVMNewStringArray(dv_jvm_t *jvmdata, const char **cpp, int count);

DV_EXTERN_C_END

#endif /* DV_SI_JVM_H */
