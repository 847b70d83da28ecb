// The comparison operators: value equality, the ordering of Value and the
// LIKE match of a regular expression.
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

bool likePatternBounded(const String& pattern)
{
    // Per open group: whether it holds a bound.
    std::vector<bool> groups;
    bool lastHeldBound = false;  // the group just closed
    bool afterAtom = false, afterDup = false;
    for (size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        bool closedGroup = false;
        switch (c) {
        case '\\':
            ++i;
            afterAtom = true;
            afterDup = false;
            continue;
        case '[': {
            // A bracket expression: "]" right after "[" or "[^" is literal.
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
            i = j;
            afterAtom = true;
            afterDup = false;
            continue;
        }
        case '(':
            groups.push_back(false);
            afterAtom = afterDup = false;
            continue;
        case ')':
            if (!groups.empty()) {
                lastHeldBound = groups.back();
                groups.pop_back();
                if (lastHeldBound && !groups.empty())
                    groups.back() = true;
            }
            closedGroup = true;
            break;
        case '*':
        case '+':
        case '?':
            if (afterDup)
                return false;
            afterDup = true;
            afterAtom = false;
            continue;
        case '{': {
            if (afterDup)
                return false;
            const size_t end = pattern.find('}', i);
            if (end == String::npos)
                return true;  // the compiler rejects it
            unsigned long bound = 0;
            for (size_t j = i + 1; j < end; ++j)
                if (pattern[j] >= '0' && pattern[j] <= '9') {
                    bound = bound * 10 + static_cast<unsigned long>(pattern[j] - '0');
                    if (bound > 255)
                        return false;
                }
            if (lastHeldBound && !afterAtom)
                return false;
            if (!groups.empty())
                groups.back() = true;
            i = end;
            afterDup = true;
            afterAtom = false;
            continue;
        }
        default:
            break;
        }
        afterAtom = !closedGroup;
        afterDup = false;
        if (!closedGroup)
            lastHeldBound = false;
    }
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
