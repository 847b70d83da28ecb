// WSManCimGenericStateHandler: the handler of the CIM-binding parser. It
// makes the message's CIM-binding information on its first event, refuses
// repeated filter elements, records the filter, the method input and the
// Create properties, and while the endpoint reference of an Object, of a
// reference-valued property or of a method parameter is read it sets a
// nested WS-Management info current and steers the WS-Addressing and
// WS-Management parsers, restoring all three when the element closes. A
// reference may come wrapped in an EndpointReference or as the element's
// own Address and ReferenceParameters.
#ifndef WSMANCIM_GENERIC_STATE_HANDLER_H
#define WSMANCIM_GENERIC_STATE_HANDLER_H

#include <map>

#include "SOAPStateHandlingBase.h"
#include "WSAddressingFactory.h"
#include "WSManCimFactory.h"
#include "WSManCimInfo.h"
#include "WSManagementFactory.h"
#include "WSManagementInfo.h"

class MessageContext;

class WSManCimGenericStateHandler : public SOAPStateHandlingBase {
public:
    WSManCimGenericStateHandler();
    ~WSManCimGenericStateHandler() override;

    unsigned handleState(unsigned event, WXNSmrPtr<SOAPElement>& element, WXNSmrPtr<SOAPMessage>& message) override;

private:
    void checkAlreadyVisited(unsigned event, const WXNSmrPtr<SOAPElement>& element,
                             const WXNSmrPtr<SOAPMessage>& message);
    [[noreturn]] void throwException(const WXNSmrPtr<SOAPMessage>& message, const SOAPString& text);
    bool isEmbeddedInstance(const WXNSmrPtr<SOAPMessage>& message, const WXNSmrPtr<SOAPElement>& element);

    void objectOpens(const WXNSmrPtr<SOAPElement>& element, const WXNSmrPtr<SOAPMessage>& message);
    void objectCloses(const WXNSmrPtr<SOAPElement>& element, const WXNSmrPtr<SOAPMessage>& message);
    void propertyOpens(const WXNSmrPtr<SOAPElement>& element, const WXNSmrPtr<SOAPMessage>& message);
    void propertyCloses(const WXNSmrPtr<SOAPElement>& element, const WXNSmrPtr<SOAPMessage>& message);
    void inputOpens(const WXNSmrPtr<SOAPElement>& element, const WXNSmrPtr<SOAPMessage>& message);
    void inputCloses(const WXNSmrPtr<SOAPElement>& element, const WXNSmrPtr<SOAPMessage>& message);
    // Saves the two parsers' states and sets the given ones (each only
    // when the parser is registered); restoreParsers undoes it.
    void steerParsers(MessageContext& context, unsigned addressingState);
    void restoreParsers(MessageContext& context);

    std::map<int, bool> m_alreadyVisited;
    WXNSmrPtr<WSManCimInfo> mptr_wsmanCimInfo;
    WXNSmrPtr<WSManCimFactory> mptr_wsmancimFac;
    WXNSmrPtr<WSAddressingFactory> mptr_addressingFac;
    WXNSmrPtr<WSManagementInfo> mptr_oldWSManInfo;
    WXNSmrPtr<WSManagementFactory> mptr_wsManFactory;
    int m_wsaddrParserState;
    int m_wsmanParserState;
};

#endif
