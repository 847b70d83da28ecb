#include "ValueText.h"

#include <charconv>
#include <cstring>
#include <typeinfo>

#include "CWexaType.h"
#include "CWexaValue.h"
#include "IWexaValue.h"
#include "WXNString.h"

namespace tavra {
namespace visitors {

namespace {

template <class Number>
void appendNumber(Number number, std::string& out)
{
    char digits[24];
    const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, number);
    out.append(digits, static_cast<std::size_t>(end.ptr - digits));
}

// The value as the shared value class, told by its exact class first:
// nearly every value is one, and a type check is much cheaper than a cast.
const CWexaValue* ownValue(const IWexaValue& value)
{
    if (typeid(value) == typeid(CWexaValue))
        return static_cast<const CWexaValue*>(&value);
    return dynamic_cast<const CWexaValue*>(&value);
}

// The text toString would give, or false when only toString can tell.
bool quickText(const IWexaValue& value, std::string& out)
{
    const CWexaValue* own = ownValue(value);
    if (own == nullptr)
        return false;
    if (!own->isAssigned())
        return true;
    const IWexaType* type = own->storedType().Get();
    if (type == nullptr)
        return false;
    if (type == CWexaType::string.Get() || type == CWexaType::datetime.Get()) {
        const WXNString* text = own->storedText();
        if (text == nullptr)
            return false;
        // toString reads the text as C text: a NUL ends it.
        const char* data = text->data();
        const std::size_t length = text->length();
        if (data == nullptr || length == 0)
            return true;
        const void* nul = std::memchr(data, '\0', length);
        out.append(data, nul == nullptr ? length : static_cast<std::size_t>(static_cast<const char*>(nul) - data));
        return true;
    }
    if (type == CWexaType::boolean.Get()) {
        out += own->getAsBool() ? "true" : "false";
        return true;
    }
    if (type == CWexaType::uint64.Get() || type == CWexaType::uint32.Get() || type == CWexaType::uint16.Get()) {
        appendNumber(own->getAsUInt64(), out);
        return true;
    }
    if (type == CWexaType::sint64.Get() || type == CWexaType::sint32.Get() || type == CWexaType::sint16.Get()) {
        appendNumber(own->getAsInt64(), out);
        return true;
    }
    return false;
}

}  // namespace

void ValueText::append(const IWexaValue& value, std::string& out)
{
    const std::size_t before = out.size();
    if (quickText(value, out))
        return;
    out.resize(before);
    const WXNString text = value.toString();
    if (text.data() != nullptr)
        out.append(text.data(), text.length());
}

bool ValueText::quick(const IWexaValue& value, std::string& out) { return quickText(value, out); }

bool ValueText::stringView(const IWexaValue& value, const char*& data, std::size_t& length)
{
    if (!storedStringView(value, data, length))
        return false;
    length = cutAtNul(data, length);
    return true;
}

bool ValueText::storedStringView(const IWexaValue& value, const char*& data, std::size_t& length)
{
    const CWexaValue* own = ownValue(value);
    if (own == nullptr || !own->isAssigned() || own->storedType().Get() != CWexaType::string.Get())
        return false;
    const WXNString* text = own->storedText();
    if (text == nullptr)
        return false;
    data = text->data();
    length = text->length();
    if (data == nullptr || length == 0) {
        data = "";
        length = 0;
    }
    return true;
}

std::size_t ValueText::cutAtNul(const char* data, std::size_t length)
{
    const void* nul = length == 0 ? nullptr : std::memchr(data, '\0', length);
    return nul == nullptr ? length : static_cast<std::size_t>(static_cast<const char*>(nul) - data);
}

const IWexaType* ValueText::typeOf(const IWexaValue& value, HeldType& held)
{
    if (typeid(value) == typeid(CWexaValue))
        return static_cast<const CWexaValue&>(value).storedType().Get();
    held.emplace(value.getType());
    return held->Get();
}

bool ValueText::isPlainScalar(const IWexaType* type)
{
    static const IWexaType* const Plain[] = {
        CWexaType::string.Get(), CWexaType::boolean.Get(), CWexaType::uint8.Get(),  CWexaType::sint8.Get(),
        CWexaType::uint16.Get(), CWexaType::sint16.Get(),  CWexaType::uint32.Get(), CWexaType::sint32.Get(),
        CWexaType::uint64.Get(), CWexaType::sint64.Get(),  CWexaType::real32.Get(), CWexaType::real64.Get(),
        CWexaType::char16.Get()};
    for (const IWexaType* plain : Plain) {
        if (type == plain)
            return true;
    }
    return false;
}

bool ValueText::isDatetime(const IWexaType& type)
{
    if (&type == CWexaType::datetime.Get())
        return true;
    if (isPlainScalar(&type))
        return false;
    return type.getName() == CWexaType::datetime->getName();
}

std::string ValueText::of(const IWexaValue& value)
{
    std::string text;
    append(value, text);
    return text;
}

}  // namespace visitors
}  // namespace tavra
