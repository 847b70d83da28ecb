#include "ContentNegotiation.h"

#include <cstddef>
#include <string_view>

namespace tavra {

const char* const ContentNegotiation::ATOM_MEDIA_TYPE = "application/atom+xml";
const char* const ContentNegotiation::JSON_MEDIA_TYPE = "application/json";
const char* const ContentNegotiation::WRITTEN_TYPES = "application/atom+xml and application/json";

namespace {

// How the header takes one media type: the weight (thousandths) of the most
// specific range that matches it, -1 when none does; specificity 0 for
// "*/*", 1 for "type/*", 2 for the type itself; order: the range's place.
struct Match {
    int weight = -1;
    int specificity = -1;
    std::size_t order = 0;
};

std::string_view trimmed(std::string_view text)
{
    const char* const blanks = " \t";
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return std::string_view();
    return text.substr(first, text.find_last_not_of(blanks) + 1 - first);
}

bool sameIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
        const char y = b[i] >= 'A' && b[i] <= 'Z' ? static_cast<char>(b[i] - 'A' + 'a') : b[i];
        if (x != y)
            return false;
    }
    return true;
}

// A qvalue: "0" with up to three decimals, or "1" with up to three zeros.
bool readWeight(std::string_view text, int& weight)
{
    if (text.empty() || (text[0] != '0' && text[0] != '1'))
        return false;
    weight = text[0] == '1' ? 1000 : 0;
    if (text.size() == 1)
        return true;
    if (text[1] != '.' || text.size() > 5)
        return false;
    int scale = 100;
    for (std::size_t i = 2; i < text.size(); ++i, scale /= 10) {
        const char c = text[i];
        if (c < '0' || c > '9' || (weight == 1000 && c != '0'))
            return false;
        weight += (c - '0') * scale;
    }
    return true;
}

// The weight of one range's parameters; false when its "q" is no qvalue.
bool weightOf(std::string_view parameters, int& weight)
{
    weight = 1000;
    while (!parameters.empty()) {
        const std::size_t semicolon = parameters.find(';');
        const std::string_view parameter = trimmed(parameters.substr(0, semicolon));
        parameters = semicolon == std::string_view::npos ? std::string_view() : parameters.substr(semicolon + 1);
        if (parameter.size() < 2 || (parameter[0] != 'q' && parameter[0] != 'Q') ||
            trimmed(parameter.substr(1)).substr(0, 1) != "=")
            continue;
        const std::string_view value = trimmed(trimmed(parameter.substr(1)).substr(1));
        if (!readWeight(value, weight))
            return false;
    }
    return true;
}

Match matchOf(const WXNString& header, std::string_view mediaType)
{
    const std::size_t slash = mediaType.find('/');
    const std::string_view type = mediaType.substr(0, slash);
    const std::string_view subtype = mediaType.substr(slash + 1);
    std::string_view rest(header.isNull() ? "" : header.data(), header.length());
    Match best;
    for (std::size_t order = 0; !rest.empty(); ++order) {
        const std::size_t comma = rest.find(',');
        const std::string_view element = rest.substr(0, comma);
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        const std::size_t semicolon = element.find(';');
        const std::string_view range = trimmed(element.substr(0, semicolon));
        const std::size_t rangeSlash = range.find('/');
        if (rangeSlash == std::string_view::npos)
            continue;
        const std::string_view rangeType = range.substr(0, rangeSlash);
        const std::string_view rangeSubtype = range.substr(rangeSlash + 1);
        int specificity;
        if (rangeType == "*" && rangeSubtype == "*")
            specificity = 0;
        else if (!sameIgnoringCase(rangeType, type))
            continue;
        else if (rangeSubtype == "*")
            specificity = 1;
        else if (sameIgnoringCase(rangeSubtype, subtype))
            specificity = 2;
        else
            continue;
        int weight;
        if (specificity <= best.specificity ||
            !weightOf(semicolon == std::string_view::npos ? std::string_view() : element.substr(semicolon + 1),
                      weight))
            continue;
        best = Match{weight, specificity, order};
    }
    return best;
}

}  // namespace

TavraHttpRequest::RESOURCE_REPRESENTATION ContentNegotiation::byContentType(
    const WXNString* contentType)
{
    return contentType != nullptr && contentType->contains(JSON_MEDIA_TYPE, 0)
               ? TavraHttpRequest::JSON
               : TavraHttpRequest::ATOM;
}

bool ContentNegotiation::accepts(const WXNString* accept, const char* mediaType)
{
    return accept == nullptr || matchOf(*accept, mediaType).weight > 0;
}

bool ContentNegotiation::choose(const WXNString* accept, const WXNString* contentType,
                                TavraHttpRequest::RESOURCE_REPRESENTATION& chosen)
{
    if (accept == nullptr) {
        chosen = byContentType(contentType);
        return true;
    }
    const Match atom = matchOf(*accept, ATOM_MEDIA_TYPE);
    const Match json = matchOf(*accept, JSON_MEDIA_TYPE);
    const bool atomTaken = atom.weight > 0;
    const bool jsonTaken = json.weight > 0;
    if (!atomTaken && !jsonTaken)
        return false;
    if (atomTaken != jsonTaken)
        chosen = atomTaken ? TavraHttpRequest::ATOM : TavraHttpRequest::JSON;
    else if (atom.weight != json.weight)
        chosen = atom.weight > json.weight ? TavraHttpRequest::ATOM : TavraHttpRequest::JSON;
    else if (atom.specificity != json.specificity)
        chosen = atom.specificity > json.specificity ? TavraHttpRequest::ATOM : TavraHttpRequest::JSON;
    else if (atom.specificity == 2)
        chosen = atom.order < json.order ? TavraHttpRequest::ATOM : TavraHttpRequest::JSON;
    else
        chosen = byContentType(contentType);
    return true;
}

}  // namespace tavra
