#include "WexaProviderPluginManagerEndHandler.h"

#include <iostream>

#include "CWexaType.h"
#include "ProvListQualifierDef.h"
#include "WXNLog.h"
#include "WexaProviderPluginManager.h"

WexaProviderPluginManagerEndHandler::WexaProviderPluginManagerEndHandler(
    WexaProviderPluginManager* pluginManager)
    : WexaProviderPluginManagerBaseHandler(pluginManager)
{
}

WexaProviderPluginManagerEndHandler::~WexaProviderPluginManagerEndHandler() {}

bool WexaProviderPluginManagerEndHandler::processEndElement(const WXNString& name,
                                                            const WXNXMLAttributeList&)
{
    WexaProviderPluginManager& m = *_pluginManager;
    if (!m._elementHierarchyList.isEmpty())
        m._elementHierarchyList.removeLast();
    if (name.equalsIgnoreCase("Class")) {
        m._currentClass = nullptr;
        m._currentQualified = nullptr;
    } else if (name.equalsIgnoreCase("Method")) {
        m._currentMethod = nullptr;
        m._currentQualified = m._currentClass.Get();
    } else if (name.equalsIgnoreCase("Property")) {
        m._currentQualified = m._currentClass.Get();
    } else if (name.equalsIgnoreCase("Parameter")) {
        m._currentQualified = m._currentMethod.Get();
    } else if (name.equalsIgnoreCase("QualifierDef")) {
        m._currentQualifierDef = nullptr;
    } else if (name.equalsIgnoreCase("WexaProvider")) {
        _registerProvider();
    }
    return true;
}

WXNSmrPtr<IWexaType> WexaProviderPluginManagerEndHandler::typeFromName(const WXNString& typeText)
{
    WXNString name = typeText;
    bool isArray = false;
    int brackets = name.find("[]");
    if (brackets >= 0) {
        name = name.left(static_cast<size_t>(brackets));
        isArray = true;
    }
    bool isReference = false;
    bool isObject = false;
    if (name.beginsWith("REF ")) {
        name = name.substr(4);
        isReference = true;
    }
    if (name.beginsWith("EMBEDDED ")) {
        name = name.substr(9);
        isObject = true;
    }
    bool isAtomic = !isReference && !isObject;
    return WXNSmrPtr<IWexaType>(
        new CWexaType(name, isAtomic, isReference, isArray, false, isObject));
}

void WexaProviderPluginManagerEndHandler::_registerProvider()
{
    WexaProviderPluginManager& m = *_pluginManager;
    WXNString missing;
    if (!m._currentProvider->sanityCheck(missing))
        throw WexaProviderPluginManagerLoadException("the provider property " + missing +
                                                     " was not found.");
    _registerQualifierDefs();
    WXNValSlistIterator<WXNString> urls(m._currentURLList);
    while (urls())
        m._wexaProviderURLList.addURL(urls.key(), m._currentProvider);
    _registerClasses();
    _loadProvider();
    m.addProvider(m._currentProvider);
}

void WexaProviderPluginManagerEndHandler::_registerQualifierDefs()
{
    WXNValSlistIterator<WXNSmrPtr<WexaProviderPluginManagerSaxProviderQualifierDef> > it(
        _pluginManager->_currentQualifierDefList);
    while (it()) {
        const WexaProviderPluginManagerSaxProviderQualifierDef& def = *it.key();
        uint32_t scope = 0;
        WXNValSlistIterator<WXNSmrPtr<WexaProviderPluginManagerSaxProviderScopeValue> > scopes(
            def._scopeValueList);
        while (scopes())
            scope |= scopes.key()->getScope();
        uint32_t flavor = 0;
        WXNValSlistIterator<WXNSmrPtr<WexaProviderPluginManagerSaxProviderFlavorValue> > flavors(
            def._flavorValueList);
        while (flavors())
            flavor |= flavors.key()->getFlavor();
        qumo::ProvListQualifierDef::insertDef(def._qualifierDefName, def._qualifierDefType,
                                              def._qualifierDefIsArray, scope, flavor,
                                              def._defaultValue);
    }
}

void WexaProviderPluginManagerEndHandler::_registerClasses()
{
    WexaProviderPluginManager& m = *_pluginManager;
    if (m._currentClassList.isEmpty())
        return;
    const WXNString nameSpace = m._currentProvider->getNameSpace();
    WXNSmrPtr<WexaProviderClassList> classList = m.findClassList(nameSpace);
    bool created = classList.IsNull();
    if (created)
        classList = new WexaProviderClassList(nameSpace);
    WXNValSlistIterator<WXNSmrPtr<WexaProviderPluginManagerSaxProviderClass> > it(
        m._currentClassList);
    while (it()) {
        WexaProviderNameSpaceList::registerClass(
            *classList, *it.key(), m._currentProvider,
            &WexaProviderPluginManagerEndHandler::typeFromName);
        if (created) {
            m.addClassList(classList);
            created = false;
        }
    }
}

void WexaProviderPluginManagerEndHandler::_loadProvider()
{
    WexaProviderPluginManager& m = *_pluginManager;
    WexaProviderInfo& provider = *m._currentProvider;
    WXNString reason;
    try {
        if (!provider.loadProvider(m._dllPathList, m._wexaRepository, m._currentWorkAreaPath,
                                   reason)) {
            WXNString text =
                "The Provider " + provider.getName() + " could not be loaded: " + reason;
            WXNLog::log("CIMOM", text, WexaTraceLog::WEXA_ERROR, WexaTraceLog::WEXA_DEBUG_HIGH, 0,
                        WXNLog::CIMOMLOG);
            std::cout << "-E- " << text.data() << std::endl;
        }
    } catch (...) {
        WXNLog::log("CIMOM",
                    "The Provider " + provider.getName() +
                        " could not be loaded: an unknown exception occured.",
                    WexaTraceLog::WEXA_ERROR, WexaTraceLog::WEXA_DEBUG_HIGH, 0, WXNLog::CIMOMLOG);
    }
}
