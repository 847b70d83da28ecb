// What the user manager's source files share: the exception's place texts,
// the log lines and the logged throws. Not for other classes.
#ifndef QUMO_KESTO_KESTOUSERMANAGERSUPPORT_H
#define QUMO_KESTO_KESTOUSERMANAGERSUPPORT_H

#include <vector>

#include "KespaExceptions.h"
#include "KestoException.h"
#include "QumoSecurityHelper.h"
#include "SecurityChangeLog.h"
#include "SecurityException.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"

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

// A change made: its one line in the change log, by the caller.
inline void changed(const WXNString& what, const WXNString& caller)
{
    SecurityChangeLog::record(what, caller);
}

// An account or a role as a change line names it.
inline WXNString named(const char* kind, const WXNString& name)
{
    return WXNString(kind) + " " + SecurityChangeLog::quoted(name);
}

// Logs the message as a failure and throws T with it; never returns.
template <class T>
class ThrowException {
public:
    explicit ThrowException(const char* text, const char* source = kWho) : msg(text) { logAndThrow(source); }
    ThrowException(const WXNString& text, const char* source = kWho) : msg(text) { logAndThrow(source); }
    // The refusal says it in words; the toolkit's own account of it, which
    // names the failure's kind and place, is a trace line.
    ThrowException(KESPA::EXCEPTIONS::KespaException& e, const char* prefix, const char* source = kWho)
        : msg(WXNString(prefix) + KestoException::inWords(e))
    {
        QumoSecurityHelper::log("KestoToolkit", KestoException::getMessage(e), WexaTraceLog::WEXA_TRACE,
                                WexaTraceLog::WEXA_DEBUG_HIGH);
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

inline std::vector<WXNString> namesOf(const WXNSmrPtr<WXNValSlist<WXNString> >& list)
{
    std::vector<WXNString> names;
    for (uint64_t i = 0; !list.IsNull() && i < list->entries(); ++i)
        names.push_back(list->at(i));
    return names;
}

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

// Why a positive password age is refused, after an operation's prefix.
const char OwnAgeRefused[] =
    "an expiry period of one account's own is not offered: a password either never expires or expires after "
    "the days of the password quality.";

// Throws AccessDeniedException with prefix, "Access Denied: " and why.
[[noreturn]] inline void refuse(const char* prefix, const WXNString& why)
{
    ThrowException<AccessDeniedException>(WXNString(prefix) + "Access Denied: " + why);
    __builtin_unreachable();
}

// The rows of a translation table besides its last, which turns any other
// toolkit exception into OperationFailedException.
enum ToolkitRows : unsigned {
    ALREADY_EXISTS = 1,     // ObjectAlreadyExistsException
    NOT_FOUND = 2,          // ObjectNotFoundException -> ObjectDoesntExistException
    INVALID_ARGUMENT = 4,   // InvalidArgumentException
    POLICY = 8,             // PolicyException -> InvalidCredentialsException
    WRONG_PASSWORD = 16     // AccessDeniedException -> IncorrectPasswordException
};

// Called in a handler of a toolkit exception: logs and throws the security
// exception that the table's rows give it, its message the prefix and the
// toolkit's text, logged with source.
[[noreturn]] inline void translateToolkitFailure(const char* prefix, unsigned rows, const char* source = kWho)
{
    try {
        throw;
    } catch (KESPA::EXCEPTIONS::ObjectAlreadyExistsException& e) {
        if (rows & ALREADY_EXISTS)
            ThrowException<ObjectAlreadyExistsException>(e, prefix, source);
        ThrowException<OperationFailedException>(e, prefix, source);
    } catch (KESPA::EXCEPTIONS::ObjectNotFoundException& e) {
        if (rows & NOT_FOUND)
            ThrowException<ObjectDoesntExistException>(e, prefix, source);
        ThrowException<OperationFailedException>(e, prefix, source);
    } catch (KESPA::EXCEPTIONS::InvalidArgumentException& e) {
        if (rows & INVALID_ARGUMENT)
            ThrowException<InvalidArgumentException>(e, prefix, source);
        ThrowException<OperationFailedException>(e, prefix, source);
    } catch (KESPA::EXCEPTIONS::PolicyException& e) {
        if (rows & POLICY)
            ThrowException<InvalidCredentialsException>(e, prefix, source);
        ThrowException<OperationFailedException>(e, prefix, source);
    } catch (KESPA::EXCEPTIONS::AccessDeniedException& e) {
        if (rows & WRONG_PASSWORD)
            ThrowException<IncorrectPasswordException>(e, prefix, source);
        ThrowException<OperationFailedException>(e, prefix, source);
    } catch (KESPA::EXCEPTIONS::KespaException& e) {
        ThrowException<OperationFailedException>(e, prefix, source);
    }
    __builtin_unreachable();
}

}  // namespace usermanager
}  // namespace security
}  // namespace qumo

#endif
