#include "QumoClientInfo.h"

#include "WexaBaseException.h"

QumoClientInfo::QumoClientInfo(WXNString localIP, WXNString localPort, WXNString peerIP,
                               WXNString peerPort, bool isPPP, bool isLoopback, WXNString userName,
                               WXNSmrPtr<WXNValSlist<WXNString> > userRoles,
                               WXNGenericHTTPOStream* ostr, bool* clientStreamImported)
    : _peerIPAddress(peerIP), _peerPort(peerPort), _localIPAddress(localIP), _localPort(localPort),
      _isPPP(isPPP), _isLoopback(isLoopback), _userName(userName), _userRoles(userRoles),
      _ostr(ostr), _clientStreamImported(clientStreamImported)
{
}

QumoClientInfo::~QumoClientInfo() {}

WXNString QumoClientInfo::getPeerIPAddress()
{
    return _peerIPAddress;
}
WXNString QumoClientInfo::getLocalIPAddress()
{
    return _localIPAddress;
}
WXNString QumoClientInfo::getLocalPort()
{
    return _localPort;
}
WXNString QumoClientInfo::getPeerPort()
{
    return _peerPort;
}
bool QumoClientInfo::isPPP()
{
    return _isPPP;
}
bool QumoClientInfo::isLoopback()
{
    return _isLoopback;
}
WXNSmrPtr<WXNValSlist<WXNString> > QumoClientInfo::getUserRoles()
{
    return _userRoles;
}
WXNString QumoClientInfo::getUserName()
{
    return _userName;
}
WXNGenericHTTPOStream* QumoClientInfo::getOstr() const
{
    return _ostr;
}

void QumoClientInfo::setPersistentConnection()
{
    if (_clientStreamImported == nullptr)
        throw WexaBaseException("", "QumoClientInfo::setPersistentConnection", "",
                                "The request has no connection whose streams can be kept.", 1);
    *_clientStreamImported = true;
}
