// WSEnumeration2004Parser: reads Enumerate, Pull and Release of
// WS-Enumeration (September 2004) into the message's WSEnumerationInfo,
// with one WSEnumerationGenericStateHandler on every row. Its elements must
// lie inside the SOAP Body. One message, one thread.
#ifndef WSENUMERATION2004_PARSER_H
#define WSENUMERATION2004_PARSER_H

#include "WSEnumerationParser.h"

class WSEnumeration2004Parser : public WSEnumerationParser {
public:
    WSEnumeration2004Parser();
    ~WSEnumeration2004Parser() override;

    void parseElement(WXNSmrPtr<SOAPElement>& element, WXNSmrPtr<SOAPMessage>& message) override;
    void parseEndElement(WXNSmrPtr<SOAPElement>& element, WXNSmrPtr<SOAPMessage>& message) override;
    // Throws the Sender fault "<envelope prefix>:<local name> is not a child
    // of Body" for an element outside the Body.
    unsigned translateEvent(const WXNSmrPtr<SOAPElement>& element, bool isBeginTag) override;
    WXNSmrPtr<SOAPElement> makeElement(const WXNSmrPtr<SOAPQName>& name) override;
    WXNSmrPtr<SOAPMessage> getSOAPMessage() override;

private:
    bool canHandleIt(const WXNSmrPtr<SOAPElement>& element, const WXNSmrPtr<SOAPMessage>& message);
    bool passOverMaxElements(const WXNSmrPtr<SOAPElement>& element, unsigned state);

    WXNSmrPtr<SOAPMessage> mptr_soapMessage;
};

#endif
