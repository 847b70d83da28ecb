// WSEnumerationGenericStateHandler: the one handler of every row of the
// WS-Enumeration parser. It makes the message's factories and information
// on its first event, refuses EndTo and repeated elements, and records
// Expires, Filter, EnumerationContext, MaxTime, MaxCharacters and
// MaxElements as they close.
#ifndef WSENUMERATION_GENERIC_STATE_HANDLER_H
#define WSENUMERATION_GENERIC_STATE_HANDLER_H

#include <cstdint>
#include <map>

#include "SOAPStateHandlingBase.h"
#include "WSAddressingFactory.h"
#include "WSEnumerationFactory.h"
#include "WSEnumerationInfo.h"
#include "WSManagementFactory.h"

class WSEnumerationGenericStateHandler : public SOAPStateHandlingBase {
public:
    WSEnumerationGenericStateHandler();
    ~WSEnumerationGenericStateHandler() override;

    unsigned handleState(unsigned event, WXNSmrPtr<SOAPElement>& element, WXNSmrPtr<SOAPMessage>& message) override;

private:
    void checkAlreadyVisited(unsigned event, const WXNSmrPtr<SOAPElement>& element,
                             const WXNSmrPtr<SOAPMessage>& message);
    // The count of the element named, or its InvalidOptions fault.
    int64_t readCount(const WXNSmrPtr<SOAPMessage>& message, const char* name, const SOAPStringPtr& text);
    [[noreturn]] void endToFault(const WXNSmrPtr<SOAPMessage>& message);

    std::map<int, bool> m_alreadyVisited;
    WXNSmrPtr<WSEnumerationFactory> mptr_enumerationMsgInfoFac;
    WXNSmrPtr<WSEnumerationInfo> mptr_enumerationMsgInfo;
    WXNSmrPtr<WSAddressingFactory> mptr_addressingFac;
    WXNSmrPtr<WSManagementFactory> mptr_wsmanFac;
};

#endif
