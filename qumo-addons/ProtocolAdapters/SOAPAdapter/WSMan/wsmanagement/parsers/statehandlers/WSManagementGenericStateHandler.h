// WSManagementGenericStateHandler: the one handler of every row of the
// WS-Management parser. It works on the WS-Management info the message
// context holds at each call (a nested one while an endpoint reference is
// read), checks MaxElements, MaxEnvelopeSize, Locale, OperationTimeout,
// FragmentTransfer and OptionSet, and gathers the endpoint references given
// in Selector elements over the whole message.
#ifndef WSMANAGEMENT_GENERIC_STATE_HANDLER_H
#define WSMANAGEMENT_GENERIC_STATE_HANDLER_H

#include <cstdint>

#include "SOAPStateHandlingBase.h"
#include "WSManagementFactory.h"
#include "WSManagementInfo.h"

class WSManagementGenericStateHandler : public SOAPStateHandlingBase {
public:
    // The least a MaxEnvelopeSize may give, in octets.
    static const uint64_t MIN_ENVELOPE_SIZE = 8192;

    WSManagementGenericStateHandler();
    ~WSManagementGenericStateHandler() override;

    unsigned handleState(unsigned event, WXNSmrPtr<SOAPElement>& element, WXNSmrPtr<SOAPMessage>& message) override;

private:
    void selectorCloses(const WXNSmrPtr<SOAPElement>& element, const WXNSmrPtr<SOAPMessage>& message);
    void maxElementsCloses(const WXNSmrPtr<SOAPElement>& element, const WXNSmrPtr<SOAPMessage>& message,
                           WSManagementInfo& info);
    void maxEnvelopeSizeCloses(const WXNSmrPtr<SOAPElement>& element, const WXNSmrPtr<SOAPMessage>& message,
                               WSManagementInfo& info);
    void fragmentTransferCloses(const WXNSmrPtr<SOAPElement>& element, const WXNSmrPtr<SOAPMessage>& message,
                                WSManagementInfo& info);

    WXNSmrPtr<WSManagementFactory> mptr_managementMsgInfoFac;
    WSManagementInfo::EprMap m_selSetEprMap;
};

#endif
