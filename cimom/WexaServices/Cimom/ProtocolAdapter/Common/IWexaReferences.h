// IWexaReferences: the source object and the filters of References and
// ReferenceNames. An empty filter string means that the request gave none.
// No data; WexaReferencesBase holds the values.
#ifndef IWEXA_REFERENCES_H
#define IWEXA_REFERENCES_H

#include "WXNSmrPtr.h"
#include "WXNString.h"

class IWexaInstanceName;

class IWexaReferences {
public:
    virtual WXNSmrPtr<IWexaInstanceName> getSourceInstance() const = 0;
    virtual WXNString getResultClass() const = 0;
    virtual WXNString getRole() const = 0;
    virtual ~IWexaReferences() {}
};

#endif
