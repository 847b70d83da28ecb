// tavra::visitors::ValueText: the text of a value as its toString gives it,
// made without a string stream for the kinds every feed entry carries
// (string, datetime, boolean, the 16-, 32- and 64-bit integers of the value
// model's shared types). Any other value is read through toString.
#ifndef TAVRA_VISITORS_VALUETEXT_H
#define TAVRA_VISITORS_VALUETEXT_H

#include <cstddef>
#include <optional>
#include <string>

#include "WXNSmrPtr.h"

class IWexaType;
class IWexaValue;

namespace tavra {
namespace visitors {

class ValueText {
public:
    // Appends the value's text to out.
    static void append(const IWexaValue& value, std::string& out);
    static std::string of(const IWexaValue& value);
    // Appends the text toString gives when it can be told without it
    // (nothing appended for an unassigned value); false, with out as it
    // was or longer, when only toString can tell.
    static bool quick(const IWexaValue& value, std::string& out);
    // The text of a string value, in place (up to a NUL, as toString
    // reads it); false for any other value or when only toString can tell.
    static bool stringView(const IWexaValue& value, const char*& data, std::size_t& length);
    // The same with all the bytes the value holds, a NUL and what follows
    // it included: for a caller whose own scan of the text stops at a NUL
    // anyway, so that the text is read once (cut it with cutAtNul).
    static bool storedStringView(const IWexaValue& value, const char*& data, std::size_t& length);
    // length cut at the first NUL of the length bytes at data.
    static std::size_t cutAtNul(const char* data, std::size_t length);
    // Where typeOf keeps a type it had to ask for; left empty otherwise, so
    // that the common case makes no counted pointer (an empty one
    // allocates).
    typedef std::optional<WXNSmrPtr<IWexaType> > HeldType;
    // The value's type, null for none. The shared value class's own is read
    // in place; any other value's is held in held. Feeds read the shared
    // types on several threads at once, and a counted copy of one would
    // make the threads contend for its count.
    static const IWexaType* typeOf(const IWexaValue& value, HeldType& held);
    // Whether type is the datetime type (by name for one not shared).
    static bool isDatetime(const IWexaType& type);
    // One of the model's own types of single values other than datetime:
    // string, boolean, the integers, the reals, char16.
    static bool isPlainScalar(const IWexaType* type);

private:
    ValueText() = delete;
};

}  // namespace visitors
}  // namespace tavra

#endif
