// CSubscriberID: who a legacy subscriber is: the host and port of its
// listener and its session number. Never changed once made, so it may be
// read from any thread.
#ifndef CSUBSCRIBER_ID_H
#define CSUBSCRIBER_ID_H

#include <stdint.h>

#include "WXNString.h"

class CSubscriberID {
public:
    CSubscriberID(const WXNString& hostName, const WXNString& portNumber, uint32_t sessionID);

    const WXNString& getHostName() const { return _hostName; }
    const WXNString& getPortNumber() const { return _portNumber; }
    uint32_t getSessionID() const { return _sessionID; }

    // host:port:session
    WXNString toString() const;

    // Same host and port (letter case ignored) and the same session.
    bool operator==(const CSubscriberID& rhs) const;
    // Not the negation of ==: whether both name the same endpoint (host and
    // port, letter case ignored) whatever their sessions, which is how the
    // legacy manager finds a subscriber by endpoint alone.
    bool operator!=(const CSubscriberID& rhs) const;

private:
    bool _sameEndpoint(const CSubscriberID& rhs) const;

    WXNString _hostName;
    WXNString _portNumber;
    uint32_t _sessionID;
};

#endif
