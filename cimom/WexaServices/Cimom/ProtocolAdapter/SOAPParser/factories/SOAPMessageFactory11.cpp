#include "SOAPMessageFactory11.h"

#include "SOAPDefinitions.h"
#include "SOAPFault11.h"

namespace {

const char* const ENVELOPE_URI = "http://schemas.xmlsoap.org/soap/envelope/";

}  // namespace

SOAPMessageFactory11::SOAPMessageFactory11() {}

SOAPMessageFactory11::~SOAPMessageFactory11() {}

int SOAPMessageFactory11::protocol() const
{
    return SOAPDefinitions::SOAP_1_1_PROTOCOL;
}

void SOAPMessageFactory11::setMessageVersion(const WXNSmrPtr<SOAPMessage>& message)
{
    message->setMessageVersion(SOAPDefinitions::SOAP_1_1_PROTOCOL);
}

WXNSmrPtr<SOAPMessage> SOAPMessageFactory11::createEmptySOAPMessage(int empty)
{
    WXNSmrPtr<SOAPMessage> message = createMessageWithURI(ENVELOPE_URI, empty);
    setMessageVersion(message);
    return message;
}

WXNSmrPtr<SOAPMessage> SOAPMessageFactory11::createSOAPFaultMessage()
{
    WXNSmrPtr<SOAPMessage> message = createMessageWithURI(ENVELOPE_URI, 1);
    setMessageVersion(message);
    message->getEnvelope()->getBody()->addFault();
    return message;
}

WXNSmrPtr<SOAPFault> SOAPMessageFactory11::createSOAPFault(const WXNSmrPtr<SOAPQName>& name)
{
    WXNSmrPtr<SOAPFault> fault(new SOAPFault11());
    fault->setQname(WXNSmrPtr<SOAPQName>(
        new SOAPQName(SOAPString(SOAPDefinitions::SOAP_FAULT_LOCALNAME), name->getPrefix(), name->getUri())));
    return fault;
}
