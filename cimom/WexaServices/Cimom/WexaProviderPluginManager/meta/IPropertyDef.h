// qumo::IPropertyDef: the definition of one property of a class: name, type
// and qualifiers. Shared by every class that inherits it; read-only.
#ifndef QUMO_IPROPERTY_DEF_H
#define QUMO_IPROPERTY_DEF_H

#include "IClassOriginated.h"
#include "IQualified.h"
#include "IWexaType.h"
#include "WXNString.h"

namespace qumo {

class IPropertyDef : public IQualified, public IClassOriginated {
public:
    virtual const WXNString& getName() const = 0;
    virtual const IWexaType& getType() const = 0;
};

}  // namespace qumo

#endif
