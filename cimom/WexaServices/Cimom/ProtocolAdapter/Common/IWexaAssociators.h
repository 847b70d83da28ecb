// IWexaAssociators: the source object and the filters of Associators and
// AssociatorNames. An empty filter string means that the request gave none.
// No data; WexaAssociatorsBase holds the values.
#ifndef IWEXA_ASSOCIATORS_H
#define IWEXA_ASSOCIATORS_H

#include "WXNSmrPtr.h"
#include "WXNString.h"

class IWexaInstanceName;

class IWexaAssociators {
public:
    // ObjectName: an instance path, or a class path for the class form.
    virtual WXNSmrPtr<IWexaInstanceName> getSourceInstance() const = 0;
    virtual WXNString getResultClass() const = 0;
    virtual WXNString getAssociationClass() const = 0;
    virtual WXNString getRole() const = 0;
    virtual WXNString getResultRole() const = 0;
    virtual ~IWexaAssociators() {}
};

#endif
