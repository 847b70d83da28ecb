// qumo::IQualifier: one qualifier of a class, property, method or parameter
// definition: its definition and its typed value. Owned by the element that
// carries it; read-only once the class trees are built.
#ifndef QUMO_IQUALIFIER_H
#define QUMO_IQUALIFIER_H

#include "IClassOriginated.h"
#include "IQualifierDef.h"
#include "IWexaValue.h"

namespace qumo {

class IQualifier : public IClassOriginated {
public:
    virtual const IQualifierDef& getDefinition() const = 0;
    virtual bool hasValue() const = 0;
    // Throws qumo::MetadataException when hasValue is false.
    virtual const IWexaValue& getValue() const = 0;
};

}  // namespace qumo

#endif
