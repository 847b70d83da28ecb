// qumo::IParameterDef: the definition of one parameter of a method: name,
// type and qualifiers. Owned by its method definition; read-only.
#ifndef QUMO_IPARAMETER_DEF_H
#define QUMO_IPARAMETER_DEF_H

#include "IClassOriginated.h"
#include "IQualified.h"
#include "IWexaType.h"
#include "WXNString.h"

namespace qumo {

class IParameterDef : public IQualified, public IClassOriginated {
public:
    virtual const WXNString& getName() const = 0;
    virtual const IWexaType& getType() const = 0;
};

}  // namespace qumo

typedef CI_AutoPtr_U<qumo::Iterator<const qumo::IParameterDef&> > IParameterDefIteratorRef;

#endif
