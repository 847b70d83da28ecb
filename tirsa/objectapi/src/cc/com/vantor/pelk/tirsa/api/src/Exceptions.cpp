#include "Exceptions.h"

#include "com/vantor/pelk/tirsa/api/Exception.h"

namespace com::vantor::pelk::tirsa::api {

namespace {

[[noreturn]] void raise(ErrorFamily family, const char* lead, const std::string& arg,
                        const char* tail = "'.")
{
    std::string text(lead);
    text += arg;
    text += tail;
    throw Exception(0, ERROR_CLASS_SOFTWARE, family, 0, 0, text);
}

}  // namespace

void Exceptions::throwTypeMismatch(const std::string& type)
{
    raise(ERROR_FAMILY_TYPE_MISMATCH, "Type mismatch '", type);
}

void Exceptions::throwQueryFailed(const std::string& message)
{
    raise(ERROR_FAMILY_QUERY_INVALID, "Query failed '", message);
}

void Exceptions::throwInvalidClass(const std::string& classPath)
{
    raise(ERROR_FAMILY_INVALID_CLASS, "Invalid class '", classPath);
}

void Exceptions::throwObjectNotFound(const std::string& object)
{
    // The family says what went wrong; the detail names only the object,
    // so that a reason told as "Not found: " and the detail says it once.
    raise(ERROR_FAMILY_NOT_FOUND, "", object, "");
}

void Exceptions::throwOperationNotAvailable(const std::string& operation)
{
    raise(ERROR_FAMILY_OPERATION_NOT_AVAILABLE, "Operation not available '", operation);
}

void Exceptions::throwInvalidParam(const std::string& param)
{
    raise(ERROR_FAMILY_INVALID_PARAMETER, "Invalid parameter '", param);
}

void Exceptions::throwMissingParam(const std::string& param)
{
    raise(ERROR_FAMILY_INVALID_PARAMETER, "Missing tag or empty value for parameter '", param);
}

}  // namespace com::vantor::pelk::tirsa::api
