// The text side of Value: parsing a value from text and its one text form.
#include <charconv>
#include <cstdio>
#include <new>

#include "com/vantor/pelk/bexl/type/NumberOps.h"
#include "com/vantor/pelk/bexl/type/StringOps.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/Value.h"

namespace com::vantor::pelk::tirsa::api {

using bexl::type::NumberOps;

namespace {

typedef Type T;

template <class N>
void appendInteger(std::string& out, N v)
{
    char buf[24];
    const auto res = std::to_chars(buf, buf + sizeof(buf), v);
    out.append(buf, res.ptr);
}

// printf "%#f": six decimals, the whole integer part, "nan"/"inf" as is.
void appendReal(std::string& out, double v)
{
    char buf[400];
    const auto res = std::to_chars(buf, buf + sizeof(buf), v, std::chars_format::fixed, 6);
    if (res.ec == std::errc()) {
        out.append(buf, res.ptr);
        return;
    }
    const int n = std::snprintf(buf, sizeof(buf), "%#f", v);
    out.append(buf, n > 0 ? static_cast<size_t>(n) : 0);
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The escape letters of CHAR16 text; any other character stands for itself.
uint16_t escaped(char c)
{
    switch (c) {
    case 'a':
        return 7;
    case 'b':
        return 8;
    case 'f':
        return 12;
    case 'n':
        return 10;
    case 'r':
        return 13;
    case 't':
        return 9;
    case 'v':
        return 11;
    default:
        return static_cast<unsigned char>(c);
    }
}

bool equalsIgnoreCase(const char* text, size_t length, const char* word)
{
    size_t i = 0;
    for (; i < length && word[i] != '\0'; ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != word[i])
            return false;
    }
    return i == length && word[i] == '\0';
}

}  // namespace

void Value::init(const char* text, size_t length, Type::TypeE type)
{
    if (Type::baseType(type) == T::TYPE_REFERENCE)
        throwBadConversion(T::TYPE_STRING, type, "Value()", __LINE__);
    if (Type::isArray(type)) {
        new (arr()) ValueArray();
        try {
            arr()->emplace_back(String(text, length), Type::baseType(type));
        } catch (...) {
            arr()->~ValueArray();
            throw;
        }
        valFlags = ASSIGNED;
        return;
    }
    switch (type) {
    case T::TYPE_SINT8:
        NumberOps::parse(payload.s8Val, String(text, length));
        break;
    case T::TYPE_UINT8:
        NumberOps::parse(payload.u8Val, String(text, length));
        break;
    case T::TYPE_SINT16:
        NumberOps::parse(payload.s16Val, String(text, length));
        break;
    case T::TYPE_UINT16:
        NumberOps::parse(payload.u16Val, String(text, length));
        break;
    case T::TYPE_SINT32:
        NumberOps::parse(payload.s32Val, String(text, length));
        break;
    case T::TYPE_UINT32:
        NumberOps::parse(payload.u32Val, String(text, length));
        break;
    case T::TYPE_SINT64:
        NumberOps::parse(payload.s64Val, String(text, length));
        break;
    case T::TYPE_UINT64:
        NumberOps::parse(payload.u64Val, String(text, length));
        break;
    case T::TYPE_REAL32:
        NumberOps::parse(payload.r32Val, String(text, length));
        break;
    case T::TYPE_REAL64:
        NumberOps::parse(payload.r64Val, String(text, length));
        break;
    case T::TYPE_STRING:
        new (str()) String(text, length);
        break;
    case T::TYPE_BOOLEAN:
        if (equalsIgnoreCase(text, length, STR_TRUE))
            payload.boolVal = true;
        else if (equalsIgnoreCase(text, length, STR_FALSE))
            payload.boolVal = false;
        else
            throwLogicException(ERROR_FAMILY_INVALID_PARAMETER, "Invalid boolean encoding.",
                                "Value()", __LINE__);
        break;
    case T::TYPE_CHAR16: {
        bool ok = true;
        if (length == 0)
            payload.c16Val = 0;
        else if (length == 1)
            payload.c16Val = static_cast<unsigned char>(text[0]);
        else if (length == 2 && text[0] == '\\')
            payload.c16Val = escaped(text[1]);
        else if (length == 6 && text[0] == '\\' && (text[1] == 'u' || text[1] == 'U')) {
            uint16_t code = 0;
            for (int i = 2; i < 6 && ok; ++i) {
                const int d = hexDigit(text[i]);
                ok = d >= 0;
                code = static_cast<uint16_t>(code * 16 + (ok ? d : 0));
            }
            payload.c16Val = code;
        } else
            ok = false;
        if (!ok)
            throwLogicException(ERROR_FAMILY_INVALID_PARAMETER, "Invalid character format.",
                                "Value()", __LINE__);
        break;
    }
    case T::TYPE_DATETIME:
        new (dt()) DateTime(String(text, length));
        break;
    default:
        throwMissingTypeCase(type, "Value()", __LINE__);
    }
    valFlags = ASSIGNED;
}

void Value::convertToString(String& out, const Payload& p, Type::TypeE type)
{
    switch (type) {
    case T::TYPE_SINT8:
        appendInteger(out, static_cast<int>(p.s8Val));
        break;
    case T::TYPE_UINT8:
        appendInteger(out, static_cast<unsigned int>(p.u8Val));
        break;
    case T::TYPE_SINT16:
        appendInteger(out, static_cast<int>(p.s16Val));
        break;
    case T::TYPE_UINT16:
        appendInteger(out, static_cast<unsigned int>(p.u16Val));
        break;
    case T::TYPE_SINT32:
        appendInteger(out, p.s32Val);
        break;
    case T::TYPE_UINT32:
        appendInteger(out, p.u32Val);
        break;
    case T::TYPE_SINT64:
        appendInteger(out, p.s64Val);
        break;
    case T::TYPE_UINT64:
        appendInteger(out, p.u64Val);
        break;
    case T::TYPE_REAL32:
        appendReal(out, static_cast<double>(p.r32Val));
        break;
    case T::TYPE_REAL64:
        appendReal(out, p.r64Val);
        break;
    case T::TYPE_CHAR16:
        if (p.c16Val >= 32 && p.c16Val <= 126) {
            out += static_cast<char>(p.c16Val);
        } else {
            static const char HEX[] = "0123456789abcdef";
            const char text[6] = {'\\', 'u', HEX[(p.c16Val >> 12) & 15], HEX[(p.c16Val >> 8) & 15],
                                  HEX[(p.c16Val >> 4) & 15], HEX[p.c16Val & 15]};
            out.append(text, sizeof(text));
        }
        break;
    case T::TYPE_BOOLEAN:
        out += p.boolVal ? STR_TRUE : STR_FALSE;
        break;
    case T::TYPE_STRING:
        out += *reinterpret_cast<const String*>(p.strVal);
        break;
    case T::TYPE_DATETIME:
        out += reinterpret_cast<const DateTime*>(p.dtVal)->toString(0);
        break;
    case T::TYPE_REFERENCE:
        out += (*reinterpret_cast<const InstanceRef*>(p.objVal))->marshal();
        break;
    default:
        break;
    }
}

void Value::appendString(String& out) const
{
    if (!isAssigned())
        throwNoValue("toString()", __LINE__);
    if (!isArray()) {
        convertToString(out, payload, valType.getType());
        return;
    }
    const ValueArray& elements = *arr();
    if (elements.empty())
        return;
    out += '{';
    bool first = true;
    for (const Value& element : elements) {
        if (!first)
            out += ',';
        out += '[';
        element.appendString(out);
        out += ']';
        first = false;
    }
    out += '}';
}

Value::String Value::toString() const
{
    String out;
    appendString(out);
    return out;
}

}  // namespace com::vantor::pelk::tirsa::api
