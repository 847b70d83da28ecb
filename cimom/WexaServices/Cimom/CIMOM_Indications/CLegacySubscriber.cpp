#include "CLegacySubscriber.h"

#include "AuthenticationHelper.h"
#include "ProviderCallRequestor.h"

CLegacySubscriber::CLegacySubscriber(WXNSmrPtr<CSubscriberID> subscriberID,
                                     const WXNString& localHostName,
                                     const WXNString& localPortNumber,
                                     WXNSmrPtr<CSubscriberNetworkConnection> networkConnection,
                                     const Token& owner, const WXNString& sessionSecret)
    : CSecretSubscriber(subscriberID, localHostName, localPortNumber, networkConnection,
                        sessionSecret),
      _owner(owner)
{
}

CLegacySubscriber::~CLegacySubscriber() {}

bool CLegacySubscriber::isOwnedBy(const CSubscriber& subscriber, const Token& caller)
{
    const CLegacySubscriber* legacy = dynamic_cast<const CLegacySubscriber*>(&subscriber);
    const Token owner = legacy == nullptr ? Token() : legacy->_owner;
    if (owner.Get() == caller.Get())
        return true;
    if (owner.IsNull() || caller.IsNull())
        return false;
    WXNString ownerName;
    WXNString callerName;
    if (!owner->getAttributeByName(AuthenticationHelper::USER_NAME, ownerName) ||
        !caller->getAttributeByName(AuthenticationHelper::USER_NAME, callerName))
        return false;
    return !ownerName.isNull() && ownerName == callerName;
}

CLegacySubscriber::Token CLegacySubscriber::currentCaller()
{
    // Outside a provider call, or in one the server makes for itself, it is
    // the server's own code that calls.
    if (!ProviderCallRequestor::inCall() || ProviderCallRequestor::isServerOwnCall())
        return Token();
    return ProviderCallRequestor::getToken();
}
