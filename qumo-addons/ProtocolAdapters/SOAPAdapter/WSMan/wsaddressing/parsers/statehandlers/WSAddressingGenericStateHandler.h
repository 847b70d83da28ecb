// WSAddressingGenericStateHandler: the one handler of every row of the
// WS-Addressing parser. It makes the message's factory and information on
// its first event, records To, From, ReplyTo, FaultTo, Action and MessageID
// as they close, and, around every EndpointReference, sets a fresh
// WS-Management information current (and the WS-Management parser to its
// header level) so that the reference's ResourceURI and selectors are read
// into it; both are restored, one per open reference, when it closes.
#ifndef WSADDRESSING_GENERIC_STATE_HANDLER_H
#define WSADDRESSING_GENERIC_STATE_HANDLER_H

#include <vector>

#include "SOAPStateHandlingBase.h"
#include "WSAddressingFactory.h"
#include "WSAddressingMessageInfo.h"
#include "WSManagementFactory.h"
#include "WSManagementInfo.h"

class WSAddressingGenericStateHandler : public SOAPStateHandlingBase {
public:
    WSAddressingGenericStateHandler();
    ~WSAddressingGenericStateHandler() override;

    unsigned handleState(unsigned event, WXNSmrPtr<SOAPElement>& element, WXNSmrPtr<SOAPMessage>& message) override;

private:
    [[noreturn]] void missingFault(const WXNSmrPtr<SOAPElement>& element, const WXNSmrPtr<SOAPMessage>& message);
    void openNestedInfo(const WXNSmrPtr<SOAPElement>& element, const WXNSmrPtr<SOAPMessage>& message);
    void closeNestedInfo(const WXNSmrPtr<SOAPElement>& element, const WXNSmrPtr<SOAPMessage>& message);

    WXNSmrPtr<WSAddressingFactory> mptr_addressingMsgInfoFac;
    WXNSmrPtr<WSAddressingMessageInfo> mptr_addressingMsgInfo;
    std::vector<WXNSmrPtr<WSManagementInfo> > mptr_oldWSManInfo;
    WXNSmrPtr<WSManagementFactory> mptr_wsmanFac;
    // The WS-Management parser's state at each open reference; -1 when that
    // parser was not registered then.
    std::vector<long> m_wsmanParserState;
};

#endif
