// IWexaNameSpacePath: where an instance or class lives, a host (empty for
// the local server) and the components of a CIM namespace.
//
// Held through WXNSmrPtr<IWexaNameSpacePath>; shared paths are only read.
#ifndef IWEXA_NAMESPACE_PATH_H
#define IWEXA_NAMESPACE_PATH_H

#include <cstddef>

#include "WXNString.h"

class IWexaNameSpacePath {
public:
    virtual ~IWexaNameSpacePath() = 0;
    virtual WXNString getHost() const;
    virtual size_t getNumberOfNameSpaces() const;
    virtual WXNString getNameSpaceAt(size_t index) const;
    virtual WXNString getLocalNameSpacePath() const;

    // Hosts and components equal without regard to case; a path without
    // components equals no path, itself included.
    bool operator==(const IWexaNameSpacePath& rhs) const;

protected:
    IWexaNameSpacePath() {}
};

#endif
