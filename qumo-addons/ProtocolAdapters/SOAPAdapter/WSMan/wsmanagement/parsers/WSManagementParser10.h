// WSManagementParser10: reads the DSP0226 headers, the WS-Management parts
// of an Enumerate body and the Identify body into the message's
// WSManagementInfo, with one WSManagementGenericStateHandler on every row.
// It records itself in the message context as "wsmanparser"; the
// WS-Addressing and CIM-binding handlers set it to its header level while a
// nested endpoint reference is read. One message, one thread.
#ifndef WSMANAGEMENT_PARSER10_H
#define WSMANAGEMENT_PARSER10_H

#include "WSManagementParser.h"

class WSManagementParser10 : public WSManagementParser {
public:
    enum State { HEADER_LEVEL = 24 };
    static const char* const PARSER_NAME;  // "wsmanparser"

    WSManagementParser10();
    ~WSManagementParser10() override;

    void parseElement(WXNSmrPtr<SOAPElement>& element, WXNSmrPtr<SOAPMessage>& message) override;
    void parseEndElement(WXNSmrPtr<SOAPElement>& element, WXNSmrPtr<SOAPMessage>& message) override;
    unsigned translateEvent(const WXNSmrPtr<SOAPElement>& element, bool isBeginTag) override;
    WXNSmrPtr<SOAPElement> makeElement(const WXNSmrPtr<SOAPQName>& name) override;
    WXNSmrPtr<SOAPMessage> getSOAPMessage() override;

    // The identity namespace is bound in scope and the local name is
    // "Identify"; the element's own namespace is not compared.
    static bool isIdentityRequest(const WXNSmrPtr<SOAPElement>& element);

private:
    bool canHandleIt(const WXNSmrPtr<SOAPElement>& element, const WXNSmrPtr<SOAPMessage>& message);

    WXNSmrPtr<SOAPMessage> mptr_soapMessage;
};

#endif
