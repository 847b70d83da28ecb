#include "WexaProviderPluginManagerBodyHandler.h"

#include <sstream>

#include "CWexaType.h"
#include "CWexaValue.h"
#include "WXNXMLError.h"
#include "WexaProviderPluginManager.h"

template <>
bool parseString<unsigned int>(const WXNString& text, unsigned int& value)
{
    // A stream reads "-1" as the largest number; a sign is no number here.
    if (text.length() > 0 && text[0] == '-')
        return false;
    std::istringstream in(std::string(text.data(), text.length()));
    in >> value;
    return !in.fail();
}

template <>
bool parseString<bool>(const WXNString& text, bool& value)
{
    std::istringstream in(std::string(text.data(), text.length()));
    in >> std::boolalpha >> value;
    return !in.fail();
}

WexaProviderPluginManagerBodyHandler::WexaProviderPluginManagerBodyHandler(
    WexaProviderPluginManager* pluginManager)
    : WexaProviderPluginManagerBaseHandler(pluginManager)
{
}

WexaProviderPluginManagerBodyHandler::~WexaProviderPluginManagerBodyHandler() {}

bool WexaProviderPluginManagerBodyHandler::processBody(const WXNString& text)
{
    WexaProviderPluginManager& m = *_pluginManager;
    if (m._elementHierarchyList.isEmpty())
        return true;
    const WXNString& element = m._elementHierarchyList.last();
    if (element.equalsIgnoreCase("Value")) {
        m._currentQualifier->_values.append(
            WXNSmrPtr<WexaProviderPluginManagerSaxProviderQualifierValue>(
                new WexaProviderPluginManagerSaxProviderQualifierValue(text)));
    } else if (element.equalsIgnoreCase("ScopeValue")) {
        m._currentQualifierDef->_scopeValueList.append(
            WXNSmrPtr<WexaProviderPluginManagerSaxProviderScopeValue>(
                new WexaProviderPluginManagerSaxProviderScopeValue(text)));
    } else if (element.equalsIgnoreCase("FlavorValue")) {
        m._currentQualifierDef->_flavorValueList.append(
            WXNSmrPtr<WexaProviderPluginManagerSaxProviderFlavorValue>(
                new WexaProviderPluginManagerSaxProviderFlavorValue(text)));
    } else if (element.equalsIgnoreCase("DefaultValue")) {
        _addDefaultValue(text);
    }
    return true;
}

void WexaProviderPluginManagerBodyHandler::_addDefaultValue(const WXNString& text)
{
    WexaProviderPluginManagerSaxProviderQualifierDef& def = *_pluginManager->_currentQualifierDef;
    WXNSmrPtr<IWexaValue> value(getQualifierValue(text, def._qualifierDefType));
    if (!def._qualifierDefIsArray) {
        def._defaultValue = value;
        return;
    }
    if (def._defaultValue.IsNull()) {
        WXNSmrPtr<IWexaType> elementType(
            new CWexaType(def._qualifierDefType, true, false, false, false, false));
        def._defaultValue = new CWexaValue(WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaValue> > >(
                                               new WXNValSlist<WXNSmrPtr<IWexaValue> >()),
                                           elementType);
    }
    def._defaultValue->getArray()->append(value);
}

IWexaValue* WexaProviderPluginManagerBodyHandler::getQualifierValue(const WXNString& text,
                                                                    const WXNString& typeText)
{
    if (typeText.equalsIgnoreCase("string"))
        return new CWexaValue(text);
    if (typeText.equalsIgnoreCase("boolean")) {
        bool flag = false;
        if (!parseString(text, flag))
            throw WXNXMLError("Illegal boolean value for DEFAULTVALUE element: " + text);
        return new CWexaValue(flag, CWexaType::boolean);
    }
    unsigned int number = 0;
    if (!parseString(text, number))
        throw WXNXMLError("Illegal integer value for DEFAULTVALUE element: " + text);
    return new CWexaValue(number, CWexaType::uint32);
}
