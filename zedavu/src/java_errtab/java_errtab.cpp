// The Java bridge's error tables, JVM and JAVA: one row per entry in index
// order, each array ended by a null entry. The platform keeps pointers to
// these arrays.
#include "dv_si_error.h"
#include "dv_si_syslog.h"

#include "CI_JavaErrors.h"

namespace {

const char *const jvm_names[] = {
    "JVM_EBADARGS",
    "JVM_EWRONGNARGS",
    "JVM_EBADBOOL",
    "JVM_EBADBYTE",
    "JVM_EBADCHAR",
    "JVM_EBADSHORT",
    "JVM_EBADINT",
    "JVM_EBADSIGPAREN",
    "JVM_EBADOBJTYPE",
    "JVM_ENOJAVA",
    "JVM_ENOENVVAR",
    "JVM_ENOJARFILE",
    "JVM_EJNOCREATE",
    "JVM_ECANTATTACH",
    "JVM_ENULLGLOBAL",
    "JVM_EAFFMISMATCH",
    "JVM_EBADMACH",
    "JVM_EBADHOME",
    "JVM_ENOHOME",
    "JVM_ECLASSLOADER",
    "JVM_ENOCLASS",
    "JAVA_ENULLMID",
    "JAVA_EMETHFULLNAMEFAIL",
    nullptr,
};

const char *const jvm_msgs[] = {
    "Error in CI_JavaArgs constructor",
    "Signature needs &1 args but &2 were passed",
    "Unknown value \"&1\" passed for a Boolean",
    "Byte value &1 out of range [-128,127]",
    "Java char &1 value out of range (>0xFFFF)",
    "Java short value &1 out of range [-32768,32767]",
    "Java int value &1 exceeds 32 bits",
    "Invalid signature \"&1\", must be parenthesized",
    "Invalid object type \"&1\" in signature \"&2\"",
    "Java Virtual Machine support not enabled",
    "Environment variable &1 not found.  Could not be passed to Java Virtual Machine.",
    "Archive file &1 not found",
    "Unable to create Java Virtual Machine",
    "JVM unable to attach thread",
    "JNI's NewGlobalRef returned a NULL object",
    "Thread affinity mismatch, &1",
    "Java Virtual Machine not valid, \"&1\"",
    "Environment variable DV_JAVAHOME or DV_JAVA specified but not both.  Both must be "
    "specified or neither specified.  Unable to launch Java Virtual Machine.",
    "Unable to set property \"java.home\" - check BASEDIR/dorvik/jre",
    "While attempting to set ClassLoader for non-Primary thread,",
    "Can't find class &1",
    "JNI methodID is null while calling &1",
    "Failed retrieving the full name of the method with id &2 for class &1.",
    nullptr,
};

const char *const java_names[] = {
    "JAVA_EINVOKEFAIL",
    "JAVA_EAPPLYEXC",
    "JAVA_EINVOKEEXC",
    "JAVA_EMIDEXC",
    "JAVA_EINVOKEEXC1",
    "JAVA_ECLASSNOTFND",
    "JAVA_EFIELDNOTFND",
    "JAVA_ENOTINSTANCE",
    "JAVA_EOBJNULL",
    "JAVA_ECREATNOMETHOD",
    "JAVA_ENOMETHOD",
    "JAVA_ENOSTATICMETHOD",
    "JAVA_ECANTCREAT",
    "JAVA_ECANTCREATST",
    "JAVA_ECANTCREATM",
    "JAVA_ECNSTARRSTR",
    "JAVA_ECNSTRARR",
    "JAVA_ECNSTSTR",
    "JAVA_ECNSTSTRJ",
    "JAVA_EIDXOOB",
    "JAVA_EGETOBJARRELMEXC",
    "JAVA_ESETOBJARRELMEXC",
    "JAVA_EGETCLSNMEXC",
    "JAVA_EXCEPTION",
    "JAVA_ENOREASON",
    "JAVA_ENOTRACE",
    "JAVA_EINVAL",
    "JAVA_EGETSTRING",
    "JAVA_NJNI",
    "JAVA_ETIJ",
    nullptr,
};

const char *const java_msgs[] = {
    "Java exception during invocation of &1",
    "Java exception Applying Class \"&1\", method \"&2\" with signature \"&3\"",
    "Java exception invoking Class \"&1\", method \"&2\" with signature \"&3\" failed",
    "Java exception invoking \"&1\"",
    "Java exception in InvokeMethod for Class \"&1\"",
    "Unable to find class \"&1\"",
    "Unable to find field \"&1\" with signature \"&2\"",
    "\"&1\" is not an instance of class \"&2\"",
    "Object is NULL in CI_JVM_Object constructor",
    "Java exception occurred in object creation:  Unable to find method \"&2\" for Class "
    "\"&1\" with signature \"&3\"",
    "Unable to find method \"&2\" of class \"&1\" with signature \"&3\"",
    "Unable to find static method \"&2\" of class \"&1\" with signature \"&3\"",
    "Unable to create object with Class \"&1\", signature \"&2\"",
    "Unable to create object using static method",
    "JVM exception occurred in object creation:  Unable to create object with Class \"&1\", "
    "Method \"&2\", signature \"&3\"",
    "Can't construct a CI_JVM_ArrayString",
    "Can't construct Java array of \"&1\"",
    "Can't construct a Java string from \"&1\"",
    "Can't construct a Java string from a passed Java object",
    "Java object array index &1 out of bounds [0-&2]",
    "Java exception during GetObjectArrayElement, &1 &2",
    "Java exception during SetObjectArrayElement, &1 &2",
    "Java exception during CI_JVM_Object::getClassName",
    "While invoking \"&1\", with reason: \"&2\" and stack trace:\n&3",
    "No reason given.",
    "No stack trace available.",
    "Invalid argument(s): \"&1\"",
    "Cannot obtain character from a Java string object",
    "CI_JVM primary not started.  Unable to create CI_JVM from JNI call.",
    "Failed to throw a Java exception with message: '&1'.",
    nullptr,
};

static_assert(sizeof jvm_names / sizeof jvm_names[0] == CI_ERRCOUNT_JVM + 1, "JVM table");
static_assert(sizeof jvm_msgs / sizeof jvm_msgs[0] == CI_ERRCOUNT_JVM + 1, "JVM table");
static_assert(sizeof java_names / sizeof java_names[0] == CI_ERRCOUNT_JAVA + 1, "JAVA table");
static_assert(sizeof java_msgs / sizeof java_msgs[0] == CI_ERRCOUNT_JAVA + 1, "JAVA table");

} // namespace

extern "C" {

int _dv_JVM_error_table_initializer_done = 0;
int _dv_JAVA_error_table_initializer_done = 0;

dv_err_t _dv_JVM_error_table_init(void)
{
    dv_err_t err = dv_si_error_messages(jvm_msgs, jvm_names, CI_ERRBASE_JVM, CI_ERRCOUNT_JVM);
    if (err != 0)
        dv_si_syslog(SI_LOG_WARNING, "_dv_JVM_error_table_init: %s", dv_si_strerror(err));
    return err;
}

dv_err_t _dv_JAVA_error_table_init(void)
{
    dv_err_t err = dv_si_error_messages(java_msgs, java_names, CI_ERRBASE_JAVA, CI_ERRCOUNT_JAVA);
    if (err != 0)
        dv_si_syslog(SI_LOG_WARNING, "_dv_JAVA_error_table_init: %s", dv_si_strerror(err));
    return err;
}

} // extern "C"
