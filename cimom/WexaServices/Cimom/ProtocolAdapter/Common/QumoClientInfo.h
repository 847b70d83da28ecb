// QumoClientInfo: who sent the request being processed: both ends of the
// connection, how the client is attached, the authenticated user, and a
// handle on the connection's output stream through which a provider may go
// on using the connection after the request.
//
// Every field is set by the constructor and never changes, so it may be
// read from any thread. The stream and the connection flag are not owned:
// they belong to the adapter's request data, which lives for the
// connection. Shared through WXNSmrPtr<IQumoClientInfo>; never copied.
#ifndef QUMO_CLIENT_INFO_H
#define QUMO_CLIENT_INFO_H

#include "IQumoClientInfo.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"

class WXNGenericHTTPOStream;

class QumoClientInfo : public IQumoClientInfo {
public:
    // The local pair comes first here, the peer pair first in the fields.
    QumoClientInfo(WXNString localIP, WXNString localPort, WXNString peerIP, WXNString peerPort,
                   bool isPPP, bool isLoopback, WXNString userName,
                   WXNSmrPtr<WXNValSlist<WXNString> > userRoles, WXNGenericHTTPOStream* ostr,
                   bool* clientStreamImported);

    WXNString getPeerIPAddress() override;
    WXNString getLocalIPAddress() override;
    WXNString getLocalPort() override;
    WXNString getPeerPort() override;
    bool isPPP() override;
    bool isLoopback() override;
    // Shared, not copied; may be null.
    WXNSmrPtr<WXNValSlist<WXNString> > getUserRoles() override;
    WXNString getUserName() override;
    ~QumoClientInfo() override;

    WXNGenericHTTPOStream* getOstr() const;
    // Marks the connection's streams as taken over by a provider. Refused
    // with WexaBaseException when no connection flag was given.
    void setPersistentConnection();

private:
    QumoClientInfo(const QumoClientInfo&) = delete;
    QumoClientInfo& operator=(const QumoClientInfo&) = delete;

    const WXNString _peerIPAddress;
    const WXNString _peerPort;
    const WXNString _localIPAddress;
    const WXNString _localPort;
    const bool _isPPP;
    const bool _isLoopback;
    const WXNString _userName;
    const WXNSmrPtr<WXNValSlist<WXNString> > _userRoles;
    WXNGenericHTTPOStream* const _ostr;
    bool* const _clientStreamImported;
};

#endif
