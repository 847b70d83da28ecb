#include "CWexaClass.h"

#include "SlistSmrPtrIterator.h"
#include "VectorIterator.h"
#include "WexaProviderList.h"

namespace {

template <class Def>
std::vector<WXNString> namesOf(const WXNSmrPtr<WXNValSlist<WXNSmrPtr<Def> > >& defs)
{
    std::vector<WXNString> names;
    WXNValSlistIterator<WXNSmrPtr<Def> > it(*defs);
    while (it())
        names.push_back(it.key()->getName());
    return names;
}

template <class Def>
const Def* findByName(qumo::Iterator<const Def&>& defs, const WXNString& name)
{
    while (defs.hasNext()) {
        const Def& def = defs.next();
        if (def.getName() == name)
            return &def;
    }
    return nullptr;
}

typedef WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaClass> > > ClassViewList;

}  // namespace

CWexaClass::CWexaClass(const WexaProviderList* providerList)
    : _providerList(providerList),
      localPropertyDefNames(namesOf(providerList->getPropertyDefs(false))),
      localMethodDefNames(namesOf(providerList->getMethodDefs(false))),
      _hasFullMetadata(false),
      _isFullMetadataSet(false)
{
}

CWexaClass::~CWexaClass() {}

void CWexaClass::captureDeepNames()
{
    deepPropertyDefNames = namesOf(_providerList->getPropertyDefs(true));
    deepMethodDefNames = namesOf(_providerList->getMethodDefs(true));
}

IWexaClass::StringIteratorRef CWexaClass::getQualifierNames(bool inherited) const
{
    return _providerList->implGetQualifierNames(inherited);
}

IQualifierIteratorRef CWexaClass::getQualifiers(bool inherited) const
{
    return _providerList->implGetQualifiers(inherited);
}

const qumo::IQualifier* CWexaClass::findQualifier(const WXNString& name, bool inherited) const
{
    return _providerList->implFindQualifier(name, inherited);
}

WXNString CWexaClass::getName() const
{
    return _providerList->getClassName();
}

WXNString CWexaClass::getNamespace() const
{
    return _providerList->getNamespace();
}

WXNSmrPtr<IWexaClass> CWexaClass::getBaseClass() const
{
    WXNSmrPtr<WexaProviderList> base = _providerList->getBaseClass();
    return base.IsNull() ? WXNSmrPtr<IWexaClass>() : base->getClassDef();
}

ClassViewList CWexaClass::getClassHierarchy()
{
    ClassViewList hierarchy(new WXNValSlist<WXNSmrPtr<IWexaClass> >());
    for (WXNSmrPtr<WexaProviderList> base = _providerList->getBaseClass(); !base.IsNull();
         base = base->getBaseClass())
        hierarchy->append(base->getClassDef());
    return hierarchy;
}

ClassViewList CWexaClass::getChildClasses()
{
    WexaProviderList::ClassList children = _providerList->getChildClasses();
    if (children.IsNull() || children->isEmpty())
        return ClassViewList();
    ClassViewList views(new WXNValSlist<WXNSmrPtr<IWexaClass> >());
    WXNValSlistIterator<WXNSmrPtr<WexaProviderList> > it(*children);
    while (it())
        views->append(it.key()->getClassDef());
    return views;
}

IWexaClass::StringIteratorRef CWexaClass::getPropertyDefNames(bool inherited) const
{
    return StringIteratorRef(new qumo::VectorIterator<WXNString>(
        inherited ? deepPropertyDefNames : localPropertyDefNames));
}

IPropertyDefIteratorRef CWexaClass::getPropertyDefs(bool inherited) const
{
    return IPropertyDefIteratorRef(
        new qumo::SlistSmrPtrIterator<qumo::IPropertyDef>(_providerList->getPropertyDefs(inherited)));
}

const qumo::IPropertyDef* CWexaClass::findPropertyDef(const WXNString& name,
                                                      bool inherited) const
{
    IPropertyDefIteratorRef defs = getPropertyDefs(inherited);
    return findByName(*defs, name);
}

IWexaClass::StringIteratorRef CWexaClass::getMethodDefNames(bool inherited) const
{
    return StringIteratorRef(new qumo::VectorIterator<WXNString>(
        inherited ? deepMethodDefNames : localMethodDefNames));
}

IMethodDefIteratorRef CWexaClass::getMethodDefs(bool inherited) const
{
    return IMethodDefIteratorRef(
        new qumo::SlistSmrPtrIterator<qumo::IMethodDef>(_providerList->getMethodDefs(inherited)));
}

const qumo::IMethodDef* CWexaClass::findMethodDef(const WXNString& name, bool inherited) const
{
    IMethodDefIteratorRef defs = getMethodDefs(inherited);
    return findByName(*defs, name);
}

bool CWexaClass::isA(const IWexaClass& testBaseClass) const
{
    if (testBaseClass.getName() == getName() && testBaseClass.getNamespace() == getNamespace())
        return true;
    WXNSmrPtr<IWexaClass> base = getBaseClass();
    return !base.IsNull() && base->isA(testBaseClass);
}

// Every thread that races here computes the same answer, so a plain
// publish-after-store is enough.
bool CWexaClass::hasFullMetadata() const
{
    if (_isFullMetadataSet.load(std::memory_order_acquire))
        return _hasFullMetadata.load(std::memory_order_relaxed);
    bool full = getPropertyDefs(true)->hasNext() || getMethodDefs(true)->hasNext() ||
                getQualifiers(true)->hasNext();
    _hasFullMetadata.store(full, std::memory_order_relaxed);
    _isFullMetadataSet.store(true, std::memory_order_release);
    return full;
}
