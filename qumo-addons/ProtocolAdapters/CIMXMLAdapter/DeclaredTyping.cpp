#include "DeclaredTyping.h"

#include <set>
#include <string>

#include "CIMUtil.h"
#include "CIMValueText.h"
#include "CWexaObject.h"
#include "CWexaProperty.h"
#include "CWexaType.h"
#include "CWexaValue.h"
#include "IQualifier.h"
#include "IWexaOperationHandlerContext.h"
#include "WXNCIMValue.h"
#include "WXNXMLError.h"

namespace cimxmlpa {

namespace {

typedef WXNValSlist<WXNSmrPtr<IWexaValue> > ValueList;

bool named(const WXNString& name, const char* expected)
{
    return name.equalsIgnoreCase(expected);
}

// The array type of the declaration; embedded instances as the writer
// expects them, an array of "object".
WXNSmrPtr<IWexaType> arrayTypeOf(const IWexaType& declared, bool toObject)
{
    if (toObject)
        return WXNSmrPtr<IWexaType>(new CWexaType("object", false, false, true, false, true));
    return WXNSmrPtr<IWexaType>(new CWexaType(declared.getName(), declared.isAtomic(),
                                              declared.isReference(), true, false, false));
}

WXNSmrPtr<IWexaType> scalarTypeOf(const IWexaType& declared, bool toObject)
{
    if (toObject)
        return WXNSmrPtr<IWexaType>(new CWexaType("object", false, false, false, false, true));
    return WXNSmrPtr<IWexaType>(new CWexaType(declared.getName(), declared.isAtomic(),
                                              declared.isReference(), false, false, false));
}

WXNSmrPtr<IWexaValue> nullOf(const WXNSmrPtr<IWexaType>& type)
{
    return WXNSmrPtr<IWexaValue>(new CWexaValue(type));
}

WXNSmrPtr<IWexaValue> parsedOr(WXNSmrPtr<IWexaValue> (*parse)(const WXNString&),
                               const WXNString& text)
{
    try {
        return parse(text);
    } catch (const WXNXMLError&) {
        return WXNSmrPtr<IWexaValue>();
    }
}

bool isTextual(const WXNSmrPtr<IWexaType>& type)
{
    return type.IsNull() || (!type->isReference() && !type->isObject() && !type->isClass());
}

// A text in the declared scalar type; null, with the text kept in refusal,
// when the type does not take it.
WXNSmrPtr<IWexaValue> fromDeclaredText(const WXNString& text, const IWexaType& declared, bool toObject,
                                       DeclaredTyping::Refusal* refusal)
{
    const WXNSmrPtr<IWexaValue> value =
        declared.isReference() ? CIMValueText::readReference(text)
        : toObject             ? parsedOr(&CIMUtil::parseEmbeddedInstance, text)
                               : DeclaredTyping::fromText(text, declared.getName());
    if (value.IsNull() && refusal != nullptr) {
        refusal->byText = true;
        refusal->text = text;
    }
    return value;
}

// The text a VALUE or a parameter's text was given when its own type did
// not take it; null for any other value.
const WXNString* refusedTextOf(const IWexaValue& value)
{
    const WXNCIMValue* read = dynamic_cast<const WXNCIMValue*>(&value);
    return read != nullptr && read->wasRefused() ? &read->getRefusedText() : nullptr;
}

WXNSmrPtr<IWexaValue> scalar(const WXNSmrPtr<IWexaValue>& value, const IWexaType& declared,
                             bool toObject, DeclaredTyping::Refusal* refusal)
{
    const WXNSmrPtr<IWexaType> given = value->getType();
    if (declared.isReference()) {
        if (!given.IsNull() && given->isReference())
            return value;
        return isTextual(given) ? fromDeclaredText(value->getAsString(), declared, toObject, refusal)
                                : WXNSmrPtr<IWexaValue>();
    }
    if (toObject) {
        if (!given.IsNull() && given->isObject())
            return value;
        return isTextual(given) ? fromDeclaredText(value->getAsString(), declared, toObject, refusal)
                                : WXNSmrPtr<IWexaValue>();
    }
    if (!isTextual(given))
        return WXNSmrPtr<IWexaValue>();
    if (!given.IsNull() && given->getName().equalsIgnoreCase(declared.getName()))
        return value;
    return fromDeclaredText(value->getAsString(), declared, toObject, refusal);
}

// A NULL as given, or the text its own type refused read in the declared
// one.
WXNSmrPtr<IWexaValue> fromNull(const WXNSmrPtr<IWexaValue>& value, const IWexaType& declared, bool toObject,
                               const WXNSmrPtr<IWexaType>& nullType, DeclaredTyping::Refusal* refusal)
{
    const WXNString* refused = value.IsNull() ? nullptr : refusedTextOf(*value);
    if (refused == nullptr)
        return nullOf(nullType);
    return fromDeclaredText(*refused, declared, toObject, refusal);
}

// A VALUE that held no text but blanks, which the reader gave as a NULL,
// for a type (an array's, for its element) that takes no empty text: a
// number, a flag, a date; refused as the empty text it is. A VALUE.NULL
// is no VALUE the reader read.
bool refusedEmpty(const WXNSmrPtr<IWexaValue>& value, const IWexaType& declared, bool toObject,
                  DeclaredTyping::Refusal* refusal)
{
    const WXNCIMValue* read = value.IsNull() ? nullptr : dynamic_cast<const WXNCIMValue*>(value.Get());
    if (read == nullptr || !read->wasEmpty() || declared.isReference() || toObject)
        return false;
    const CIMValueText::Type type = CIMValueText::typeOf(declared.getName());
    if (type == CIMValueText::unknown || type == CIMValueText::string)
        return false;
    if (refusal != nullptr) {
        refusal->byText = true;
        refusal->text = WXNString("");
    }
    return true;
}

// A scalar, or one element of an array, in the declared type; nullType
// types its NULL.
WXNSmrPtr<IWexaValue> typedOne(const WXNSmrPtr<IWexaValue>& value, const IWexaType& declared, bool toObject,
                               const WXNSmrPtr<IWexaType>& nullType, DeclaredTyping::Refusal* refusal)
{
    if (refusedEmpty(value, declared, toObject, refusal))
        return WXNSmrPtr<IWexaValue>();
    if (value.IsNull() || !value->isAssigned())
        return fromNull(value, declared, toObject, nullType, refusal);
    return scalar(value, declared, toObject, refusal);
}

// How a refusal names a value given in a shape the declaration does not
// take.
const char* shapeOf(const WXNSmrPtr<IWexaValue>& given)
{
    const WXNSmrPtr<IWexaType> type = given.IsNull() ? WXNSmrPtr<IWexaType>() : given->getType();
    return type.IsNull()         ? "the value given"
           : type->isArray()     ? "an array"
           : type->isReference() ? "a reference"
           : type->isObject()    ? "an embedded instance"
                                 : "a single value";
}

// The request's instance with typed properties; its path stays the one the
// request gave, whatever the properties mark as keys.
class TypedInstance : public CWexaObject {
public:
    explicit TypedInstance(const IWexaObject& source)
        : CWexaObject(source, false), _path(source.getInstanceName())
    {
    }
    const WXNSmrPtr<IWexaInstanceName> getInstanceName() const override { return _path; }

private:
    const WXNSmrPtr<IWexaInstanceName> _path;
};

// The first definition of that name, letter case aside.
template <class Definition>
const Definition* byName(qumo::Iterator<const Definition&>& all, const WXNString& name)
{
    while (all.hasNext()) {
        const Definition& definition = all.next();
        if (definition.getName().equalsIgnoreCase(name))
            return &definition;
    }
    return nullptr;
}

std::string lowered(const WXNString& name)
{
    const WXNString lower = WXNString::toLowerCase(name);
    return std::string(lower.isNull() ? "" : lower.data(), lower.length());
}

}  // namespace

WXNSmrPtr<IWexaValue> DeclaredTyping::fromText(const WXNString& text, const WXNString& typeName)
{
    if (CIMValueText::typeOf(typeName) == CIMValueText::unknown)
        return WXNSmrPtr<IWexaValue>(new CWexaValue(text, CWexaType::string));
    return CIMValueText::read(typeName, text, CIMValueText::cimXml);
}

WXNSmrPtr<IWexaValue> DeclaredTyping::toDeclared(const WXNSmrPtr<IWexaValue>& value,
                                                 const IWexaType& declared, bool embedded,
                                                 Refusal* refusal)
{
    const bool toObject = embedded || declared.isObject();
    const WXNSmrPtr<IWexaType> given = value.IsNull() ? WXNSmrPtr<IWexaType>() : value->getType();
    const bool assigned = !value.IsNull() && value->isAssigned();
    const bool givenArray = assigned && !given.IsNull() && given->isArray();
    if (!declared.isArray()) {
        if (givenArray)
            return WXNSmrPtr<IWexaValue>();
        return typedOne(value, declared, toObject, scalarTypeOf(declared, toObject), refusal);
    }
    // An empty VALUE is no NULL array either.
    if (!assigned)
        return refusedEmpty(value, declared, toObject, refusal) ? WXNSmrPtr<IWexaValue>()
                                                                : nullOf(arrayTypeOf(declared, toObject));
    if (!givenArray)
        return WXNSmrPtr<IWexaValue>();

    const WXNSmrPtr<ValueList> elements = value->getArray();
    WXNSmrPtr<ValueList> typed(new ValueList());
    if (!elements.IsNull()) {
        const WXNSmrPtr<IWexaType> elementType = scalarTypeOf(declared, toObject);
        std::size_t index = 0;
        for (WXNValSlistIterator<WXNSmrPtr<IWexaValue> > it(*elements); it(); ++index) {
            const WXNSmrPtr<IWexaValue>& element = it.key();
            const WXNSmrPtr<IWexaValue> converted = typedOne(element, declared, toObject, elementType, refusal);
            if (converted.IsNull()) {
                if (refusal != nullptr) {
                    refusal->index = index;
                    refusal->element = element;
                }
                return WXNSmrPtr<IWexaValue>();
            }
            typed->append(converted);
        }
    }
    return WXNSmrPtr<IWexaValue>(new CWexaValue(typed, arrayTypeOf(declared, toObject)));
}

WXNString DeclaredTyping::refusalText(const char* what, const WXNString& name, const IWexaType& declared,
                                      bool embedded, const WXNSmrPtr<IWexaValue>& given, const Refusal& refusal)
{
    const bool toObject = embedded || declared.isObject();
    // An element's refusal says what the array takes, as the value's says
    // what the value takes.
    if (refusal.byText && !toObject)
        return CIMValueText::refusal(what, name, declared, refusal.text, CIMValueText::cimXml, refusal.index);
    const WXNString takes = toObject ? WXNString(declared.isArray() ? "an array, each element an embedded instance"
                                                                    : "an embedded instance")
                                     : CIMValueText::takes(declared, CIMValueText::cimXml);
    const WXNString at = CIMValueText::at(refusal.index);
    if (refusal.byText) {
        const WXNString text = CIMValueText::quoted(refusal.text.data(), refusal.text.length()) + at;
        return CIMValueText::refusal(what, name, text.data(), takes);
    }
    const bool element = refusal.index != CIMValueText::whole;
    const WXNString shape = WXNString(shapeOf(element ? refusal.element : given)) + at;
    return CIMValueText::refusal(what, name, shape.data(), takes);
}

WXNSmrPtr<IWexaClass> DeclaredTyping::findClass(IWexaOperationHandlerContext* context,
                                                const WXNString& nameSpace,
                                                const WXNString& className)
{
    if (context == nullptr || className.isNull())
        return WXNSmrPtr<IWexaClass>();
    const WXNSmrPtr<IWexaClass> found = context->getClass(nameSpace, className);
    if (found.IsNull() || !found->hasFullMetadata())
        return WXNSmrPtr<IWexaClass>();
    return found;
}

bool DeclaredTyping::isSet(const qumo::IQualified& definition, const char* qualifier)
{
    const qumo::IQualifier* found = definition.findQualifier(qualifier, true);
    if (found == nullptr)
        return false;
    if (!found->hasValue())
        return true;
    const IWexaValue& value = found->getValue();
    const WXNSmrPtr<IWexaType> type = value.getType();
    if (!type.IsNull() && named(type->getName(), "boolean"))
        return !value.isAssigned() || value.getAsBool();
    return true;
}

bool DeclaredTyping::isEmbedded(const qumo::IQualified& definition)
{
    return definition.findQualifier("EmbeddedInstance", true) != nullptr ||
           isSet(definition, "EmbeddedObject");
}

const qumo::IPropertyDef* DeclaredTyping::findProperty(const IWexaClass& cimClass,
                                                       const WXNString& name)
{
    if (const qumo::IPropertyDef* exact = cimClass.findPropertyDef(name, true))
        return exact;
    IPropertyDefIteratorRef all = cimClass.getPropertyDefs(true);
    return byName(*all, name);
}

const qumo::IMethodDef* DeclaredTyping::findMethod(const IWexaClass& cimClass,
                                                   const WXNString& name)
{
    if (const qumo::IMethodDef* exact = cimClass.findMethodDef(name, true))
        return exact;
    IMethodDefIteratorRef all = cimClass.getMethodDefs(true);
    return byName(*all, name);
}

const qumo::IParameterDef* DeclaredTyping::findParameter(const qumo::IMethodDef& method,
                                                         const WXNString& name)
{
    if (const qumo::IParameterDef* exact = method.findParameterDef(name))
        return exact;
    IParameterDefIteratorRef all = method.getParameterDefs();
    return byName(*all, name);
}

WXNSmrPtr<IWexaObject> DeclaredTyping::typeInstance(IWexaObject& instance,
                                                    const IWexaClass& cimClass, WXNString& fault)
{
    WXNSmrPtr<TypedInstance> typed(new TypedInstance(instance));
    std::set<std::string> seen;
    const size_t count = instance.getNumberOfProperties(true);
    // The reader keeps the newest property first: walk back to document order.
    for (size_t i = count; i > 0; --i) {
        const WXNSmrPtr<IWexaProperty> property = instance.getPropertyAt(i - 1, true);
        if (property.IsNull())
            continue;
        const WXNString& name = property->getName();
        const qumo::IPropertyDef* def = findProperty(cimClass, name);
        if (def == nullptr) {
            fault = "Class " + cimClass.getName() + " has no property " + name;
            return WXNSmrPtr<IWexaObject>();
        }
        if (!seen.insert(lowered(def->getName())).second) {
            fault = "Property " + name + " is given more than once";
            return WXNSmrPtr<IWexaObject>();
        }
        Refusal refusal;
        const WXNSmrPtr<IWexaValue> value = toDeclared(property->getValue(), *def, &refusal);
        if (value.IsNull()) {
            fault = refusalText("Property", *def, property->getValue(), refusal);
            return WXNSmrPtr<IWexaObject>();
        }
        typed->addProperty(
            WXNSmrPtr<IWexaProperty>(new CWexaProperty(def->getName(), value, property->isKey())));
    }
    WXNSmrPtr<IWexaObject> result;
    CopySmrPtr(result, typed);
    return result;
}

}  // namespace cimxmlpa
