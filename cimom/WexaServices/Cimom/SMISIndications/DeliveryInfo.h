// qumo::DeliveryInfo: one queued delivery of a matched indication to one
// listener destination. Immutable after construction and shared by counted
// pointer between the matching pass, the delivery closure and the delivery
// worker; the getters hand out copies.
#ifndef QUMO_DELIVERY_INFO_H
#define QUMO_DELIVERY_INFO_H

#include "IWexaObject.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"

namespace qumo {

class DeliveryInfo {
public:
    typedef WXNSmrPtr<WXNValSlist<WXNString> > PropertyList;

    // A null property list means all properties.
    DeliveryInfo(WXNString originatingNamespace, WXNSmrPtr<IWexaObject> indication,
                 WXNSmrPtr<IWexaObject> destination, WXNSmrPtr<IWexaObject> subscription,
                 PropertyList propertyList);
    ~DeliveryInfo();

    WXNString getOriginatingNamespace() const;
    WXNSmrPtr<IWexaObject> getIndication() const;
    WXNSmrPtr<IWexaObject> getDestination() const;
    WXNSmrPtr<IWexaObject> getSubscription() const;
    PropertyList getPropertyList() const;

private:
    DeliveryInfo(const DeliveryInfo&) = delete;
    DeliveryInfo& operator=(const DeliveryInfo&) = delete;

    const WXNString _originatingNamespace;
    const WXNSmrPtr<IWexaObject> _indication;
    const WXNSmrPtr<IWexaObject> _destination;
    const WXNSmrPtr<IWexaObject> _subscription;
    const PropertyList _propertyList;
};

}  // namespace qumo

#endif
