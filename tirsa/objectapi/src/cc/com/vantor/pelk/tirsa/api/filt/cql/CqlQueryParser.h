// The compiler of the object layer's "DMTF:CQL" dialect: one SELECT list,
// one FROM class with an optional alias and a WHERE clause, compiled into a
// select filter, a from filter and a predicate. Query texts come from
// clients: every error is the bad-query Exception (invalid parameter, the
// detail "<query>: <message>"), and nesting is bounded. Re-entrant; the
// function registry is filled at load time and only read afterwards.
#ifndef COM_VANTOR_PELK_TIRSA_API_FILT_CQL_CQLQUERYPARSER_H
#define COM_VANTOR_PELK_TIRSA_API_FILT_CQL_CQLQUERYPARSER_H

#include <map>
#include <string>
#include <vector>

#include "com/vantor/pelk/bexl/type/CompositeString.h"
#include "com/vantor/pelk/tirsa/api/filt/QueryFilter.h"

namespace com::vantor::pelk::tirsa::api::filt::cql {

extern const char* const NAMESPACE_NAME;  // "com.vantor.pelk.tirsa.api.filt.cql"

typedef std::vector<String> TokenList;

// Splits a query into tokens: operator characters, parentheses and commas
// stand alone, "<=", "<>" and ">=" are one token, prop[*] and alias.* stay
// whole, and a quoted literal is one token with its quotes, backslashes
// and the exact blanks inside it. The components are read from an offset
// into the text, so that a long query is split in linear time.
class Tokenizer : public bexl::type::CompositeString {
public:
    explicit Tokenizer(const String& query);
    // The empty token at the end.
    String next();
    operator const void*() const;
    bool operator!() const { return operator const void*() == nullptr; }

private:
    bool hasComponent() const { return pos < text.size(); }
    void fetch();
    String getOperator() const;
    String getLiteral();
    static bool isEscaped(const String& s, size_t at);

    String text;
    size_t pos;
    String item;
    signed char lastDelim;
};

class CqlQueryParser {
public:
    typedef bexl::mem::ConstRcoRef<FunctionExpression> ConstFunctionExpressionRef;
    typedef ConstFunctionExpressionRef (*FunctionFactory)(const ValueExpressionVector& args);
    // Parentheses, NOT, arithmetic operators of a chain, nested array
    // indexes and property path steps each add one, a function call four.
    static const unsigned MAX_NESTING = 256;

    // Registers a CQL function under its lower-cased name; only at load time.
    class FunctionRegistrar {
    public:
        FunctionRegistrar(const String& name, FunctionFactory factory);
        FunctionRegistrar(const FunctionRegistrar&) = delete;
        FunctionRegistrar& operator=(const FunctionRegistrar&) = delete;

    private:
        friend class CqlQueryParser;
        static std::map<String, FunctionFactory>& functionFactoryMap();
    };

    // Assigns the from filter, then the predicate (left empty without a
    // WHERE clause), then the select filter; throws the bad-query error.
    static void parse(const String& query, const Session& session, ConstSelectFilterRef& select,
                      ConstFromFilterRef& from, ConstBooleanExpressionRef& predicate);
    [[noreturn]] static void throw_bad_query(const String& query, const String& message);
    static String reformExpression(const TokenList& tokens);

    CqlQueryParser(const String& query, const Session& session, const ConstFromFilterRef& from);
    CqlQueryParser(const CqlQueryParser&) = delete;
    CqlQueryParser& operator=(const CqlQueryParser&) = delete;

private:
    typedef ConstBooleanExpressionRef (CqlQueryParser::*BooleanLevel)(const TokenList&) const;
    typedef ConstValueExpressionRef (CqlQueryParser::*ValueLevel)(const TokenList&) const;
    class Nest;

    static ConstAliasRef createAlias(const String& className, const Session& session,
                                     const String& alias, const String& query);
    static bool isUnsupportedToken(const String& token);
    static TokenList reformArrayIndexes(const TokenList& tokens);
    static bool stripParens(const TokenList& tokens, TokenList& stripped);

    const Alias& fromAlias() const;

    // Property references.
    ConstValueExpressionRef processChain(const String& token) const;
    ConstPropertyValueRef processProperty(const String& token) const;
    ConstAliasedPropertyRef processAliasedProperty(const String& token) const;
    ValueExpressionVector processArrayRangeIndexes(const ConstPropertyValueRef& base,
                                                   const String& text) const;
    ConstValueExpressionRef processArrayIndexSubExpressions(const String& text) const;

    // The WHERE clause.
    ConstBooleanExpressionRef processPredicateExpression(const TokenList& tokens) const;
    ConstBooleanExpressionRef processOrExpression(const TokenList& tokens) const;
    ConstBooleanExpressionRef processAndExpression(const TokenList& tokens) const;
    ConstBooleanExpressionRef processNotExpression(const TokenList& tokens) const;
    ConstBooleanExpressionRef processIsaExpression(const TokenList& tokens) const;
    ConstBooleanExpressionRef processIsExpression(const TokenList& tokens) const;
    ConstBooleanExpressionRef processCompareExpression(const TokenList& tokens) const;
    std::vector<ConstBooleanExpressionRef> extractBooleanSubexpressions(const TokenList& tokens,
                                                                        const char* word,
                                                                        BooleanLevel level) const;
    ConstBooleanExpressionRef processBooleanSubexpression(const TokenList& tokens,
                                                          BooleanLevel level) const;
    static bool isBooleanExpression(const TokenList& tokens);

    ConstValueExpressionRef processValueExpression(const TokenList& tokens) const;
    ConstValueExpressionRef processArithmeticExpression(const TokenList& tokens) const;
    ConstValueExpressionRef processArithmeticTerm(const TokenList& tokens) const;
    ConstValueExpressionRef processArithmeticFactor(const TokenList& tokens) const;
    ConstValueExpressionRef processCqlFunction(const TokenList& tokens) const;
    ConstValueExpressionRef processValueSubexpression(const TokenList& tokens,
                                                      ValueLevel level) const;

    static ConstValueExpressionRef processStringLiteral(const String& token);
    static ConstValueExpressionRef processNumericLiteral(const String& token);
    static ConstValueExpressionRef processDateTimeLiteral(const String& token);

    [[noreturn]] void bad(const String& message) const { throw_bad_query(query, message); }

    const String& query;
    const Session& session;
    const ConstFromFilterRef& fromFilter;
    mutable unsigned depth;
};

}  // namespace com::vantor::pelk::tirsa::api::filt::cql

#endif
