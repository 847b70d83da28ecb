// IEnumerationContext: the identifier of an open enumeration. A Pull or
// Close request carries the one the client names; after an Open the
// operation handler sets the identifier of the new enumeration for the
// reply. No data; no locking (one request thread).
#ifndef IENUMERATION_CONTEXT_H
#define IENUMERATION_CONTEXT_H

#include "WXNString.h"

class IEnumerationContext {
public:
    // The kind of items an open enumeration yields.
    enum EnumerationContext_t {
        ENUM_TYPE_INVALID = 0,
        ENUM_TYPE_OBJECT = 1,
        ENUM_TYPE_INSTANCENAME = 2,
        ENUM_TYPE_QUERY = 3
    };

    virtual WXNString getEnumerationContext() const = 0;
    virtual void setEnumerationContext(const WXNString& enumerationContext) = 0;
    virtual ~IEnumerationContext() {}
};

#endif
