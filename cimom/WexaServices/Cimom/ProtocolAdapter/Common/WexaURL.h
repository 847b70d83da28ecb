// WexaURL: one address at which the server offers a protocol service:
// scheme ("http" or "https"), host, namespace and port. A value class;
// lists of it travel as WXNSmrPtr<WXNValSlist<WXNSmrPtr<WexaURL> > >.
#ifndef WEXA_URL_H
#define WEXA_URL_H

#include "WXNString.h"

class WexaURL {
public:
    // The scheme comes first here and last in the fields.
    WexaURL(WXNString nameSpaceType, WXNString hostName, WXNString nameSpace, int port)
        : _hostPort(port), _hostName(hostName), _nameSpace(nameSpace), _nameSpaceType(nameSpaceType)
    {
    }
    WexaURL(const WexaURL&) = default;
    WexaURL& operator=(const WexaURL&) = default;

    virtual ~WexaURL() {}
    virtual int getHostPort() const { return _hostPort; }
    virtual WXNString getHostName() const { return _hostName; }
    virtual WXNString getNamespace() const { return _nameSpace; }
    virtual WXNString getNamespaceType() const { return _nameSpaceType; }

private:
    int32_t _hostPort;
    WXNString _hostName;
    WXNString _nameSpace;
    WXNString _nameSpaceType;
};

#endif
