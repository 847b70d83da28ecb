#include "ProvListPropertyDef.h"

#include "CI_Exception.h"

namespace qumo {

ProvListPropertyDef::ProvListPropertyDef(const WXNString& name, const WXNSmrPtr<IWexaType>& type,
                                 const WexaProviderPluginManagerSaxQualifierList& qualifierRecords)
    : ProvListQualified(qualifierRecords, nullptr), name(name), type(type)
{
}

const IWexaClass& ProvListPropertyDef::getClassOrigin() const
{
    CI_ASSERT(! originClass.IsNull());
    return *originClass;
}

void ProvListPropertyDef::setClassOrigin(const WXNSmrPtr<IWexaClass>& inOriginClass)
{
    CI_ASSERT(! inOriginClass.IsNull());
    originClass = inOriginClass;
    implSetClassOrigin(inOriginClass);
}

}  // namespace qumo
