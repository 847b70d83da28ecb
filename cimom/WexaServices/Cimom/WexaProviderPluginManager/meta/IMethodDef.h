// qumo::IMethodDef: the definition of one extrinsic method of a class: name,
// return type, qualifiers and parameters. Shared by every class that
// inherits it; read-only.
#ifndef QUMO_IMETHOD_DEF_H
#define QUMO_IMETHOD_DEF_H

#include "IClassOriginated.h"
#include "IParameterDef.h"
#include "IQualified.h"
#include "IWexaType.h"
#include "WXNString.h"

namespace qumo {

class IMethodDef : public IQualified, public IClassOriginated {
public:
    virtual const WXNString& getName() const = 0;
    // The return type.
    virtual const IWexaType& getType() const = 0;
    virtual StringIteratorRef getParameterDefNames() const = 0;
    virtual IParameterDefIteratorRef getParameterDefs() const = 0;
    // Exact name match; null when there is none. Owned by the method.
    virtual const IParameterDef* findParameterDef(const WXNString& name) const = 0;
};

}  // namespace qumo

#endif
