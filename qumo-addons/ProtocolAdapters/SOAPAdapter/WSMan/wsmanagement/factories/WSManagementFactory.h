// WSManagementFactory: chooses, per message, the WS-Management namespace and
// prefix that replies use, makes empty WS-Management infos (also the nested
// ones of endpoint references) and writes the TotalItemsCountEstimate and
// EndOfSequence reply elements. The base class does nothing;
// WSManagementFactory10 is the implementation. One message, one thread.
#ifndef WSMANAGEMENT_FACTORY_H
#define WSMANAGEMENT_FACTORY_H

#include <cstdint>

#include "SOAPElement.h"
#include "SOAPMessage.h"
#include "SOAPTypes.h"
#include "WSManagementInfo.h"

class WSManagementFactory {
public:
    virtual ~WSManagementFactory();

    virtual void setWSManagementPrefix(const SOAPStringPtr& prefix);
    virtual SOAPStringPtr getWSManagementPrefix() const;
    virtual void setWSManagementURI(const SOAPString& uri);
    virtual SOAPString getWSManagementURI() const;
    virtual WXNSmrPtr<WSManagementInfo> createEmptyWsManInfo();
    virtual void addTotalItemsCountEstimateElement(const WXNSmrPtr<SOAPMessage>& message, int64_t count);
    virtual void addEndOfSequenceElement(const WXNSmrPtr<SOAPElement>& parent);

    // Throws the Sender fault "No WS-Management namespace identifier" when
    // the message has no WS-Management information and none of the
    // WS-Management, DSP0226 and identity namespaces is in scope.
    static WXNSmrPtr<WSManagementFactory> newInstance(const WXNSmrPtr<SOAPMessage>& message,
                                                      const WXNSmrPtr<SOAPElement>& element);
};

#endif
