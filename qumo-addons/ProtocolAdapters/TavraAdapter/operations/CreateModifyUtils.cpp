#include "CreateModifyUtils.h"

#include "AdapterUtils.h"
#include "CWexaActualParameter.h"
#include "CWexaBaseObject.h"
#include "CWexaProperty.h"
#include "CWexaType.h"
#include "CWexaValue.h"
#include "CimOverTavraHttpRequest.h"
#include "Constants.h"
#include "Content.h"
#include "Entry.h"
#include "Feed.h"
#include "IMethodDef.h"
#include "IParameterDef.h"
#include "IWexaClass.h"
#include "TavraException.h"
#include "TavraWexaObject.h"
#include "WexaBaseException.h"
#include "WexaProviderPluginManager.h"

namespace tavra {

namespace {

const char* const CONSTRUCTOR = "CreateModifyUtils::CreateModifyUtils";
const char* const GET_INSTANCE_ELEMENT = "CreateModifyUtils::getInstanceElement";
const char* const EXTRACT_CLASS = "CreateModifyUtils::extractClassAndNamespace";
const char* const MAKE_OBJECT = "CreateModifyUtils::makeWexaObject";
const char* const GET_VALUE = "CreateModifyUtils::getValue";
const char* const PARSE_VALUE = "CreateModifyUtils::parseAtomicValue";
const char* const EXTRACT_PARAMETERS = "CreateModifyUtils::extractParameters";

WXNString wide(const std::string& text)
{
    return WXNString(text.c_str());
}

bool hasQualifier(const qumo::IQualified& def, const char* name)
{
    return def.findQualifier(name, false) != nullptr;
}

std::string localNameOf(const CreateModifyUtils::ElementPtr& element)
{
    return element->getQName()->getLocalName();
}

// What a refusal calls the value's owner.
const char* kindOf(const qumo::IPropertyDef&)
{
    return "Property";
}

const char* kindOf(const qumo::IParameterDef&)
{
    return "Parameter";
}

}  // namespace

CreateModifyUtils::CreateModifyUtils()
    : pluginManager(WexaProviderPluginManager::getWexaProviderPluginManager())
{
    if (pluginManager == nullptr)
        TavraException::throwException(CONSTRUCTOR, "pluginManager is NULL", CIM_ERR_FAILED);
    repository = pluginManager->getRepository();
    if (repository.IsNull())
        TavraException::throwException(CONSTRUCTOR, "repository is NULL", CIM_ERR_FAILED);
}

CreateModifyUtils::ElementPtr CreateModifyUtils::getInstanceElement(
    const CimOverTavraHttpRequest& request) const
{
    try {
        // A dereference of an absent feed, entry or content raises the
        // null-pointer error that the log line carries.
        WXNSmrPtr<atom::Feed> feed = request.getTavraHttpRequest().getFeed();
        WXNSmrPtr<atom::Entry> entry = feed->getFirstEntry();
        WXNSmrPtr<atom::Content> content = entry->getContent();
        return content->getElement()->getFirstChild();
    } catch (const WexaBaseException& e) {
        AdapterUtils::log(GET_INSTANCE_ELEMENT, WXNString("Invalid instance element. ") + e.getMessage(),
                          WexaTraceLog::WEXA_ERROR);
    }
    return ElementPtr();
}

void CreateModifyUtils::extractClassAndNamespace(const ElementPtr& element, WXNString& className,
                                                 WXNString& nameSpace) const
{
    try {
        const std::string uri = element->getQName()->getNamespaceUri();
        const size_t slash = uri.rfind('/');
        const std::string schema = atom::Constants::QUMO_SCHEMA_URI;
        const std::string rest = slash == std::string::npos ? std::string() : uri.substr(0, slash);
        const size_t found = rest.find(schema);
        // Without the schema prefix the URI names no class of this server.
        if (slash == std::string::npos || found == std::string::npos)
            TavraException::throwException(EXTRACT_CLASS,
                                           "Invalid Element. Namespace URI is not of this server: " +
                                               wide(uri));
        className = wide(uri.substr(slash + 1));
        nameSpace = wide(rest.substr(found + schema.size()));
    } catch (const WexaBaseException& e) {
        TavraException::throwException(EXTRACT_CLASS, WXNString("Invalid Element.") + e.getMessage());
    }
}

WXNSmrPtr<IWexaObject> CreateModifyUtils::makeWexaObject(const ElementPtr& instanceElement) const
{
    WXNString className;
    WXNString nameSpace;
    extractClassAndNamespace(instanceElement, className, nameSpace);
    try {
        WXNSmrPtr<CWexaBaseObject::PropertyList> properties(new CWexaBaseObject::PropertyList());
        WXNSmrPtr<IWexaClass> cimClass = repository->getClass(nameSpace, className);
        if (cimClass.IsNull())
            TavraException::throwException(MAKE_OBJECT, "Invalid Feed. Invalid class name: " + className);
        const ElementList children = instanceElement->getChilds();
        for (ElementList::const_iterator it = children.begin(); it != children.end(); ++it) {
            const std::string name = localNameOf(*it);
            const qumo::IPropertyDef* def = cimClass->findPropertyDef(wide(name), true);
            // Names match exactly, letter case included.
            if (def == nullptr || std::string(def->getName().data(), def->getName().length()) != name)
                TavraException::throwException(MAKE_OBJECT, "Invalid property name: " + wide(name));
            WXNSmrPtr<IWexaValue> value = getValue(*def, it, children);
            properties->append(WXNSmrPtr<IWexaProperty>(new CWexaProperty(wide(name), value, isKey(*def))));
        }
        return WXNSmrPtr<IWexaObject>(new CWexaBaseObject(nameSpace, className, WXNString(""), properties));
    } catch (const WexaBaseException& e) {
        TavraException::throwException(MAKE_OBJECT, WXNString("Invalid Feed. ") + e.getMessage());
    }
}

WXNSmrPtr<IWexaObject> CreateModifyUtils::makeWexaObject(const CimOverTavraHttpRequest& request) const
{
    const ElementPtr element = getInstanceElement(request);
    if (element.IsNull())
        return WXNSmrPtr<IWexaObject>();
    return appendUriKeyProperties(request, makeWexaObject(element));
}

WXNSmrPtr<IWexaObject> CreateModifyUtils::appendUriKeyProperties(
    const CimOverTavraHttpRequest& request, const WXNSmrPtr<IWexaObject>& object) const
{
    const CimOverTavraHttpRequest::KeyList keys = request.getKeyProperties();
    if (keys.IsNull())
        return object;
    CWexaBaseObject* copy = new CWexaBaseObject(*object, true);
    WXNSmrPtr<IWexaObject> result(copy);
    for (WXNValSlistIterator<WXNSmrPtr<IWexaProperty> > it(*keys); it();)
        copy->addProperty(it.key());
    return result;
}

WXNSmrPtr<visitors::TavraWexaObject> CreateModifyUtils::makeTavraWexaObject(
    const CimOverTavraHttpRequest& request) const
{
    WXNSmrPtr<IWexaObject> object = makeWexaObject(request);
    if (object.IsNull())
        return WXNSmrPtr<visitors::TavraWexaObject>();
    return WXNSmrPtr<visitors::TavraWexaObject>(
        new visitors::TavraWexaObject(object, getEntryEtag(request)));
}

std::string CreateModifyUtils::getEntryEtag(const CimOverTavraHttpRequest& request) const
{
    WXNSmrPtr<atom::Feed> feed = request.getTavraHttpRequest().getFeed();
    if (feed.IsNull())
        return std::string();
    WXNSmrPtr<atom::Entry> entry = feed->getFirstEntry();
    if (entry.IsNull() || entry->getElement().IsNull())
        return std::string();
    WXNSmrPtr<std::string> tag = entry->getElement()->getAttributeValue(atom::Constants::ATOM_ETAG_NAME);
    return tag.IsNull() ? std::string() : *tag;
}

CreateModifyUtils::ParameterList CreateModifyUtils::extractParameters(
    const CimOverTavraHttpRequest& request) const
{
    ParameterList parameters(new WXNValSlist<WXNSmrPtr<IWexaActualParameter> >());
    const ElementPtr element = getInstanceElement(request);
    if (element.IsNull())
        return parameters;
    const WXNString methodName = request.getTavraHttpRequest().getActionName();
    WXNString className;
    WXNString nameSpace;
    extractClassAndNamespace(element, className, nameSpace);
    try {
        WXNSmrPtr<IWexaClass> cimClass = repository->getClass(nameSpace, className);
        if (cimClass.IsNull())
            TavraException::throwException(EXTRACT_PARAMETERS, "Invalid Feed. Invalid class name: " + className);
        const qumo::IMethodDef* method = cimClass->findMethodDef(methodName, true);
        if (method == nullptr || !method->getName().equals(methodName))
            TavraException::throwException(EXTRACT_PARAMETERS, "Invalid method name");
        const ElementList children = element->getChilds();
        for (ElementList::const_iterator it = children.begin(); it != children.end(); ++it) {
            const std::string name = localNameOf(*it);
            const qumo::IParameterDef* def = method->findParameterDef(wide(name));
            if (def == nullptr || std::string(def->getName().data(), def->getName().length()) != name)
                TavraException::throwException(EXTRACT_PARAMETERS, "Invalid parameter name: " + wide(name));
            parameters->append(WXNSmrPtr<IWexaActualParameter>(
                new CWexaActualParameter(wide(name), getValue(*def, it, children))));
        }
    } catch (const WexaBaseException& e) {
        TavraException::throwException(EXTRACT_PARAMETERS, WXNString("Invalid Feed. ") + e.getMessage());
    }
    return parameters;
}

bool CreateModifyUtils::isKey(const qumo::IPropertyDef& def) const
{
    return hasQualifier(def, "Key");
}

template <class Def>
bool CreateModifyUtils::isEmbeddedInstance(const Def& def) const
{
    return hasQualifier(def, "EmbeddedInstance");
}

template <class Def>
bool CreateModifyUtils::isReference(const Def& def) const
{
    return hasQualifier(def, "VANTOR_ObjectRef") || hasQualifier(def, "Reference") ||
           def.getType().isReference();
}

template <class Def>
bool CreateModifyUtils::isArrayEmbeddedInstances(const Def& def) const
{
    return isEmbeddedInstance(def) && def.getType().isArray();
}

template <class Def>
bool CreateModifyUtils::isArrayOfReferences(const Def& def) const
{
    return isReference(def) && def.getType().isArray();
}

template <class Def>
WXNSmrPtr<IWexaType> CreateModifyUtils::getTypeParameter(const Def& def, const WXNString& name) const
{
    if (isArrayEmbeddedInstances(def))
        return WXNSmrPtr<IWexaType>(new CWexaType(name, false, false, true, false, true));
    if (isArrayOfReferences(def))
        return WXNSmrPtr<IWexaType>(new CWexaType(name, false, true, true, false, false));
    return WXNSmrPtr<IWexaType>(new CWexaType(def.getType()));
}

template <class Def>
WXNSmrPtr<IWexaValue> CreateModifyUtils::getValue(const Def& def, ElementList::const_iterator current,
                                                  const ElementList&) const
{
    const ElementPtr element = *current;
    const std::string name = localNameOf(element);
    if (!def.getType().isArray())
        return getValueFromElement(def, element);
    WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaValue> > > values(new WXNValSlist<WXNSmrPtr<IWexaValue> >());
    for (const ElementPtr& entry : element->getChilds()) {
        const std::string entryName = localNameOf(entry);
        if (entryName != name)
            TavraException::throwException(GET_VALUE,
                                           "Invalid element name for array entry: " + wide(entryName));
        values->append(getValueFromElement(def, entry, values->entries()));
    }
    return WXNSmrPtr<IWexaValue>(new CWexaValue(values, getTypeParameter(def, wide(name))));
}

template <class Def>
WXNSmrPtr<IWexaValue> CreateModifyUtils::getValueFromElement(const Def& def, const ElementPtr& element,
                                                             std::size_t index) const
{
    // xsi:nil is a NULL, in its place in an array; a JSON null in an array
    // comes as one.
    const WXNSmrPtr<std::string> nil = element->getAttributeValue(CIMValueText::XSI_NAMESPACE, "nil");
    if (!nil.IsNull()) {
        bool isNil = false;
        WXNString refusal;
        if (!CIMValueText::readNil(nil->data(), nil->size(), kindOf(def), def.getName(), isNil, refusal))
            TavraException::throwException(GET_VALUE, refusal);
        if (isNil)
            return CIMValueText::nullOf(def.getType(), isEmbeddedInstance(def));
    }
    if (isEmbeddedInstance(def))
        return WXNSmrPtr<IWexaValue>(new CWexaValue(makeWexaObject(element->getFirstChild())));
    if (isReference(def)) {
        // Only the path of the referenced instance is kept.
        WXNSmrPtr<IWexaObject> referenced = makeWexaObject(element->getFirstChild());
        return WXNSmrPtr<IWexaValue>(new CWexaValue(referenced->getInstanceName()));
    }
    if (def.getType().isAtomic())
        return parseAtomicValue(def.getType(), element->getText(), element->getTextForm(), kindOf(def),
                                def.getName(), index);
    return WXNSmrPtr<IWexaValue>();
}

WXNSmrPtr<IWexaValue> CreateModifyUtils::parseAtomicValue(const IWexaType& type, const std::string& text,
                                                          CIMValueText::Form form, const char* what,
                                                          const WXNString& name, std::size_t index) const
{
    const CIMValueText::Type read = CIMValueText::typeOf(type.getName());
    // A type the reader does not know keeps the text.
    if (read == CIMValueText::unknown)
        return WXNSmrPtr<IWexaValue>(new CWexaValue(wide(text)));
    WXNSmrPtr<IWexaValue> value = CIMValueText::read(read, text.data(), text.size(), form);
    if (value.IsNull())
        TavraException::throwException(PARSE_VALUE,
                                       CIMValueText::refusal(what, name, type, text.data(), text.size(), form, index));
    return value;
}

template bool CreateModifyUtils::isEmbeddedInstance(const qumo::IPropertyDef&) const;
template bool CreateModifyUtils::isEmbeddedInstance(const qumo::IParameterDef&) const;
template bool CreateModifyUtils::isReference(const qumo::IPropertyDef&) const;
template bool CreateModifyUtils::isReference(const qumo::IParameterDef&) const;
template bool CreateModifyUtils::isArrayEmbeddedInstances(const qumo::IPropertyDef&) const;
template bool CreateModifyUtils::isArrayEmbeddedInstances(const qumo::IParameterDef&) const;
template bool CreateModifyUtils::isArrayOfReferences(const qumo::IPropertyDef&) const;
template bool CreateModifyUtils::isArrayOfReferences(const qumo::IParameterDef&) const;
template WXNSmrPtr<IWexaType> CreateModifyUtils::getTypeParameter(const qumo::IPropertyDef&,
                                                                  const WXNString&) const;
template WXNSmrPtr<IWexaType> CreateModifyUtils::getTypeParameter(const qumo::IParameterDef&,
                                                                  const WXNString&) const;
template WXNSmrPtr<IWexaValue> CreateModifyUtils::getValue(const qumo::IPropertyDef&,
                                                           ElementList::const_iterator,
                                                           const ElementList&) const;
template WXNSmrPtr<IWexaValue> CreateModifyUtils::getValue(const qumo::IParameterDef&,
                                                           ElementList::const_iterator,
                                                           const ElementList&) const;
template WXNSmrPtr<IWexaValue> CreateModifyUtils::getValueFromElement(const qumo::IPropertyDef&,
                                                                      const ElementPtr&, std::size_t) const;
template WXNSmrPtr<IWexaValue> CreateModifyUtils::getValueFromElement(const qumo::IParameterDef&,
                                                                      const ElementPtr&, std::size_t) const;

}  // namespace tavra
