// FilterParamParser: checks the "filter" query parameter of a REST instance
// collection against its small boolean grammar and renders it as one CQL
// query over the request's class.
//
// Use: parse, then translateToCqlQuery. parse answers false for a text
// outside the grammar (or nested deeper than MAX_NESTING) and throws
// tavra::TavraException for a bad string escape or an unreadable number.
// The parser keeps its own copy of the text. One parser per thread;
// reusable, each parse starts afresh.
#ifndef FILTER_PARAM_PARSER_H
#define FILTER_PARAM_PARSER_H

#include <cstddef>
#include <list>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "JsonValue.h"
#include "WXNSmrPtr.h"

class FilterParamParser {
public:
    enum FilterTokenEnum {
        EndOfDataTok = 0,
        StringTok = 1,
        NumberTok = 2,
        TrueTok = 3,
        FalseTok = 4,
        NullTok = 5,
        OrTok = 6,
        AndTok = 7,
        OpenParenTok = 8,
        CloseParenTok = 9,
        NotTok = 10,
        InTok = 11,
        LikeTok = 12,
        EqualTok = 13,
        NotEqualTok = 14,
        GreaterTok = 15,
        GreaterEqualTok = 16,
        LowerTok = 17,
        LowerEqualTok = 18,
        CommaTok = 19,
        PropertyNameTok = 20,
        ErrorTok = 21
    };

    struct FilterToken {
        FilterTokenEnum type = EndOfDataTok;
        const char* begin = nullptr;
        const char* end = nullptr;
        // The decoded literal of a string or number token; null otherwise.
        WXNSmrPtr<tavra::parsers::JsonValue> jsonVal;
    };

    // Parentheses and NOTs nested deeper than this make parse answer false.
    static const int MAX_NESTING = 64;

    FilterParamParser();
    virtual ~FilterParamParser();

    bool parse(const std::string& filter);
    bool parse(char const* text, unsigned long size);
    // Writes the query into cql and answers true; false leaves cql alone.
    bool translateToCqlQuery(const std::string& className, std::string& cql);

private:
    FilterParamParser(const FilterParamParser&);
    FilterParamParser& operator=(const FilterParamParser&);

    char getNextChar();
    void skipWhiteSpaces();
    bool isMatch(const char* text, size_t length, bool caseSensitive);
    bool parseString();
    std::string decodeStrChars(const char* begin, const char* end);
    static bool isExpFracChar(char c);
    bool parseNumber();
    bool parseNumberAndSetVal();
    bool parseDouble(const std::string& text, double& value);
    void parseAndSetToken();
    bool getNextToken();
    void updateTokenList();
    static bool isRelOp(FilterTokenEnum type);
    bool parsePropertyName();
    bool parseTerm();
    bool parseLikeTerm();
    bool parseInList();
    bool parseSimplePred();
    bool parseBoolPred();
    bool parsePExpr();
    bool parsePExprAlternatives();
    bool parseBoolExpr();
    bool parseFilterExpr();
    bool nextTokenIs(FilterTokenEnum type);
    bool enterNesting();
    void leaveNesting();
    void pushCurrentBuffer();
    void popCurrentBuffer(bool restore);
    [[noreturn]] void error(const std::string& message, const WXNSmrPtr<FilterToken>& token);

    // The text of the last parse; the tokens point into it.
    std::string m_text;
    const char* m_start;
    const char* m_end;
    const char* m_current;
    bool m_parseSuccess;
    std::list<WXNSmrPtr<FilterToken> > m_tokenList;
    // Saved read positions, each with the token count at that moment.
    std::vector<std::pair<const char*, size_t> > m_currentBkp;
    WXNSmrPtr<FilterToken> m_currentToken;
    int m_nesting;
    // The deepest nesting reached since the outermost pending PExpr began.
    int m_deepest;
    bool m_tooDeep;

    // The outcome of PExpr at a text offset, which does not depend on where
    // it is called from: without it, the failed alternatives of enclosing
    // parentheses parse the same operands again and again, exponentially.
    struct PExprResult {
        bool accepted;
        size_t endOffset;
        int nesting;  // levels it nests below its caller
        std::vector<WXNSmrPtr<FilterToken> > tokens;
    };
    std::map<size_t, PExprResult> m_pexprResults;
};

#endif
