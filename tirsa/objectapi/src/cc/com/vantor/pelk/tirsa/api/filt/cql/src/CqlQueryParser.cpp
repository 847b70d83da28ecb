// The statement level of the CQL compiler: the tokenizer, the SELECT list,
// the FROM clause, property references and the error convention.
#include "com/vantor/pelk/tirsa/api/filt/cql/CqlQueryParser.h"

#include <cctype>

#include "com/vantor/pelk/bexl/log/Log.h"
#include "com/vantor/pelk/bexl/log/Module.h"
#include "com/vantor/pelk/bexl/sys/StackTrack.h"
#include "com/vantor/pelk/bexl/type/StringOps.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/Session.h"
#include "CqlInternal.h"

namespace com::vantor::pelk::tirsa::api::filt::cql {

using bexl::sys::StackTrack;
using bexl::type::StringOps;

const char* const NAMESPACE_NAME = "com.vantor.pelk.tirsa.api.filt.cql";

namespace {

bexl::log::Module& com_vantor_pelk_bexl_log_module =
    bexl::log::Module::getInstance(NAMESPACE_NAME, bexl::log::GET_BEXL_LOG_LOGGER_VAR());

const char* const DELIMITERS = " \n\r\t";
const char* const operatorList = "+-*/=<>,'()";

// The CQL functions that this dialect refuses in the SELECT list.
const char* const functionNames[] = {"OBJECTPATH", "MIN", "MAX", "COUNT", "AVG", "SUM",
                                     "INSTANCEOF"};

}  // namespace

bool equalsIgnoreCase(const String& a, const char* b)
{
    return StringOps::compareIgnoreCase(a.c_str(), b) == 0;
}

// ---- tokenizer

Tokenizer::Tokenizer(const String& query)
    : CompositeString(String(), DELIMITERS, false), text(StringOps::trimWS(query)), pos(0),
      lastDelim(' ')
{
}

Tokenizer::operator const void*() const
{
    return hasComponent() || !item.empty() ? this : nullptr;
}

void Tokenizer::fetch()
{
    const size_t end = text.find_first_of(DELIMITERS, pos);
    if (end == String::npos) {
        item.assign(text, pos, String::npos);
        pos = text.size();
        lastDelim = 0;
        return;
    }
    item.assign(text, pos, end - pos);
    lastDelim = static_cast<signed char>(text[end]);
    pos = end + 1;
}

String Tokenizer::getOperator() const
{
    if (item.size() >= 2
        && (item.compare(0, 2, "<=") == 0 || item.compare(0, 2, "<>") == 0
            || item.compare(0, 2, ">=") == 0))
        return item.substr(0, 2);
    return item.substr(0, 1);
}

bool Tokenizer::isEscaped(const String& s, size_t at)
{
    size_t slashes = 0;
    while (at > 0 && s[at - 1] == '\\') {
        ++slashes;
        --at;
    }
    return slashes % 2 == 1;
}

String Tokenizer::getLiteral()
{
    String literal;
    size_t from = 1;
    for (;;) {
        size_t q = item.find('\'', from);
        while (q != String::npos && isEscaped(item, q))
            q = item.find('\'', q + 1);
        if (q != String::npos) {
            literal.append(item, 0, q + 1);
            item.erase(0, q + 1);
            return literal;
        }
        literal += item;
        if (!hasComponent()) {
            item.clear();
            return literal;
        }
        literal += static_cast<char>(lastDelim);
        fetch();
        from = 0;
    }
}

String Tokenizer::next()
{
    while (item.empty()) {
        if (!hasComponent())
            return String();
        fetch();
    }
    size_t p = item.find_first_of(operatorList);
    if (p == String::npos) {
        String token;
        token.swap(item);
        return token;
    }
    if (p > 0) {
        if (item.size() >= 3 && item.compare(p - 1, 3, "[*]") == 0)
            p += 2;
        else if (item[p] == '*' && item[p - 1] == '.')
            p += 1;
        String token = item.substr(0, p);
        item.erase(0, p);
        return token;
    }
    const String op = getOperator();
    if (op == "'")
        return getLiteral();
    item.erase(0, op.size());
    return op;
}

// ---- errors and token lists

void CqlQueryParser::throw_bad_query(const String& query, const String& message)
{
    StackTrack mark("throw_bad_query()", "CqlQueryParser", NAMESPACE_NAME, __LINE__);
    throw Exception(0, ERROR_CLASS_SOFTWARE, ERROR_FAMILY_INVALID_PARAMETER, 0, 0,
                    query + ": " + message);
}

String CqlQueryParser::reformExpression(const TokenList& tokens)
{
    String out;
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (i != 0)
            out += ' ';
        out += tokens[i];
    }
    return out;
}

TokenList CqlQueryParser::reformArrayIndexes(const TokenList& tokens)
{
    TokenList out;
    String acc;
    bool grouping = false;
    for (const String& token : tokens) {
        String current = token;
        // A literal is text: its brackets neither open nor close an index.
        const bool literal = !current.empty() && current[0] == '\'';
        if (literal) {
            if (grouping) {
                acc += current;
                acc += ' ';
            } else {
                out.push_back(current);
            }
            continue;
        }
        if (current.find('[') != String::npos)
            grouping = true;
        const size_t close = current.find(']');
        if (close != String::npos) {
            grouping = false;
            out.push_back(acc + current.substr(0, close + 1));
            current.erase(0, close + 1);
        }
        if (grouping) {
            acc += current;
            acc += ' ';
        } else {
            acc.clear();
            if (!current.empty())
                out.push_back(current);
        }
    }
    return out;
}

bool CqlQueryParser::stripParens(const TokenList& tokens, TokenList& stripped)
{
    if (tokens.size() < 2 || tokens.front().empty() || tokens.front()[0] != '('
        || tokens.back().empty() || tokens.back().back() != ')')
        return false;
    long depth = 0;
    long smallest = -1;
    for (size_t i = 0; i + 1 < tokens.size(); ++i)
        for (char c : tokens[i]) {
            if (c == '(') {
                ++depth;
            } else if (c == ')') {
                if (--depth == 0)
                    return false;
                if (smallest < 0 || depth < smallest)
                    smallest = depth;
            }
        }
    if (depth == 0)
        return false;
    const String& first = tokens.front();
    const String& last = tokens.back();
    size_t k = 0;
    while (k < first.size() && k < last.size() && first[k] == '('
           && last[last.size() - 1 - k] == ')')
        ++k;
    if (smallest >= 0 && k > static_cast<size_t>(smallest))
        k = static_cast<size_t>(smallest);
    stripped.clear();
    stripped.reserve(tokens.size());
    if (k < first.size())
        stripped.push_back(first.substr(k));
    stripped.insert(stripped.end(), tokens.begin() + 1, tokens.end() - 1);
    if (k < last.size())
        stripped.push_back(last.substr(0, last.size() - k));
    return true;
}

// ---- nesting

CqlQueryParser::Nest::Nest(const CqlQueryParser& p, unsigned n) : parser(p), levels(n)
{
    parser.depth += levels;
    if (parser.depth > MAX_NESTING) {
        parser.depth -= levels;
        parser.bad("Expression nesting too deep");
    }
}

CqlQueryParser::Nest::~Nest()
{
    parser.depth -= levels;
}

// ---- the statement

CqlQueryParser::CqlQueryParser(const String& q, const Session& s, const ConstFromFilterRef& f)
    : query(q), session(s), fromFilter(f), depth(0)
{
}

const Alias& CqlQueryParser::fromAlias() const
{
    return *fromFilter->getFromSpecifiers().front();
}

bool CqlQueryParser::isUnsupportedToken(const String& token)
{
    if (token.size() <= 2)
        return false;
    String upper = token;
    StringOps::toUpper(upper);
    for (const char* name : functionNames)
        if (upper == name)
            return true;
    return false;
}

ConstAliasRef CqlQueryParser::createAlias(const String& className, const Session& session,
                                          const String& alias, const String& query)
{
    StackTrack mark("createAlias()", "CqlQueryParser", NAMESPACE_NAME, __LINE__);
    try {
        return ConstAliasRef(
            new Alias(className, session, alias.empty() ? Alias::ANONYMOUS_ALIAS : alias));
    } catch (const Exception& e) {
        if (e.classification() == ERROR_CLASS_SOFTWARE
            && e.family() == ERROR_FAMILY_INVALID_PARAMETER)
            throw_bad_query(query, "Invalid alias: " + alias);
        throw;
    }
}

void CqlQueryParser::parse(const String& query, const Session& session,
                           ConstSelectFilterRef& select, ConstFromFilterRef& from,
                           ConstBooleanExpressionRef& predicate)
{
    StackTrack mark("parse()", "CqlQueryParser", NAMESPACE_NAME, __LINE__);
    Tokenizer tokens(query);
    const String first = tokens.next();
    if (!equalsIgnoreCase(first, "SELECT"))
        throw_bad_query(query, first + ", expecting SELECT");

    TokenList selectList;
    bool foundFrom = false;
    while (tokens) {
        const String token = tokens.next();
        if (equalsIgnoreCase(token, "FROM")) {
            foundFrom = true;
            break;
        }
        if (!tokens)
            break;
        if (token == "(" && !selectList.empty() && isUnsupportedToken(selectList.back()))
            throw_bad_query(query, "Unrecognized or unsupported CQL function " + selectList.back());
        selectList.push_back(token);
    }
    if (selectList.empty())
        throw_bad_query(query, "SELECT list missing");
    if (!foundFrom)
        throw_bad_query(query, "FROM clause could not be located");

    FromFilter::AliasVector specifiers;
    String className, alias;
    bool as = false, foundWhere = false;
    while (tokens) {
        const String token = tokens.next();
        if (token.empty())
            break;
        if (equalsIgnoreCase(token, "WHERE")) {
            foundWhere = true;
            break;
        }
        if (token == ",") {
            if (className.empty())
                throw_bad_query(query, "Unexpected \",\" found in FROM clause");
            if (as && alias.empty())
                throw_bad_query(query, "Missing expected alias in FROM specifier for class " + className);
            specifiers.push_back(createAlias(className, session, alias, query));
            className.clear();
            alias.clear();
            as = false;
        } else if (className.empty()) {
            className = token;
        } else if (!as && alias.empty() && equalsIgnoreCase(token, "AS")) {
            as = true;
        } else if (!alias.empty()) {
            throw_bad_query(query, "Found more than one alias in the FROM-specifier for class "
                                       + className + "(" + alias + ", " + token + ")");
        } else {
            alias = token;
        }
    }
    if (className.empty())
        throw_bad_query(query, "Unexpected end of from-specifier list");
    if (as && alias.empty())
        throw_bad_query(query, "Missing expected alias in FROM specifier for class " + className);
    specifiers.push_back(createAlias(className, session, alias, query));
    if (specifiers.size() > 1)
        throw_bad_query(query, "TIRSA CQL does not support multiple classes in the 'FROM' statement");

    TokenList where;
    if (foundWhere) {
        while (tokens) {
            String token = tokens.next();
            if (token.empty())
                break;
            where.push_back(std::move(token));
        }
        if (where.empty())
            throw_bad_query(query, "Found WHERE token, but missing boolean expression for predicate");
    }

    from = ConstFromFilterRef(new FromFilter(specifiers));
    const CqlQueryParser parser(query, session, from);
    const Alias& fromAlias = parser.fromAlias();
    const ConstAliasRef fromRef(&fromAlias);

    SelectFilter::SelectList items;
    bool pendingComma = false;
    if (!(selectList.size() == 1 && selectList[0] == SelectFilter::WILDCARD_PROPERTY_NAME)) {
        for (const String& entry : selectList) {
            if (entry == ",") {
                pendingComma = true;
                continue;
            }
            pendingComma = false;
            if (entry == SelectFilter::WILDCARD_PROPERTY_NAME)
                throw_bad_query(query, "invalid select list");
            if (entry.back() == '*') {
                if (entry.size() < 2 || entry[entry.size() - 2] != '.')
                    throw_bad_query(query, entry + ", malformed SELECT list entry");
                const String prefix = entry.substr(0, entry.size() - 2);
                if (StringOps::compareIgnoreCase(prefix, fromAlias.getAlias()) != 0
                    && StringOps::compareIgnoreCase(prefix, fromAlias.getClass().getName()) != 0)
                    throw_bad_query(query, entry + ", could not find from-specifier for alias");
                items.push_back(SelectFilter::getWildcardProperty(fromRef));
                continue;
            }
            const size_t dot = entry.find('.');
            bool qualified = false;
            if (dot != String::npos) {
                const size_t next = entry.find('.', dot + 1);
                qualified = entry.find(':', dot) >= next;
            }
            if (qualified)
                items.push_back(parser.processAliasedProperty(entry));
            else
                items.push_back(ConstAliasedPropertyRef(
                    new AliasedProperty(fromRef, parser.processProperty(entry))));
        }
        if (pendingComma)
            throw_bad_query(query, "Unexpected end of SELECT list");
    }

    if (foundWhere)
        predicate = parser.processPredicateExpression(reformArrayIndexes(where));
    select = ConstSelectFilterRef(new SelectFilter(std::move(items)));
}

// ---- property references

ConstValueExpressionRef CqlQueryParser::processChain(const String& token) const
{
    StackTrack mark("processChain()", "CqlChainParser", NAMESPACE_NAME, __LINE__);
    String name = token;
    if (!token.empty() && token.back() == ']') {
        const size_t open = token.find('[');
        if (open == String::npos)
            bad(token + ", invalid or unsupported array property declaration");
        String b = token.substr(open);
        if (b.size() > 3) {
            String packed;
            for (char c : b)
                if (!std::isspace(static_cast<unsigned char>(c)))
                    packed += c;
            b.swap(packed);
        }
        if (equalsIgnoreCase(b, "[*]")) {
            if (token.find('.') == String::npos && token.find("::") == String::npos)
                name = token.substr(0, open);
        } else {
            const size_t close = token.find(']');
            if (close < open)
                bad(token + ", invalid or unsupported array property declaration");
            const ConstPropertyValueRef base = processProperty(token.substr(0, open));
            const ValueExpressionVector indexes =
                processArrayRangeIndexes(base, token.substr(open + 1, close - open - 1));
            return ConstValueExpressionRef(new ArrayProperty(base, indexes));
        }
    }
    if (name.empty())
        return ConstValueExpressionRef();
    const size_t dot = name.find('.');
    const size_t scope = name.find("::");
    if (dot == String::npos && scope == String::npos)
        return ConstValueExpressionRef(new SimpleProperty(name));
    const Nest step(*this);
    if (scope != String::npos && (dot == String::npos || scope < dot)) {
        const ConstPropertyScopeRef alias(
            new Alias(name.substr(0, scope), session, Alias::ANONYMOUS_ALIAS));
        return ConstValueExpressionRef(
            new ScopedProperty(alias, processProperty(name.substr(scope + 2))));
    }
    const String prefix = name.substr(0, dot);
    const ConstPropertyValueRef rest = processProperty(name.substr(dot + 1));
    const Alias& from = fromAlias();
    if (StringOps::compareIgnoreCase(prefix, from.getClass().getName()) == 0
        || StringOps::compareIgnoreCase(prefix, from.getAlias()) == 0)
        return ConstValueExpressionRef(new AliasedProperty(ConstAliasRef(&from), rest));
    return ConstValueExpressionRef(new EmbeddedProperty(prefix, rest));
}

ConstPropertyValueRef CqlQueryParser::processProperty(const String& token) const
{
    const ConstValueExpressionRef chain = processChain(token);
    const PropertyValue* property = dynamic_cast<const PropertyValue*>(chain.get());
    if (property == nullptr)
        bad(token + ", invalid or unrecognized property declaration");
    return ConstPropertyValueRef(property);
}

ConstAliasedPropertyRef CqlQueryParser::processAliasedProperty(const String& token) const
{
    const ConstValueExpressionRef chain = processChain(token);
    const AliasedProperty* property = dynamic_cast<const AliasedProperty*>(chain.get());
    if (property == nullptr)
        bad(token + ", invalid or unrecognized aliased property declaration");
    return ConstAliasedPropertyRef(property);
}

ValueExpressionVector CqlQueryParser::processArrayRangeIndexes(const ConstPropertyValueRef& base,
                                                               const String& text) const
{
    StackTrack mark("processArrayRangeIndexes()", "CqlChainParser", NAMESPACE_NAME, __LINE__);
    const Nest index(*this);
    ValueExpressionVector indexes;
    const String trimmed = StringOps::trimWS(text);
    if (trimmed.empty() || trimmed == "[]")
        return indexes;
    size_t start = 0;
    for (;;) {
        const size_t comma = text.find(',', start);
        const String part = text.substr(start, comma == String::npos ? String::npos : comma - start);
        const size_t range = part.find("..");
        if (range == String::npos) {
            // An empty part (a[1,]) names no index.
            const ConstValueExpressionRef one = processArrayIndexSubExpressions(part);
            if (one)
                indexes.push_back(one);
        } else {
            indexes.push_back(ConstValueExpressionRef(new IndexRangeValue(
                base, processArrayIndexSubExpressions(part.substr(0, range)),
                processArrayIndexSubExpressions(part.substr(range + 2)))));
        }
        if (comma == String::npos)
            break;
        start = comma + 1;
    }
    return indexes;
}

ConstValueExpressionRef CqlQueryParser::processArrayIndexSubExpressions(const String& text) const
{
    TokenList pieces;
    size_t start = 0;
    while (start <= text.size()) {
        size_t space = text.find(' ', start);
        if (space == String::npos)
            space = text.size();
        if (space > start)
            pieces.push_back(text.substr(start, space - start));
        start = space + 1;
    }
    if (pieces.empty())
        return ConstValueExpressionRef();
    return processValueExpression(pieces);
}

// ---- functions

CqlQueryParser::FunctionRegistrar::FunctionRegistrar(const String& name, FunctionFactory factory)
{
    String lower = name;
    StringOps::toLower(lower);
    functionFactoryMap()[lower] = factory;
}

std::map<String, CqlQueryParser::FunctionFactory>&
CqlQueryParser::FunctionRegistrar::functionFactoryMap()
{
    static std::map<String, FunctionFactory> registered;
    return registered;
}

}  // namespace com::vantor::pelk::tirsa::api::filt::cql
