#include "WexaProviderPluginManagerStartHandler.h"

#include "WXNEnabler.h"
#include "WXNXMLError.h"
#include "WexaProviderPluginManager.h"

namespace {

// One element of the format below the root: the parents it may have, the
// depths it may sit at, its required attributes and the error texts.
struct ElementRule {
    const char* name;
    const char* parents[4];
    size_t minDepth;
    size_t maxDepth;
    const char* attributes[3];
    const char* attributeErrors[3];
    const char* parentError;
    const char* depthError;
};

const ElementRule Rules[] = {
    {"ClassList", {"WexaProvider"}, 1, 1, {}, {},
     "PROVIDER element expected before CLASSLIST element.",
     "CLASSLIST element encountered at illegal element level."},
    {"Class", {"ClassList"}, 2, 2, {"Name"}, {"Name attribute for CLASS element expected."},
     "CLASSLIST element expected before CLASS element.",
     "CLASS element encountered at illegal element level."},
    {"Property", {"Class"}, 3, 3, {"Name", "Type"},
     {"Name attribute for PROPERTY element expected.",
      "Type attribute for PROPERTY element expected."},
     "CLASS element expected before PROPERTY element.",
     "PROPERTY element encountered at illegal element level."},
    {"Method", {"Class"}, 3, 3, {"Name", "Type"},
     {"Name attribute for METHOD element expected.", "Type attribute for METHOD element expected."},
     "CLASS element expected before METHOD element.",
     "METHOD element encountered at illegal element level."},
    {"Parameter", {"Method"}, 4, 4, {"Name", "Type"},
     {"Name attribute for PARAMETER element expected.",
      "Type attribute for PARAMETER element expected."},
     "METHOD element expected before PARAMETER element.",
     "PARAMETER element encountered at illegal element level."},
    {"Qualifier", {"Class", "Property", "Method", "Parameter"}, 3, 5, {"Name"},
     {"Name attribute for QUALIFIER element expected."},
     "CLASS, PROPERTY, METHOD, or PARAMETER element expected before QUALIFIER element.",
     "QUALIFIER element encountered at illegal element level."},
    {"Value", {"Qualifier"}, 4, 6, {}, {}, "QUALIFIER element expected before VALUE element.",
     "VALUE element encountered at illegal element level."},
    {"URLList", {"WexaProvider"}, 1, 1, {}, {}, "PROVIDER element expected before URLLIST element.",
     "URLLIST element encountered at illegal element level."},
    {"URL", {"URLList"}, 2, 2, {"Name"}, {"Name attribute for URL element expected."},
     "URLLIST element expected before URL element.",
     "URL element encountered at illegal element level."},
    {"Dependencies", {"WexaProvider"}, 1, 1, {}, {},
     "WEXAPROVIDER element expected before DEPENDENCIES element.",
     "DEPENDENCIES element encountered at illegal element level."},
    {"Provider", {"Dependencies"}, 2, 2, {"Name"},
     {"Name attribute for PROVIDER element expected."},
     "DEPENDENCIES element expected before PROVIDER element.",
     "PROVIDER element encountered at illegal element level."},
    {"QualifierDefList", {"WexaProvider"}, 1, 1, {}, {},
     "PROVIDER element expected before QUALIFIERDEFLIST element.",
     "QUALIFIERDEFLIST element encountered at illegal element level."},
    {"QualifierDef", {"QualifierDefList"}, 2, 2, {"Name", "Type", "IsArray"},
     {"Name attribute for QUALIFIERDEF element expected.",
      "Type attribute for QUALIFIERDEF element expected.",
      "IsArray attribute for QUALIFIERDEF element expected."},
     "QUALIFIERDEFLIST element expected before QUALIFIERDEF element.",
     "QUALIFIERDEF element encountered at illegal element level."},
    {"Scope", {"QualifierDef"}, 3, 3, {}, {}, "QUALIFIERDEF element expected before SCOPE element.",
     "SCOPE element encountered at illegal element level."},
    {"ScopeValue", {"Scope"}, 4, 4, {}, {}, "SCOPE element expected before SCOPEVALUE element.",
     "SCOPEVALUE element encountered at illegal element level."},
    {"Flavor", {"QualifierDef"}, 3, 3, {}, {},
     "QUALIFIERDEF element expected before FLAVOR element.",
     "FLAVOR element encountered at illegal element level."},
    {"FlavorValue", {"Flavor"}, 4, 4, {}, {}, "FLAVOR element expected before FLAVORVALUE element.",
     "FLAVORVALUE element encountered at illegal element level."},
    {"DefaultValues", {"QualifierDef"}, 3, 3, {}, {},
     "QUALIFIERDEF element expected before DEFAULTVALUES element.",
     "DEFAULTVALUES element encountered at illegal element level."},
    {"DefaultValue", {"QualifierDef", "DefaultValues"}, 3, 4, {}, {},
     "QUALIFIERDEF or DEFAULTVALUES element expected before DEFAULTVALUE element.",
     "DEFAULTVALUE element encountered at illegal element level."},
};

const ElementRule* findRule(const WXNString& name)
{
    for (const ElementRule& rule : Rules) {
        if (name.equalsIgnoreCase(rule.name))
            return &rule;
    }
    return nullptr;
}

bool hasParent(const ElementRule& rule, const WXNString& parent)
{
    for (const char* p : rule.parents) {
        if (p != nullptr && parent.equalsIgnoreCase(p))
            return true;
    }
    return false;
}

}  // namespace

WexaProviderPluginManagerStartHandler::WexaProviderPluginManagerStartHandler(
    WexaProviderPluginManager* pluginManager)
    : WexaProviderPluginManagerBaseHandler(pluginManager)
{
}

WexaProviderPluginManagerStartHandler::~WexaProviderPluginManagerStartHandler() {}

bool WexaProviderPluginManagerStartHandler::processStartElement(
    const WXNString& name, const WXNXMLAttributeList& attributes)
{
    WexaProviderPluginManager& m = *_pluginManager;
    const size_t depth = m._elementHierarchyList.entries();
    if (name.equalsIgnoreCase("WexaProvider")) {
        if (depth != 0)
            throw WXNXMLError("PROVIDER element encountered at illegal element level.");
        m._currentProvider = new WexaProviderInfo();
        m._currentProvider->setPackagePath(m._currentPackagePath);
    } else if (const ElementRule* rule = findRule(name)) {
        WXNString parent = depth == 0 ? WXNString() : m._elementHierarchyList.last();
        if (!hasParent(*rule, parent))
            throw WXNXMLError(rule->parentError);
        if (depth < rule->minDepth || depth > rule->maxDepth)
            throw WXNXMLError(rule->depthError);
        WXNString values[3];
        for (size_t i = 0; i < 3 && rule->attributes[i] != nullptr; ++i) {
            if (!attributes.getAttributeByName(rule->attributes[i], values[i]))
                throw WXNXMLError(rule->attributeErrors[i]);
        }
        _record(rule->name, values, attributes);
    } else {
        WXNString value;
        _getAttributeValue("Value", value, 1, attributes);
        _storeProviderValue(name, value);
    }
    m._elementHierarchyList.append(name);
    return true;
}

void WexaProviderPluginManagerStartHandler::_getAttributeValue(
    const WXNString& attributeName, WXNString& value, size_t expectedDepth,
    const WXNXMLAttributeList& attributes)
{
    if (_pluginManager->_elementHierarchyList.entries() != expectedDepth)
        throw WXNXMLError("Element encountered at illegal XML hierarchy level.");
    if (!attributes.getAttributeByName(attributeName, value))
        throw WXNXMLError("Value attribute expected.");
}

void WexaProviderPluginManagerStartHandler::_storeProviderValue(const WXNString& name,
                                                                const WXNString& value)
{
    WexaProviderPluginManager& m = *_pluginManager;
    WexaProviderInfo& provider = *m._currentProvider;
    if (name.equalsIgnoreCase("Vendor")) {
        provider.setVendor(value);
    } else if (name.equalsIgnoreCase("NAMESPACE")) {
        provider.setNameSpace(value);
    } else if (name.equalsIgnoreCase("Name")) {
        if (m._providerEncountered(value))
            throw WXNXMLError("Duplicate provider encountered: " + value + ".");
        provider.setName(value);
        if (!WXNEnabler::IsPackageEnabled(value))
            throw WXNXMLError("Not loading provider \"" + value +
                              "\" : the provider is not enabled.");
    } else if (name.equalsIgnoreCase("PROTOCOLINTERFACE")) {
        provider.setProtocolInterface(value);
    } else if (name.equalsIgnoreCase("APIMAPPING")) {
        provider.setApiMapping(value);
    } else if (name.equalsIgnoreCase("Type")) {
        provider.setType(value);
    } else if (name.equalsIgnoreCase("Location")) {
        provider.setLocation(value);
    }
}

// Records what a checked element says; values holds its required
// attributes in the order of the rule table.
void WexaProviderPluginManagerStartHandler::_record(const WXNString& name, const WXNString* values,
                                                    const WXNXMLAttributeList& attributes)
{
    typedef WexaProviderPluginManagerSaxProviderClass ClassRecord;
    typedef WexaProviderPluginManagerSaxProviderProperty PropertyRecord;
    typedef WexaProviderPluginManagerSaxProviderMethod MethodRecord;
    typedef WexaProviderPluginManagerSaxProviderParameter ParameterRecord;
    typedef WexaProviderPluginManagerSaxProviderQualifier QualifierRecord;
    typedef WexaProviderPluginManagerSaxProviderQualifierDef QualifierDefRecord;
    WexaProviderPluginManager& m = *_pluginManager;
    if (name == "Class") {
        WXNString baseClass;
        attributes.getAttributeByName("BaseClass", baseClass);
        WXNSmrPtr<ClassRecord> record(new ClassRecord(values[0], baseClass));
        m._currentClassList.append(record);
        m._currentClass = record;
        m._currentQualified = record.Get();
    } else if (name == "Property") {
        WXNSmrPtr<PropertyRecord> record(new PropertyRecord(values[0], values[1]));
        m._currentClass->_properties.append(record);
        m._currentQualified = record.Get();
    } else if (name == "Method") {
        WXNSmrPtr<MethodRecord> record(new MethodRecord(values[0], values[1]));
        m._currentClass->_methods.append(record);
        m._currentMethod = record;
        m._currentQualified = record.Get();
    } else if (name == "Parameter") {
        WXNSmrPtr<ParameterRecord> record(new ParameterRecord(values[0], values[1]));
        m._currentMethod->_parameters.append(record);
        m._currentQualified = record.Get();
    } else if (name == "Qualifier") {
        WXNSmrPtr<QualifierRecord> record(new QualifierRecord(values[0]));
        m._currentQualified->_qualifiers.append(record);
        m._currentQualifier = record;
    } else if (name == "URL") {
        m._currentURLList.append(values[0]);
    } else if (name == "Provider") {
        m._currentProvider->addDependency(values[0]);
    } else if (name == "QualifierDef") {
        WXNSmrPtr<QualifierDefRecord> record(
            new QualifierDefRecord(values[0], values[1], values[2].equalsIgnoreCase("true")));
        m._currentQualifierDefList.append(record);
        m._currentQualifierDef = record;
    }
}
