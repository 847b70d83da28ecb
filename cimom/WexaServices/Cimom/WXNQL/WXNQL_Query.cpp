#include "WXNQL_Query.h"

#include <memory>
#include <vector>

#include "IWexaType.h"
#include "IPropertyDef.h"
#include "WXNQL_ParseException.h"

namespace {

const char* const Where = "WXNQL_Query::parse";
const char* const EndExpected = "the end of the statement";

// Words of the languages that this parser does not run: meeting one where
// a statement cannot go on is a missing feature, not a syntax error.
const char* const FeatureWords[] = {"JOIN",  "INNER", "LEFT",  "RIGHT",     "OUTER",   "ORDER",
                                    "GROUP", "BY",    "HAVING", "DISTINCT", "FIRST",   "LIKE",
                                    "ISA",   "NOT",   "IS",    "IN",        "BETWEEN", "ANY",
                                    "EVERY", "SATISFIES", "AS", "UNION",    "NULL",    "ASSOCIATORS",
                                    "REFERENCES", "OF"};
// Words that are never a class or property name.
const char* const ReservedWords[] = {"SELECT", "FROM", "WHERE", "AND", "OR", "TRUE", "FALSE"};

bool isWord(const WXNQL_Lexer::Token& token, const char* word)
{
    return token.kind == WXNQL_Lexer::Identifier && token.text.equalsIgnoreCase(word);
}

bool isOneOf(const WXNQL_Lexer::Token& token, const char* const* words, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        if (isWord(token, words[i]))
            return true;
    }
    return false;
}

bool isFeatureWord(const WXNQL_Lexer::Token& token)
{
    return isOneOf(token, FeatureWords, sizeof(FeatureWords) / sizeof(FeatureWords[0]));
}

bool isName(const WXNQL_Lexer::Token& token)
{
    return token.kind == WXNQL_Lexer::Identifier &&
           !isOneOf(token, ReservedWords, sizeof(ReservedWords) / sizeof(ReservedWords[0])) &&
           !isFeatureWord(token);
}

bool isNumericType(const WXNString& name)
{
    static const char* const names[] = {"uint8",  "sint8",  "uint16", "sint16", "uint32",
                                        "sint32", "uint64", "sint64", "real32", "real64"};
    for (const char* n : names) {
        if (name.equalsIgnoreCase(n))
            return true;
    }
    return false;
}

struct Comparison {
    WXNString property;
    WXNQL_Condition::LiteralKind kind;
    size_t position;
};

class Parser {
public:
    Parser(WXNQL_Lexer& lexer, bool ignoreCase) : _lexer(lexer), _ignoreCase(ignoreCase) {}

    WXNSmrPtr<WXNQL_Executable> statement(WXNQL_SymbolTable& symbols,
                                          const WXNString& nameSpace)
    {
        expectWord("SELECT");
        WXNSmrPtr<WXNValSlist<WXNString> > selected = selectList();
        expectWord("FROM");
        const WXNQL_Lexer::Token classToken = expectName("a class name");
        std::unique_ptr<WXNQL_Condition> condition;
        if (isWord(_lexer.peek(), "WHERE")) {
            _lexer.next();
            condition = orExpression();
        }
        if (_lexer.peek().kind == WXNQL_Lexer::Semicolon)
            _lexer.next();
        if (_lexer.peek().kind != WXNQL_Lexer::End)
            unexpected(EndExpected);
        symbols.addClass(classToken.text);
        resolve(symbols, nameSpace, classToken);
        return WXNSmrPtr<WXNQL_Executable>(new WXNQL_Executable(
            classToken.text, selected, std::move(condition), _ignoreCase));
    }

private:
    [[noreturn]] void fail(const WXNString& message, WXNQL_Exception::QueryErrorCode code)
    {
        throw WXNQL_ParseException(Where, message, code);
    }

    [[noreturn]] void unexpected(const char* expected)
    {
        const WXNQL_Lexer::Token& token = _lexer.peek();
        const WXNString at = " at position " + WXNString::ultoa(token.position);
        if (token.kind == WXNQL_Lexer::Error)
            fail(token.text + at, WXNQL_Exception::QUERY_SYNTAX);
        const bool feature = isFeatureWord(token) || token.kind == WXNQL_Lexer::LeftParen ||
                             token.kind == WXNQL_Lexer::Dot ||
                             (token.kind == WXNQL_Lexer::Comma && expected == EndExpected);
        const WXNString found =
            token.kind == WXNQL_Lexer::End ? WXNString("the end of the statement")
                                           : "'" + token.text + "'";
        if (feature)
            fail("Unsupported query feature " + found + at, WXNQL_Exception::QUERY_FEATURE);
        fail(WXNString("Expected ") + expected + ", found " + found + at,
             WXNQL_Exception::QUERY_SYNTAX);
    }

    void expectWord(const char* word)
    {
        if (!isWord(_lexer.peek(), word))
            unexpected(word);
        _lexer.next();
    }

    WXNQL_Lexer::Token expectName(const char* what)
    {
        if (!isName(_lexer.peek()))
            unexpected(what);
        return _lexer.next();
    }

    WXNSmrPtr<WXNValSlist<WXNString> > selectList()
    {
        if (_lexer.peek().kind == WXNQL_Lexer::Star) {
            _lexer.next();
            return WXNSmrPtr<WXNValSlist<WXNString> >();
        }
        WXNSmrPtr<WXNValSlist<WXNString> > names(new WXNValSlist<WXNString>());
        for (;;) {
            const WXNQL_Lexer::Token name = expectName("'*' or a property name");
            names->append(name.text);
            _selectedTokens.push_back(name);
            if (_lexer.peek().kind != WXNQL_Lexer::Comma)
                return names;
            _lexer.next();
        }
    }

    std::unique_ptr<WXNQL_Condition> orExpression()
    {
        std::unique_ptr<WXNQL_Condition> left = andExpression();
        while (isWord(_lexer.peek(), "OR")) {
            _lexer.next();
            left = WXNQL_Condition::either(std::move(left), andExpression());
        }
        return left;
    }

    std::unique_ptr<WXNQL_Condition> andExpression()
    {
        std::unique_ptr<WXNQL_Condition> left = comparison();
        while (isWord(_lexer.peek(), "AND")) {
            _lexer.next();
            left = WXNQL_Condition::both(std::move(left), comparison());
        }
        return left;
    }

    std::unique_ptr<WXNQL_Condition> comparison()
    {
        const WXNQL_Lexer::Token property = expectName("a property name");
        WXNQL_Condition::Operator op = WXNQL_Condition::Equal;
        if (_lexer.peek().kind != WXNQL_Lexer::Operator ||
            !WXNQL_Condition::operatorOf(_lexer.peek().text, op))
            unexpected("a comparison operator");
        _lexer.next();
        WXNQL_Condition::LiteralKind kind = WXNQL_Condition::StringLiteral;
        const WXNString literal = literalValue(kind);
        if (kind == WXNQL_Condition::BooleanLiteral && op != WXNQL_Condition::Equal &&
            op != WXNQL_Condition::NotEqual)
            fail("Booleans compare only with = and <> at position " +
                     WXNString::ultoa(property.position),
                 WXNQL_Exception::TYPE_MISMATCH);
        _comparisons.push_back(Comparison{property.text, kind, property.position});
        return WXNQL_Condition::comparison(property.text, op, kind, literal);
    }

    WXNString literalValue(WXNQL_Condition::LiteralKind& kind)
    {
        const WXNQL_Lexer::Token& token = _lexer.peek();
        if (token.kind == WXNQL_Lexer::String) {
            kind = WXNQL_Condition::StringLiteral;
            return _lexer.next().text;
        }
        if (isWord(token, "TRUE") || isWord(token, "FALSE")) {
            kind = WXNQL_Condition::BooleanLiteral;
            WXNString text = _lexer.next().text;
            text.toLower();
            return text;
        }
        WXNString sign;
        if (token.kind == WXNQL_Lexer::Minus || token.kind == WXNQL_Lexer::Plus) {
            sign = _lexer.next().text;
        }
        const WXNQL_Lexer::Token& number = _lexer.peek();
        if (number.kind != WXNQL_Lexer::Integer && number.kind != WXNQL_Lexer::Real)
            unexpected("a literal");
        kind = WXNQL_Condition::NumberLiteral;
        return sign + _lexer.next().text;
    }

    // Checks the names against the class, when the symbols can resolve it.
    void resolve(WXNQL_SymbolTable& symbols, const WXNString& nameSpace,
                 const WXNQL_Lexer::Token& classToken)
    {
        WXNQL_InstanceSource* source = symbols.getInstanceSource();
        if (source == nullptr)
            return;
        WXNSmrPtr<IWexaClass> cls = source->getClass(nameSpace, classToken.text);
        if (cls.IsNull())
            fail("Unknown class " + classToken.text, WXNQL_Exception::UNKNOWN_SYMBOL);
        if (!cls->hasFullMetadata())
            return;
        for (const WXNQL_Lexer::Token& name : _selectedTokens)
            propertyDef(*cls, classToken.text, name.text);
        for (const Comparison& c : _comparisons)
            checkType(*propertyDef(*cls, classToken.text, c.property), c);
    }

    const qumo::IPropertyDef* propertyDef(const IWexaClass& cls, const WXNString& className,
                                          const WXNString& name)
    {
        const qumo::IPropertyDef* def = cls.findPropertyDef(name, true);
        if (def == nullptr)
            fail("Unknown property " + name + " of class " + className,
                 WXNQL_Exception::UNKNOWN_SYMBOL);
        return def;
    }

    void checkType(const qumo::IPropertyDef& def, const Comparison& c)
    {
        const IWexaType& type = def.getType();
        if (type.isArray() || type.isClass() || type.isObject())
            fail("Comparisons of property " + c.property + " are not supported",
                 WXNQL_Exception::QUERY_FEATURE);
        const WXNString typeName = type.getName();
        bool fits = false;
        switch (c.kind) {
        case WXNQL_Condition::NumberLiteral:
            fits = !type.isReference() && isNumericType(typeName);
            break;
        case WXNQL_Condition::BooleanLiteral:
            fits = !type.isReference() && typeName.equalsIgnoreCase("boolean");
            break;
        case WXNQL_Condition::StringLiteral:
            fits = type.isReference() ||
                   (!isNumericType(typeName) && !typeName.equalsIgnoreCase("boolean"));
            break;
        }
        if (!fits)
            fail("The literal compared with property " + c.property + " does not fit its type " +
                     typeName,
                 WXNQL_Exception::TYPE_MISMATCH);
    }

    WXNQL_Lexer& _lexer;
    bool _ignoreCase;
    std::vector<WXNQL_Lexer::Token> _selectedTokens;
    std::vector<Comparison> _comparisons;
};

}  // namespace

WXNSmrPtr<WXNQL_Executable> WXNQL_Query::parse(WXNQL_SymbolTable& symbols, WXNQL_Lexer& lexer,
                                               bool, const WXNString& queryText,
                                               const WXNString& language,
                                               const WXNString& nameSpace)
{
    bool ignoreCase = false;
    if (language.equalsIgnoreCase("WQL"))
        ignoreCase = true;  // WQL compares texts without regard to case
    else if (!language.equalsIgnoreCase("CQL") && !language.equalsIgnoreCase("DMTF:CQL"))
        throw WXNQL_ParseException(Where, "Unsupported query language " + language,
                                   WXNQL_Exception::QUERY_FEATURE);
    if (queryText.isNull())
        throw WXNQL_ParseException(Where, "Empty query", WXNQL_Exception::QUERY_SYNTAX);
    Parser parser(lexer, ignoreCase);
    return parser.statement(symbols, nameSpace);
}
