// SOAPMessageFactory: makes the skeletons of SOAP messages of one SOAP
// version: empty and reply messages, fault messages and fault elements.
// newInstance selects the version's factory. The plain class (protocol
// SOAPDefinitions::DYNAMIC_SOAP_PROTOCOL) makes nothing. Factories are
// stateless and may be shared between threads; no operation records the
// factory in the message it makes (callers do, with setSOAPMessageFactory).
#ifndef SOAPMESSAGEFACTORY_H
#define SOAPMESSAGEFACTORY_H

#include <sstream>

#include "SOAPBody.h"
#include "SOAPEnvelope.h"
#include "SOAPFault.h"
#include "SOAPHeader.h"
#include "SOAPMessage.h"
#include "SOAPMessageFactoryBase.h"
#include "SOAPTypes.h"

class SOAPMessageFactory : public SOAPMessageFactoryBase {
public:
    SOAPMessageFactory();
    virtual ~SOAPMessageFactory();

    // 0: SOAP 1.1, 1: SOAP 1.2, 2: the plain factory; otherwise null.
    static WXNSmrPtr<SOAPMessageFactory> newInstance(int protocol);

    // empty 1: a reply ready to fill (envelope binds "s", header and body
    // linked as its children); any other value: the bare message a parse
    // fills (header and body exist but are not linked).
    virtual WXNSmrPtr<SOAPMessage> createEmptySOAPMessage(int empty);
    // A ready message whose body already holds a fault.
    virtual WXNSmrPtr<SOAPMessage> createSOAPFaultMessage();
    // A fault named Fault in the prefix and namespace of name.
    virtual WXNSmrPtr<SOAPFault> createSOAPFault(const WXNSmrPtr<SOAPQName>& name);

    WXNSmrPtr<SOAPMessage> createMessageWithURI(const SOAPString& uri, int empty);
    WXNSmrPtr<SOAPEnvelope> makeEnvelope(const SOAPString& uri);
    WXNSmrPtr<SOAPHeader> makeHeader(const SOAPString& uri);
    WXNSmrPtr<SOAPBody> makeBody(const SOAPString& uri);
    // Not supported: always throws SOAPException "Invalid SOAP Envelope".
    WXNSmrPtr<SOAPMessage> createMessage(std::stringstream& text);

protected:
    // The protocol number newInstance makes this factory for.
    virtual int protocol() const;

private:
    SOAPMessageFactory(const SOAPMessageFactory&) = delete;
    SOAPMessageFactory& operator=(const SOAPMessageFactory&) = delete;
};

#endif
