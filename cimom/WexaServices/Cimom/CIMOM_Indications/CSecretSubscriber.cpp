#include "CSecretSubscriber.h"

CSecretSubscriber::CSecretSubscriber(WXNSmrPtr<CSubscriberID> subscriberID,
                                     const WXNString& localHostName,
                                     const WXNString& localPortNumber,
                                     WXNSmrPtr<CSubscriberNetworkConnection> networkConnection,
                                     const WXNString& exportSecret)
    : CSubscriber(subscriberID, localHostName, localPortNumber, networkConnection),
      _exportSecret(exportSecret)
{}

CSecretSubscriber::~CSecretSubscriber() {}

WXNString CSecretSubscriber::exportSecretOf(const CSubscriber& subscriber)
{
    const CSecretSubscriber* withSecret = dynamic_cast<const CSecretSubscriber*>(&subscriber);
    return withSecret == nullptr ? WXNString() : withSecret->getExportSecret();
}
