// IWexaInstance: a minimal read-only view of an instance. Every operation
// has a default that describes an instance without class or properties;
// only derived classes are instantiated. Keeps no state.
#ifndef IWEXA_INSTANCE_H
#define IWEXA_INSTANCE_H

#include <cstddef>

#include "IWexaProperty.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"

class IWexaInstance {
public:
    virtual ~IWexaInstance() = 0;
    virtual const WXNString getClassname() const;
    virtual size_t getNumberOfProperties() const;
    // Null for any index or name by default.
    virtual WXNSmrPtr<IWexaProperty> getPropertyAt(size_t index) const;
    virtual WXNSmrPtr<IWexaProperty> getPropertyByName(const WXNString& name) const;
};

#endif
