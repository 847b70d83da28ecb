// com::vantor::pelk::bexl::type::StringOps: case-insensitive comparison and
// in-place string edits; StringLessIgnoreCase orders the case-insensitive
// maps and sets of the object layer. Reentrant; the lower-case table is
// built once and only read afterwards.
#ifndef COM_VANTOR_PELK_BEXL_TYPE_STRINGOPS_H
#define COM_VANTOR_PELK_BEXL_TYPE_STRINGOPS_H

#include <cstddef>

#include "CI_String.h"
#include "com/vantor/pelk/bexl/type/BasicTypes.h"

namespace com::vantor::pelk::bexl::type {

class StringOps {
public:
    // Negative, 0 or positive; a proper prefix sorts first. Null sorts
    // before any text.
    static int compareIgnoreCase(const char* l, const char* r);
    static int compareIgnoreCase(const String& l, const String& r);
    // Equal for strings compareIgnoreCase calls equal (every byte counts).
    static std::size_t hashIgnoreCase(const String& s);

    // target (null stays null).
    static char* replace(char* target, char search, char replacement);
    static String& replace(String& target, char search, char replacement);
    // Left to right, never rescanning inserted text.
    static String& replace(String& target, const String& search, const String& replacement);

    // Both drop anything after a NUL.
    static String& toLower(String& s);
    static String& toUpper(String& s);

    static String trimWS(const String& s);
    // Trims in place; the first non-space character, or null for null.
    static char* trimWS(char* s);

    // The text as a log line may hold it: control bytes (and any byte of
    // also) as \xHH with upper-case digits, the rest as it stands.
    static String escapeControls(const String& s, const char* also = "");

    static CI_String convBexlStrToCIString(const String& s);
    static String convCIStringToBexlStr(const CI_String& s);

    StringOps() = delete;
};

struct StringLessIgnoreCase {
    bool operator()(const String& l, const String& r) const
    {
        return StringOps::compareIgnoreCase(l, r) < 0;
    }
};

}  // namespace com::vantor::pelk::bexl::type

#endif
