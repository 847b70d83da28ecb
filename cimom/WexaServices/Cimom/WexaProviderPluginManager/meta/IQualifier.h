// qumo::IQualifier: one qualifier of a class, property or method definition:
// its name and value. Owned by the definition that carries it; read-only.
#ifndef QUMO_IQUALIFIER_H
#define QUMO_IQUALIFIER_H

#include "IWexaValue.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"

namespace qumo {

class IQualifier {
public:
    virtual ~IQualifier() {}
    virtual const WXNString& getName() const = 0;
    // Null for a qualifier declared without a value.
    virtual WXNSmrPtr<IWexaValue> getValue() const = 0;

protected:
    IQualifier() {}

private:
    IQualifier(const IQualifier&);
    IQualifier& operator=(const IQualifier&);
};

}  // namespace qumo

#endif
