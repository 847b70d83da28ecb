// qumo::ProvListParameterDef: a parameter definition read from a provider
// registration, with its qualifiers. Built on the start-up thread; its class
// of origin and qualifier parent are set once while the class trees are
// built, then it is only read, by any thread.
#ifndef QUMO_PROV_LIST_PARAMETER_DEF_H
#define QUMO_PROV_LIST_PARAMETER_DEF_H

#include "IParameterDef.h"
#include "ProvListTypedDef.h"

namespace qumo {

class ProvListParameterDef : public ProvListTypedDef<IParameterDef> {
public:
    using ProvListTypedDef<IParameterDef>::ProvListTypedDef;
};

}  // namespace qumo

#endif
