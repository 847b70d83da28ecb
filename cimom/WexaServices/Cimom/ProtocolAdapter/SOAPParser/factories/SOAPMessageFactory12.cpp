#include "SOAPMessageFactory12.h"

#include "SOAPDefinitions.h"
#include "SOAPFault12.h"

namespace {

const char* const ENVELOPE_URI = SOAPDefinitions::URI_NS_SOAP_1_2_ENVELOPE;

}  // namespace

SOAPMessageFactory12::SOAPMessageFactory12() {}

SOAPMessageFactory12::~SOAPMessageFactory12() {}

int SOAPMessageFactory12::protocol() const
{
    return SOAPDefinitions::SOAP_1_2_PROTOCOL;
}

void SOAPMessageFactory12::setMessageVersion(const WXNSmrPtr<SOAPMessage>& message)
{
    message->setMessageVersion(SOAPDefinitions::SOAP_1_2_PROTOCOL);
}

WXNSmrPtr<SOAPMessage> SOAPMessageFactory12::createEmptySOAPMessage(int empty)
{
    WXNSmrPtr<SOAPMessage> message = createMessageWithURI(ENVELOPE_URI, empty);
    setMessageVersion(message);
    return message;
}

WXNSmrPtr<SOAPMessage> SOAPMessageFactory12::createSOAPFaultMessage()
{
    WXNSmrPtr<SOAPMessage> message = createMessageWithURI(ENVELOPE_URI, 1);
    setMessageVersion(message);
    message->getEnvelope()->getBody()->addFault();
    return message;
}

WXNSmrPtr<SOAPFault> SOAPMessageFactory12::createSOAPFault(const WXNSmrPtr<SOAPQName>& name)
{
    WXNSmrPtr<SOAPFault> fault(new SOAPFault12());
    fault->setQname(WXNSmrPtr<SOAPQName>(
        new SOAPQName(SOAPString(SOAPDefinitions::SOAP_FAULT_LOCALNAME), name->getPrefix(), name->getUri())));
    WXNSmrPtr<SOAPElement> faultElement = makeDynCast<SOAPElement>(fault);
    WXNSmrPtr<SOAPElement> code =
        SOAPElement::makeElement(SOAPString(SOAPDefinitions::SOAP_FAULT_1_2_CODE), name->getPrefix(), name->getUri());
    fault->addChildElement(code);
    code->setParent(faultElement);
    WXNSmrPtr<SOAPElement> reason =
        SOAPElement::makeElement(SOAPString(SOAPDefinitions::SOAP_FAULT_1_2_REASON), name->getPrefix(), name->getUri());
    fault->addChildElement(reason);
    reason->setParent(faultElement);
    return fault;
}
