// The WHERE clause of the CQL compiler: boolean levels, comparisons, value
// expressions, function calls and literals, parsed top-down by splitting
// token lists at the weakest operator outside parentheses.
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <memory>
#include <stdexcept>

#include "com/vantor/pelk/bexl/sys/StackTrack.h"
#include "com/vantor/pelk/bexl/type/RegExp.h"
#include "com/vantor/pelk/bexl/type/StringOps.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/Session.h"
#include "com/vantor/pelk/tirsa/api/filt/Operators.h"
#include "CqlInternal.h"

namespace com::vantor::pelk::tirsa::api::filt::cql {

using bexl::sys::StackTrack;
using bexl::type::StringOps;
typedef Type T;

namespace {

bool isArrayMarker(const String& token)
{
    return equalsIgnoreCase(token, "ANY") || equalsIgnoreCase(token, "EVERY");
}

bool startsComparison(const String& token)
{
    return !token.empty() && (token[0] == '<' || token[0] == '=' || token[0] == '>');
}

// How a token moves the parenthesis depth of an arithmetic split: its
// leading "(" raise it, then the run of "(" or ")" at its end.
long depthChange(const String& token)
{
    size_t lead = 0;
    while (lead < token.size() && token[lead] == '(')
        ++lead;
    long change = static_cast<long>(lead);
    size_t end = token.size();
    while (end > lead && (token[end - 1] == '(' || token[end - 1] == ')'))
        --end;
    for (size_t i = end; i < token.size(); ++i)
        change += token[i] == '(' ? 1 : -1;
    return change;
}

// The index of the first of two operator tokens met at depth 0, or npos.
size_t findOperator(const TokenList& tokens, const char* a, const char* b)
{
    long depth = 0;
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (depth == 0 && (tokens[i] == a || tokens[i] == b))
            return i;
        depth += depthChange(tokens[i]);
    }
    return String::npos;
}

TokenList splitAtBlanks(const String& text)
{
    TokenList tokens;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
            ++i;
        const size_t start = i;
        while (i < text.size() && !std::isspace(static_cast<unsigned char>(text[i])))
            ++i;
        if (i > start)
            tokens.push_back(text.substr(start, i - start));
    }
    return tokens;
}

}  // namespace

// ---- boolean levels

ConstBooleanExpressionRef CqlQueryParser::processPredicateExpression(const TokenList& tokens) const
{
    StackTrack mark("processPredicateExpression()", "CqlPredicateParser", NAMESPACE_NAME, __LINE__);
    TokenList stripped;
    if (stripParens(tokens, stripped)) {
        const Nest paren(*this);
        return processOrExpression(stripped);
    }
    return processOrExpression(tokens);
}

ConstBooleanExpressionRef CqlQueryParser::processOrExpression(const TokenList& tokens) const
{
    std::vector<ConstBooleanExpressionRef> subs =
        extractBooleanSubexpressions(tokens, "OR", &CqlQueryParser::processAndExpression);
    if (subs.empty())
        bad("No expressions could be found in string " + reformExpression(tokens));
    if (subs.size() == 1)
        return subs.front();
    return ConstBooleanExpressionRef(new OrExpression(subs));
}

ConstBooleanExpressionRef CqlQueryParser::processAndExpression(const TokenList& tokens) const
{
    std::vector<ConstBooleanExpressionRef> subs =
        extractBooleanSubexpressions(tokens, "AND", &CqlQueryParser::processNotExpression);
    if (subs.empty())
        bad("No expressions could be found in string " + reformExpression(tokens));
    if (subs.size() == 1)
        return subs.front();
    return ConstBooleanExpressionRef(new AndExpression(subs));
}

std::vector<ConstBooleanExpressionRef> CqlQueryParser::extractBooleanSubexpressions(
    const TokenList& tokens, const char* word, BooleanLevel level) const
{
    std::vector<ConstBooleanExpressionRef> subs;
    TokenList current;
    long depth = 0;
    for (const String& token : tokens) {
        if (depth == 0 && equalsIgnoreCase(token, word)) {
            subs.push_back(processBooleanSubexpression(current, level));
            current.clear();
            continue;
        }
        if (!token.empty() && token[0] == '(') {
            size_t n = 0;
            while (n < token.size() && token[n] == '(')
                ++n;
            depth += static_cast<long>(n);
        } else if (!token.empty() && token.back() == ')') {
            size_t n = 0;
            while (n < token.size() && token[token.size() - 1 - n] == ')')
                ++n;
            depth -= static_cast<long>(n);
        }
        current.push_back(token);
    }
    if (!current.empty())
        subs.push_back(processBooleanSubexpression(current, level));
    return subs;
}

ConstBooleanExpressionRef CqlQueryParser::processBooleanSubexpression(const TokenList& tokens,
                                                                      BooleanLevel level) const
{
    if (tokens.empty())
        bad("Expected boolean expression not found");
    TokenList stripped;
    if (stripParens(tokens, stripped)) {
        const Nest paren(*this);
        return processPredicateExpression(stripped);
    }
    return (this->*level)(tokens);
}

ConstBooleanExpressionRef CqlQueryParser::processNotExpression(const TokenList& tokens) const
{
    StackTrack mark("processNotExpression()", "CqlPredicateParser", NAMESPACE_NAME, __LINE__);
    const bool negate = !tokens.empty() && equalsIgnoreCase(tokens.front(), "NOT");
    const TokenList rest(tokens.begin() + (negate ? 1 : 0), tokens.end());
    ConstBooleanExpressionRef result;
    {
        std::unique_ptr<Nest> not_;
        if (negate)
            not_.reset(new Nest(*this));
        TokenList stripped;
        if (stripParens(rest, stripped)) {
            const Nest paren(*this);
            result = processPredicateExpression(stripped);
        } else {
            result = processIsaExpression(rest);
            if (!result)
                result = processIsExpression(rest);
            if (!result)
                result = processCompareExpression(rest);
            if (!result)
                bad("Could not process subexpression " + reformExpression(rest));
        }
    }
    if (negate)
        return ConstBooleanExpressionRef(new NotExpression(result));
    return result;
}

ConstBooleanExpressionRef CqlQueryParser::processIsaExpression(const TokenList& tokens) const
{
    if (tokens.size() != 3 || !equalsIgnoreCase(tokens[1], "ISA"))
        return ConstBooleanExpressionRef();
    const ClassDef* cls = session.findClass(tokens[2], true);
    if (cls == nullptr)
        bad(tokens[2] + ", class not found");
    const ConstValueExpressionRef property(processProperty(tokens[0]));
    return ConstBooleanExpressionRef(new IsaExpression(property, cls));
}

ConstBooleanExpressionRef CqlQueryParser::processIsExpression(const TokenList& tokens) const
{
    if ((tokens.size() != 3 && tokens.size() != 4) || !equalsIgnoreCase(tokens[1], "IS"))
        return ConstBooleanExpressionRef();
    if (tokens.size() == 4 && !equalsIgnoreCase(tokens[2], "NOT"))
        return ConstBooleanExpressionRef();
    if (!equalsIgnoreCase(tokens.back(), "NULL"))
        return ConstBooleanExpressionRef();
    const ConstValueExpressionRef operand = processValueExpression(TokenList(1, tokens[0]));
    return ConstBooleanExpressionRef(new IsExpression(operand, tokens.size() == 4));
}

ConstBooleanExpressionRef CqlQueryParser::processCompareExpression(const TokenList& tokens) const
{
    StackTrack mark("processCompareExpression()", "CqlPredicateParser", NAMESPACE_NAME, __LINE__);
    const size_t n = tokens.size();
    size_t m = n;
    if (n > 0 && isArrayMarker(tokens[0]))
        m = 0;
    size_t o = n;
    TokenList left, right;
    for (size_t i = 0; i < n; ++i) {
        if (i == m)
            continue;
        const String& token = tokens[i];
        const bool isOperator =
            token.size() <= 4 && (equalsIgnoreCase(token, "LIKE") || startsComparison(token));
        if (!isOperator) {
            (o == n ? left : right).push_back(token);
            continue;
        }
        if (o != n)
            bad("Multiple comparison operators found in expression, " + reformExpression(tokens));
        o = i;
        if (startsComparison(token) && i + 1 < n && isArrayMarker(tokens[i + 1])) {
            if (m == 0)
                bad("Expression contains two array comparison tokens (ANY/EVERY), "
                    + reformExpression(tokens));
            m = o + 1;
        }
    }
    if (left.empty() || right.empty())
        bad("Invalid comparison expression, " + reformExpression(tokens));
    const ConstValueExpressionRef l = processValueExpression(left);
    const ConstValueExpressionRef r = processValueExpression(right);
    const String& op = tokens[o];
    const bool swap = m == o + 1;
    const ConstValueExpressionRef& a = swap ? r : l;
    const ConstValueExpressionRef& b = swap ? l : r;
    ConstCompareExpressionRef cmp;
    if (op == "=")
        cmp = new EqualComparison(a, b);
    else if (op == "<>")
        cmp = new NotEqualComparison(a, b);
    else if (op == "<")
        cmp = swap ? static_cast<CompareExpression*>(new GreaterThanComparison(a, b))
                   : new LessThanComparison(a, b);
    else if (op == "<=")
        cmp = swap ? static_cast<CompareExpression*>(new GreaterThanEqualComparison(a, b))
                   : new LessThanEqualComparison(a, b);
    else if (op == ">")
        cmp = swap ? static_cast<CompareExpression*>(new LessThanComparison(a, b))
                   : new GreaterThanComparison(a, b);
    else if (op == ">=")
        cmp = swap ? static_cast<CompareExpression*>(new LessThanEqualComparison(a, b))
                   : new GreaterThanEqualComparison(a, b);
    else if (equalsIgnoreCase(op, "LIKE")) {
        const ConstantValue* pattern = dynamic_cast<const ConstantValue*>(r.get());
        if (pattern == nullptr)
            bad("Right side for operator LIKE in expression must be constant "
                + reformExpression(tokens));
        if (pattern->getValue().getType() != T::TYPE_STRING)
            bad("Right side for operator LIKE in expression must be type string. Type found: "
                + pattern->getValue().getType().toString() + ", " + reformExpression(tokens));
        try {
            if (!likePatternBounded(pattern->getValue().getString()))
                throw std::invalid_argument("unbounded pattern");
            const bexl::type::RegExp trial(pattern->getValue().getString());
        } catch (const std::exception&) {
            bad("Right side for operator LIKE in expression is invalid, " + reformExpression(tokens));
        }
        cmp = new LikeComparison(l, r);
    } else {
        bad("Invalid comparison expression, " + reformExpression(tokens));
    }
    if (m == n)
        return ConstBooleanExpressionRef(cmp);
    if (equalsIgnoreCase(tokens[m], "ANY"))
        return ConstBooleanExpressionRef(new AnyExpression(cmp));
    return ConstBooleanExpressionRef(new EveryExpression(cmp));
}

bool CqlQueryParser::isBooleanExpression(const TokenList& tokens)
{
    static const char* const words[] = {"OR", "AND", "NOT", "ISA", ">", "<",
                                        ">=", "<=", "=",   "<>"};
    TokenList stripped;
    const TokenList& walk = stripParens(tokens, stripped) ? stripped : tokens;
    long depth = 0;
    for (const String& token : walk) {
        if (depth == 0 && token.size() <= 3)
            for (const char* w : words)
                if (token == w)
                    return true;
        for (char c : token)
            depth += c == '(' ? 1 : c == ')' ? -1 : 0;
    }
    return false;
}

// ---- value expressions

ConstValueExpressionRef CqlQueryParser::processValueExpression(const TokenList& tokens) const
{
    StackTrack mark("processValueExpression()", "CqlValueExpressionParser", NAMESPACE_NAME,
                    __LINE__);
    TokenList stripped;
    if (stripParens(tokens, stripped)) {
        const Nest paren(*this);
        return processArithmeticExpression(stripped);
    }
    return processArithmeticExpression(tokens);
}

ConstValueExpressionRef CqlQueryParser::processArithmeticExpression(const TokenList& tokens) const
{
    if (tokens.empty())
        bad("Expected value expression not found");
    const size_t at = findOperator(tokens, "+", "-");
    if (at == 0)
        bad("Unexpected operator at beginning of expression " + reformExpression(tokens));
    if (at == String::npos || at + 1 == tokens.size())
        return processArithmeticTerm(TokenList(tokens.begin(), tokens.begin() + std::min(at, tokens.size())));
    const Nest chain(*this);
    const ConstValueExpressionRef l = processValueSubexpression(
        TokenList(tokens.begin(), tokens.begin() + at), &CqlQueryParser::processArithmeticTerm);
    const ConstValueExpressionRef r = processValueSubexpression(
        TokenList(tokens.begin() + at + 1, tokens.end()), &CqlQueryParser::processArithmeticExpression);
    if (tokens[at] == "+")
        return ConstValueExpressionRef(new AdditionOperation(l, r));
    return ConstValueExpressionRef(new SubtractionOperation(l, r));
}

ConstValueExpressionRef CqlQueryParser::processArithmeticTerm(const TokenList& tokens) const
{
    if (tokens.empty())
        bad("Expected value expression not found");
    const size_t at = findOperator(tokens, "*", "/");
    if (at == 0)
        bad("Unexpected operator at beginning of expression " + reformExpression(tokens));
    if (at == String::npos || at + 1 == tokens.size())
        return processArithmeticFactor(TokenList(tokens.begin(), tokens.begin() + std::min(at, tokens.size())));
    const Nest chain(*this);
    const ConstValueExpressionRef l = processValueSubexpression(
        TokenList(tokens.begin(), tokens.begin() + at), &CqlQueryParser::processArithmeticFactor);
    const ConstValueExpressionRef r = processValueSubexpression(
        TokenList(tokens.begin() + at + 1, tokens.end()), &CqlQueryParser::processArithmeticTerm);
    if (tokens[at] == "*")
        return ConstValueExpressionRef(new MultiplicationOperation(l, r));
    return ConstValueExpressionRef(new DivisionOperation(l, r));
}

ConstValueExpressionRef CqlQueryParser::processValueSubexpression(const TokenList& tokens,
                                                                  ValueLevel level) const
{
    if (tokens.empty())
        bad("Expected value expression not found");
    TokenList stripped;
    if (stripParens(tokens, stripped)) {
        const Nest paren(*this);
        return processValueExpression(stripped);
    }
    return (this->*level)(tokens);
}

ConstValueExpressionRef CqlQueryParser::processArithmeticFactor(const TokenList& tokens) const
{
    StackTrack mark("processArithmeticFactor()", "CqlValueExpressionParser", NAMESPACE_NAME,
                    __LINE__);
    if (tokens.empty() || tokens.back().empty())
        bad("Expected value expression not found");
    const char last = tokens.back().back();
    if (last == ')')
        return processCqlFunction(tokens);
    if (last == '\'')
        return processStringLiteral(reformExpression(tokens));
    if (last == ']')
        return ConstValueExpressionRef(processProperty(reformExpression(tokens)));
    const String& first = tokens.front();
    if (!first.empty() && first[0] == '\'')
        bad(reformExpression(tokens) + ", quote mismatch in string literal");
    if (tokens.size() > 1)
        bad("Unrecognized CQL arithmetic factor " + reformExpression(tokens));
    if (first[0] == '.')
        return processNumericLiteral(first);
    if (!std::isdigit(static_cast<unsigned char>(first[0]))) {
        if (equalsIgnoreCase(first, "TRUE"))
            return ConstValueExpressionRef(new ConstantValue(Value(true, T::TYPE_BOOLEAN)));
        if (equalsIgnoreCase(first, "FALSE"))
            return ConstValueExpressionRef(new ConstantValue(Value(false, T::TYPE_BOOLEAN)));
        return ConstValueExpressionRef(processProperty(first));
    }
    const ConstValueExpressionRef dt = processDateTimeLiteral(first);
    if (dt)
        return dt;
    return processNumericLiteral(first);
}

ConstValueExpressionRef CqlQueryParser::processCqlFunction(const TokenList& tokens) const
{
    StackTrack mark("processCqlFunction()", "CqlValueExpressionParser", NAMESPACE_NAME, __LINE__);
    const String s = reformExpression(tokens);
    const size_t open = s.find('(');
    if (open == String::npos || open == 0)
        bad(s + ", invalid CQL function declaration");
    // A call recurses through four routines per level: it counts four.
    const Nest call(*this, 4);
    String name = StringOps::trimWS(s.substr(0, open));
    const String args = StringOps::trimWS(s.substr(open + 1, s.size() - open - 2));
    ValueExpressionVector parameters;
    size_t start = 0;
    while (start <= args.size()) {
        size_t comma = args.find(',', start);
        if (comma == String::npos)
            comma = args.size();
        const TokenList piece = splitAtBlanks(args.substr(start, comma - start));
        start = comma + 1;
        if (piece.empty())
            continue;
        if (isBooleanExpression(piece))
            parameters.push_back(ConstValueExpressionRef(
                new BooleanValueContainer(processPredicateExpression(piece))));
        else
            parameters.push_back(processValueExpression(piece));
    }
    StringOps::toLower(name);
    const std::map<String, FunctionFactory>& registered = FunctionRegistrar::functionFactoryMap();
    const auto found = registered.find(name);
    if (found == registered.end())
        bad("Unrecognized or unsupported CQL function " + name);
    const ConstFunctionExpressionRef made = found->second(parameters);
    if (!made)
        bad("Invalid argument list for CQL function " + name);
    return ConstValueExpressionRef(made.get());
}

// ---- literals

ConstValueExpressionRef CqlQueryParser::processStringLiteral(const String& token)
{
    if (token.size() < 2 || token.front() != '\'' || token.back() != '\'')
        throw_bad_query(token, "Mismatched quotes in literal string token");
    return ConstValueExpressionRef(
        new ConstantValue(Value(token.substr(1, token.size() - 2), T::TYPE_STRING)));
}

ConstValueExpressionRef CqlQueryParser::processNumericLiteral(const String& token)
{
    bool point = false;
    for (char c : token) {
        if (c == '.') {
            if (point)
                throw_bad_query(token, "Malformed floating point literal");
            point = true;
        } else if (!std::isdigit(static_cast<unsigned char>(c))) {
            throw_bad_query(token, "Unexpected character found in numeric literal");
        }
    }
    if (point) {
        if (token.size() == 1)
            throw_bad_query(token, "Malformed floating point literal");
        const double v = std::strtod(token.c_str(), nullptr);
        return ConstValueExpressionRef(new ConstantValue(Value(v, T::TYPE_REAL64)));
    }
    Value::uint64 v = 0;
    const auto res = std::from_chars(token.data(), token.data() + token.size(), v);
    if (res.ec != std::errc() || res.ptr != token.data() + token.size())
        throw_bad_query(token, "Numeric literal out of range");
    return ConstValueExpressionRef(new ConstantValue(Value(v, T::TYPE_UINT64)));
}

ConstValueExpressionRef CqlQueryParser::processDateTimeLiteral(const String& token)
{
    const size_t dot = token.find('.');
    if (dot == String::npos)
        return ConstValueExpressionRef();
    const size_t colon = token.find(':'), plus = token.find('+'), minus = token.find('-');
    const bool after = (colon != String::npos && colon > dot) || (plus != String::npos && plus > dot)
                       || (minus != String::npos && minus > dot);
    if (!after)
        return ConstValueExpressionRef();
    return ConstValueExpressionRef(new ConstantValue(Value(DateTime(token), T::TYPE_DATETIME)));
}

}  // namespace com::vantor::pelk::tirsa::api::filt::cql
