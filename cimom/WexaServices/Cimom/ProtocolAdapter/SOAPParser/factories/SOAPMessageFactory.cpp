#include "SOAPMessageFactory.h"

#include "SOAPDefinitions.h"
#include "SOAPException.h"
#include "SOAPMessageFactory11.h"
#include "SOAPMessageFactory12.h"

SOAPMessageFactory::SOAPMessageFactory() {}

SOAPMessageFactory::~SOAPMessageFactory() {}

WXNSmrPtr<SOAPMessageFactory> SOAPMessageFactory::newInstance(int protocol)
{
    switch (protocol) {
    case SOAPDefinitions::SOAP_1_1_PROTOCOL:
        return WXNSmrPtr<SOAPMessageFactory>(new SOAPMessageFactory11());
    case SOAPDefinitions::SOAP_1_2_PROTOCOL:
        return WXNSmrPtr<SOAPMessageFactory>(new SOAPMessageFactory12());
    case SOAPDefinitions::DYNAMIC_SOAP_PROTOCOL:
        return WXNSmrPtr<SOAPMessageFactory>(new SOAPMessageFactory());
    default:
        return WXNSmrPtr<SOAPMessageFactory>();
    }
}

int SOAPMessageFactory::protocol() const
{
    return SOAPDefinitions::DYNAMIC_SOAP_PROTOCOL;
}

WXNSmrPtr<SOAPMessage> SOAPMessageFactory::createEmptySOAPMessage(int)
{
    return WXNSmrPtr<SOAPMessage>();
}

WXNSmrPtr<SOAPMessage> SOAPMessageFactory::createSOAPFaultMessage()
{
    return WXNSmrPtr<SOAPMessage>();
}

WXNSmrPtr<SOAPFault> SOAPMessageFactory::createSOAPFault(const WXNSmrPtr<SOAPQName>&)
{
    return WXNSmrPtr<SOAPFault>();
}

WXNSmrPtr<SOAPMessage> SOAPMessageFactory::createMessageWithURI(const SOAPString& uri, int empty)
{
    WXNSmrPtr<SOAPMessage> message(new SOAPMessage());
    WXNSmrPtr<SOAPEnvelope> envelope = makeEnvelope(uri);
    WXNSmrPtr<SOAPHeader> header = makeHeader(uri);
    envelope->setHeader(header);
    WXNSmrPtr<SOAPBody> body = makeBody(uri);
    envelope->setBody(body);
    message->setEnvelope(envelope);
    if (empty == 1) {
        envelope->addNamespaceDeclaration(SOAPDefinitions::SOAP_ENVELOPE_PREFIX, uri);
        WXNSmrPtr<SOAPElement> envelopeElement = makeDynCast<SOAPElement>(envelope);
        WXNSmrPtr<SOAPElement> headerElement = makeDynCast<SOAPElement>(header);
        WXNSmrPtr<SOAPElement> bodyElement = makeDynCast<SOAPElement>(body);
        envelope->addChildElement(headerElement);
        headerElement->setParent(envelopeElement);
        envelope->addChildElement(bodyElement);
        bodyElement->setParent(envelopeElement);
    }
    return message;
}

WXNSmrPtr<SOAPEnvelope> SOAPMessageFactory::makeEnvelope(const SOAPString& uri)
{
    return WXNSmrPtr<SOAPEnvelope>(new SOAPEnvelope(WXNSmrPtr<SOAPQName>(
        new SOAPQName(SOAPDefinitions::SOAP_ENVELOPE_LOCALNAME, SOAPDefinitions::SOAP_ENVELOPE_PREFIX, uri.c_str()))));
}

WXNSmrPtr<SOAPHeader> SOAPMessageFactory::makeHeader(const SOAPString& uri)
{
    return WXNSmrPtr<SOAPHeader>(new SOAPHeader(WXNSmrPtr<SOAPQName>(
        new SOAPQName(SOAPDefinitions::SOAP_HEADER_LOCALNAME, SOAPDefinitions::SOAP_ENVELOPE_PREFIX, uri.c_str()))));
}

WXNSmrPtr<SOAPBody> SOAPMessageFactory::makeBody(const SOAPString& uri)
{
    // The body keeps a factory of its own of this version for addFault.
    return WXNSmrPtr<SOAPBody>(new SOAPBody(
        WXNSmrPtr<SOAPQName>(
            new SOAPQName(SOAPDefinitions::SOAP_BODY_LOCALNAME, SOAPDefinitions::SOAP_ENVELOPE_PREFIX, uri.c_str())),
        newInstance(protocol())));
}

WXNSmrPtr<SOAPMessage> SOAPMessageFactory::createMessage(std::stringstream&)
{
    throw SOAPException(SOAPDefinitions::ERROR_INVALID_ENVELOPE, 0, SOAPDefinitions::SOAP_UNKNOWN_PROTOCOL);
}
