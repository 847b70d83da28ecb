#include "ProvListMethodDef.h"

#include "CI_Exception.h"
#include "ProvListParameterDef.h"
#include "SlistSmrPtrIterator.h"
#include "VectorIterator.h"

namespace qumo {

ProvListMethodDef::ProvListMethodDef(const WXNString& name, const WXNSmrPtr<IWexaType>& returnType,
                                     const ParameterList& parameterDefs,
                                     const WexaProviderPluginManagerSaxQualifierList& qualifierRecords)
    : ProvListQualified(qualifierRecords, nullptr),
      name(name),
      type(returnType),
      parameterDefs(parameterDefs.IsNull() ? ParameterList(new WXNValSlist<WXNSmrPtr<IParameterDef> >())
                                           : parameterDefs)
{
    WXNValSlistIterator<WXNSmrPtr<IParameterDef> > it(*this->parameterDefs);
    while (it())
        parameterDefNames.push_back(it.key()->getName());
}

StringIteratorRef ProvListMethodDef::getParameterDefNames() const
{
    return StringIteratorRef(new VectorIterator<WXNString>(parameterDefNames));
}

IParameterDefIteratorRef ProvListMethodDef::getParameterDefs() const
{
    return IParameterDefIteratorRef(new SlistSmrPtrIterator<IParameterDef>(parameterDefs));
}

const IParameterDef* ProvListMethodDef::findParameterDef(const WXNString& inName) const
{
    WXNValSlistIterator<WXNSmrPtr<IParameterDef> > it(*parameterDefs);
    while (it()) {
        if (it.key()->getName() == inName)
            return it.key().Get();
    }
    return nullptr;
}

void ProvListMethodDef::setParent(const ProvListQualified* parent)
{
    ProvListQualified::setParent(parent);
    const ProvListMethodDef* parentMeth = dynamic_cast<const ProvListMethodDef*>(parent);
    CI_ASSERT(parentMeth);
    WXNValSlistIterator<WXNSmrPtr<IParameterDef> > it(*parameterDefs);
    while (it()) {
        const IParameterDef* baseParam = parentMeth->findParameterDef(it.key()->getName());
        if (baseParam == nullptr)
            continue;
        ProvListQualified* localQualified = dynamic_cast<ProvListParameterDef*>(it.key().Get());
        const ProvListQualified* baseQualified = dynamic_cast<const ProvListParameterDef*>(baseParam);
        CI_ASSERT(localQualified);
        CI_ASSERT(baseQualified);
        localQualified->setParent(baseQualified);
    }
}

const IWexaClass& ProvListMethodDef::getClassOrigin() const
{
    CI_ASSERT(! originClass.IsNull());
    return *originClass;
}

void ProvListMethodDef::setClassOrigin(const WXNSmrPtr<IWexaClass>& inOriginClass)
{
    CI_ASSERT(! inOriginClass.IsNull());
    originClass = inOriginClass;
    implSetClassOrigin(inOriginClass);
    WXNValSlistIterator<WXNSmrPtr<IParameterDef> > it(*parameterDefs);
    while (it()) {
        const WXNSmrPtr<IParameterDef>& paramDef = it.key();
        CI_ASSERT(! paramDef.IsNull());
        ProvListParameterDef* plParamDef = dynamic_cast<ProvListParameterDef*>(paramDef.Get());
        CI_ASSERT(plParamDef);
        plParamDef->setClassOrigin(inOriginClass);
    }
}

}  // namespace qumo
