// com::vantor::pelk::tirsa::api::Type: the CIM type of a Value, one byte.
// Array types are the element type with bit 7 set. Plain copyable values;
// char16 is one UCS-2 code unit.
#ifndef COM_VANTOR_PELK_TIRSA_API_TYPE_H
#define COM_VANTOR_PELK_TIRSA_API_TYPE_H

#include <cstdint>
#include <ostream>
#include <string>
#include <type_traits>

namespace com::vantor::pelk::tirsa::api {

class Type {
public:
    typedef std::string String;
    static const char* const CLASS_NAME;  // "Type"

    enum TypeE : uint8_t {
        TYPE_VOID = 0,
        TYPE_SINT8 = 5,
        TYPE_UINT8 = 6,
        TYPE_SINT16 = 9,
        TYPE_UINT16 = 10,
        TYPE_SINT32 = 13,
        TYPE_UINT32 = 14,
        TYPE_REAL32 = 15,
        TYPE_SINT64 = 17,
        TYPE_UINT64 = 18,
        TYPE_REAL64 = 19,
        TYPE_STRING = 65,
        TYPE_CHAR16 = 72,
        TYPE_DATETIME = 74,
        TYPE_REFERENCE = 75,
        TYPE_BOOLEAN = 80,
        TYPE_UNKNOWN = 81,
        TYPE_ARRAY = 128,
        TYPE_SINT8_ARRAY = 133,
        TYPE_UINT8_ARRAY = 134,
        TYPE_SINT16_ARRAY = 137,
        TYPE_UINT16_ARRAY = 138,
        TYPE_SINT32_ARRAY = 141,
        TYPE_UINT32_ARRAY = 142,
        TYPE_REAL32_ARRAY = 143,
        TYPE_SINT64_ARRAY = 145,
        TYPE_UINT64_ARRAY = 146,
        TYPE_REAL64_ARRAY = 147,
        TYPE_STRING_ARRAY = 193,
        TYPE_CHAR16_ARRAY = 200,
        TYPE_DATETIME_ARRAY = 202,
        TYPE_REFERENCE_ARRAY = 203,
        TYPE_BOOLEAN_ARRAY = 208
    };

    Type(TypeE type) : id(type) {}
    Type(const Type& other) = default;
    Type& operator=(const Type& other) = default;
    Type& operator=(TypeE type)
    {
        id = type;
        return *this;
    }

    bool operator==(const Type& other) const { return id == other.id; }
    bool operator!=(const Type& other) const { return id != other.id; }
    bool operator==(TypeE type) const { return id == type; }
    bool operator!=(TypeE type) const { return id != type; }
    friend bool operator==(TypeE l, const Type& r) { return r == l; }
    friend bool operator!=(TypeE l, const Type& r) { return r != l; }

    TypeE getType() const { return static_cast<TypeE>(id); }
    TypeE getBase() const { return baseType(getType()); }
    bool isArray() const { return isArray(getType()); }
    // The type name, "[]" after it for an array type ("UINT32[]").
    String toString() const;

    // The name of the code's low seven bits, "UNKNOWN" when none matches.
    static const char* typeName(TypeE type);
    static bool isArray(TypeE type) { return (type & TYPE_ARRAY) != 0; }
    static TypeE baseType(TypeE type) { return static_cast<TypeE>(type & 127); }
    static TypeE arrayType(TypeE type) { return static_cast<TypeE>((type & 0xff) | TYPE_ARRAY); }

private:
    uint8_t id;
};

std::ostream& operator<<(std::ostream& os, const Type& type);

class char16 {
    template <class N>
    using Plain = std::enable_if_t<std::is_same<N, uint16_t>::value || std::is_same<N, char>::value ||
                                   std::is_same<N, int>::value>;

public:
    char16() : val(0) {}
    char16(const char16& other) = default;
    char16(uint16_t code) : val(code) {}
    char16(char c) : val(static_cast<unsigned char>(c)) {}
    char16(int code) : val(static_cast<uint16_t>(code)) {}
    char16& operator=(const char16& other) = default;
    char16& operator=(uint16_t code)
    {
        val = code;
        return *this;
    }
    char16& operator=(char c)
    {
        val = static_cast<unsigned char>(c);
        return *this;
    }
    char16& operator=(int code)
    {
        val = static_cast<uint16_t>(code);
        return *this;
    }
    operator uint16_t() const { return val; }

    friend bool operator==(char16 l, char16 r) { return l.val == r.val; }
    friend bool operator!=(char16 l, char16 r) { return l.val != r.val; }
    friend bool operator<(char16 l, char16 r) { return l.val < r.val; }
    friend bool operator<=(char16 l, char16 r) { return l.val <= r.val; }
    friend bool operator>(char16 l, char16 r) { return l.val > r.val; }
    friend bool operator>=(char16 l, char16 r) { return l.val >= r.val; }
    // Against plain numbers and characters (uint16_t, char, int), both ways
    // round, so that no comparison is ambiguous with the conversion to
    // uint16_t.
    template <class N, class = Plain<N>>
    friend bool operator==(char16 l, N r) { return l.val == char16(r).val; }
    template <class N, class = Plain<N>>
    friend bool operator!=(char16 l, N r) { return l.val != char16(r).val; }
    template <class N, class = Plain<N>>
    friend bool operator<(char16 l, N r) { return l.val < char16(r).val; }
    template <class N, class = Plain<N>>
    friend bool operator<=(char16 l, N r) { return l.val <= char16(r).val; }
    template <class N, class = Plain<N>>
    friend bool operator>(char16 l, N r) { return l.val > char16(r).val; }
    template <class N, class = Plain<N>>
    friend bool operator>=(char16 l, N r) { return l.val >= char16(r).val; }
    template <class N, class = Plain<N>>
    friend bool operator==(N l, char16 r) { return r == l; }
    template <class N, class = Plain<N>>
    friend bool operator!=(N l, char16 r) { return r != l; }
    template <class N, class = Plain<N>>
    friend bool operator<(N l, char16 r) { return r > l; }
    template <class N, class = Plain<N>>
    friend bool operator<=(N l, char16 r) { return r >= l; }
    template <class N, class = Plain<N>>
    friend bool operator>(N l, char16 r) { return r < l; }
    template <class N, class = Plain<N>>
    friend bool operator>=(N l, char16 r) { return r <= l; }

    uint16_t val;
};

}  // namespace com::vantor::pelk::tirsa::api

#endif
