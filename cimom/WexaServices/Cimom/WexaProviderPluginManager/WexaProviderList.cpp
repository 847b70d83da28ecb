#include "WexaProviderList.h"

#include <map>
#include <vector>

#include "CI_Exception.h"
#include "CWexaClass.h"
#include "ProvListMethodDef.h"
#include "ProvListPropertyDef.h"
#include "WexaProviderInfo.h"

namespace {

// Own definitions first, indexed by name (ordered without regard to letter
// case); an inherited one of an own name becomes the own one's qualifier
// parent instead of being listed.
template <class Def>
void mergeDeep(const WXNSmrPtr<WXNValSlist<WXNSmrPtr<Def> > >& local,
               const WXNSmrPtr<WXNValSlist<WXNSmrPtr<Def> > >& baseDeep,
               WXNSmrPtr<WXNValSlist<WXNSmrPtr<Def> > >& deep)
{
    std::map<WXNString, qumo::ProvListQualified*> byName;
    WXNValSlistIterator<WXNSmrPtr<Def> > own(*local);
    while (own()) {
        qumo::ProvListQualified* localQualified = dynamic_cast<qumo::ProvListQualified*>(own.key().Get());
        CI_ASSERT(localQualified);
        deep->append(own.key());
        byName.emplace(own.key()->getName(), localQualified);
    }
    if (baseDeep.IsNull())
        return;
    WXNValSlistIterator<WXNSmrPtr<Def> > inherited(*baseDeep);
    while (inherited()) {
        const qumo::ProvListQualified* deepQualified =
            dynamic_cast<const qumo::ProvListQualified*>(inherited.key().Get());
        CI_ASSERT(deepQualified);
        auto overriding = byName.find(inherited.key()->getName());
        if (overriding != byName.end())
            overriding->second->setParent(deepQualified);
        else
            deep->append(inherited.key());
    }
}

}  // namespace

WexaProviderList::WexaProviderList(const WXNString& className, const WXNString& nameSpace,
                                   const PropertyDefList& propertyDefs,
                                   const MethodDefList& methodDefs,
                                   const WexaProviderPluginManagerSaxQualifierList& qualifierRecords)
    : qumo::ProvListQualified(qualifierRecords, nullptr),
      _className(className),
      _nameSpace(nameSpace),
      _childClasses(new WXNValSlist<WXNSmrPtr<WexaProviderList> >()),
      _localPropertyDefs(propertyDefs.IsNull()
                             ? PropertyDefList(new WXNValSlist<WXNSmrPtr<qumo::IPropertyDef> >())
                             : propertyDefs),
      _deepPropertyDefs(new WXNValSlist<WXNSmrPtr<qumo::IPropertyDef> >()),
      _localMethodDefs(methodDefs.IsNull()
                           ? MethodDefList(new WXNValSlist<WXNSmrPtr<qumo::IMethodDef> >())
                           : methodDefs),
      _deepMethodDefs(new WXNValSlist<WXNSmrPtr<qumo::IMethodDef> >()),
      _providerList(new WXNValSlist<WXNSmrPtr<WexaProviderInfo> >())
{
    // The view reads the definitions, so they are checked before it is made.
    std::vector<qumo::ProvListPropertyDef*> properties;
    WXNValSlistIterator<WXNSmrPtr<qumo::IPropertyDef> > propertyIt(*_localPropertyDefs);
    while (propertyIt()) {
        const WXNSmrPtr<qumo::IPropertyDef>& propDef = propertyIt.key();
        CI_ASSERT(! propDef.IsNull());
        qumo::ProvListPropertyDef* plPropDef = dynamic_cast<qumo::ProvListPropertyDef*>(propDef.Get());
        CI_ASSERT(plPropDef);
        properties.push_back(plPropDef);
    }
    std::vector<qumo::ProvListMethodDef*> methods;
    WXNValSlistIterator<WXNSmrPtr<qumo::IMethodDef> > methodIt(*_localMethodDefs);
    while (methodIt()) {
        const WXNSmrPtr<qumo::IMethodDef>& methDef = methodIt.key();
        CI_ASSERT(! methDef.IsNull());
        qumo::ProvListMethodDef* plMethDef = dynamic_cast<qumo::ProvListMethodDef*>(methDef.Get());
        CI_ASSERT(plMethDef);
        methods.push_back(plMethDef);
    }
    _thisClass = new CWexaClass(this);
    implSetClassOrigin(_thisClass);
    for (qumo::ProvListPropertyDef* property : properties)
        property->setClassOrigin(_thisClass);
    for (qumo::ProvListMethodDef* method : methods)
        method->setClassOrigin(_thisClass);
}

WexaProviderList::~WexaProviderList() {}

WXNString WexaProviderList::getBaseClassName() const
{
    return _baseClass->getClassName();
}

WexaProviderList::PropertyDefList WexaProviderList::getPropertyDefs(bool inherited) const
{
    return inherited ? _deepPropertyDefs : _localPropertyDefs;
}

WexaProviderList::MethodDefList WexaProviderList::getMethodDefs(bool inherited) const
{
    return inherited ? _deepMethodDefs : _localMethodDefs;
}

WXNSmrPtr<IWexaClass> WexaProviderList::getClassDef() const
{
    CI_ASSERT(! _thisClass.IsNull());
    return _thisClass;
}

void WexaProviderList::setBaseClass(const WXNSmrPtr<WexaProviderList>& baseClass)
{
    _baseClass = baseClass;
    setParent(baseClass.Get());
    bool hasBase = !baseClass.IsNull();
    mergeDeep(_localPropertyDefs, hasBase ? baseClass->_deepPropertyDefs : PropertyDefList(),
              _deepPropertyDefs);
    mergeDeep(_localMethodDefs, hasBase ? baseClass->_deepMethodDefs : MethodDefList(),
              _deepMethodDefs);
    static_cast<CWexaClass*>(_thisClass.Get())->captureDeepNames();
}

void WexaProviderList::addChildClass(const WXNSmrPtr<WexaProviderList>& childClass)
{
    _childClasses->append(childClass);
}

void WexaProviderList::addProvider(const WXNSmrPtr<WexaProviderInfo>& provider)
{
    _providerList->append(provider);
}

void WexaProviderList::_unlink()
{
    _baseClass = WXNSmrPtr<WexaProviderList>();
    _childClasses->clear();
}
