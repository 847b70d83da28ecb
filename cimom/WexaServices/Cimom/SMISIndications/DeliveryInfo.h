// qumo::DeliveryInfo: one queued delivery of a matched indication to one
// listener destination, or (with neither destination nor subscription) one
// raised indication waiting to be matched. Immutable after construction and
// shared by counted pointer between the matching pass, the indication store
// and the delivery worker; the getters hand out copies.
#ifndef QUMO_DELIVERY_INFO_H
#define QUMO_DELIVERY_INFO_H

#include <cstdint>

#include "IWexaObject.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"

namespace qumo {

class DeliveryInfo {
public:
    typedef WXNSmrPtr<WXNValSlist<WXNString> > PropertyList;

    // A null property list means all properties. The turn is the place of
    // the indication in the order raised, from 1 on; 0 for none.
    DeliveryInfo(WXNString originatingNamespace, WXNSmrPtr<IWexaObject> indication,
                 WXNSmrPtr<IWexaObject> destination, WXNSmrPtr<IWexaObject> subscription,
                 PropertyList propertyList, uint64_t turn = 0);
    ~DeliveryInfo();

    WXNString getOriginatingNamespace() const;
    WXNSmrPtr<IWexaObject> getIndication() const;
    WXNSmrPtr<IWexaObject> getDestination() const;
    WXNSmrPtr<IWexaObject> getSubscription() const;
    PropertyList getPropertyList() const;
    uint64_t getTurn() const { return _turn; }

private:
    DeliveryInfo(const DeliveryInfo&) = delete;
    DeliveryInfo& operator=(const DeliveryInfo&) = delete;

    const WXNString _originatingNamespace;
    const WXNSmrPtr<IWexaObject> _indication;
    const WXNSmrPtr<IWexaObject> _destination;
    const WXNSmrPtr<IWexaObject> _subscription;
    const PropertyList _propertyList;
    const uint64_t _turn;
};

}  // namespace qumo

#endif
