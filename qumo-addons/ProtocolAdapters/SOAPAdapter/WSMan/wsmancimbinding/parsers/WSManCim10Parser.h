// WSManCim10Parser: the last link of the WS-Management chain. It reads the
// CIM-binding body content (association filters, method input, the
// reference-valued and embedded-instance properties of a Create body) into
// the message's WSManCimInfo, with one WSManCimGenericStateHandler. Its
// elements must lie inside the SOAP Body. One message, one thread.
#ifndef WSMANCIM10_PARSER_H
#define WSMANCIM10_PARSER_H

#include "SOAPParser.h"

class WSManCim10Parser : public SOAPParser {
public:
    WSManCim10Parser();
    ~WSManCim10Parser() override;

    void parseElement(WXNSmrPtr<SOAPElement>& element, WXNSmrPtr<SOAPMessage>& message) override;
    void parseEndElement(WXNSmrPtr<SOAPElement>& element, WXNSmrPtr<SOAPMessage>& message) override;
    unsigned translateEvent(const WXNSmrPtr<SOAPElement>& element, bool isBeginTag) override;
    WXNSmrPtr<SOAPElement> makeElement(const WXNSmrPtr<SOAPQName>& name) override;
    WXNSmrPtr<SOAPMessage> getSOAPMessage() override;

    // The element's namespace (trimmed) is the request's Action before its
    // last "/" (trimmed), and it is bound to a prefix in scope.
    static bool isInputParameter(const WXNSmrPtr<SOAPMessage>& message, const WXNSmrPtr<SOAPElement>& element);
    bool isReferenceInInstanceBody(const WXNSmrPtr<SOAPMessage>& message, const WXNSmrPtr<SOAPElement>& element);
    bool isEmbeddedInstance(const WXNSmrPtr<SOAPMessage>& message, const WXNSmrPtr<SOAPElement>& element);

private:
    enum Test { NONE, INPUT_PARAMETER, EPR_PROPERTY, EMBEDDED_INSTANCE };

    bool canHandleIt(const WXNSmrPtr<SOAPElement>& element, const WXNSmrPtr<SOAPMessage>& message);
    Test runTests(const WXNSmrPtr<SOAPElement>& element, const WXNSmrPtr<SOAPMessage>& message);
    [[noreturn]] void sendException(const WXNSmrPtr<SOAPMessage>& message, const SOAPString& text, int cimStatus);

    WXNSmrPtr<SOAPMessage> mptr_soapMessage;
    SOAPStringPtr m_eprElementName;
    // The tests' answer for the element canHandleIt saw last, so that each
    // element costs one repository lookup.
    const SOAPElement* m_testedElement;
    bool m_testedBegin;
    Test m_testResult;
};

#endif
