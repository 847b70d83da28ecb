#include "SOAPParser11.h"

#include "SOAPDefinitions.h"
#include "SOAPException.h"

namespace {

const char* const SOAP_1_1_ENVELOPE_URI = "http://schemas.xmlsoap.org/soap/envelope/";

}  // namespace

SOAPParser11::SOAPParser11()
{
    SOAPException exception("Version Mismatch", 1, SOAPDefinitions::SOAP_1_1_PROTOCOL);
    WXNSmrPtr<SOAPMessage> faultMessage = exception.createFaultMessage();
    WXNSmrPtr<SOAPFault> fault = faultMessage->getEnvelope()->getBody()->getFault();
    fault->setFault11("env:VersionMismatch", "Version Mismatch");
    // The faultcode's prefix must resolve where it is used.
    fault->addNamespaceDeclaration("env", SOAP_1_1_ENVELOPE_URI);
    fault->setUpdate12(faultMessage->getEnvelope()->getHeader());
    throw exception;
}

SOAPParser11::~SOAPParser11() {}

void SOAPParser11::parseElement(WXNSmrPtr<SOAPElement>&, WXNSmrPtr<SOAPMessage>&) {}

void SOAPParser11::parseEndElement(WXNSmrPtr<SOAPElement>&, WXNSmrPtr<SOAPMessage>&) {}

unsigned SOAPParser11::translateEvent(const WXNSmrPtr<SOAPElement>&, bool)
{
    return NO_EVENT;
}

WXNSmrPtr<SOAPElement> SOAPParser11::makeElement(const WXNSmrPtr<SOAPQName>&)
{
    return WXNSmrPtr<SOAPElement>();
}
