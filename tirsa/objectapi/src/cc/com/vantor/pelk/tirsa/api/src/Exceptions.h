// The failures that the session interface, identifiers, registry and
// cross-session lookups raise: each wraps its argument in single quotes,
// but for a not-found one, whose detail is the object's name alone.
// Private to the library.
#ifndef COM_VANTOR_PELK_TIRSA_API_SRC_EXCEPTIONS_H
#define COM_VANTOR_PELK_TIRSA_API_SRC_EXCEPTIONS_H

#include <string>

namespace com::vantor::pelk::tirsa::api {

struct Exceptions {
    [[noreturn]] static void throwTypeMismatch(const std::string& type);
    [[noreturn]] static void throwQueryFailed(const std::string& message);
    [[noreturn]] static void throwInvalidClass(const std::string& classPath);
    [[noreturn]] static void throwObjectNotFound(const std::string& object);
    [[noreturn]] static void throwOperationNotAvailable(const std::string& operation);
    [[noreturn]] static void throwInvalidParam(const std::string& param);
    [[noreturn]] static void throwMissingParam(const std::string& param);
};

}  // namespace com::vantor::pelk::tirsa::api

#endif
