// The session's own requests: registration and indication delivery.
#include <exception>

#include "com/vantor/pelk/tirsa/oopp/OOPPSession.h"
#include "com/vantor/pelk/tirsa/oopp/OOPPSessionContext.h"
#include "com/vantor/pelk/tirsa/oopp/SoftwareException.h"
#include "com/vantor/pelk/tirsa/oopp/req/RequestRunner.h"
#if __has_include("com/vantor/pelk/tirsa/oopp/req/RegisterOopp.h")
#include "com/vantor/pelk/tirsa/oopp/req/InvokeMethod.h"
#include "com/vantor/pelk/tirsa/oopp/req/RegisterOopp.h"
#include "com/vantor/pelk/tirsa/oopp/req/SendIndications.h"
#include "com/vantor/pelk/tirsa/oopp/req/SetProperties.h"
#define OOPP_HAVE_SESSION_REQUESTS 1
#endif

namespace com::vantor::pelk::tirsa::oopp {

void OOPPSession::runRequest(const req::RequestRef& request)
{
    req::RequestConnectorRef c = getRequestConnector();
    req::RequestRunner(request, *c).run();
}

#ifdef OOPP_HAVE_SESSION_REQUESTS

void OOPPSession::registerOopp(const std::string& id, const std::string& portText)
{
    if (side != HostSide)
        return;
    req::RequestRef r(new req::RegisterOopp(OOPPSessionRef(this), id, portText));
    OOPPSessionContext::apply(*r);
    runRequest(r);
}

void OOPPSession::sendIndications(const std::string& id, const api::Value::InstanceVector& inds)
{
    req::RequestRef r(new req::SendIndications(OOPPSessionRef(this), id, inds));
    r->setSessionProxy(OOPPSessionContext::getSessionProxy());
    runRequest(r);
}

void OOPPSession::setProperties(const std::string& instanceName, const api::PropertySet& properties)
{
    req::RequestRef r(new req::SetProperties(OOPPSessionRef(this), instanceName, properties));
    OOPPSessionContext::apply(*r);
    runRequest(r);
}

api::Value OOPPSession::invokeMethod(const api::ClassDef& cls, const std::string& instanceName,
                                     const std::string& method, api::ParameterSet& parameters)
{
    bexl::mem::RcoRef<req::InvokeMethod> r(
        new req::InvokeMethod(OOPPSessionRef(this), cls, instanceName, method, parameters));
    OOPPSessionContext::apply(*r);
    runRequest(req::RequestRef(r.get()));
    return r->getResult();
}

#else

void OOPPSession::registerOopp(const std::string&, const std::string&)
{
    throw SoftwareException("registration request not built");
}

void OOPPSession::sendIndications(const std::string&, const api::Value::InstanceVector&)
{
    throw SoftwareException("indication request not built");
}

void OOPPSession::setProperties(const std::string&, const api::PropertySet&)
{
    throw SoftwareException("set properties request not built");
}

api::Value OOPPSession::invokeMethod(const api::ClassDef&, const std::string&, const std::string&,
                                     api::ParameterSet&)
{
    throw SoftwareException("invoke method request not built");
}

#endif

}  // namespace com::vantor::pelk::tirsa::oopp
