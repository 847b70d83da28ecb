// The framework's assertions and shared constants. A failed assertion is an
// ordinary exception: AssertFailure logs the condition with the calling
// thread's call markers and throws api::LogicException, so the effects of
// the failed operation up to that point stay as they are.
#ifndef COM_VANTOR_PELK_TIRSA_FRAMEWORK_FRAMEWORKASSERT_H
#define COM_VANTOR_PELK_TIRSA_FRAMEWORK_FRAMEWORKASSERT_H

namespace com::vantor::pelk::tirsa::framework {

extern const char* const NAMESPACE_NAME;  // "com.vantor.pelk.tirsa.framework"

// The gate for collecting stack traces in failure reports; always true.
bool alwaysReturnTrue();

// Logs "Error: (<condition>) is not true at <file>:<line>" with the call
// markers and throws LogicException "<condition> at <file>:<line>".
[[noreturn]] void AssertFailure(const char* message, const char* fileName, unsigned int line);

}  // namespace com::vantor::pelk::tirsa::framework

#define FW_ASSERT(condition)                                                              \
    do {                                                                                  \
        if (!(condition))                                                                 \
            ::com::vantor::pelk::tirsa::framework::AssertFailure(#condition, __FILE__,    \
                                                                 __LINE__);               \
    } while (false)

// The same with the condition's text given, where the tested expression
// differs from the text the condition is known by.
#define FW_ASSERT_TEXT(condition, text)                                                      \
    do {                                                                                  \
        if (!(condition))                                                                 \
            ::com::vantor::pelk::tirsa::framework::AssertFailure(text, __FILE__, __LINE__);  \
    } while (false)

#endif
