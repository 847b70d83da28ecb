// qumo::IQualifierDef: a qualifier definition of the process-wide table:
// name, type, scope and flavor masks, default value. Definitions live until
// the process ends and are only read once registered.
#ifndef QUMO_IQUALIFIER_DEF_H
#define QUMO_IQUALIFIER_DEF_H

#include <stdint.h>

#include "IWexaType.h"
#include "IWexaValue.h"
#include "WXNString.h"

namespace qumo {

class IQualifierDef {
public:
    virtual ~IQualifierDef() {}
    virtual const WXNString& getName() const = 0;
    virtual const IWexaType& getType() const = 0;
    virtual uint32_t getScope() const = 0;
    virtual uint32_t getFlavor() const = 0;
    // Null when the definition has no default value.
    virtual const IWexaValue* getDefaultValue() const = 0;
    // False for a "restricted" definition: subclasses do not inherit it.
    virtual bool isInheritable() const = 0;
};

}  // namespace qumo

#endif
