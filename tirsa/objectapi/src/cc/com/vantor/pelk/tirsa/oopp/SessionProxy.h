// com::vantor::pelk::tirsa::oopp::SessionProxy: the object-layer session
// through which the server side reaches a provider served by the peer
// process. It serves the provider's class definitions (given to it), so
// that received instances are rebuilt through it, reports whether the
// provider supports transactions, hands out the calling context's
// transaction and forwards setProperties and invokeMethod of its instances
// to the out-of-process session. It holds its session until release().
#ifndef COM_VANTOR_PELK_TIRSA_OOPP_SESSIONPROXY_H
#define COM_VANTOR_PELK_TIRSA_OOPP_SESSIONPROXY_H

#include <string>

#include "com/vantor/pelk/bexl/mem/RcoRef.h"
#include "com/vantor/pelk/tirsa/api/Value.h"
#include "com/vantor/pelk/tirsa/api/base/AnyClassDefSession.h"

namespace com::vantor::pelk::tirsa::api {
class ParameterSet;
}

namespace com::vantor::pelk::tirsa::oopp {

class OOPPSession;
class SessionProxy;
typedef bexl::mem::RcoRef<OOPPSession> OOPPSessionRef;
typedef bexl::mem::RcoRef<SessionProxy> SessionProxyRef;

class SessionProxy : public api::base::AnyClassDefSession {
public:
    // The session's settings come from config for instanceId, its cache
    // file is persistPath; the class definitions outlive the proxy.
    SessionProxy(const std::string& instanceId, const bexl::io::Properties& config,
                 const std::string& persistPath, const ClassDefVector& classes,
                 const OOPPSessionRef& session, bool transactions);

    bool supportsTransactions() const { return transactionSupport; }
    // The calling context's transaction of the argument's key, or null.
    api::Transaction::ContextManager::TransactionRef getTransaction(
        const api::Transaction::Argument& argument) const override;

    // The peer's operations on one of its instances.
    void setProperties(const std::string& instanceName, const api::PropertySet& properties);
    api::Value invokeMethod(const api::ClassDef& cls, const std::string& instanceName,
                            const std::string& method, api::ParameterSet& parameters);

    const OOPPSessionRef& getOOPPSession() const;
    // Drops the session reference (the session holds the proxy too).
    void release();

protected:
    ~SessionProxy() override;
    void getClassDefs(ClassDefVector& classdefs) const override;

private:
    const ClassDefVector classes;
    OOPPSessionRef oopp_session;
    const bool transactionSupport;
};

}  // namespace com::vantor::pelk::tirsa::oopp

#endif
