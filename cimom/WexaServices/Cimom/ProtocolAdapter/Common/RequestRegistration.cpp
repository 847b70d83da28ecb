#include "RequestRegistration.h"

#include "IIndicationManager.h"
#include "IWexaClass.h"

namespace qumo {
namespace pa {
namespace common {

RequestRegistration::~RequestRegistration()
{
    release();
}

void RequestRegistration::release()
{
    while (_registered > 0)
        deRegisterRequest();
}

IWexaOperationHandlerContext::State RequestRegistration::getCurrentState()
{
    return _server.getCurrentState();
}

void RequestRegistration::registerRequest()
{
    _server.registerRequest();
    ++_registered;
}

void RequestRegistration::deRegisterRequest()
{
    --_registered;
    _server.deRegisterRequest();
}

bool RequestRegistration::logRequest()
{
    return _server.logRequest();
}

IWexaOperationHandler& RequestRegistration::getOperationHandler()
{
    return _server.getOperationHandler();
}

qumo::IQumoServer& RequestRegistration::getQumoServer()
{
    return _server.getQumoServer();
}

WXNString RequestRegistration::getLogDirectory()
{
    return _server.getLogDirectory();
}

bool RequestRegistration::isMatchForInternalOrSystemDigest(const WXNString* credentials,
                                                           const WXNString& peerAddress)
{
    return _server.isMatchForInternalOrSystemDigest(credentials, peerAddress);
}

const qumo::PortInfo& RequestRegistration::getPortInfo()
{
    return _server.getPortInfo();
}

WXNSmrPtr<IWexaClass> RequestRegistration::getClass(const WXNString& nameSpace,
                                                    const WXNString& className)
{
    return _server.getClass(nameSpace, className);
}

WXNSmrPtr<IIndicationManager> RequestRegistration::getIndicationManager()
{
    return _server.getIndicationManager();
}

}  // namespace common
}  // namespace pa
}  // namespace qumo
