#include "CQLQueryValidator.h"

#include "IPropertyDef.h"
#include "IWexaClass.h"
#include "IWexaRepository.h"
#include "WexaProviderPluginManager.h"

namespace {

// Null when there is no manager, no repository or no such class; any
// exception of the repository counts as not found.
WXNSmrPtr<IWexaClass> lookupClass(const WXNString& nameSpace, const WXNString& className)
{
    WexaProviderPluginManager* manager = WexaProviderPluginManager::getWexaProviderPluginManager();
    if (manager == nullptr)
        return WXNSmrPtr<IWexaClass>();
    WXNSmrPtr<IWexaRepository> repository = manager->getRepository();
    if (repository.IsNull())
        return WXNSmrPtr<IWexaClass>();
    return repository->getClass(nameSpace, className);
}

}  // namespace

bool CQLQueryValidator::findClass(const WXNString& nameSpace, const WXNString& className)
{
    try {
        return !lookupClass(nameSpace, className).IsNull();
    } catch (...) {
        return false;
    }
}

bool CQLQueryValidator::findProperty(const WXNString& nameSpace, const WXNString& className,
                                     const WXNString& propertyName, const bool& inherited)
{
    try {
        WXNSmrPtr<IWexaClass> cimClass = lookupClass(nameSpace, className);
        if (cimClass.IsNull())
            return false;
        return cimClass->findPropertyDef(propertyName, inherited) != nullptr;
    } catch (...) {
        return false;
    }
}

bool CQLQueryValidator::findProperty(const WXNString& className, const WXNString& propertyName,
                                     const bool& inherited)
{
    try {
        WexaProviderPluginManager* manager =
            WexaProviderPluginManager::getWexaProviderPluginManager();
        if (manager == nullptr)
            return false;
        WXNSmrPtr<WXNValSlist<WXNString> > namespaces = manager->getNamespaceList();
        if (namespaces.IsNull())
            return false;
        WXNValSlistIterator<WXNString> it(*namespaces);
        while (++it) {
            const WXNString& nameSpace = it.key();
            if (nameSpace.isNull())
                continue;
            if (findProperty(nameSpace, className, propertyName, inherited))
                return true;
        }
        return false;
    } catch (...) {
        return false;
    }
}

bool CQLQueryValidator::isSubClass(const WXNString& nameSpace, const WXNString& subClassName,
                                   const WXNString& baseClassName)
{
    try {
        WXNSmrPtr<IWexaClass> cimClass = lookupClass(nameSpace, subClassName);
        // The walk is bounded so that a cyclic hierarchy cannot hang a match.
        for (int depth = 0; !cimClass.IsNull() && depth < 256; ++depth) {
            if (cimClass->getName().equalsIgnoreCase(baseClassName))
                return true;
            cimClass = cimClass->getBaseClass();
        }
        return false;
    } catch (...) {
        return false;
    }
}
