// com::vantor::pelk::tirsa::framework::FrameworkException: the exception the
// framework throws for its own error conditions, built either from a row of
// the framework error table (codes 100 to 102) or from a message. The table
// is constant data; the look-ups assert their bounds and may run anywhere.
#ifndef COM_VANTOR_PELK_TIRSA_FRAMEWORK_FRAMEWORKEXCEPTION_H
#define COM_VANTOR_PELK_TIRSA_FRAMEWORK_FRAMEWORKEXCEPTION_H

#include <string>

#include "com/vantor/pelk/tirsa/api/Exception.h"

namespace com::vantor::pelk::tirsa::framework {

enum FrameworkError : int {
    FRAMEWORK_MIN_ERROR = 100,
    FRAMEWORK_INSTANCE_ALREADY_REGISTERED_EXCEPTION = 100,
    FRAMEWORK_CLASS_ALREADY_REGISTERED_EXCEPTION = 101,
    FRAMEWORK_INSTANCE_UNREGISTER_EXCEPTION = 102,
    FRAMEWORK_MAX_ERROR = 103
};

struct FrameworkErrorInfo {
    const char* errorMessage;
    api::ErrorClass errorClass;
    api::ErrorFamily errorFamily;
    api::ErrorFlags errorFlags;

    // Each asserts FRAMEWORK_MIN_ERROR <= errorCode < FRAMEWORK_MAX_ERROR.
    static const char* getErrorMessage(FrameworkError errorCode);
    static api::ErrorClass getErrorClass(FrameworkError errorCode);
    static api::ErrorFamily getErrorFamily(FrameworkError errorCode);
    static api::ErrorFlags getErrorFlag(FrameworkError errorCode);
};

// Indexed by error number minus FRAMEWORK_MIN_ERROR.
extern const FrameworkErrorInfo errorInfo[FRAMEWORK_MAX_ERROR - FRAMEWORK_MIN_ERROR];

class FrameworkException : public api::Exception {
public:
    // Reason and location 0; class, family, flags and text from the table.
    explicit FrameworkException(FrameworkError errorCode);
    // Class software, family 1, no flags.
    explicit FrameworkException(const std::string& message);
    FrameworkException(const FrameworkException& other);
    ~FrameworkException() override;
};

}  // namespace com::vantor::pelk::tirsa::framework

#endif
