// The writer's values, arrays, properties and output parameters.
#include "CIMXMLWriter.h"

#include <cstring>
#include <optional>
#include <string>
#include <typeinfo>

#include "AdapterUtils.h"
#include "CIMXMLModelAccess.h"
#include "CIMXMLWriterMemo.h"
#include "CWexaValue.h"
#include "WXNNetException.h"

namespace cimxmlpa {

namespace {

const char kHtmlSpace[] = "&#32;";

// The referenced class the two indication-subscription references name.
const char* referenceClassOf(const WXNString& propertyName)
{
    if (propertyName.equalsIgnoreCase("Handler"))
        return "CIM_ListenerDestination";
    if (propertyName.equalsIgnoreCase("Filter"))
        return "CIM_IndicationFilter";
    return nullptr;
}

// A value of the model's own class that is no text, written as its text
// form needs no escaping.
void writeDirect(CIMXMLStream& out, const CWexaValue& value, CIMXMLWriter::TypeKind kind)
{
    switch (kind) {
    case CIMXMLWriter::KIND_UNSIGNED:
        out.appendDecimal(static_cast<uint64_t>(value.getAsUInt64()));
        break;
    case CIMXMLWriter::KIND_SIGNED:
        out.appendDecimal(static_cast<int64_t>(value.getAsInt64()));
        break;
    case CIMXMLWriter::KIND_BOOLEAN:
        if (value.getAsBool())
            out.append("true");
        else
            out.append("false");
        break;
    default:
        value.getAsStream(out);
        break;
    }
}

// The model's own value class, told without a dynamic cast; a value of any
// other class (a subclass too) is read through the interface.
const CWexaValue* ownValue(const IWexaValue& value)
{
    return typeid(value) == typeid(CWexaValue) ? static_cast<const CWexaValue*>(&value) : nullptr;
}

// The kinds the quick way writes: their text needs no conversion.
bool directKind(CIMXMLWriter::TypeKind kind)
{
    switch (kind) {
    case CIMXMLWriter::KIND_STRING:
    case CIMXMLWriter::KIND_DATETIME:
    case CIMXMLWriter::KIND_UNSIGNED:
    case CIMXMLWriter::KIND_SIGNED:
    case CIMXMLWriter::KIND_BOOLEAN:
        return true;
    default:
        return false;
    }
}

void assignName(std::string& kept, const WXNString& name)
{
    kept.assign(name.length() != 0 ? name.data() : "", name.length());
}

std::string escapedName(const WXNString& name)
{
    CIMXMLStream text;
    text.appendEscaped(name, 1);
    return text.str();
}

// The value of a form's property or key: false, with nothing written, when
// its text is not at hand.
bool writeFormValue(CIMXMLStream& out, const CIMXMLWriterMemo::Form& form,
                    const CWexaValue& value)
{
    if (!value.isAssigned()) {
        out.append(form.empty.data(), form.empty.size());
        return true;
    }
    const CIMXMLWriter::TypeKind kind = static_cast<CIMXMLWriter::TypeKind>(form.kind);
    if (kind == CIMXMLWriter::KIND_STRING || kind == CIMXMLWriter::KIND_DATETIME) {
        const WXNString* text = value.storedText();
        if (text == nullptr)
            return false;
        // An empty string is still a value, its VALUE stays, empty; an empty
        // datetime is no datetime at all, so it goes as null.
        if (kind == CIMXMLWriter::KIND_DATETIME && text->length() == 0) {
            out.append(form.empty.data(), form.empty.size());
            return true;
        }
        out.append(form.open.data(), form.open.size());
        out.appendEscaped(*text, 1);
    } else {
        out.append(form.open.data(), form.open.size());
        writeDirect(out, value, kind);
    }
    out.append(form.close.data(), form.close.size());
    return true;
}

// The model's own property, its value and the value's type descriptor, or
// false.
bool plainParts(const IWexaProperty& property, const CWexaProperty*& plain,
                const CWexaValue*& value)
{
    plain = CIMXMLModelAccess::property(property);
    if (plain == nullptr)
        return false;
    const IWexaValue* held = plain->storedValue().Get();
    value = held != nullptr ? ownValue(*held) : nullptr;
    return value != nullptr && value->storedType().Get() != nullptr;
}

}  // namespace

namespace {

// The ready-made markup of a property or key whose type the writer knows.
void makeMarkup(CIMXMLWriterMemo::FormSet forms, CIMXMLWriterMemo::Form& made,
                const std::string& name, CIMXMLWriter::TypeKind kind, const char* typeText,
                size_t typeLength)
{
    if (forms == CIMXMLWriterMemo::PROPERTY_FORMS) {
        std::string tag = "<PROPERTY NAME=\"";
        tag += name;
        tag += "\" TYPE=\"";
        tag.append(typeText, typeLength);
        tag += "\">";
        made.empty = tag + "</PROPERTY>\n";
        made.open = tag + "<VALUE>";
        made.close = "</VALUE>\n</PROPERTY>\n";
        return;
    }
    made.open = "<KEYBINDING NAME=\"";
    made.open += name;
    made.open += "\"><KEYVALUE VALUETYPE=\"";
    if (kind == CIMXMLWriter::KIND_BOOLEAN)
        made.open.append(typeText, typeLength);
    else if (kind == CIMXMLWriter::KIND_STRING || kind == CIMXMLWriter::KIND_DATETIME)
        made.open += "string";
    else
        made.open += "numeric";
    made.open += "\" TYPE=\"";
    made.open.append(typeText, typeLength);
    made.open += "\">";
    made.close = "</KEYVALUE></KEYBINDING>\n";
    // A key without text still has its KEYVALUE.
    made.empty = made.open + made.close;
}

}  // namespace

bool CIMXMLWriter::directProperty(CIMXMLStream& out, const WXNString& className,
                                  const IWexaProperty& property, size_t position,
                                  const PathHolder& path)
{
    return direct(out, CIMXMLWriterMemo::PROPERTY_FORMS, className, property, position, path);
}

bool CIMXMLWriter::directKey(CIMXMLStream& out, const WXNString& className,
                             const IWexaProperty& key, size_t position, const PathHolder& path)
{
    return direct(out, CIMXMLWriterMemo::KEY_FORMS, className, key, position, path);
}

bool CIMXMLWriter::direct(CIMXMLStream& out, int formSet, const WXNString& className,
                          const IWexaProperty& property, size_t position, const PathHolder& path)
{
    const CIMXMLWriterMemo::FormSet forms = static_cast<CIMXMLWriterMemo::FormSet>(formSet);
    const CWexaProperty* plain;
    const CWexaValue* value;
    if (!plainParts(property, plain, value))
        return false;
    const IWexaType* const type = value->storedType().Get();
    const WXNString& name = plain->CWexaProperty::getName();
    CIMXMLWriterMemo& memo = out.memo();
    const CIMXMLWriterMemo::Form* form = memo.form(forms, position, path, className, name, type);
    if (form == nullptr) {
        if (path.IsNull())
            return false;
        TypeKind kind = KIND_OTHER;
        const char* typeText = nullptr;
        size_t typeLength = 0;
        const bool quick = sharedType(*type, kind, typeText, typeLength) && directKind(kind) &&
                           !memo.isReferenceQualified(path, className, name);
        CIMXMLWriterMemo::Form& made = memo.newForm(forms, position);
        assignName(made.name, name);
        made.type = type;
        made.kind = kind;
        made.direct = quick;
        if (quick)
            makeMarkup(forms, made, escapedName(name), kind, typeText, typeLength);
        form = &made;
    }
    return form->direct && writeFormValue(out, *form, *value);
}

void CIMXMLWriter::valueText(CIMXMLStream& out, const IWexaValue& value, TypeKind kind, int times)
{
    const CWexaValue* own = ownValue(value);
    if (own == nullptr) {
        out.appendEscaped(value.getAsString(), times);
        return;
    }
    if (!own->isAssigned())
        return;
    if (kind == KIND_UNSIGNED || kind == KIND_SIGNED || kind == KIND_BOOLEAN)
        writeDirect(out, *own, kind);
    else if (const WXNString* text = own->storedText())
        out.appendEscaped(*text, times);
    else
        own->getAsStream(out.escaping(times));
}

void CIMXMLWriter::value(CIMXMLStream& out, const IWexaValue& value, bool continueOnException,
                         bool embedded, bool addValueRefElement)
{
    const WXNSmrPtr<IWexaType> typeHolder = value.getType();
    typedValue(out, value, *typeHolder, continueOnException, embedded, addValueRefElement);
}

void CIMXMLWriter::typedValue(CIMXMLStream& out, const IWexaValue& value, const IWexaType& type,
                              bool continueOnException, bool embedded, bool addValueRefElement)
{
    const Markup m(embedded);

    if (type.isArray()) {
        // A value without a list is written as an empty array, in the
        // open-and-close form that every client's parser takes.
        const WXNSmrPtr<CIMXMLUtil::ValueList> elements = value.getArray();
        array(out, elements.IsNull() ? CIMXMLUtil::ValueList() : *elements, type, continueOnException,
              embedded);
        return;
    }

    if (type.isReference()) {
        if (!value.isAssigned())
            return;
        const WXNSmrPtr<IWexaInstanceName> reference = value.getReference();
        if (reference.IsNull() || reference->getClassname().isNull() ||
            reference->getNumberOfKeyProperties() == 0)
            return;
        if (!embedded || addValueRefElement) {
            openTag(out, m, "VALUE.REFERENCE");
            instancePath(out, *reference, continueOnException, embedded);
            closeTag(out, m, "VALUE.REFERENCE");
            out.appendChar('\n');
        } else {
            instancePath(out, *reference, continueOnException, embedded);
        }
        return;
    }

    if (!type.isAtomic()) {
        if (!type.isObject() || type.getName().equalsIgnoreCase("void") || !value.isAssigned())
            return;
        const WXNSmrPtr<IWexaObject> object = value.getObject();
        if (object.IsNull() || object->getClassName().isNull())
            return;
        out.appendChar('\n');
        openTag(out, m, "VALUE");
        if (!embedded) {
            instance(out, *object, CIMXMLUtil::PropertyList(), true, WXNSmrPtr<IWexaClass>(),
                     false, true);
        } else {
            // An embedded document inside an embedded document: one more level
            // of escaping for all of it.
            CIMXMLStream inner;
            inner.shareMemoOf(out);
            instance(inner, *object, CIMXMLUtil::PropertyList(), true, WXNSmrPtr<IWexaClass>(),
                     false, true);
            const std::string innerText = inner.str();
            out.appendEscaped(innerText.data(), innerText.size(), 1);
        }
        closeTag(out, m, "VALUE");
        out.appendChar('\n');
        return;
    }

    if (!value.isAssigned())
        return;
    const TypeKind kind = kindOf(type);
    const CWexaValue* own = ownValue(value);
    if (own != nullptr && kind != KIND_STRING && kind != KIND_DATETIME) {
        openTag(out, m, "VALUE");
        guarded(out, continueOnException, [&] { writeDirect(out, *own, kind); });
        closeTag(out, m, "VALUE");
        out.appendChar('\n');
        return;
    }
    // A missing VALUE means NULL to the client, so an assigned string keeps
    // its VALUE even when empty; an empty text of any other type has no
    // value to give and goes as null.
    const WXNString* ownText = own != nullptr ? own->storedText() : nullptr;
    if (ownText != nullptr) {
        if (kind != KIND_STRING && ownText->length() == 0)
            return;
        openTag(out, m, "VALUE");
        out.appendEscaped(*ownText, m.text);
        closeTag(out, m, "VALUE");
        out.appendChar('\n');
        return;
    }
    // Any other text is collected first.
    CIMXMLStream collected;
    value.getAsStream(collected);
    const std::string collectedText = collected.str();
    if (kind != KIND_STRING && collectedText.empty())
        return;
    openTag(out, m, "VALUE");
    guarded(out, continueOnException, [&] {
        out.appendEscaped(collectedText.data(), collectedText.size(), m.text);
    });
    closeTag(out, m, "VALUE");
    out.appendChar('\n');
}

void CIMXMLWriter::array(CIMXMLStream& out, const CIMXMLUtil::ValueList& elements,
                         const IWexaType& arrayType, bool continueOnException, bool embedded)
{
    const Markup m(embedded);
    const bool references = arrayType.isReference();
    lt(out, m);
    if (references)
        out.append("VALUE.REFARRAY");
    else
        out.append("VALUE.ARRAY");
    gt(out, m);
    out.appendChar('\n');
    guarded(out, continueOnException, [&] {
        WXNValSlistIterator<WXNSmrPtr<IWexaValue> > next(elements);
        while (next()) {
            const WXNSmrPtr<IWexaValue>& element = next.key();
            // A reference element is a VALUE.REFERENCE in either style.
            const uint64_t before = out.bytesWritten();
            if (!element.IsNull() && element->isAssigned())
                value(out, *element, continueOnException, embedded, references);
            // An element with nothing to write is a NULL, and keeps its
            // place as one: leaving it out would move every element after it.
            if (out.bytesWritten() == before) {
                lt(out, m);
                out.append("VALUE.NULL/");
                gt(out, m);
                out.appendChar('\n');
            }
        }
    });
    lt(out, m);
    if (references)
        out.append("/VALUE.REFARRAY");
    else
        out.append("/VALUE.ARRAY");
    gt(out, m);
    out.appendChar('\n');
}

void CIMXMLWriter::propertyOrigin(CIMXMLStream& out, const WXNString& propertyName,
                                  const CIMXMLUtil::OriginDictionary& dictionary, bool embedded)
{
    if (dictionary.IsNull())
        return;
    const Markup m(embedded);
    const WXNString origin = dictionary->getPropertyOrigin(propertyName);
    attribute(out, m, "CLASSORIGIN", origin);
    const WXNSmrPtr<IWexaClass> cls = dictionary->getClass();
    const WXNString className = cls.IsNull() ? WXNString() : cls->getName();
    if (!origin.equalsIgnoreCase(className)) {
        out.append(" PROPAGATED=");
        quote(out, m);
        out.append("true");
        quote(out, m);
    }
}

void CIMXMLWriter::property(CIMXMLStream& out, IWexaObject& owner, const IWexaProperty& property,
                            bool continueOnException,
                            const CIMXMLUtil::OriginDictionary& dictionary, bool embedded,
                            const PathHolder* ownerPath)
{
    guarded(out, continueOnException, [&] {
        // The model's own property is read in place; it answers its value's
        // type as its own.
        const CWexaProperty* const plain = CIMXMLModelAccess::property(property);
        std::optional<WXNSmrPtr<IWexaValue> > valueHeld;
        const WXNSmrPtr<IWexaValue>* valueHolder;
        if (plain != nullptr) {
            valueHolder = &plain->storedValue();
        } else {
            valueHeld.emplace(property.getValue());
            valueHolder = &*valueHeld;
        }
        if (valueHolder->IsNull())
            return;
        const IWexaValue& propertyValue = **valueHolder;
        const Markup m(embedded);
        const WXNString& name = property.getName();
        std::optional<WXNSmrPtr<IWexaType> > propertyTypeHeld;
        if (plain == nullptr)
            propertyTypeHeld.emplace(property.getType());
        std::optional<WXNSmrPtr<IWexaType> > valueTypeHeld;
        const CWexaValue* const ownPropertyValue = ownValue(propertyValue);
        if (ownPropertyValue == nullptr)
            valueTypeHeld.emplace(propertyValue.getType());
        const WXNSmrPtr<IWexaType>& valueType =
            ownPropertyValue != nullptr ? ownPropertyValue->storedType() : *valueTypeHeld;
        const WXNSmrPtr<IWexaType>& propertyType =
            plain != nullptr ? valueType : *propertyTypeHeld;

        enum { ARRAY, REFERENCE, PLAIN } form = PLAIN;
        bool referenceQualified = false;
        if (!propertyType.IsNull() && propertyType->isArray()) {
            form = ARRAY;
        } else {
            std::optional<PathHolder> pathHeld;
            const PathHolder* path = ownerPath;
            if (path == nullptr) {
                pathHeld.emplace(pathOf(owner));
                path = &*pathHeld;
            }
            referenceQualified =
                out.memo().isReferenceQualified(*path, owner.getClassName(), name);
            if (valueType->isReference() && !referenceQualified)
                form = REFERENCE;
        }
        const bool embeddedObject =
            form == ARRAY ? propertyType->isObject() : form == PLAIN && valueType->isObject();

        guarded(out, continueOnException, [&] {
            lt(out, m);
            if (form == ARRAY)
                out.append("PROPERTY.ARRAY ");
            else if (form == REFERENCE)
                out.append("PROPERTY.REFERENCE ");
            else
                out.append("PROPERTY ");
            if (embedded && form != PLAIN)
                out.append(kHtmlSpace);
            out.append("NAME=");
            quote(out, m);
            text(out, name, m);
            quote(out, m);
            if (form == REFERENCE) {
                if (const char* referenceClass = referenceClassOf(name)) {
                    out.append(" REFERENCECLASS=");
                    quote(out, m);
                    out.append(referenceClass, std::strlen(referenceClass));
                    quote(out, m);
                    out.appendChar(' ');
                }
            } else {
                out.appendChar(' ');
                if (embedded)
                    out.append(kHtmlSpace);
                out.append("TYPE=");
                quote(out, m);
                if (embeddedObject || referenceQualified)
                    out.append("string");
                else
                    typeName(out, *(form == ARRAY ? propertyType : valueType), m);
                quote(out, m);
            }
            propertyOrigin(out, name, dictionary, embedded);
            if (embeddedObject) {
                out.appendChar(' ');
                if (embedded && form == ARRAY)
                    out.append(kHtmlSpace);
                out.append("EmbeddedObject=");
                quote(out, m);
                out.append("instance");
                quote(out, m);
            }
            gt(out, m);
        });

        guarded(out, continueOnException, [&] {
            if (form == ARRAY) {
                value(out, propertyValue, continueOnException, embedded, false);
            } else if (form == REFERENCE) {
                value(out, propertyValue, continueOnException, embedded, true);
            } else if (referenceQualified && !valueType->isObject()) {
                // The value as the text of a string VALUE.
                if (!embedded) {
                    out.append("<VALUE>");
                    value(out, propertyValue, continueOnException, true, false);
                    out.append("</VALUE>");
                } else {
                    openTag(out, m, "VALUE");
                    CIMXMLStream inner;
                    inner.shareMemoOf(out);
                    value(inner, propertyValue, continueOnException, true, false);
                    const std::string innerText = inner.str();
                    out.appendEscaped(innerText.data(), innerText.size(), 1);
                    closeTag(out, m, "VALUE");
                }
            } else {
                typedValue(out, propertyValue, *valueType, continueOnException,
                           embedded || referenceQualified, false);
            }
            lt(out, m);
            if (form == ARRAY)
                out.append("/PROPERTY.ARRAY");
            else if (form == REFERENCE)
                out.append("/PROPERTY.REFERENCE");
            else
                out.append("/PROPERTY");
            gt(out, m);
            out.appendChar('\n');
        });
    });
}

void CIMXMLWriter::propertyByIndexOrName(CIMXMLStream& out, IWexaObject& owner,
                                         const WXNString& propertyName, size_t index,
                                         bool continueOnException,
                                         const CIMXMLUtil::OriginDictionary& dictionary,
                                         bool embedded, const PathHolder* ownerPath)
{
    static const char* const source = "cimxmlpa::CIMXMLUtil::streamPropertyByIndexOrName";
    try {
        if (index != CIMXMLUtil::BY_NAME) {
            if (const CWexaBaseObject* plain = CIMXMLModelAccess::object(owner)) {
                const WXNSmrPtr<IWexaProperty>& held = plain->storedPropertyAt(index);
                if (!embedded && dictionary.IsNull() && ownerPath != nullptr && !held.IsNull() &&
                    directProperty(out, plain->CWexaBaseObject::getClassName(), *held, index,
                                   *ownerPath))
                    return;
                property(out, owner, *held, continueOnException, dictionary, embedded,
                         ownerPath);
            } else {
                const WXNSmrPtr<IWexaProperty> found = owner.getPropertyAt(index, true);
                property(out, owner, *found, continueOnException, dictionary, embedded,
                         ownerPath);
            }
        } else if (!propertyName.isNull()) {
            const WXNSmrPtr<IWexaProperty> found = owner.getPropertyByName(propertyName, true);
            if (found.IsNull() || !found->getName().equalsIgnoreCase(propertyName)) {
                AdapterUtils::log(source,
                                  WXNString("Unable to find property with name=") + propertyName,
                                  WexaTraceLog::WEXA_TRACE);
                return;
            }
            property(out, owner, *found, continueOnException, dictionary, embedded,
                     ownerPath);
        }
    } catch (const WXNNetException& e) {
        throw WXNNetException(e);
    } catch (...) {
        if (!continueOnException)
            throw;
        const WXNString text = failureText();
        out.noteFailure();
        const Markup m(embedded);
        lt(out, m);
        out.append("PROPERTY");
        // The name may come from the request.
        attribute(out, m, "NAME",
                  index == CIMXMLUtil::BY_NAME && !propertyName.isNull() ? propertyName
                                                                         : WXNString("unknown"));
        attribute(out, m, "TYPE", CIMXMLUtil::getStatusCodeDescription(1));
        gt(out, m);
        out.appendChar('\n');
        closeTag(out, m, "PROPERTY");
        out.appendChar('\n');
        AdapterUtils::log(source, text, WexaTraceLog::WEXA_ERROR);
    }
}

void CIMXMLWriter::parameter(CIMXMLStream& out, const IWexaActualParameter& parameter,
                             bool isIntrinsic)
{
    const WXNSmrPtr<IWexaValue> parameterValue = parameter.getValue();
    if (parameterValue.IsNull())
        return;
    const Markup m(false);
    if (isIntrinsic)
        out.append("\n<IPARAMVALUE");
    else
        out.append("\n<PARAMVALUE");
    bool inName = true;
    bool failedHere = false;
    try {
        out.append(" NAME=\"");
        text(out, parameter.getName(), m);
        inName = false;
        // IPARAMVALUE carries its name only.
        if (!isIntrinsic) {
            out.append("\" PARAMTYPE=\"");
            const WXNSmrPtr<IWexaType> type = parameter.getType();
            if (type->isReference())
                out.append("reference");
            else if (type->isObject())
                out.append("string\" EmbeddedObject=\"instance");
            else
                text(out, type->getName(), m);
        }
        out.append("\">");
    } catch (const WXNNetException& e) {
        throw WXNNetException(e);
    } catch (...) {
        if (inName && !isIntrinsic)
            out.append("\" PARAMTYPE=\"\">");
        else
            out.append("\">");
        AdapterUtils::log("CIMXMLUtil", failureText(), WexaTraceLog::WEXA_ERROR);
        out.append(CIMXMLUtil::createCIMErrorMsg(1, WXNString()));
        out.append("<VALUE></VALUE>\n");
        failedHere = true;
    }
    if (!failedHere)
        value(out, *parameterValue, true, false, false);
    if (isIntrinsic)
        out.append("</IPARAMVALUE>\n");
    else
        out.append("</PARAMVALUE>\n");
}

}  // namespace cimxmlpa
