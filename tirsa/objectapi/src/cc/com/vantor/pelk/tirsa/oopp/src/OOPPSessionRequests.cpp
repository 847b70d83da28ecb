// The session's own requests: registration and indication delivery.
#include <exception>

#include "com/vantor/pelk/tirsa/oopp/OOPPSession.h"
#include "com/vantor/pelk/tirsa/oopp/OOPPSessionContext.h"
#include "com/vantor/pelk/tirsa/oopp/SessionProxy.h"
#include "com/vantor/pelk/tirsa/oopp/req/RequestRunner.h"
#include "com/vantor/pelk/tirsa/oopp/req/InvokeMethodRequest.h"
#include "com/vantor/pelk/tirsa/oopp/req/RegisterOoppRequest.h"
#include "com/vantor/pelk/tirsa/oopp/req/SendIndicationsRequest.h"
#include "com/vantor/pelk/tirsa/oopp/req/SetPropertiesRequest.h"

namespace com::vantor::pelk::tirsa::oopp {

void OOPPSession::runRequest(const req::RequestRef& request)
{
    req::RequestConnectorRef c = getRequestConnector();
    req::RequestRunner(request, *c).run();
}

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
        new req::InvokeMethod(OOPPSessionRef(this), instanceName, cls, method, parameters));
    OOPPSessionContext::apply(*r);
    runRequest(req::RequestRef(r.get()));
    return r->getReturnValue();
}

}  // namespace com::vantor::pelk::tirsa::oopp
