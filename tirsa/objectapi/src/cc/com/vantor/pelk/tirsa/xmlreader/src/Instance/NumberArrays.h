// The arrays of numbers the simulated array's methods take. A NULL element
// is no number: the call is refused at its place, in the words the
// protocols' readers refuse an empty element with, where reading it would
// fail the call with a lookup error. Header only, no state.
#ifndef COM_VANTOR_PELK_TIRSA_XMLREADER_NUMBERARRAYS_H
#define COM_VANTOR_PELK_TIRSA_XMLREADER_NUMBERARRAYS_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/Type.h"
#include "com/vantor/pelk/tirsa/api/Value.h"

namespace com::vantor::pelk::tirsa::xmlreader {

// What an element of an array of whole numbers takes, as a client is told
// it.
inline std::string numberWords(api::Type::TypeE base)
{
    static const struct {
        api::Type::TypeE type;
        const char* words;
    } WORDS[] = {
        {api::Type::TYPE_UINT8, "a whole number from 0 to 255 (uint8)"},
        {api::Type::TYPE_SINT8, "a whole number from -128 to 127 (sint8)"},
        {api::Type::TYPE_UINT16, "a whole number from 0 to 65535 (uint16)"},
        {api::Type::TYPE_SINT16, "a whole number from -32768 to 32767 (sint16)"},
        {api::Type::TYPE_UINT32, "a whole number from 0 to 4294967295 (uint32)"},
        {api::Type::TYPE_SINT32, "a whole number from -2147483648 to 2147483647 (sint32)"},
        {api::Type::TYPE_UINT64, "a whole number from 0 to 18446744073709551615 (uint64)"},
        {api::Type::TYPE_SINT64, "a whole number from -9223372036854775808 to 9223372036854775807 (sint64)"},
    };
    for (const auto& w : WORDS)
        if (w.type == base)
            return w.words;
    return std::string("a value of the type ") + api::Type::typeName(base);
}

// The array a method was given for the parameter, every element a number;
// a NULL element is refused with INVALID_PARAMETER naming the parameter
// and the element's index. A scalar stands for itself.
inline const api::Value& numbersGiven(const api::Value& given, const char* parameter)
{
    if (!given.isArray())
        return given;
    const api::Value::ValueArray& elements = given.getArray();
    for (std::size_t i = 0; i < elements.size(); ++i) {
        if (!elements[i].isNull())
            continue;
        throw api::Exception(0, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_INVALID_PARAMETER, 0, 0,
                             std::string("Parameter '") + parameter + "' cannot take NULL at index " +
                                 std::to_string(i) + ": it takes an array, each element " +
                                 numberWords(api::Type::baseType(given.getType().getType())) + ".");
    }
    return given;
}

}  // namespace com::vantor::pelk::tirsa::xmlreader

#endif
