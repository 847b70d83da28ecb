// WSAddressingFactory: fixes the WS-Addressing namespace and prefix of one
// message, creates its header information, turns an element into an
// endpoint reference and writes the WS-Addressing headers of a reply. The
// base class does nothing; WSAddressing10Factory is the implementation.
// Owned through WXNSmrPtr; one message, one thread.
#ifndef WSADDRESSING_FACTORY_H
#define WSADDRESSING_FACTORY_H

#include "SOAPElement.h"
#include "SOAPMessage.h"
#include "SOAPTypes.h"
#include "WSAddressingEPR.h"
#include "WSAddressingMessageInfo.h"

class WSAddressingFactory {
public:
    virtual ~WSAddressingFactory();

    virtual void setWSAddressingPrefix(const SOAPStringPtr& prefix);
    virtual SOAPStringPtr getWSAddressingPrefix(const WXNSmrPtr<SOAPElement>& element) const;
    virtual void setWSAddressingURI(const SOAPString& uri);
    virtual SOAPString getWSAddressingURI() const;
    virtual WXNSmrPtr<WSAddressingMessageInfo> createEmptyAddressingInfo();
    virtual WXNSmrPtr<WSAddressingEPR> extractEPRFromElement(const WXNSmrPtr<SOAPElement>& element);
    virtual WXNSmrPtr<WSAddressingMessageInfo> extractAddressingInfo(const WXNSmrPtr<SOAPMessage>& message);
    // Appends To, Action, RelatesTo and MessageID to the message's Header,
    // each only when its value is present.
    virtual void addResponseElements(const WXNSmrPtr<SOAPMessage>& message, const SOAPStringPtr& to,
                                     const SOAPStringPtr& action, const SOAPStringPtr& relatesTo,
                                     const SOAPString& messageId);

    // The factory of the message; throws the Sender fault "No WS-Addressing
    // namespace identifier" when none of the accepted namespaces is in scope.
    static WXNSmrPtr<WSAddressingFactory> newInstance(const WXNSmrPtr<SOAPMessage>& message,
                                                      const WXNSmrPtr<SOAPElement>& element);
    // Prefix "wsa" with the August 2004 namespace.
    static WXNSmrPtr<WSAddressingFactory> newInstance();
};

#endif
