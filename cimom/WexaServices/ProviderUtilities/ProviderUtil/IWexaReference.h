// IWexaReference: a minimal view of one association end. The defaults
// answer "N/A" and an empty list; the returned references are to
// process-lifetime constants, so callers may keep them. Only derived
// classes are instantiated; keeps no state.
#ifndef IWEXA_REFERENCE_H
#define IWEXA_REFERENCE_H

#include "WXNString.h"
#include "WXNValSlist.h"

class IWexaReference {
public:
    virtual ~IWexaReference() = 0;
    virtual const WXNString& getName() const;
    virtual const WXNString& getFirstKey() const;
    virtual const WXNString& getAssociatedObjectType() const;
    virtual const WXNValSlist<WXNString>& getSecondKeys() const;
};

#endif
