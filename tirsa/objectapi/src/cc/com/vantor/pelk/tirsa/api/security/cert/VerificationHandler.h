// Certificate verification handlers registered per session for the length
// of a scope, on the calling thread only: the registry lives in the
// thread's context under a key that new threads do not inherit, so it takes
// no lock, and a guard must end on the thread that made it.
#ifndef COM_VANTOR_PELK_TIRSA_API_SECURITY_CERT_VERIFICATIONHANDLER_H
#define COM_VANTOR_PELK_TIRSA_API_SECURITY_CERT_VERIFICATIONHANDLER_H

#include <cstdint>
#include <map>
#include <string>

#include "com/vantor/pelk/bexl/mem/RcoRef.h"
#include "com/vantor/pelk/bexl/mem/RefCntObject.h"
#include "com/vantor/pelk/bexl/type/Context.h"
#include "com/vantor/pelk/tirsa/api/SessionRef.h"
#include "com/vantor/pelk/tirsa/api/security/cert/Certificate.h"

namespace com::vantor::pelk::tirsa::api::security::cert {

class Handler : public virtual bexl::mem::RefCntObject {
public:
    static const char* const CLASS_NAME;  // "Handler"

    explicit Handler(const SessionRef& session);
    Handler(const Handler&) = delete;
    Handler& operator=(const Handler&) = delete;

    const SessionRef& getSession() const { return session; }
    const CertificateResultRef& getCertificateResult() const { return certificateResult; }
    void setCertificateResult(const CertificateResultRef& result) { certificateResult = result; }
    // The session's configured identifier; a nil session reference fails
    // with "Attempt to dereference nil Session reference.".
    std::string uniqueId() const;

protected:
    ~Handler() override;

private:
    CertificateResultRef certificateResult;
    SessionRef session;
};

class VerificationHandler : public Handler {
public:
    static const char* const CLASS_NAME;  // "VerificationHandler"

    // Keeps one handler registered on the calling thread while it exists.
    class Auto {
    public:
        // "A Handler has already been registered for this session: <id>"
        // when the thread has one for the session's identifier.
        explicit Auto(const bexl::mem::RcoRef<VerificationHandler>& verifier);
        explicit Auto(VerificationHandler* verifier);
        Auto(const Auto&) = delete;
        Auto& operator=(const Auto&) = delete;
        ~Auto();
        operator bexl::mem::RcoRef<VerificationHandler>() const { return verifier; }

    private:
        void enter();

        bexl::mem::RcoRef<VerificationHandler> verifier;
    };

    explicit VerificationHandler(const SessionRef& session);
    virtual void verify() = 0;

protected:
    ~VerificationHandler() override;
};

typedef bexl::mem::RcoRef<Handler> HandlerRef;
typedef bexl::mem::RcoRef<VerificationHandler> VerificationHandlerRef;

// A registry of handlers by their unique identifier.
class HandlerManager : public bexl::type::Context {
public:
    static const char* const CLASS_NAME;  // "HandlerManager"

    bool empty() const { return map.empty(); }

protected:
    HandlerManager();
    ~HandlerManager() override;

    // Fails, changing nothing, when the identifier is taken.
    void add(const HandlerRef& handler);
    // Whatever is registered under the handler's identifier goes.
    void remove(const HandlerRef& handler);
    // Null when nothing is registered under the identifier.
    HandlerRef get(const std::string& handlerId) const;

private:
    std::map<std::string, HandlerRef> map;
};

class VerificationHandlerManager : public HandlerManager {
public:
    static const char* const CLASS_NAME;  // "VerificationHandlerManager"
    // Not carried into threads started from this one.
    static const uint32_t KEY;

    // The calling thread's registry, made on first use.
    static bexl::mem::RcoRef<VerificationHandlerManager> instance();
    static void removeInstance();

    void add(const VerificationHandlerRef& verifier);
    void remove(const VerificationHandlerRef& verifier);
    // std::bad_cast when the registered handler is not a verifier.
    VerificationHandlerRef get(const std::string& verifierId) const;
    uint32_t key() const override { return KEY; }

protected:
    VerificationHandlerManager() = default;
    ~VerificationHandlerManager() override;
};

typedef bexl::mem::RcoRef<VerificationHandlerManager> VerificationHandlerManagerRef;

}  // namespace com::vantor::pelk::tirsa::api::security::cert

#endif
