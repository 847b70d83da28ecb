// The schema half of WsdlUtil: type names, restriction facets, and the
// element definitions and documents of a class.
#include "WsdlUtil.h"

#include <cstdlib>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "IMethodDef.h"
#include "IParameterDef.h"
#include "IPropertyDef.h"
#include "IQualifier.h"
#include "IWexaType.h"
#include "IWexaValue.h"
#include "WsdlConstants.h"

namespace {

using wsdlweb::str;

const char* const TAG_SIMPLE_TYPE = "simpleType";
const char* const TAG_RESTRICTION = "restriction";
const char* const TAG_BASE = "base";
const char* const TAG_VALUE = "value";
const char* const TAG_MIN_INCLUSIVE = "minInclusive";
const char* const TAG_MAX_INCLUSIVE = "maxInclusive";
const char* const TAG_UNION = "union";
const char* const TAG_ENUMERATTION = "enumeration";
const char* const TAG_MAX_LENGTH = "maxLength";
const char* const TAG_ELEMENT = "element";
const char* const TAG_NAME = "name";
const char* const TAG_TYPE = "type";
const char* const TAG_COMPLEX_TYPE = "complexType";
const char* const TAG_SIMPLE_CONTENT = "simpleContent";
const char* const TAG_SEQUENCE = "sequence";
const char* const TAG_MIN_OCCURS = "minOccurs";
const char* const TAG_MAX_OCCURS = "maxOccurs";
const char* const TAG_TARGET_NS = "targetNamespace";
const char* const TAG_IMPORT = "import";
const char* const TAG_NS = "namespace";
const char* const TAG_SCHEMA_LOCATION = "schemaLocation";
const char* const TAG_SCHEMA = "schema";
const char* const TAG_XS = "xs";
const char* const TAG_XMLNS = "xmlns";
const char* const TAG_CLASS = "class";
const char* const TAG_CIM = "cim";

typedef WsdlUtil::ElementPtr ElementPtr;
typedef WXNSmrPtr<IWexaValue> ValuePtr;

// A new last child of the parent, written with the parent's prefix.
ElementPtr appendChild(ElementPtr& parent, const char* tag)
{
    WXNSmrPtr<SOAPQName> name(new SOAPQName(tag));
    name->setPrefix(parent->getQname()->getPrefix());
    ElementPtr child = SOAPElement::makeElement(name);
    parent->addChildElement(child);
    return child;
}

void addAttribute(ElementPtr& element, const char* name, const std::string& value)
{
    element->addAttribute(WXNSmrPtr<SOAPQName>(new SOAPQName(name)), value.c_str());
}

struct TypeNames {
    const char* cim;
    const char* xs;
    const char* wsCim;
};

const TypeNames TYPE_TABLE[] = {
    {"string", "xs:string", "cim:cimString"},
    {"char16", "xs:string", "cim:cimChar16"},
    {"datetime", "xs:dateTime", "cim:cimDateTime"},
    {"real64", "xs:double", "cim:cimDouble"},
    {"real32", "xs:float", "cim:cimFloat"},
    {"Boolean", "xs:boolean", "cim:cimBoolean"},
    {"sint64", "xs:long", "cim:cimLong"},
    {"uint64", "xs:unsignedLong", "cim:cimUnsignedLong"},
    {"sint32", "xs:int", "cim:cimInt"},
    {"uint32", "xs:unsignedInt", "cim:cimUnsignedInt"},
    {"sint16", "xs:short", "cim:cimShort"},
    {"uint16", "xs:unsignedShort", "cim:cimUnsignedShort"},
    {"sint8", "xs:byte", "cim:cimByte"},
    {"uint8", "xs:unsignedByte", "cim:cimUnsignedByte"},
};

const char* const REFERENCE_TYPE = "cim:cimReference";
// An embedded object's content is a whole instance of any class.
const char* const EMBEDDED_TYPE = "xs:anyType";
const char* const UNKNOWN_TYPE = "NA";

WXNString typeName(const IWexaType& type, bool wsCim)
{
    if (type.isReference())
        return REFERENCE_TYPE;
    const WXNString name = type.getName();
    for (const TypeNames& row : TYPE_TABLE) {
        if (name.equalsIgnoreCase(row.cim))
            return wsCim ? row.wsCim : row.xs;
    }
    if (type.isObject())
        return EMBEDDED_TYPE;
    return UNKNOWN_TYPE;
}

bool isTextual(const IWexaType& type)
{
    const std::string name = str(type.getName());
    return name.find("string") != std::string::npos || name.find("String") != std::string::npos;
}

bool hasHexMark(const std::string& text)
{
    return text.find_first_of("xX") != std::string::npos;
}

// Read as the C library reads it: base 16 when the text holds an x, else
// decimal; no digits read as 0, out-of-range values clamp.
long long hexAwareNumber(const std::string& text)
{
    return std::strtoll(text.c_str(), nullptr, hasHexMark(text) ? 16 : 10);
}

std::string decimal(long long value)
{
    return std::to_string(value);
}

std::string decimalForm(const std::string& text)
{
    return hasHexMark(text) ? decimal(hexAwareNumber(text)) : text;
}

// Bounds next to a neighbour; clamped so that no bound wraps around.
long long after(long long value)
{
    return value == std::numeric_limits<long long>::max() ? value : value + 1;
}

long long before(long long value)
{
    return value == std::numeric_limits<long long>::min() ? value : value - 1;
}

const qumo::IQualifier* qualifier(const qumo::IQualified& element, const char* name, bool inherited)
{
    return element.findQualifier(name, inherited);
}

bool countsByValue(const qumo::IQualified& element, const char* name, bool inherited)
{
    const qumo::IQualifier* q = qualifier(element, name, inherited);
    return q != nullptr && q->getValue().getAsBool();
}

bool present(const qumo::IQualified& element, const char* name, bool inherited)
{
    return qualifier(element, name, inherited) != nullptr;
}

// The restriction of a property or parameter: a complex type with simple
// content when MaxLen or ValueMap asks for one, else the plain type.
void addTypeOrRestriction(ElementPtr& element, const IWexaType& type,
                          const qumo::IQualifier* maxLen, const qumo::IQualifier* valueMap)
{
    if (maxLen == nullptr && valueMap == nullptr) {
        addAttribute(element, TAG_TYPE, str(WsdlUtil::getWsCimType(type)));
        return;
    }
    ElementPtr complexType = appendChild(element, TAG_COMPLEX_TYPE);
    ElementPtr content = appendChild(complexType, TAG_SIMPLE_CONTENT);
    if (valueMap != nullptr)
        WsdlUtil::addRestrictionValueMapChildElement(content, type, valueMap->getValue(), false, 0);
    else
        WsdlUtil::addRestrictionMaxLenChildElement(content, type, maxLen->getValue());
}

ElementPtr newSchemaRoot()
{
    return SOAPElement::makeElement(WXNSmrPtr<SOAPQName>(new SOAPQName(TAG_SCHEMA, TAG_XS)));
}

std::string classNamespace(const WsdlUtil::ClassPtr& cls)
{
    return std::string(wsdlweb::NS_CLASS_BASE) + str(cls->getName());
}

void print(std::stringstream& out, const ElementPtr& root)
{
    // The whole text first, so that a failure leaves nothing in the stream.
    std::stringstream text;
    root->printXML(text, std::numeric_limits<size_t>::max());
    out << text.str();
}

WsdlUtil::ClassPtr firstClass(const WsdlUtil::ClassList& classes)
{
    if (classes.IsNull())
        return WsdlUtil::ClassPtr();
    WXNValSlistIterator<WsdlUtil::ClassPtr> it(*classes);
    return it() ? it.key() : WsdlUtil::ClassPtr();
}

}  // namespace

WXNString WsdlUtil::getWsXsType(const IWexaType& type)
{
    return typeName(type, false);
}

WXNString WsdlUtil::getWsCimType(const IWexaType& type)
{
    return typeName(type, true);
}

void WsdlUtil::addElementAttribute(ElementPtr& parent, const WXNString& name, const WXNString& value)
{
    parent->addAttribute(WXNSmrPtr<SOAPQName>(new SOAPQName(str(name).c_str())), str(value).c_str());
}

void WsdlUtil::addElement(ElementPtr& parent, const WXNString& name, const WXNString& type)
{
    ElementPtr element = appendChild(parent, TAG_ELEMENT);
    addAttribute(element, TAG_NAME, str(name));
    addAttribute(element, TAG_TYPE, str(type));
}

void WsdlUtil::addAnyAttributeChildElement(ElementPtr& parent)
{
    ElementPtr any = appendChild(parent, "anyAttribute");
    addAttribute(any, "namespace", "##any");
    addAttribute(any, "processContents", "lax");
}

void WsdlUtil::addSimpleTypeRestrictionChildElement(ElementPtr& parent, const IWexaType& type,
                                                    const WXNString& lower, const WXNString& upper)
{
    ElementPtr simpleType = appendChild(parent, TAG_SIMPLE_TYPE);
    ElementPtr restriction = appendChild(simpleType, TAG_RESTRICTION);
    addAttribute(restriction, TAG_BASE, str(isTextual(type) ? getWsCimType(type) : getWsXsType(type)));
    if (!lower.isNull()) {
        ElementPtr facet = appendChild(restriction, TAG_MIN_INCLUSIVE);
        addAttribute(facet, TAG_VALUE, str(lower));
    }
    if (!upper.isNull()) {
        ElementPtr facet = appendChild(restriction, TAG_MAX_INCLUSIVE);
        addAttribute(facet, TAG_VALUE, str(upper));
    }
}

void WsdlUtil::addRestrictionEnumerationChildElement(ElementPtr& parent, const IWexaType& type,
                                                     const IWexaValue& values, bool addWildcard,
                                                     bool addLength, long length)
{
    ElementPtr restriction = appendChild(parent, TAG_RESTRICTION);
    addAttribute(restriction, TAG_BASE, str(getWsCimType(type)));
    const WXNSmrPtr<WXNValSlist<ValuePtr> > entries = values.getArray();
    if (entries.IsNull() || entries->entries() == 0)
        return;
    if (addLength) {
        ElementPtr facet = appendChild(restriction, TAG_MAX_LENGTH);
        addAttribute(facet, TAG_VALUE, decimal(length));
    }
    const bool textual = isTextual(type);
    WXNValSlistIterator<ValuePtr> it(*entries);
    while (it()) {
        if (it.key().IsNull())
            continue;
        std::string text = str(it.key()->getAsString());
        if (!textual)
            text = decimalForm(text);
        ElementPtr facet = appendChild(restriction, TAG_ENUMERATTION);
        addAttribute(facet, TAG_VALUE, text);
    }
    if (addWildcard)
        addAnyAttributeChildElement(restriction);
}

void WsdlUtil::addRestrictionValueMapChildElement(ElementPtr& parent, const IWexaType& type,
                                                  const IWexaValue& valueMap, bool addLength,
                                                  long length)
{
    const WXNSmrPtr<IWexaType> valueType = valueMap.getType();
    if (valueType.IsNull() || !valueType->isArray())
        return;
    std::vector<std::string> entries;
    const WXNSmrPtr<WXNValSlist<ValuePtr> > list = valueMap.getArray();
    if (!list.IsNull()) {
        WXNValSlistIterator<ValuePtr> it(*list);
        while (it()) {
            if (!it.key().IsNull())
                entries.push_back(str(it.key()->getAsString()));
        }
    }
    bool ranges = false;
    for (const std::string& e : entries)
        ranges = ranges || e.find("..") != std::string::npos;
    if (!ranges) {
        addRestrictionEnumerationChildElement(parent, type, valueMap, true, addLength, length);
        return;
    }

    ElementPtr outer = appendChild(parent, TAG_RESTRICTION);
    addAttribute(outer, TAG_BASE, "cim:cimAnySimpleType");
    ElementPtr unionType = appendChild(outer, TAG_SIMPLE_TYPE);
    ElementPtr members = appendChild(unionType, TAG_UNION);
    std::set<long long> singles;
    ElementPtr group;
    const size_t n = entries.size();
    // The number of the neighbour's text, or none at the ends of the list.
    auto previous = [&](size_t i, long long& value) {
        if (i == 0)
            return false;
        value = hexAwareNumber(entries[i - 1]);
        return true;
    };
    auto nextBound = [&](size_t i) {
        return i + 1 < n ? decimal(before(hexAwareNumber(entries[i + 1]))) : std::string();
    };
    for (size_t i = 0; i < n; ++i) {
        std::string e = entries[i];
        const size_t dots = e.find("..");
        if (dots == std::string::npos) {
            if (group.IsNull()) {
                ElementPtr simpleType = appendChild(members, TAG_SIMPLE_TYPE);
                group = appendChild(simpleType, TAG_RESTRICTION);
                addAttribute(group, TAG_BASE, str(getWsXsType(type)));
            }
            e = decimalForm(e);
            ElementPtr facet = appendChild(group, TAG_ENUMERATTION);
            addAttribute(facet, TAG_VALUE, e);
            singles.insert(std::strtoll(e.c_str(), nullptr, 10));
            continue;
        }
        group = ElementPtr();
        std::string lower;
        std::string upper;
        long long prior = 0;
        if (e == "..") {
            // First in the list: no lower bound and nothing below to list.
            const bool hasPrior = previous(i, prior);
            if (hasPrior)
                lower = decimal(after(prior));
            upper = nextBound(i);
            if (hasPrior && prior >= 0 &&
                singles.size() < static_cast<unsigned long long>(prior) + 1) {
                ElementPtr gapType = appendChild(members, TAG_SIMPLE_TYPE);
                ElementPtr gap = appendChild(gapType, TAG_UNION);
                ElementPtr missingType = appendChild(gap, TAG_SIMPLE_TYPE);
                ElementPtr missing = appendChild(missingType, TAG_RESTRICTION);
                addAttribute(missing, TAG_BASE, str(getWsXsType(type)));
                for (long long v = 0; v < prior; ++v) {
                    if (singles.count(v) != 0)
                        continue;
                    ElementPtr facet = appendChild(missing, TAG_ENUMERATTION);
                    addAttribute(facet, TAG_VALUE, decimal(v));
                }
                addSimpleTypeRestrictionChildElement(gap, type, lower.c_str(), upper.c_str());
                continue;
            }
        } else if (dots == 0) {
            if (previous(i, prior))
                lower = decimal(after(prior));
            upper = decimalForm(e.substr(2));
        } else if (dots + 2 == e.size()) {
            lower = decimalForm(e.substr(0, dots));
            upper = nextBound(i);
        } else {
            lower = decimalForm(e.substr(0, dots));
            upper = decimalForm(e.substr(dots + 2));
        }
        addSimpleTypeRestrictionChildElement(members, type, lower.c_str(), upper.c_str());
    }
    addAnyAttributeChildElement(outer);
}

void WsdlUtil::addRestrictionMaxLenChildElement(ElementPtr& parent, const IWexaType& type,
                                                const IWexaValue& maxLen)
{
    ElementPtr restriction = appendChild(parent, TAG_RESTRICTION);
    addAttribute(restriction, TAG_BASE, str(getWsCimType(type)));
    ElementPtr facet = appendChild(restriction, TAG_MAX_LENGTH);
    addAttribute(facet, TAG_VALUE, str(maxLen.getAsString()));
    addAnyAttributeChildElement(restriction);
}

void WsdlUtil::addPropertyElement(ElementPtr& parent, const qumo::IPropertyDef& property)
{
    ElementPtr element = appendChild(parent, TAG_ELEMENT);
    addAttribute(element, TAG_NAME, str(property.getName()));
    addPropertyTypeElement(element, property);
}

void WsdlUtil::addPropertyTypeElement(ElementPtr& element, const qumo::IPropertyDef& property)
{
    const bool key = countsByValue(property, "Key", true);
    const bool required = countsByValue(property, "Required", true);
    const IWexaType& type = property.getType();
    addTypeOrRestriction(element, type, qualifier(property, "MaxLen", true),
                         qualifier(property, "ValueMap", false));
    if (type.isArray() || !(key || required))
        addAttribute(element, "nillable", "true");
}

void WsdlUtil::addMethodParamterElement(ElementPtr& parent, const qumo::IParameterDef& parameter)
{
    ElementPtr element = appendChild(parent, TAG_ELEMENT);
    addAttribute(element, TAG_NAME, str(parameter.getName()));
    addMethodParamterTypeElement(element, parameter);
}

void WsdlUtil::addMethodParamterTypeElement(ElementPtr& element,
                                            const qumo::IParameterDef& parameter)
{
    const bool key = present(parameter, "Key", false);
    const bool required = present(parameter, "Required", false);
    const IWexaType& type = parameter.getType();
    addTypeOrRestriction(element, type, qualifier(parameter, "MaxLen", true),
                         qualifier(parameter, "ValueMap", false));
    if (type.isArray() || !(key && required))
        addAttribute(element, "nillable", "true");
}

void WsdlUtil::addElementAttributeMinMaxOccurs(ElementPtr& reference,
                                               const qumo::IPropertyDef& property)
{
    const bool key = countsByValue(property, "Key", true);
    const bool required = countsByValue(property, "Required", true);
    if (property.getType().isArray()) {
        addAttribute(reference, TAG_MIN_OCCURS, "0");
        addAttribute(reference, TAG_MAX_OCCURS, "unbounded");
    } else if (!(key || required)) {
        addAttribute(reference, TAG_MIN_OCCURS, "0");
    }
}

void WsdlUtil::addOpenContentChildElement(ElementPtr& parent)
{
    ElementPtr any = appendChild(parent, "any");
    addAttribute(any, "namespace", "##other");
    addAttribute(any, "processContents", "lax");
    addAttribute(any, TAG_MIN_OCCURS, "0");
    addAttribute(any, TAG_MAX_OCCURS, "unbounded");
}

void WsdlUtil::addImportEelement(ElementPtr& parent, const WXNString& nameSpace,
                                 const WXNString& schemaLocation)
{
    ElementPtr element = appendChild(parent, TAG_IMPORT);
    addAttribute(element, TAG_NS, str(nameSpace));
    addAttribute(element, TAG_SCHEMA_LOCATION, str(schemaLocation));
}

void WsdlUtil::addClassStructureElement(ElementPtr& parent, const ClassPtr& cls)
{
    if (cls.IsNull())
        return;
    const std::string name = str(cls->getName());
    ElementPtr complexType = appendChild(parent, TAG_COMPLEX_TYPE);
    addAttribute(complexType, TAG_NAME, name + "_Type");
    ElementPtr sequence = appendChild(complexType, TAG_SEQUENCE);
    bool any = false;
    IPropertyDefIteratorRef properties = cls->getPropertyDefs(true);
    while (properties->hasNext()) {
        const qumo::IPropertyDef& property = properties->next();
        ElementPtr reference = appendChild(sequence, TAG_ELEMENT);
        addAttribute(reference, "ref", std::string(TAG_CLASS) + ":" + str(property.getName()));
        addElementAttributeMinMaxOccurs(reference, property);
        any = true;
    }
    if (any)
        addOpenContentChildElement(sequence);
    addAnyAttributeChildElement(complexType);
    ElementPtr element = appendChild(parent, TAG_ELEMENT);
    addAttribute(element, TAG_NAME, name);
    addAttribute(element, TAG_TYPE, std::string(TAG_CLASS) + ":" + name + "_Type");
}

void WsdlUtil::addMethodsElement(ElementPtr& parent, const ClassPtr& cls)
{
    if (cls.IsNull())
        return;
    IMethodDefIteratorRef methods = cls->getMethodDefs(true);
    while (methods->hasNext())
        addMethodElement(parent, methods->next());
}

void WsdlUtil::addMethodElement(ElementPtr& parent, const qumo::IMethodDef& method)
{
    const std::string name = str(method.getName());
    ElementPtr input = appendChild(parent, TAG_ELEMENT);
    addAttribute(input, TAG_NAME, name + "_INPUT");
    ElementPtr inputType = appendChild(input, TAG_COMPLEX_TYPE);
    ElementPtr inputs = appendChild(inputType, TAG_SEQUENCE);
    ElementPtr output = appendChild(parent, TAG_ELEMENT);
    addAttribute(output, TAG_NAME, name + "_OUTPUT");
    ElementPtr outputType = appendChild(output, TAG_COMPLEX_TYPE);
    ElementPtr outputs = appendChild(outputType, TAG_SEQUENCE);
    IParameterDefIteratorRef parameters = method.getParameterDefs();
    while (parameters->hasNext()) {
        const qumo::IParameterDef& parameter = parameters->next();
        if (countsByValue(parameter, "In", true))
            addMethodParamterElement(inputs, parameter);
        if (countsByValue(parameter, "Out", true))
            addMethodParamterElement(outputs, parameter);
    }
    ElementPtr result = appendChild(outputs, TAG_ELEMENT);
    addAttribute(result, TAG_NAME, "ReturnValue");
    addAttribute(result, TAG_TYPE, str(getWsCimType(method.getType())));
    addAttribute(result, "nillable", "true");
}

void WsdlUtil::addClassDefElement(ElementPtr& root, const ClassPtr& cls, bool bindNamespaces)
{
    if (cls.IsNull())
        return;
    const std::string classNs = classNamespace(cls);
    addAttribute(root, TAG_TARGET_NS, classNs);
    if (bindNamespaces) {
        const std::string xmlns(TAG_XMLNS);
        addAttribute(root, (xmlns + ":" + TAG_XS).c_str(), wsdlweb::NS_XS);
        addAttribute(root, (xmlns + ":" + TAG_CLASS).c_str(), classNs);
        addAttribute(root, (xmlns + ":" + TAG_CIM).c_str(), wsdlweb::NS_CIM_COMMON);
    }
    IPropertyDefIteratorRef properties = cls->getPropertyDefs(true);
    while (properties->hasNext())
        addPropertyElement(root, properties->next());
    addClassStructureElement(root, cls);
    addMethodsElement(root, cls);
}

bool WsdlUtil::streamXsdDefinitions(std::stringstream& out, const WXNString&, const ClassList& classes)
{
    ElementPtr root = newSchemaRoot();
    const std::string common(wsdlweb::NS_CIM_COMMON);
    addImportEelement(root, common.c_str(), (common + ".xsd").c_str());
    addClassDefElement(root, firstClass(classes), true);
    print(out, root);
    return true;
}

bool WsdlUtil::streamXsdDefinition(std::stringstream& out, const ClassPtr& cls)
{
    ElementPtr root = newSchemaRoot();
    const std::string common(wsdlweb::NS_CIM_COMMON);
    const std::string wsman = std::string(wsdlweb::NS_WSMAN_STEM) + ".xsd";
    addImportEelement(root, common.c_str(), (common + ".xsd").c_str());
    addImportEelement(root, wsman.c_str(), wsman.c_str());
    addImportEelement(root, wsdlweb::NS_WST, (std::string(wsdlweb::NS_WST) + "/transfer.xsd").c_str());
    addImportEelement(root, wsdlweb::NS_WSEN,
                      (std::string(wsdlweb::NS_WSEN) + "/enumeration.xsd").c_str());
    addImportEelement(root, wsdlweb::NS_CIM_BINDING, wsdlweb::NS_CIM_BINDING);
    if (cls.IsNull())
        return false;
    addClassDefElement(root, cls, false);
    const std::string classType = std::string(TAG_CLASS) + ":" + str(cls->getName()) + "_Type";
    for (const wsdlweb::IntrinsicMethodInfo* row = wsdlweb::IntrinsicMethodsInfo; row->name != nullptr;
         ++row) {
        if (row->inputMessage != nullptr && std::string(row->inputMessage) == "*")
            addElement(root, WXNString::sprintf("%s_INPUT", row->name), classType.c_str());
        if (row->outputMessage != nullptr && std::string(row->outputMessage) == "*")
            addElement(root, WXNString::sprintf("%s_OUTPUT", row->name), classType.c_str());
    }
    print(out, root);
    return true;
}
