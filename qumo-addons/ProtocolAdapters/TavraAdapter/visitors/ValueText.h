// tavra::visitors::ValueText: the text of a value as its toString gives it,
// made without a string stream for the kinds every feed entry carries
// (string, datetime, boolean, the 16-, 32- and 64-bit integers of the value
// model's shared types). Any other value is read through toString.
#ifndef TAVRA_VISITORS_VALUETEXT_H
#define TAVRA_VISITORS_VALUETEXT_H

#include <string>

class IWexaValue;

namespace tavra {
namespace visitors {

class ValueText {
public:
    // Appends the value's text to out.
    static void append(const IWexaValue& value, std::string& out);
    static std::string of(const IWexaValue& value);

private:
    ValueText() = delete;
};

}  // namespace visitors
}  // namespace tavra

#endif
