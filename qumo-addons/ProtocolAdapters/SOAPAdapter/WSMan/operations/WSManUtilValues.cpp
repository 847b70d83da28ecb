// WSManUtil: typed CIM values read from request text (method parameters,
// instance properties, selector filters) and embedded instances given as
// XML. Texts are read by the shared reader in XML Schema's forms, as
// DSP0230 maps the CIM types.
#include "WSManUtil.h"

#include <string>
#include <vector>

#include "CIMValueText.h"
#include "CI_Exception.h"
#include "CWexaBaseObject.h"
#include "CWexaProperty.h"
#include "CWexaType.h"
#include "CWexaValue.h"
#include "IPropertyDef.h"
#include "IWexaClass.h"
#include "IWexaRepository.h"

namespace {

// A refused text as the class library's readers raised it: a number past
// its type's limits as a range error naming them, any other text as a
// syntax error naming the type; the text is chained to it.
[[noreturn]] void refuse(CIMValueText::Type type, const WXNString& typeName, CIMValueText::Verdict verdict,
                         const SOAPString& text)
{
    const char* lowest = nullptr;
    const char* highest = nullptr;
    if (verdict == CIMValueText::outOfRange && CIMValueText::bounds(type, lowest, highest)) {
        CI_ExError e(CI_EIDXOUTRANGE, CI_String(""), CI_String(lowest), CI_String(highest));
        e.chain(CI_EINVALID, CI_String(text.c_str()));
        e.throwThis();
    }
    CI_ExError e(CI_EENCODING, CI_String(WSManUtil::WXNStringToSoapString(typeName).c_str()));
    e.chain(CI_EINVALID, CI_String(text.c_str()));
    e.throwThis();
}

}  // namespace

WXNSmrPtr<IWexaValue> WSManUtil::parseAtomicValue(const IWexaType& ptype, const SOAPString& text, bool ignoreExceptions)
{
    const WXNString typeName = ptype.getName();
    const CIMValueText::Type type = CIMValueText::typeOf(typeName);
    // A type the reader does not know keeps the text as it came.
    if (type == CIMValueText::unknown)
        return WXNSmrPtr<IWexaValue>(new CWexaValue(WXNString(text.data(), text.size()), CWexaType::string));
    CIMValueText::Verdict verdict = CIMValueText::accepted;
    WXNSmrPtr<IWexaValue> value = CIMValueText::read(type, text.data(), text.size(), CIMValueText::xmlSchema, &verdict);
    if (value.IsNull() && !ignoreExceptions)
        refuse(type, typeName, verdict, text);
    return value;
}

SOAPString WSManUtil::refusedValueText(const char* what, const WXNString& name, const IWexaType& ptype,
                                       const SOAPString& text, std::size_t index)
{
    return WXNStringToSoapString(
        CIMValueText::refusal(what, name, ptype, text.data(), text.size(), CIMValueText::xmlSchema, index));
}

WXNSmrPtr<IWexaValue> WSManUtil::makeAtomicValue(const IWexaType& ptype, const WXNSmrPtr<SOAPElement>& element)
{
    SOAPStringPtr text = element->getTextValue();
    return parseAtomicValue(ptype, text.IsNull() ? SOAPString() : *text, true);
}

bool WSManUtil::isDatetimeWrapper(const SOAPElement& element)
{
    if (element.getQname().IsNull())
        return false;
    const SOAPString& local = element.getQname()->localNameRef();
    return CIMValueText::datetimeElementOf(local.data(), local.size()) != CIMValueText::noElement;
}

const SOAPElement* WSManUtil::datetimeWrapper(const WXNSmrPtr<SOAPElement>& element)
{
    for (const WXNSmrPtr<SOAPElement>& child : element->getChildElementVectorReference()) {
        if (!child.IsNull() && isDatetimeWrapper(*child))
            return child.Get();
    }
    return nullptr;
}

WXNSmrPtr<IWexaValue> WSManUtil::readAtomicElement(const WXNSmrPtr<SOAPElement>& element, const IWexaType& ptype,
                                                   const char* what, const WXNString& name, SOAPString& refused,
                                                   const SOAPElement* wrapper, std::size_t index)
{
    if (wrapper == nullptr && CIMValueText::typeOf(ptype.getName()) == CIMValueText::datetime)
        wrapper = datetimeWrapper(element);
    if (wrapper != nullptr) {
        const SOAPString& local = wrapper->getQname()->localNameRef();
        const CIMValueText::DatetimeElement kind = CIMValueText::datetimeElementOf(local.data(), local.size());
        const SOAPStringPtr text = wrapper->getTextValue();
        const SOAPString given = text.IsNull() ? SOAPString() : *text;
        WXNSmrPtr<IWexaValue> value = CIMValueText::readDatetime(kind, given.data(), given.size());
        if (value.IsNull())
            refused = WXNStringToSoapString(
                CIMValueText::datetimeRefusal(what, name, kind, given.data(), given.size(), index));
        return value;
    }
    const SOAPStringPtr text = element->getTextValue();
    const SOAPString given = text.IsNull() ? SOAPString() : *text;
    WXNSmrPtr<IWexaValue> value = parseAtomicValue(ptype, given, true);
    if (value.IsNull())
        refused = refusedValueText(what, name, ptype, given, index);
    return value;
}

WXNSmrPtr<IWexaValue> WSManUtil::nilValue(const SOAPElement& element, const IWexaType& declared, bool embedded,
                                          const char* what, const WXNString& name, SOAPString& refused)
{
    const std::vector<WXNSmrPtr<SOAPQName> >& names = element.getAttributes();
    const std::vector<SOAPStringPtr>& values = element.getAttributeValues();
    for (size_t i = 0; i < names.size() && i < values.size(); ++i) {
        const WXNSmrPtr<SOAPQName>& attribute = names[i];
        if (attribute.IsNull() || attribute->getUri().IsNull() ||
            *attribute->getUri() != CIMValueText::XSI_NAMESPACE || attribute->localNameRef() != "nil")
            continue;
        const SOAPString text = values[i].IsNull() ? SOAPString() : *values[i];
        bool nil = false;
        WXNString refusal;
        if (!CIMValueText::readNil(text.data(), text.size(), what, name, nil, refusal)) {
            refused = WXNStringToSoapString(refusal);
            return WXNSmrPtr<IWexaValue>();
        }
        return nil ? CIMValueText::nullOf(declared, embedded) : WXNSmrPtr<IWexaValue>();
    }
    return WXNSmrPtr<IWexaValue>();
}

WXNSmrPtr<IWexaObject> WSManUtil::extractEmbeddedInstance(const WXNString& classNameSpace,
                                                          const WXNSmrPtr<IWexaRepository>& repo,
                                                          const WXNSmrPtr<SOAPElement>& element, SOAPString* refused)
{
    WXNSmrPtr<IWexaClass> cls;
    WXNString className;
    PropertyListPtr properties(new PropertyList());
    WXNSmrPtr<ValueList> values(new ValueList());
    WXNSmrPtr<IWexaType> arrayType;
    WXNString arrayName;
    bool arrayFinished = false;
    bool any = false;
    for (const WXNSmrPtr<SOAPElement>& child : element->getChildElementVectorReference()) {
        if (child.IsNull() || child->getQname().IsNull())
            continue;
        if (!any) {
            any = true;
            SOAPStringPtr uri = child->getQname()->getUri();
            // A first property without a namespace names no class: the
            // null-access error below, as for an unknown class.
            const SOAPString& u = *uri;
            const SOAPString::size_type slash = u.rfind('/');
            const SOAPString name = slash == SOAPString::npos ? u : u.substr(slash + 1);
            className = WXNString(name.data(), name.size());
            cls = repo->getClass(classNameSpace, className);
        }
        const WXNString propertyName = soapStringPtrToWXNString(child->getQname()->getLocalName());
        const qumo::IPropertyDef* def = cls->findPropertyDef(propertyName, true);
        if (def == nullptr)
            continue;
        SOAPString nilRefused;
        WXNSmrPtr<IWexaValue> value = nilValue(*child, def->getType(), false, "Property", propertyName, nilRefused);
        if (value.IsNull() && nilRefused.empty())
            value = makeAtomicValue(def->getType(), child);
        if (value.IsNull() && refused != nullptr) {
            SOAPStringPtr text = child->getTextValue();
            const std::size_t index = def->getType().isArray() ? arrayIndex(values, arrayName, propertyName)
                                                               : CIMValueText::whole;
            *refused = !nilRefused.empty() ? nilRefused
                                           : refusedValueText("Property", propertyName, def->getType(),
                                                              text.IsNull() ? SOAPString() : *text, index);
            return WXNSmrPtr<IWexaObject>();
        }
        if (def->getType().isArray()) {
            resetArrayIfNecessary(properties, arrayName, propertyName, arrayFinished, values, arrayType);
            values->append(value);
            arrayName = propertyName;
            arrayType = WXNSmrPtr<IWexaType>(new CWexaType(def->getType()));
        } else {
            resetArrayIfNecessary(properties, arrayName, propertyName, arrayFinished, values, arrayType);
            properties->append(WXNSmrPtr<IWexaProperty>(new CWexaProperty(propertyName, value, false)));
        }
    }
    // A different name closes the pending array.
    resetArrayIfNecessary(properties, arrayName, WXNString(""), arrayFinished, values, arrayType);
    if (!any)
        return WXNSmrPtr<IWexaObject>();
    return WXNSmrPtr<IWexaObject>(new CWexaBaseObject(classNameSpace, className, WXNString(""), properties));
}

void WSManUtil::trim(SOAPString& s)
{
    static const char* const SPACE = "\n\t\v\f\r ";
    const SOAPString::size_type last = s.find_last_not_of(SPACE);
    if (last == SOAPString::npos) {
        s.clear();
        return;
    }
    s.erase(last + 1);
    s.erase(0, s.find_first_not_of(SPACE));
}
