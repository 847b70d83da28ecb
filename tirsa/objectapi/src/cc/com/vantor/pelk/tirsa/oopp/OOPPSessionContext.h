// com::vantor::pelk::tirsa::oopp::OOPPSessionContext: the calling thread's
// out-of-process call context, the provider id and the proxy session that
// the protocol session stamps into the requests it makes on this thread.
// A proxy sets both before it forwards an operation and removes the entry
// when the operation ends; a thread where no proxy set one finds an empty
// context. Each thread has its own.
#ifndef COM_VANTOR_PELK_TIRSA_OOPP_OOPPSESSIONCONTEXT_H
#define COM_VANTOR_PELK_TIRSA_OOPP_OOPPSESSIONCONTEXT_H

#include <cstdint>
#include <string>

#include "com/vantor/pelk/bexl/mem/RcoRef.h"
#include "com/vantor/pelk/bexl/type/Context.h"

namespace com::vantor::pelk::tirsa::oopp {

class SessionProxy;
typedef bexl::mem::RcoRef<SessionProxy> SessionProxyRef;

class OOPPSessionContext : public bexl::type::Context {
public:
    static const char* const CLASS_NAME;  // "OOPPSessionContext"
    // The entry's key in every thread's context container.
    static const uint32_t KEY;

    OOPPSessionContext();

    // The calling thread's context, made (empty) and filed when it has
    // none; the foundation's bad cast when KEY holds something else.
    static bexl::mem::RcoRef<OOPPSessionContext> instance();
    // Removes the calling thread's context; nothing when there is none.
    static void removeInstance();

    void setProviderId(const std::string& id) { providerId = id; }
    std::string getProviderId() const { return providerId; }
    void setSessionProxy(const SessionProxyRef& proxy);
    SessionProxyRef getSessionProxy() const;
    uint32_t key() const override;

protected:
    ~OOPPSessionContext() override;

private:
    std::string providerId;
    SessionProxyRef sessionProxy;
};

typedef bexl::mem::RcoRef<OOPPSessionContext> OOPPSessionContextRef;

}  // namespace com::vantor::pelk::tirsa::oopp

#endif
