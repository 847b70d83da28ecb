// The comparison operators: value equality, the ordering of Value and the
// LIKE match of a regular expression.
#include <algorithm>
#include <exception>
#include <vector>

#include "com/vantor/pelk/bexl/type/RegExp.h"
#include "com/vantor/pelk/tirsa/api/filt/Operators.h"

namespace com::vantor::pelk::tirsa::api::filt {

namespace {

bool equal(const Value& lhs, const Value& rhs)
{
    return lhs == rhs;
}
bool notEqual(const Value& lhs, const Value& rhs)
{
    return !(lhs == rhs);
}
bool lessThan(const Value& lhs, const Value& rhs)
{
    return lhs.compare(rhs) < 0;
}
bool lessThanEqual(const Value& lhs, const Value& rhs)
{
    return lhs.compare(rhs) <= 0;
}
bool greaterThan(const Value& lhs, const Value& rhs)
{
    return lhs.compare(rhs) > 0;
}
bool greaterThanEqual(const Value& lhs, const Value& rhs)
{
    return lhs.compare(rhs) >= 0;
}
bool like(const Value& lhs, const Value& rhs)
{
    return likeMatch(lhs, rhs);
}

}  // namespace

String likePattern(const String& pattern)
{
    static const char* const any = ".*";
    String out;
    out.reserve(pattern.size() + 4);
    if (pattern.compare(0, 1, "^") != 0 && pattern.compare(0, 2, any) != 0)
        out = any;
    out += pattern;
    bool open = pattern.empty() || pattern.back() != '$';
    if (!open) {
        size_t slashes = 0;
        for (size_t i = pattern.size() - 1; i > 0 && pattern[i - 1] == '\\'; --i)
            ++slashes;
        open = slashes % 2 == 1;
    }
    if (open)
        out += any;
    return out;
}

namespace {

// The most copies of one element a bound may ask for.
const unsigned long MAX_BOUND = 255;
// The most nodes the compiled expression may hold per character of the
// pattern: the duplications of the compiler multiply along nested bounds.
const unsigned long MAX_NODES_PER_CHAR = 255;

// The end of the bracket expression that opens at i (the position of its
// last character), or the pattern's size when it is not closed.
size_t bracketEnd(const String& pattern, size_t i)
{
    // "]" right after "[" or "[^" is literal.
    size_t j = i + 1;
    if (j < pattern.size() && pattern[j] == '^')
        ++j;
    if (j < pattern.size() && pattern[j] == ']')
        ++j;
    while (j < pattern.size() && pattern[j] != ']') {
        if (pattern[j] == '[' && j + 1 < pattern.size()
            && (pattern[j + 1] == ':' || pattern[j + 1] == '.' || pattern[j + 1] == '=')) {
            const size_t end = pattern.find(String(1, pattern[j + 1]) + "]", j + 2);
            j = end == String::npos ? pattern.size() : end + 2;
            continue;
        }
        ++j;
    }
    return j;
}

// Reads the interval "{m}", "{m,}", "{m,n}" or "{,n}" that opens at i: the
// copies of the element it compiles to (m + 1 for "{m,}", the copies and a
// repetition) in copies and its closing brace in end; false when the text
// is no interval.
bool readInterval(const String& pattern, size_t i, unsigned long& copies, size_t& end, bool& tooLarge)
{
    unsigned long low = 0, high = 0;
    bool haveLow = false, haveHigh = false, comma = false;
    tooLarge = false;
    size_t j = i + 1;
    for (; j < pattern.size() && pattern[j] != '}'; ++j) {
        const char c = pattern[j];
        if (c == ',' && !comma) {
            comma = true;
            continue;
        }
        if (c < '0' || c > '9')
            return false;
        unsigned long& n = comma ? high : low;
        (comma ? haveHigh : haveLow) = true;
        n = n * 10 + static_cast<unsigned long>(c - '0');
        if (n > MAX_BOUND) {
            tooLarge = true;
            n = MAX_BOUND + 1;
        }
    }
    if (j >= pattern.size() || (!haveLow && !haveHigh))
        return false;
    end = j;
    copies = !comma ? low : haveHigh ? std::max(low, high) : low + 1;
    return true;
}

}  // namespace

bool likePatternBounded(const String& pattern)
{
    struct Level {
        unsigned long nodes = 0;  // of the level so far, every alternative
        unsigned long last = 0;   // of the element a duplication applies to
        bool afterDup = false;
    };
    const unsigned long limit = MAX_NODES_PER_CHAR * std::max<size_t>(pattern.size(), 1);
    std::vector<Level> levels(1);
    const auto atom = [&levels](unsigned long nodes) {
        Level& here = levels.back();
        here.nodes += nodes;
        here.last = nodes;
        here.afterDup = false;
    };
    for (size_t i = 0; i < pattern.size(); ++i) {
        Level& here = levels.back();
        const char c = pattern[i];
        switch (c) {
        case '\\':
            // A back-reference makes matching exponential in the text.
            if (i + 1 < pattern.size() && pattern[i + 1] >= '1' && pattern[i + 1] <= '9')
                return false;
            ++i;
            atom(1);
            break;
        case '[':
            i = bracketEnd(pattern, i);
            atom(1);
            break;
        case '(':
            levels.emplace_back();
            break;
        case ')':
            if (levels.size() > 1) {
                const unsigned long inner = std::max<unsigned long>(levels.back().nodes, 1);
                levels.pop_back();
                atom(inner);
            } else {
                atom(1);
            }
            break;
        case '|':
            here.last = 0;
            here.afterDup = false;
            break;
        case '*':
        case '?':
        case '+':
            // Duplications in a row are undefined in extended expressions.
            if (here.afterDup)
                return false;
            // "x+" compiles as "xx*".
            if (c == '+')
                here.nodes += here.last;
            here.afterDup = true;
            break;
        case '{': {
            unsigned long copies = 0;
            size_t end = 0;
            bool tooLarge = false;
            if (!readInterval(pattern, i, copies, end, tooLarge)) {
                atom(1);
                break;
            }
            if (tooLarge || here.afterDup)
                return false;
            if (copies > 1)
                here.nodes += here.last * (copies - 1);
            here.afterDup = true;
            i = end;
            break;
        }
        default:
            atom(1);
            break;
        }
        if (levels.back().nodes > limit)
            return false;
    }
    // Groups left open: the compiler refuses the pattern.
    return true;
}

bool likeMatch(const Value& lhs, const Value& rhs)
{
    if (lhs.getType() != Type::TYPE_STRING)
        return false;
    const String& pattern = rhs.getString();
    if (pattern.empty())
        return false;
    const String& text = lhs.getString();
    if (!likePatternBounded(pattern))
        return false;
    try {
        const bexl::type::RegExp re(likePattern(pattern));
        return re.matches(text);
    } catch (const std::exception&) {
        return false;
    }
}

#define FILT_COMPARISON(Name, function)                                                     \
    Name::Name(const ConstValueExpressionRef& lhs, const ConstValueExpressionRef& rhs)     \
        : CompareExpression(lhs, rhs, &function)                                           \
    {                                                                                       \
    }
FILT_COMPARISON(EqualComparison, equal)
FILT_COMPARISON(NotEqualComparison, notEqual)
FILT_COMPARISON(LessThanComparison, lessThan)
FILT_COMPARISON(LessThanEqualComparison, lessThanEqual)
FILT_COMPARISON(GreaterThanComparison, greaterThan)
FILT_COMPARISON(GreaterThanEqualComparison, greaterThanEqual)
#undef FILT_COMPARISON

LikeComparison::LikeComparison(const ConstValueExpressionRef& lhs,
                               const ConstValueExpressionRef& rhs)
    : CompareExpression(lhs, rhs, &like), state(DYNAMIC)
{
    const ConstantValue* constant = dynamic_cast<const ConstantValue*>(rhs.get());
    if (constant == nullptr || constant->getValue().getType() != Type::TYPE_STRING
        || constant->getValue().isNull())
        return;
    const String& pattern = constant->getValue().getString();
    if (pattern.empty()) {
        state = EMPTY;
        return;
    }
    if (!likePatternBounded(pattern)) {
        state = INVALID;
        return;
    }
    try {
        compiled.reset(new bexl::type::RegExp(likePattern(pattern)));
        state = COMPILED;
    } catch (const std::exception&) {
        state = INVALID;
    }
}

LikeComparison::~LikeComparison() = default;

bool LikeComparison::compareSame(const Value& l, const Value& r) const
{
    switch (state) {
    case DYNAMIC:
        return likeMatch(l, r);
    case EMPTY:
        return false;
    default:
        break;
    }
    if (l.getType() != Type::TYPE_STRING)
        return false;
    const String& text = l.getString();
    return state == COMPILED && compiled->matches(text);
}

}  // namespace com::vantor::pelk::tirsa::api::filt
