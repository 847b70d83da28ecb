// qumo::IMethodDef: the definition of one extrinsic method of a class: name,
// return type and qualifiers. Owned by its class definition; read-only.
#ifndef QUMO_IMETHOD_DEF_H
#define QUMO_IMETHOD_DEF_H

#include "IQualified.h"
#include "IWexaType.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"

namespace qumo {

class IMethodDef : public IQualified {
public:
    virtual const WXNString& getName() const = 0;
    virtual WXNSmrPtr<IWexaType> getReturnType() const = 0;
    virtual const WXNString& getClassOrigin() const = 0;
};

}  // namespace qumo

#endif
