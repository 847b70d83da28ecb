#include "WexaProviderNameSpaceList.h"

#include "CIMOMException.h"
#include "ProvListMethodDef.h"
#include "ProvListParameterDef.h"
#include "ProvListPropertyDef.h"
#include "WXNCIMStatus.h"
#include "WexaProviderInfo.h"
#include "WexaProviderPluginManager.h"

namespace {

const char* const MANAGER = "WexaProviderPluginManager";
const char* const REPOSITORY = "CIMOM Repository";

[[noreturn]] void throwUnknownClass(const WXNString& className, const WXNString& nameSpace)
{
    throw CIMOMException(MANAGER,
                         "The Class " + className + " is not recognized in the namespace " + nameSpace,
                         CIM_ERR_INVALID_CLASS);
}

void addLeaves(const WXNSmrPtr<WexaProviderList>& node, WexaProviderClassList& leaves)
{
    WexaProviderList::ClassList children = node->getChildClasses();
    if (children->isEmpty()) {
        WXNString name = node->getClassName();
        leaves.addClass(name, node);
        return;
    }
    WXNValSlistIterator<WXNSmrPtr<WexaProviderList> > it(*children);
    while (it())
        addLeaves(it.key(), leaves);
}

bool derivesFrom(WXNSmrPtr<WexaProviderList> node, const WXNString& parentClass)
{
    for (; !node.IsNull(); node = node->getBaseClass())
        if (node->getClassName().equalsIgnoreCase(parentClass))
            return true;
    return false;
}

WexaProviderList::PropertyDefList propertyDefsOf(
    const WexaProviderPluginManagerSaxProviderClass& record,
    const WexaProviderNameSpaceList::TypeFromName& typeFromName)
{
    WexaProviderList::PropertyDefList defs(new WXNValSlist<WXNSmrPtr<qumo::IPropertyDef> >());
    WXNValSlistIterator<WXNSmrPtr<WexaProviderPluginManagerSaxProviderProperty> > it(
        record._properties);
    while (it()) {
        const WexaProviderPluginManagerSaxProviderProperty& property = *it.key();
        defs->append(WXNSmrPtr<qumo::IPropertyDef>(new qumo::ProvListPropertyDef(
            property._propertyName, typeFromName(property._propertyType), property._qualifiers)));
    }
    return defs;
}

WXNSmrPtr<qumo::IMethodDef> methodDefOf(const WexaProviderPluginManagerSaxProviderMethod& method,
                                        const WexaProviderNameSpaceList::TypeFromName& typeFromName)
{
    qumo::ProvListMethodDef::ParameterList parameters(
        new WXNValSlist<WXNSmrPtr<qumo::IParameterDef> >());
    WXNValSlistIterator<WXNSmrPtr<WexaProviderPluginManagerSaxProviderParameter> > it(
        method._parameters);
    while (it()) {
        const WexaProviderPluginManagerSaxProviderParameter& parameter = *it.key();
        parameters->append(WXNSmrPtr<qumo::IParameterDef>(new qumo::ProvListParameterDef(
            parameter._parameterName, typeFromName(parameter._parameterType),
            parameter._qualifiers)));
    }
    return WXNSmrPtr<qumo::IMethodDef>(new qumo::ProvListMethodDef(
        method._methodName, typeFromName(method._methodReturnType), parameters, method._qualifiers));
}

WexaProviderList::MethodDefList methodDefsOf(
    const WexaProviderPluginManagerSaxProviderClass& record,
    const WexaProviderNameSpaceList::TypeFromName& typeFromName)
{
    WexaProviderList::MethodDefList defs(new WXNValSlist<WXNSmrPtr<qumo::IMethodDef> >());
    WXNValSlistIterator<WXNSmrPtr<WexaProviderPluginManagerSaxProviderMethod> > it(record._methods);
    while (it())
        defs->append(methodDefOf(*it.key(), typeFromName));
    return defs;
}

}  // namespace

WexaProviderNameSpaceList::WexaProviderNameSpaceList() {}

// The nodes hold their bases and children through counted pointers; the
// links are cut so that the trees are freed with their lists.
WexaProviderNameSpaceList::~WexaProviderNameSpaceList()
{
    WXNValSlistIterator<WXNSmrPtr<WexaProviderClassList> > it(_providerNameSpaceList);
    while (it())
        it.key()->releaseNodes();
}

void WexaProviderNameSpaceList::addClassList(const WXNSmrPtr<WexaProviderClassList>& classList)
{
    _providerNameSpaceList.append(classList);
}

WXNSmrPtr<WexaProviderClassList> WexaProviderNameSpaceList::findClassList(
    const WXNString& nameSpace) const
{
    WXNValSlistIterator<WXNSmrPtr<WexaProviderClassList> > it(_providerNameSpaceList);
    while (it())
        if (it.key()->getNamespace().equalsIgnoreCase(nameSpace))
            return it.key();
    return WXNSmrPtr<WexaProviderClassList>();
}

const WexaProviderClassList* WexaProviderNameSpaceList::_findList(const WXNString& nameSpace) const
{
    WXNValSlistIterator<WXNSmrPtr<WexaProviderClassList> > it(_providerNameSpaceList);
    const WexaProviderClassList::FoldedEqual sameName;
    while (it()) {
        const WexaProviderClassList* list = it.key().Get();
        if (sameName(list->getNamespace(), nameSpace))
            return list;
    }
    return nullptr;
}

WXNSmrPtr<WXNValSlist<WXNString> > WexaProviderNameSpaceList::getNamespaceList() const
{
    WXNSmrPtr<WXNValSlist<WXNString> > names(new WXNValSlist<WXNString>());
    WXNValSlistIterator<WXNSmrPtr<WexaProviderClassList> > it(_providerNameSpaceList);
    while (it())
        if (!names->contains(it.key()->getNamespace()))
            names->append(it.key()->getNamespace());
    return names;
}

WexaProviderNameSpaceList::ProviderList WexaProviderNameSpaceList::locateProviders(
    const WXNString& nameSpace, const WXNString& className, const ProviderList& allProviders) const
{
    if (className.length() == 1 && className.data()[0] == '*') {
        if (_providerNameSpaceList.entries() <= 1)
            return allProviders;
        ProviderList providers(new WXNValSlist<WXNSmrPtr<WexaProviderInfo> >());
        if (allProviders.IsNull())
            return providers;
        WXNValSlistIterator<WXNSmrPtr<WexaProviderInfo> > it(*allProviders);
        while (it())
            if (it.key()->getNameSpace().equalsIgnoreCase(nameSpace))
                providers->append(it.key());
        return providers;
    }
    const WexaProviderClassList* classList = _findList(nameSpace);
    if (classList == nullptr)
        throw CIMOMException(MANAGER, "The NameSpace " + nameSpace + " is not recognized",
                             CIM_ERR_INVALID_NAMESPACE);
    const WexaProviderClassList::Entry* entry = classList->findEntry(className);
    if (entry == nullptr)
        throwUnknownClass(className, nameSpace);
    return entry->providers;
}

const WexaProviderClassList& WexaProviderNameSpaceList::_findClassListOrThrow(
    const WXNString& nameSpace) const
{
    const WexaProviderClassList* classList = _findList(nameSpace);
    if (classList == nullptr)
        throw CIMOMException(REPOSITORY, nameSpace + " is not a recognized namespace ",
                             CIM_ERR_INVALID_NAMESPACE);
    return *classList;
}

WXNSmrPtr<WexaProviderClassList> WexaProviderNameSpaceList::findLeafClassList(
    const WXNString& nameSpace, const WXNString& className) const
{
    WXNSmrPtr<WexaProviderList> node = _findClassListOrThrow(nameSpace).findProviderList(className);
    if (node.IsNull())
        throwUnknownClass(className, nameSpace);
    WXNSmrPtr<WexaProviderClassList> leaves(new WexaProviderClassList(nameSpace));
    addLeaves(node, *leaves);
    return leaves;
}

bool WexaProviderNameSpaceList::isChildOf(const WXNString& nameSpace, const WXNString& childClass,
                                          const WXNString& parentClass) const
{
    WXNSmrPtr<WexaProviderList> node = _findClassListOrThrow(nameSpace).findProviderList(childClass);
    if (!node.IsNull())
        return derivesFrom(node, parentClass);
    bool known = false;
    WXNSmrPtr<WXNValSlist<WXNString> > names = getNamespaceList();
    WXNValSlistIterator<WXNString> it(*names);
    while (it()) {
        if (it.key().isNull())
            continue;
        WXNSmrPtr<WexaProviderList> other = _findList(it.key())->findProviderList(childClass);
        if (other.IsNull())
            continue;
        known = true;
        if (derivesFrom(other, parentClass))
            return true;
    }
    if (!known)
        throwUnknownClass(childClass, nameSpace);
    return false;
}

void WexaProviderNameSpaceList::registerClass(WexaProviderClassList& classList,
                                              const WexaProviderPluginManagerSaxProviderClass& record,
                                              const WXNSmrPtr<WexaProviderInfo>& provider,
                                              const TypeFromName& typeFromName)
{
    const WXNString& className = record._className;
    const WXNString& baseName = record._baseClassName;
    WXNSmrPtr<WexaProviderList> base;
    if (!baseName.isNull()) {
        base = classList.findProviderList(baseName);
        if (base.IsNull())
            throw WexaProviderPluginManagerLoadException(
                "the baseclass " + baseName + " was specified for class " + className +
                " but was not previously encountered.");
    }
    WXNSmrPtr<WexaProviderList> node = classList.findProviderList(className);
    if (!node.IsNull()) {
        WXNSmrPtr<WexaProviderList> existingBase = node->getBaseClass();
        bool agree = existingBase.IsNull()
                         ? baseName.isNull()
                         : !baseName.isNull() && existingBase->getClassName().equalsIgnoreCase(baseName);
        if (!agree)
            throw WexaProviderPluginManagerLoadException(
                "the baseclass " + baseName + " was different from the supperclass previously specified for " +
                className);
    } else {
        node = new WexaProviderList(className, provider->getNameSpace(),
                                    propertyDefsOf(record, typeFromName),
                                    methodDefsOf(record, typeFromName), record._qualifiers);
        node->setBaseClass(base);
        if (!base.IsNull())
            base->addChildClass(node);
        WXNString key = className;
        classList.addClass(key, node);
    }
    node->addProvider(provider);
}
