// com::vantor::pelk::tirsa::oopp::OOPPSessionContext: the calling thread's
// out-of-process context, the provider id and session proxy that requests
// made on this thread take. A Scope sets them for its life and puts back
// what was there.
#ifndef COM_VANTOR_PELK_TIRSA_OOPP_OOPPSESSIONCONTEXT_H
#define COM_VANTOR_PELK_TIRSA_OOPP_OOPPSESSIONCONTEXT_H

#include <string>

#include "com/vantor/pelk/tirsa/oopp/req/Request.h"

namespace com::vantor::pelk::tirsa::oopp {

class OOPPSessionContext {
public:
    class Scope {
    public:
        Scope(const std::string& providerId, const SessionProxyRef& proxy);
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
        ~Scope();

    private:
        std::string savedId;
        SessionProxyRef savedProxy;
    };

    static std::string getProviderId();
    static SessionProxyRef getSessionProxy();
    // Sets the request's provider id and session proxy from the context.
    static void apply(req::Request& request);
};

}  // namespace com::vantor::pelk::tirsa::oopp

#endif
