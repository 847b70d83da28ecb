// WSEnumerationFactory: fixes the WS-Enumeration prefix and namespace of a
// message and makes its empty information. The base class does nothing;
// WSEnumeration2004Factory is the implementation. One message, one thread.
#ifndef WSENUMERATION_FACTORY_H
#define WSENUMERATION_FACTORY_H

#include "SOAPElement.h"
#include "SOAPMessage.h"
#include "SOAPTypes.h"
#include "WSEnumerationInfo.h"

class WSEnumerationFactory {
public:
    virtual ~WSEnumerationFactory();

    virtual WXNSmrPtr<WSEnumerationInfo> createEmptyEnumerationInfo();
    virtual void setWSEnPrefix(const SOAPStringPtr& prefix);
    virtual SOAPStringPtr getWSEnPrefix() const;
    virtual void setWSEnUri(const SOAPStringPtr& uri);
    virtual SOAPStringPtr getWSEnUri() const;

    // Looks the prefix up again on every call and binds it on the message's
    // Envelope; throws the Sender fault "No WS-Enumeration namespace
    // identifier" when the namespace is not in scope.
    static WXNSmrPtr<WSEnumerationFactory> newInstance(const WXNSmrPtr<SOAPMessage>& message,
                                                       const WXNSmrPtr<SOAPElement>& element);
};

#endif
