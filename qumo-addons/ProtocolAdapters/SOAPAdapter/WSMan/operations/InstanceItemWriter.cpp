#include "InstanceItemWriter.h"

#include <charconv>
#include <cstring>
#include <optional>
#include <typeinfo>

#include "CIMValueText.h"
#include "CIMXMLModelAccess.h"
#include "CI_XmlScan.h"
#include "CWexaBaseObject.h"
#include "CWexaObject.h"
#include "CWexaProperty.h"
#include "CWexaType.h"
#include "CWexaValue.h"
#include "ClassOriginDictionary.h"
#include "IWexaInstanceName.h"
#include "IWexaObject.h"
#include "IWexaProperty.h"
#include "IWexaType.h"
#include "IWexaValue.h"
#include "MessageContext.h"

namespace {

// The reference of a character the tree's printer replaces; "" drops it,
// null keeps it. Values lose DEL as well, as the reply's text does.
const char* referenceOf(unsigned char c, bool attribute)
{
    switch (c) {
    case '&': return "&amp;";
    case '<': return "&lt;";
    case '>': return attribute ? nullptr : "&gt;";
    case '"': return attribute ? "&quot;" : nullptr;
    case '\t': return attribute ? "&#9;" : nullptr;
    case '\n': return attribute ? "&#10;" : nullptr;
    case '\r': return attribute ? "&#13;" : nullptr;
    default: break;
    }
    if (c < 0x20 || (c == 0x7f && !attribute))
        return "";
    return nullptr;
}

// Which bytes need referenceOf, per context: most bytes of a value need
// nothing, and this runs over every value of every item.
struct SpecialBytes {
    bool text[256];
    bool attribute[256];
    SpecialBytes()
    {
        for (int c = 0; c < 256; ++c) {
            text[c] = referenceOf(static_cast<unsigned char>(c), false) != nullptr;
            attribute[c] = referenceOf(static_cast<unsigned char>(c), true) != nullptr;
        }
    }
};

const SpecialBytes& specialBytes()
{
    static const SpecialBytes bytes;
    return bytes;
}

void appendEscaped(std::string& out, const char* text, size_t length, bool attribute)
{
    const bool* special = attribute ? specialBytes().attribute : specialBytes().text;
    const unsigned char* const p = reinterpret_cast<const unsigned char*>(text);
    const unsigned char* const end = p + length;
    size_t runStart = 0;
    // The scan stops at any byte either context may replace; the table
    // tells whether this one does.
    constexpr unsigned kCandidates = CI_XmlScan::QUOTE | CI_XmlScan::DEL;
    for (const unsigned char* at = CI_XmlScan::next<kCandidates>(p, end); at < end;
         at = CI_XmlScan::next<kCandidates>(at + 1, end)) {
        const size_t i = static_cast<size_t>(at - p);
        if (!special[*at])
            continue;
        out.append(text + runStart, i - runStart);
        out.append(referenceOf(*at, attribute));
        runStart = i + 1;
    }
    out.append(text + runStart, length - runStart);
}

// A name as a WXNString gives it to the tree: up to its first NUL.
size_t nameLength(const WXNString& name)
{
    return name.isNull() ? 0 : std::strlen(name.data());
}

void appendName(std::string& out, const SOAPQName& name)
{
    if (name.hasPrefix()) {
        out += *name.getPrefix();
        out += ':';
    }
    out += name.localNameRef();
}

template <class Number>
void appendNumber(Number number, std::string& out)
{
    char digits[24];
    const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, number);
    out.append(digits, static_cast<size_t>(end.ptr - digits));
}

// The text toString gives, read from the value itself where its kind
// allows (toString goes through a string stream per value); false when
// only toString can tell. text points into the value or into own.
bool quickText(const CWexaValue* stored, std::string& own, const char*& text, size_t& length)
{
    if (stored == nullptr)
        return false;
    text = nullptr;
    length = 0;
    if (!stored->isAssigned())
        return true;
    const IWexaType* type = stored->storedType().Get();
    if (type == nullptr)
        return false;
    if (type == CWexaType::string.Get() || type == CWexaType::datetime.Get()) {
        const WXNString* cell = stored->storedText();
        if (cell == nullptr)
            return false;
        // toString reads the text as C text: a NUL ends it.
        text = cell->data();
        if (text == nullptr)
            return true;
        const void* nul = std::memchr(text, '\0', cell->length());
        length = nul == nullptr ? cell->length() : static_cast<size_t>(static_cast<const char*>(nul) - text);
        return true;
    }
    own.clear();
    if (type == CWexaType::boolean.Get())
        own = stored->getAsBool() ? "true" : "false";
    else if (type == CWexaType::uint64.Get() || type == CWexaType::uint32.Get() || type == CWexaType::uint16.Get())
        appendNumber(stored->getAsUInt64(), own);
    else if (type == CWexaType::sint64.Get() || type == CWexaType::sint32.Get() || type == CWexaType::sint16.Get())
        appendNumber(stored->getAsInt64(), own);
    else
        return false;
    text = own.data();
    length = own.size();
    return true;
}

}  // namespace

InstanceItemWriter::InstanceItemWriter(const WXNSmrPtr<MessageContext>& msgContext, WSManUtil::RESPONSE_TYPE respType,
                                       const WSManUtil::NameListPtr& propertyList, bool continueOnException,
                                       const WXNSmrPtr<IWexaClass>& objectClass)
    : m_context(msgContext),
      m_withPath(respType == WSManUtil::PULL_WITH_PATH_RSP),
      m_onlyPath(respType == WSManUtil::PULL_ONLY_PATH_RSP),
      m_propertyList(propertyList),
      m_continueOnException(continueOnException),
      m_objectClass(objectClass),
      m_eprHolder(SOAPElement::makeElement(SOAPString(), SOAPString(), SOAPString())),
      m_open(false)
{
    if (!m_withPath)
        return;
    const std::pair<SOAPStringPtr, SOAPStringPtr> m = WSManUtil::getWSManPrefixUri(msgContext);
    const SOAPQName item(SOAPString("Item"), m.first, m.second);
    m_itemOpen = "<";
    appendName(m_itemOpen, item);
    m_itemOpen += '>';
    m_itemClose = "</";
    appendName(m_itemClose, item);
    m_itemClose += '>';
}

InstanceItemWriter::~InstanceItemWriter() {}

void InstanceItemWriter::write(std::ostream& out, IWexaObject& object)
{
    m_text.clear();
    m_scratch.str(std::string());
    if (m_withPath)
        m_text += m_itemOpen;
    if (!m_onlyPath)
        writeInstance(object);
    if (m_withPath || m_onlyPath) {
        m_eprHolder->getChildElementVectorReference().clear();
        WSManUtil::addEndpointReference(m_context, m_eprHolder, object.getInstanceName(), object, WXNString(""));
        printHeld(m_eprHolder);
    }
    if (m_withPath)
        m_text += m_itemClose;
    out.write(m_text.data(), static_cast<std::streamsize>(m_text.size()));
}

void InstanceItemWriter::writeInstance(IWexaObject& object)
{
    // Most items are of the class before: its markup is kept.
    const WXNString& classNameSource = object.getClassName();
    if (m_holder.IsNull() || classNameSource != m_className) {
        const SOAPString className = WSManUtil::WXNStringToSoapString(classNameSource);
        m_className = classNameSource;
        // The namespace takes no part in a class's resource URI.
        const SOAPString uri = WSManUtil::getResourceUri(WXNString(""), object.getClassName());
        m_holder = SOAPElement::makeElement(className, SOAPString("i"), uri);
        m_classNameText = className;
        m_classOpen = "<i:" + className + " xmlns:i=\"";
        appendEscaped(m_classOpen, uri.data(), uri.size(), true);
        m_classOpen += "\" xmlns:xsi=\"";
        m_classOpen += CIMValueText::XSI_NAMESPACE;
        m_classOpen += '"';
        m_classClose = "</i:" + className + ">";
        m_tags.clear();
    }
    m_holder->getChildElementVectorReference().clear();
    m_text += m_classOpen;
    m_open = false;
    if (m_propertyList.IsNull()) {
        const size_t count = cimxmlpa::CIMXMLModelAccess::propertyCount(object);
        if (const CWexaBaseObject* plain = cimxmlpa::CIMXMLModelAccess::object(object)) {
            m_ahead.touch(plain);
            cimxmlpa::CIMXMLModelAccess::touchProperties(*plain, count);
        }
        for (size_t i = 0; i < count; ++i)
            writeProperty(object, WXNString::emptyString(), i);
    } else {
        WXNValSlistIterator<WXNString> it(*m_propertyList);
        while (it())
            writeProperty(object, it.key(), static_cast<size_t>(-1));
    }
    if (m_open)
        m_text += m_classClose;
    else
        m_text += "/>";
}

void InstanceItemWriter::writeProperty(IWexaObject& object, const WXNString& name, size_t index)
{
    if (writeAtomic(object, name, index))
        return;
    const WXNSmrPtr<cimxmlpa::ClassOriginDictionary> noDictionary;
    WSManUtil::streamPropertyByIndexOrName(m_context, m_holder, m_scratch, object, name, index, m_continueOnException,
                                           noDictionary, m_objectClass, false);
    if (!m_holder->getChildElementVectorReference().empty())
        openContent();
    printHeld(m_holder);
}

InstanceItemWriter::InPlace InstanceItemWriter::readInPlace(IWexaObject& object, size_t index,
                                                             const WXNString*& propertyName,
                                                             const char*& data, size_t& length)
{
    // The model's own object, property and value are read where they lie:
    // a counted copy per property costs two atomic operations.
    if (index == static_cast<size_t>(-1))
        return ELSEWHERE;
    const std::type_info& objectType = typeid(object);
    if (objectType != typeid(CWexaObject) && objectType != typeid(CWexaBaseObject))
        return ELSEWHERE;
    const IWexaProperty* property = static_cast<const CWexaBaseObject&>(object).storedPropertyAt(index).Get();
    if (property == nullptr || typeid(*property) != typeid(CWexaProperty))
        return ELSEWHERE;
    const IWexaValue* value = static_cast<const CWexaProperty*>(property)->storedValue().Get();
    if (value == nullptr)
        return NO_VALUE;
    if (typeid(*value) != typeid(CWexaValue))
        return ELSEWHERE;
    const IWexaType* type = static_cast<const CWexaValue*>(value)->storedType().Get();
    if (type == nullptr || type->isArray() || type->isReference() || !type->isAtomic())
        return ELSEWHERE;
    propertyName = &property->getName();
    if (!value->isAssigned())
        return NIL;
    if (!quickText(static_cast<const CWexaValue*>(value), m_number, data, length))
        return ELSEWHERE;
    return READ;
}

bool InstanceItemWriter::writeAtomic(IWexaObject& object, const WXNString& name, size_t index)
{
    // Only the general reading below holds strings of its own.
    std::optional<WXNString> text;
    const char* data = nullptr;
    size_t length = 0;
    std::optional<WXNString> nameHeld;
    const WXNString* propertyName = &WXNString::emptyString();
    bool nil = false;
    switch (readInPlace(object, index, propertyName, data, length)) {
    case NO_VALUE:
        return true;
    case NIL:
        nil = true;
        break;
    case READ:
        break;
    case ELSEWHERE:
        // Anything unusual, a failure included, goes the tree's way, which
        // reads the property again and answers as it always has.
        try {
            WXNSmrPtr<IWexaProperty> property =
                index != static_cast<size_t>(-1) ? cimxmlpa::CIMXMLModelAccess::propertyAt(object, index)
                                                 : cimxmlpa::CIMXMLModelAccess::propertyNamed(object, name);
            if (property.IsNull())
                return false;
            if (index == static_cast<size_t>(-1) && !property->getName().equalsIgnoreCase(name))
                return false;
            WXNSmrPtr<IWexaValue> value = property->getValue();
            if (value.IsNull())
                return true;
            WXNSmrPtr<IWexaType> type = property->getType();
            if (!type.IsNull() && type->isArray())
                return false;
            WXNSmrPtr<IWexaType> valueType = value->getType();
            if (valueType.IsNull() || valueType->isReference() || valueType->isArray() || !valueType->isAtomic())
                return false;
            nil = !value->isAssigned();
            if (!nil && !quickText(dynamic_cast<const CWexaValue*>(value.Get()), m_number, data, length)) {
                text.emplace(value->toString());
                data = text->data();
                length = text->isNull() ? 0 : text->length();
            }
            propertyName = &nameHeld.emplace(property->getName());
        } catch (...) {
            return false;
        }
        break;
    }
    openContent();
    const Tags& tags = tagsOf(index, propertyName->data(), nameLength(*propertyName));
    if (nil || length == 0) {
        m_text.append(tags.open.data(), tags.open.size() - 1);
        // The class element binds xsi.
        if (nil)
            m_text.append(" xsi:nil=\"true\"");
        m_text.append("/>", 2);
        return true;
    }
    m_text += tags.open;
    appendEscaped(m_text, data, length, false);
    m_text += tags.close;
    return true;
}

const InstanceItemWriter::Tags& InstanceItemWriter::tagsOf(size_t index, const char* name, size_t nameSize)
{
    const bool keep = index != static_cast<size_t>(-1);
    if (keep && index < m_tags.size()) {
        const Tags& kept = m_tags[index];
        if (kept.name.size() == nameSize && std::memcmp(kept.name.data(), name, nameSize) == 0)
            return kept;
    }
    if (keep && index >= m_tags.size())
        m_tags.resize(index + 1);
    Tags& tags = keep ? m_tags[index] : m_unkept;
    tags.name.assign(name, nameSize);
    tags.open.assign("<i:", 3);
    tags.open += tags.name;
    tags.open += '>';
    tags.close.assign("</i:", 4);
    tags.close += tags.name;
    tags.close += '>';
    return tags;
}

void InstanceItemWriter::openContent()
{
    if (m_open)
        return;
    m_text += '>';
    m_open = true;
}

void InstanceItemWriter::printHeld(const WXNSmrPtr<SOAPElement>& holder)
{
    SOAPElement::ChildVector& children = holder->getChildElementVectorReference();
    if (children.empty())
        return;
    m_printed.str(std::string());
    for (const WXNSmrPtr<SOAPElement>& child : children) {
        if (!child.IsNull())
            child->printXML(m_printed, static_cast<size_t>(-1));
    }
    m_text += m_printed.str();
    children.clear();
}
