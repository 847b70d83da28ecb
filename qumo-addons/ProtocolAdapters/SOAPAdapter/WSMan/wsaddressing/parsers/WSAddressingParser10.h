// WSAddressingParser10: reads the headers of both accepted WS-Addressing
// namespaces into the message's WSAddressingMessageInfo, with one
// WSAddressingGenericStateHandler on every row. It records itself in the
// message context as "wsaddressingparser" so that the CIM-binding handler
// can steer its state. One message, one thread.
#ifndef WSADDRESSING_PARSER10_H
#define WSADDRESSING_PARSER10_H

#include "WSAddressingParser.h"

class WSAddressingParser10 : public WSAddressingParser {
public:
    // States of the table, for the handlers that steer it from outside.
    enum State {
        HEADER_LEVEL = 24,
        EPR_OPEN = 32,
        CIM_EPR_HOLDER = 66
    };
    static const char* const PARSER_NAME;  // "wsaddressingparser"

    WSAddressingParser10();
    ~WSAddressingParser10() override;

    void parseElement(WXNSmrPtr<SOAPElement>& element, WXNSmrPtr<SOAPMessage>& message) override;
    void parseEndElement(WXNSmrPtr<SOAPElement>& element, WXNSmrPtr<SOAPMessage>& message) override;
    unsigned translateEvent(const WXNSmrPtr<SOAPElement>& element, bool isBeginTag) override;
    WXNSmrPtr<SOAPElement> makeElement(const WXNSmrPtr<SOAPQName>& name) override;
    WXNSmrPtr<SOAPMessage> getSOAPMessage() override;

private:
    bool canHandleIt(const WXNSmrPtr<SOAPElement>& element, const WXNSmrPtr<SOAPMessage>& message);

    WXNSmrPtr<SOAPMessage> mptr_soapMessage;
};

#endif
