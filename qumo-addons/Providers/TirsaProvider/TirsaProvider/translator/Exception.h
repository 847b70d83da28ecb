// C::Exception: the bridge's one way to raise errors and to carry them
// between the server's model (WexaBaseException and its provider kinds,
// with a CIM status) and the object layer's (api::Exception, whose family
// is the CIM status). Every provider operation runs its body in
// operationGuard, every call from the object layer back into the server in
// callbackGuard; both turn whatever escapes into the caller's model.
// C::Audit::f2n gathers the out-of-band records of a request's object-layer
// transaction for the server's audit record.
//
// Everything is static and keeps no state; safe on any thread.
#ifndef TIRSA_PROVIDER_TRANSLATOR_EXCEPTION_H
#define TIRSA_PROVIDER_TRANSLATOR_EXCEPTION_H

#include <exception>
#include <memory>
#include <string>
#include <utility>

#include "CWexaProviderException.h"
#include "WXNString.h"
#include "WexaBaseException.h"
#include "WexaTransactionAuditInfo.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/SessionRef.h"

namespace qumo::provider::tirsa::translator::C {

class Exception {
public:
    typedef com::vantor::pelk::tirsa::api::Exception FException;
    typedef com::vantor::pelk::tirsa::api::ErrorFamily ErrorFamily;

    // Internal: the plug-in's own fault, reaches the server as status 1.
    // External: the caller's, reaches it with its family as the status.
    enum Scope { Min = 0, Internal = 1, External = 2, Max = 3 };

    // One line in the server log, sourced from the exception's where:
    // error for status 1, warning otherwise.
    static void log(const WexaBaseException& e);
    // The same line with another text (e's full form, codes included).
    static void log(const WexaBaseException& e, const WXNString& text);

    // A family outside 1 to 19 becomes 1; logical when Internal or 1.
    static FException f2f(const std::string& message, ErrorFamily family, Scope scope);
    // Any standard exception in the object layer's terms (class, family,
    // flags by its kind; detail "C:<type> E:<what>[ : <system text>]").
    static std::unique_ptr<FException> f2f(const std::exception& e);
    // Family from the status (1 when outside 1 to 19), the server's texts
    // in the detail.
    static FException n2f(const WexaBaseException& e);
    // Status 1 for anything logical or not of the object layer, else the
    // family; the message is what a client reads, the reason in words: the
    // family in words (none for a plain failure), then the object-layer
    // detail or a standard exception's what-text and system text; never
    // the codes or the call trace, and the object layer's names shown as a
    // client names them (api::InstanceName::displayNames). A
    // MultiException's CIM_Error instances come along.
    static CWexaProviderException f2n(const std::exception& e);
    // The same, with e's full text (where, codes, detail) for the log in full.
    static CWexaProviderException f2n(const std::exception& e, std::string& full);

    // None of these return. The forms for a WXNString message, a server
    // exception, a standard exception and an object-layer exception that
    // is not a fail-over log first; an exception's full text, codes
    // included, goes to the log, its words to the client.
    [[noreturn]] static void raise(const std::string& message, ErrorFamily family, Scope scope);
    [[noreturn]] static void raise(const char* message, ErrorFamily family, Scope scope)
    {
        raise(std::string(message), family, scope);
    }
    [[noreturn]] static void raise(const WXNString& message, ErrorFamily family, Scope scope);
    [[noreturn]] static void raise(const WexaBaseException& e);
    // caught: the server exception behind e, or null.
    [[noreturn]] static void raise(const std::exception& e, const WexaBaseException* caught);
    // Family 20, flags exactly transient and class 9 ask for fail-over.
    [[noreturn]] static void raise(const FException& e);

    // Runs body; whatever escapes reaches the server as a WexaBaseException
    // (operation names the call in the text of anything unknown).
    template <class Body>
    static decltype(auto) operationGuard(const char* operation, Body&& body)
    {
        try {
            return std::forward<Body>(body)();
        } catch (...) {
            operationFailed(operation);
        }
    }

    // Runs body from inside the object layer; whatever escapes reaches the
    // object layer as a standard exception (server exceptions are logged
    // and become object-layer exceptions).
    template <class Body>
    static decltype(auto) callbackGuard(const char* function, Body&& body)
    {
        try {
            return std::forward<Body>(body)();
        } catch (...) {
            callbackFailed(function);
        }
    }

    // The clauses of the guards, for the exception in flight.
    [[noreturn]] static void operationFailed(const char* operation);
    [[noreturn]] static void callbackFailed(const char* function);

private:
    // Thrown as the server's base exception, without a log line.
    [[noreturn]] static void throwCopy(const WexaBaseException& e);
    // The CIM_Error instances of a MultiException in the server's model;
    // null for any other exception.
    static WexaBaseException::InstanceListPtr errorInstances(const FException& e);
};

class Audit {
public:
    typedef WexaTransactionAuditInfo::AuditPropertyLists AuditPropertyLists;

    // One property list per response operation recorded in the session's
    // current transaction; empty (never null) when there is none.
    static AuditPropertyLists f2n(const com::vantor::pelk::tirsa::api::SessionRef& session);
};

}  // namespace qumo::provider::tirsa::translator::C

#endif
