// CI_JavaArgs: the arguments of a static Java method, converted from text
// as its JNI signature says, for the call functions ending in A.
//
// Parameters are the eight primitive types and java.lang.String; numbers are
// read as the C conversions read them, booleans are "TRUE" or "FALSE", and
// each string becomes a Java string held by the set. A set is built complete
// or not at all, and owns everything it made.
//
// Thread-safety: built, used and destroyed on one thread attached to the VM.
#ifndef CI_JAVAARGS_H
#define CI_JAVAARGS_H

#include <jni.h>

#include <cstddef>

#include "CI_String.h"

class CI_JVM_String;

class CI_JavaArgs {
public:
    CI_JavaArgs(const CI_String& signature, size_t nArgs, const CI_String* args);
    ~CI_JavaArgs();

    jvalue* data() { return _jvals; }

private:
    CI_JavaArgs(const CI_JavaArgs&);
    CI_JavaArgs& operator=(const CI_JavaArgs&);

    size_t parseForCount(const CI_String& objectType);
    void setJvalue(jvalue& value, const CI_String& arg, size_t& pos, const CI_String& objectType);
    void release();

    jvalue* _jvals;
    CI_String _signature;
    CI_JVM_String** _strings;
    size_t _numStrings;
};

#endif // CI_JAVAARGS_H
