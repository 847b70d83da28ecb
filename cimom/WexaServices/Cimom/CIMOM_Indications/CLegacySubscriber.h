// CLegacySubscriber: a subscriber of the legacy indication manager with the
// authenticated caller that created it (null: the server itself), which
// alone may act under its identity. The export secret (empty: none) is kept
// by the base and never written to a log.
//
// Shared through WXNSmrPtr like CSubscriber; the owner never changes.
#ifndef CLEGACY_SUBSCRIBER_H
#define CLEGACY_SUBSCRIBER_H

#include "CSecretSubscriber.h"
#include "ISecurityToken.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"

class CLegacySubscriber : public CSecretSubscriber {
public:
    typedef WXNSmrPtr<qumo::security::ISecurityToken> Token;

    CLegacySubscriber(WXNSmrPtr<CSubscriberID> subscriberID, const WXNString& localHostName,
                      const WXNString& localPortNumber,
                      WXNSmrPtr<CSubscriberNetworkConnection> networkConnection,
                      const Token& owner, const WXNString& sessionSecret);
    ~CLegacySubscriber() override;

    const Token& getOwner() const { return _owner; }

    // Whether the caller is the one that created the subscriber: the same
    // token object, or two tokens of the same user; the server (null) only
    // matches itself. A subscriber of another kind has no owner recorded
    // and matches the server only.
    static bool isOwnedBy(const CSubscriber& subscriber, const Token& caller);
    // The caller's token, or null when it is the server's own code.
    static Token currentCaller();

private:
    Token _owner;
};

#endif
