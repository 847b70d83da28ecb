// qumo::IPropertyDef: the definition of one property of a class: name, type
// and qualifiers. Owned by its class definition; read-only.
#ifndef QUMO_IPROPERTY_DEF_H
#define QUMO_IPROPERTY_DEF_H

#include "IQualified.h"
#include "IWexaType.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"

namespace qumo {

class IPropertyDef : public IQualified {
public:
    virtual const WXNString& getName() const = 0;
    virtual WXNSmrPtr<IWexaType> getType() const = 0;
    // The class that first declared the property.
    virtual const WXNString& getClassOrigin() const = 0;
};

}  // namespace qumo

#endif
