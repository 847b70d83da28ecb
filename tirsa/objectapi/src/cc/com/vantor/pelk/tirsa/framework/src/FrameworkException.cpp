#include "com/vantor/pelk/tirsa/framework/FrameworkException.h"

#include "FrameworkLog.h"

namespace com::vantor::pelk::tirsa::framework {

namespace {

const char* const CLASS_NAME = "FrameworkErrorInfo";

const FrameworkErrorInfo& row(FrameworkError errorCode)
{
    FW_ASSERT(errorCode >= FRAMEWORK_MIN_ERROR);
    FW_ASSERT(errorCode < FRAMEWORK_MAX_ERROR);
    return errorInfo[errorCode - FRAMEWORK_MIN_ERROR];
}

}  // namespace

const char* FrameworkErrorInfo::getErrorMessage(FrameworkError errorCode)
{
    FW_MARKER("getErrorMessage()");
    return row(errorCode).errorMessage;
}

api::ErrorClass FrameworkErrorInfo::getErrorClass(FrameworkError errorCode)
{
    FW_MARKER("getErrorClass()");
    return row(errorCode).errorClass;
}

api::ErrorFamily FrameworkErrorInfo::getErrorFamily(FrameworkError errorCode)
{
    FW_MARKER("getErrorFamily()");
    return row(errorCode).errorFamily;
}

api::ErrorFlags FrameworkErrorInfo::getErrorFlag(FrameworkError errorCode)
{
    FW_MARKER("getErrorFlag()");
    return row(errorCode).errorFlags;
}

namespace {

// The look-ups in the order message, flags, family, class, so that a number
// out of range fails in getErrorMessage first.
struct Row {
    explicit Row(FrameworkError code)
        : message(FrameworkErrorInfo::getErrorMessage(code)),
          flags(FrameworkErrorInfo::getErrorFlag(code)),
          family(FrameworkErrorInfo::getErrorFamily(code)),
          errorClass(FrameworkErrorInfo::getErrorClass(code))
    {
    }
    const char* message;
    api::ErrorFlags flags;
    api::ErrorFamily family;
    api::ErrorClass errorClass;
};

api::Exception fromTable(FrameworkError errorCode)
{
    const Row row(errorCode);
    return api::Exception(0, row.errorClass, row.family, row.flags, 0, row.message);
}

}  // namespace

FrameworkException::FrameworkException(FrameworkError errorCode)
    : api::Exception(fromTable(errorCode))
{
}

FrameworkException::FrameworkException(const std::string& message)
    : api::Exception(0, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_FAILED, 0, 0, message)
{
}

FrameworkException::FrameworkException(const FrameworkException& other) : api::Exception(other) {}

FrameworkException::~FrameworkException() {}

}  // namespace com::vantor::pelk::tirsa::framework
