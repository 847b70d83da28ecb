// CSecretSubscriber: a legacy subscriber whose listener asks for a shared
// secret: every export request the notifier sends it carries the secret
// in the "CIMExportSessionSecret" header. The secret is never logged.
//
// Shared through WXNSmrPtr like CSubscriber; the secret never changes.
#ifndef CSECRET_SUBSCRIBER_H
#define CSECRET_SUBSCRIBER_H

#include "CSubscriber.h"
#include "WXNString.h"

class CSecretSubscriber : public CSubscriber {
public:
    // An empty secret: the listener asks for none.
    CSecretSubscriber(WXNSmrPtr<CSubscriberID> subscriberID, const WXNString& localHostName,
                      const WXNString& localPortNumber,
                      WXNSmrPtr<CSubscriberNetworkConnection> networkConnection,
                      const WXNString& exportSecret);
    ~CSecretSubscriber() override;

    const WXNString& getExportSecret() const { return _exportSecret; }

    // The secret of any subscriber: empty for one of another kind.
    static WXNString exportSecretOf(const CSubscriber& subscriber);

private:
    const WXNString _exportSecret;
};

#endif
