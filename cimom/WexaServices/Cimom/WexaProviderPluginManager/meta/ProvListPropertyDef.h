// qumo::ProvListPropertyDef: a property definition read from a provider
// registration, with its qualifiers. Built on the start-up thread; its class
// of origin and qualifier parent are set once while the class trees are
// built, then it is only read, by any thread.
#ifndef QUMO_PROV_LIST_PROPERTY_DEF_H
#define QUMO_PROV_LIST_PROPERTY_DEF_H

#include "IPropertyDef.h"
#include "ProvListTypedDef.h"

namespace qumo {

class ProvListPropertyDef : public ProvListTypedDef<IPropertyDef> {
public:
    using ProvListTypedDef<IPropertyDef>::ProvListTypedDef;
};

}  // namespace qumo

#endif
