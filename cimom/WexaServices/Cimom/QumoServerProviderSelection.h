// The server object's provider selection and class look-ups
// (qumo::IQumoServer), as thin rules over the process-wide provider
// manager's class-to-provider lists. Nothing here keeps state or takes a
// lock; the manager answers for the lists it hands out, which are shared,
// not copied. Included by IQumoServer.h.
#ifndef QUMO_SERVER_PROVIDER_SELECTION_H
#define QUMO_SERVER_PROVIDER_SELECTION_H

#include "IQumoServer.h"

#include "CIMOMException.h"
#include "CIMOMTransaction.h"
#include "IProvider.h"
#include "IWexaClass.h"
#include "IWexaInstanceName.h"
#include "IWexaNameSpacePath.h"
#include "IWexaObject.h"
#include "IWexaOperation.h"
#include "IWexaRepository.h"
#include "WXNLog.h"
#include "WexaBaseException.h"
#include "WexaProviderInfo.h"
#include "WexaProviderPluginManager.h"

namespace qumo {
namespace serverrules {

typedef WXNValSlistIterator<WXNSmrPtr<WexaProviderInfo> > ProviderIterator;

// The object-layer bridge registers under names that begin so.
inline bool isTirsa(const WXNSmrPtr<WexaProviderInfo>& providerInfo)
{
    static const WXNString prefix("TirsaProvider");
    const WXNString name = providerInfo->getName();
    return name.length() >= prefix.length() &&
           name.substr(0, prefix.length()).equalsIgnoreCase(prefix);
}

inline WexaProviderPluginManager& manager()
{
    WexaProviderPluginManager* m = WexaProviderPluginManager::getWexaProviderPluginManager();
    if (m == nullptr)
        throw CIMOMException("CIMOM", "The provider manager is not available.", 1);
    return *m;
}

inline IQumoServer::ProviderList newList()
{
    return IQumoServer::ProviderList(new WXNValSlist<WXNSmrPtr<WexaProviderInfo> >());
}

inline WXNString notLoadedText(const WXNString& providerName)
{
    return "The Provider " + providerName + " could not be loaded by the CIMOM. ";
}

inline void logSelectionError(const WXNString& text)
{
    WXNLog::log("_selectProviderFromInstanceName", text, WexaTraceLog::WEXA_ERROR,
                WexaTraceLog::WEXA_DEBUG_HIGH, 0, WXNLog::CIMOMLOG);
}

}  // namespace serverrules

inline IQumoServer::ProviderList IQumoServer::getProviders(
    const WXNSmrPtr<IWexaInstanceName>& instanceName)
{
    WXNSmrPtr<IWexaNameSpacePath> path = instanceName->getNameSpacePath();
    const WXNString nameSpace = path.IsNull() ? WXNString() : path->getLocalNameSpacePath();
    return serverrules::manager().locateProviders(nameSpace, instanceName->getClassname());
}

inline IProvider* IQumoServer::_selectProvider(WXNString nameSpace, WXNString className)
{
    WexaProviderPluginManager& providers = serverrules::manager();
    ProviderList list = providers.locateProviders(nameSpace, className);
    if (list.IsNull() || list->entries() == 0)
        return nullptr;
    providers.awaitStarts(list);
    serverrules::ProviderIterator it(*list);
    it();
    if (list->entries() > 1)
        it();
    const WXNSmrPtr<WexaProviderInfo>& chosen = it.key();
    IProvider* provider = chosen->getProvider();
    if (provider == nullptr)
        throw CIMOMException("CIMOM", serverrules::notLoadedText(chosen->getName()), 1);
    return provider;
}

inline IQumoServer::ProviderList IQumoServer::_selectProviders(const WXNString& nameSpace,
                                                               const WXNString& className)
{
    WexaProviderPluginManager& providers = serverrules::manager();
    ProviderList list = providers.locateProviders(nameSpace, className);
    if (list.IsNull())
        return list;
    // A class's providers answer only once they have started.
    providers.awaitStarts(list);
    serverrules::ProviderIterator it(*list);
    while (it()) {
        if (!it.key().IsNull() && it.key()->getProvider() != nullptr)
            return list;
    }
    throw CIMOMException("CIMOM",
                         "All providers that service the class " + className +
                             " could not be loaded by the CIMOM. ",
                         1);
}

inline IQumoServer::ProviderList IQumoServer::_selectProviders(const WXNString& nameSpace,
                                                               const WXNString& className,
                                                               const WXNString& assocClass)
{
    ProviderList classProviders = _selectProviders(nameSpace, className);
    if (assocClass.isNull())
        return classProviders;
    ProviderList assocProviders = _selectProviders(nameSpace, assocClass);
    ProviderList result = serverrules::newList();
    WXNString policy;
    QumoConfigManager* settings = QumoConfigManager::getInstance();
    if (settings != nullptr)
        settings->getString("QUMO", "SelectProviderPolicy", policy);

    if (policy.equalsIgnoreCase("CIM"))
        return classProviders;
    if (policy.equalsIgnoreCase("LimitedLegacy")) {
        if (assocProviders.IsNull())
            return result;
        serverrules::ProviderIterator it(*assocProviders);
        while (it()) {
            const WXNSmrPtr<WexaProviderInfo>& entry = it.key();
            if (!serverrules::isTirsa(entry)) {
                result->append(entry);
                continue;
            }
            if (classProviders.IsNull())
                continue;
            serverrules::ProviderIterator own(*classProviders);
            while (own()) {
                if (own.key()->getName() == entry->getName()) {
                    result->append(entry);
                    break;
                }
            }
        }
        return result;
    }
    if (!assocProviders.IsNull()) {
        serverrules::ProviderIterator it(*assocProviders);
        while (it()) {
            if (!serverrules::isTirsa(it.key()))
                result->append(it.key());
        }
    }
    if (!classProviders.IsNull()) {
        serverrules::ProviderIterator it(*classProviders);
        while (it()) {
            if (serverrules::isTirsa(it.key()))
                result->append(it.key());
        }
    }
    return result;
}

inline IQumoServer::ProviderList IQumoServer::_selectProviders(
    const WXNSmrPtr<IWexaOperation>& operation)
{
    return _selectProviders(operation->getNameSpace(), operation->getClassName());
}

inline bool IQumoServer::isValidNameSpace(const WXNString& nameSpace) const
{
    WexaProviderPluginManager* m = WexaProviderPluginManager::getWexaProviderPluginManager();
    if (m == nullptr)
        return false;
    WXNSmrPtr<WXNValSlist<WXNString> > names = m->getNamespaceList();
    return !names.IsNull() && names->contains(WXNString::toUpperCase(nameSpace));
}

inline bool IQumoServer::classExists(const WXNString& nameSpace, const WXNString& className) const
{
    WXNSmrPtr<IWexaRepository> repository = getRepository();
    if (repository.IsNull())
        return false;
    try {
        return !repository->getClass(nameSpace, className).IsNull();
    } catch (const CIMOMException&) {
        return false;
    }
}

inline IProvider* IQumoServer::findProvider(const WXNString&, const WXNString& providerName) const
{
    return serverrules::manager().findProvider(providerName);
}

inline WXNSmrPtr<IWexaRepository> IQumoServer::getRepository() const
{
    WexaProviderPluginManager* m = WexaProviderPluginManager::getWexaProviderPluginManager();
    return m == nullptr ? WXNSmrPtr<IWexaRepository>() : m->getRepository();
}

inline WXNSmrPtr<IWexaClass> IQumoServer::getClass(const WXNString& nameSpace,
                                                   const WXNString& className) const
{
    WXNSmrPtr<IWexaRepository> repository = getRepository();
    if (repository.IsNull())
        return WXNSmrPtr<IWexaClass>();
    return repository->getClass(nameSpace, className);
}

inline IQumoServer::ProviderList IQumoServer::getProviders(const WXNString& nameSpace,
                                                           const WXNString& className)
{
    return serverrules::manager().locateProviders(nameSpace, className);
}

inline IProvider* IQumoServer::getProvider(const WXNSmrPtr<IWexaInstanceName>& instanceName)
{
    ProviderList list = getProviders(instanceName);
    if (list.IsNull() || list->entries() == 0)
        return nullptr;
    const WXNSmrPtr<WexaProviderInfo> first = list->first();
    IProvider* provider = first->getProvider();
    if (provider == nullptr)
        throw CIMOMException("CIMOM", serverrules::notLoadedText(first->getName()), 1);
    return provider;
}

inline IProvider* IQumoServer::_selectProviderFromInstanceName(
    const WXNString& nameSpace, const WXNSmrPtr<IWexaInstanceName>& instanceName,
    WXNSmrPtr<IWexaOperation>& operation)
{
    if (instanceName.IsNull()) {
        serverrules::logSelectionError("Null instance name, no providers returned.");
        return nullptr;
    }
    const WXNString className = instanceName->getClassname();
    ProviderList list;
    try {
        list = _selectProviders(nameSpace, className);
    } catch (const CIMOMException& e) {
        serverrules::logSelectionError("Exception thrown in '" + e.getWhere() +
                                       "': " + e.getMessage());
        return nullptr;
    } catch (...) {
        serverrules::logSelectionError(
            "An unknown exception occurred while searching for classname " + className);
        return nullptr;
    }
    if (list.IsNull() || list->entries() == 0)
        return nullptr;
    if (list->entries() == 1)
        return list->first()->getProvider();

    int timeout = 600;
    QumoConfigManager* settings = QumoConfigManager::getInstance();
    if (settings != nullptr)
        settings->getSint32("QUMO", "CimTransactionTimeout", timeout);
    serverrules::ProviderIterator it(*list);
    while (it()) {
        IProvider* provider = it.key()->getProvider();
        if (provider == nullptr)
            continue;
        try {
            CIMOMTransaction transaction(*provider, operation, timeout);
            WXNSmrPtr<IWexaObject> found;
            provider->getInstance(found, nameSpace, instanceName, transaction.getTransaction(),
                                  WXNSmrPtr<WXNValSlist<WXNString> >());
            if (!found.IsNull())
                return provider;
        } catch (...) {
            serverrules::logSelectionError(
                "An unknown exception occurred while processing instance names; class:" +
                className + ", instance:" + instanceName->toString());
        }
    }
    return nullptr;
}

}  // namespace qumo

#endif
