// WXNQL_Condition: the WHERE clause of a statement as a tree of comparisons
// of a property with a literal, joined by AND and OR. A comparison whose
// property is missing, has no value, holds an array or a text that is not
// of the literal's kind is unknown, and an unknown comparison does not
// match. Built by the parser, then only read (by any thread).
#ifndef WXNQL_CONDITION_H
#define WXNQL_CONDITION_H

#include <memory>

#include "IWexaObject.h"
#include "WXNString.h"

class WXNQL_Condition {
public:
    enum Operator { Equal, NotEqual, Less, LessOrEqual, Greater, GreaterOrEqual };
    enum LiteralKind { StringLiteral, NumberLiteral, BooleanLiteral };

    // A comparison of the property with the literal text (a number's text,
    // or "true"/"false").
    static std::unique_ptr<WXNQL_Condition> comparison(const WXNString& property, Operator op,
                                                       LiteralKind kind, const WXNString& literal);
    static std::unique_ptr<WXNQL_Condition> both(std::unique_ptr<WXNQL_Condition> left,
                                                 std::unique_ptr<WXNQL_Condition> right);
    static std::unique_ptr<WXNQL_Condition> either(std::unique_ptr<WXNQL_Condition> left,
                                                   std::unique_ptr<WXNQL_Condition> right);
    ~WXNQL_Condition();

    // Text comparisons ignore case when ignoreCase is set.
    bool matches(IWexaObject& instance, bool ignoreCase) const;

    // Operator from its text: = <> != < <= > >=; false for any other.
    static bool operatorOf(const WXNString& text, Operator& op);

private:
    enum Kind { Compare, And, Or };

    WXNQL_Condition(Kind kind);
    // An And or Or of the two.
    static std::unique_ptr<WXNQL_Condition> joined(Kind kind, std::unique_ptr<WXNQL_Condition> left,
                                                   std::unique_ptr<WXNQL_Condition> right);
    WXNQL_Condition(const WXNQL_Condition&) = delete;
    WXNQL_Condition& operator=(const WXNQL_Condition&) = delete;

    bool _compare(IWexaObject& instance, bool ignoreCase) const;
    bool _holds(int order) const;

    Kind _kind;
    WXNString _property;
    Operator _op;
    LiteralKind _literalKind;
    WXNString _literal;
    long double _number;
    std::unique_ptr<WXNQL_Condition> _left;
    std::unique_ptr<WXNQL_Condition> _right;
};

#endif
