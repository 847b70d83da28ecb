#include "DeliveryInfo.h"

namespace qumo {

DeliveryInfo::DeliveryInfo(WXNString originatingNamespace, WXNSmrPtr<IWexaObject> indication,
                           WXNSmrPtr<IWexaObject> destination,
                           WXNSmrPtr<IWexaObject> subscription, PropertyList propertyList,
                           uint64_t turn)
    : _originatingNamespace(originatingNamespace),
      _indication(indication),
      _destination(destination),
      _subscription(subscription),
      _propertyList(propertyList),
      _turn(turn)
{
}

DeliveryInfo::~DeliveryInfo() {}

WXNString DeliveryInfo::getOriginatingNamespace() const
{
    return _originatingNamespace;
}

WXNSmrPtr<IWexaObject> DeliveryInfo::getIndication() const
{
    return _indication;
}

WXNSmrPtr<IWexaObject> DeliveryInfo::getDestination() const
{
    return _destination;
}

WXNSmrPtr<IWexaObject> DeliveryInfo::getSubscription() const
{
    return _subscription;
}

DeliveryInfo::PropertyList DeliveryInfo::getPropertyList() const
{
    return _propertyList;
}

}  // namespace qumo
