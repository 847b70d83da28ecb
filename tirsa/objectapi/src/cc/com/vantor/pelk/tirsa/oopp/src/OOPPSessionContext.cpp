#include "com/vantor/pelk/tirsa/oopp/OOPPSessionContext.h"

#include "com/vantor/pelk/tirsa/oopp/SessionProxy.h"

namespace com::vantor::pelk::tirsa::oopp {

namespace {

struct Context {
    std::string providerId;
    SessionProxyRef proxy;
};

Context& current()
{
    thread_local Context context;
    return context;
}

}  // namespace

OOPPSessionContext::Scope::Scope(const std::string& providerId, const SessionProxyRef& proxy)
    : savedId(current().providerId), savedProxy(current().proxy)
{
    current().providerId = providerId;
    current().proxy = proxy;
}

OOPPSessionContext::Scope::~Scope()
{
    current().providerId = savedId;
    current().proxy = savedProxy;
}

std::string OOPPSessionContext::getProviderId()
{
    return current().providerId;
}

SessionProxyRef OOPPSessionContext::getSessionProxy()
{
    return current().proxy;
}

void OOPPSessionContext::apply(req::Request& request)
{
    request.setProviderId(current().providerId);
    request.setSessionProxy(current().proxy);
}

}  // namespace com::vantor::pelk::tirsa::oopp
