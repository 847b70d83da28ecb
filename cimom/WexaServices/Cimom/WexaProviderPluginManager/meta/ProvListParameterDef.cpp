#include "ProvListParameterDef.h"

#include "CI_Exception.h"

namespace qumo {

ProvListParameterDef::ProvListParameterDef(const WXNString& name, const WXNSmrPtr<IWexaType>& type,
                                 const WexaProviderPluginManagerSaxQualifierList& qualifierRecords)
    : ProvListQualified(qualifierRecords, nullptr), name(name), type(type)
{
}

const IWexaClass& ProvListParameterDef::getClassOrigin() const
{
    CI_ASSERT(! originClass.IsNull());
    return *originClass;
}

void ProvListParameterDef::setClassOrigin(const WXNSmrPtr<IWexaClass>& inOriginClass)
{
    CI_ASSERT(! inOriginClass.IsNull());
    originClass = inOriginClass;
    implSetClassOrigin(inOriginClass);
}

}  // namespace qumo
