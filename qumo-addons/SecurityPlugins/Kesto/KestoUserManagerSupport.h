// What the user manager's source files share: the exception's place texts,
// the log lines and the logged throws. Not for other classes.
#ifndef QUMO_KESTO_KESTOUSERMANAGERSUPPORT_H
#define QUMO_KESTO_KESTOUSERMANAGERSUPPORT_H

#include "KespaExceptions.h"
#include "KestoException.h"
#include "QumoSecurityHelper.h"
#include "SecurityException.h"
#include "WXNString.h"

namespace qumo {
namespace security {
namespace usermanager {

const char kWhere[] = "qumo-addons/SecurityPlugins/Kesto/KestoUserManager";
const char kWho[] = "KestoUserManager";

inline void logFailure(const char* source, const WXNString& text)
{
    QumoSecurityHelper::log(source, text, WexaTraceLog::WEXA_WARNING, WexaTraceLog::WEXA_DEBUG_LOW);
}

inline void logSuccess(const WXNString& text,
                       WexaTraceLog::Verbosity verbosity = WexaTraceLog::WEXA_DEBUG_LOW)
{
    QumoSecurityHelper::log(kWho, text, WexaTraceLog::WEXA_TRACE, verbosity);
}

// Logs the message as a failure and throws T with it; never returns.
template <class T>
class ThrowException {
public:
    explicit ThrowException(const char* text, const char* source = kWho) : msg(text) { logAndThrow(source); }
    ThrowException(const WXNString& text, const char* source = kWho) : msg(text) { logAndThrow(source); }
    ThrowException(KESPA::EXCEPTIONS::KespaException& e, const char* prefix, const char* source = kWho)
        : msg(WXNString(prefix) + KestoException::getMessage(e))
    {
        logAndThrow(source);
    }
    ~ThrowException() {}

private:
    [[noreturn]] void logAndThrow(const char* source)
    {
        logFailure(source, msg);
        throw T(kWhere, kWho, msg);
    }
    WXNString msg;
};

inline WXNString quoted(const WXNString& text)
{
    return WXNString("\"") + text + "\"";
}

// Throws AccessDeniedException with prefix, the quoted user and
// " to perform this operation.".
[[noreturn]] inline void deny(const char* prefix, const WXNString& user)
{
    ThrowException<AccessDeniedException>(WXNString(prefix) + quoted(user) + " to perform this operation.");
    __builtin_unreachable();
}

}  // namespace usermanager
}  // namespace security
}  // namespace qumo

#endif
