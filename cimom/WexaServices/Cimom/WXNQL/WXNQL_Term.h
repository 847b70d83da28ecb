// WXNQL_Term: the multiplicative level of a query expression: a factor,
// optionally times or divided by a further term. The tree nests to the
// right; evaluation folds from the left, a / b / c is (a / b) / c. Built by
// the parser, then only read.
#ifndef WXNQL_TERM_H
#define WXNQL_TERM_H

#include "WXNQL_Evaluatable.h"
#include "WXNQL_Operator.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNQL_ClassInfo.h"

class WXNQL_Factor;
class WXNQL_Lexer;

class WXNQL_Term : public WXNQL_Evaluatable {
public:
    WXNQL_Term(const WXNSmrPtr<WXNQL_Evaluatable>& factor, const WXNSmrPtr<WXNQL_Evaluatable>& term,
               WXNQL_Operator op);
    ~WXNQL_Term() override;

    static WXNSmrPtr<WXNQL_Evaluatable> parse(
        WXNQL_SymbolTable& symbolTable, WXNQL_Lexer& lexer,
        const WXNQL_ProjectionMap& projMap,
        const WXNString& queryString, const WXNString& queryLanguage);

    // The chain folded from the left: products and quotients of numeric
    // values; null when an operand is null or not numeric, and for an
    // integer division by zero.
    WXNSmrPtr<IWexaValue> evaluate(WXNQL_SymbolTable& symbolTable,
                                   WXNSmrPtr<WXNQL_DataRow>& row) const override;
    using WXNQL_Evaluatable::evaluate;
    void accept(WXNSmrPtr<WXNQL_ExpressionVisitor>& visitor) override;

    const WXNSmrPtr<WXNQL_Evaluatable>& getFactor() const { return _factor; }
    const WXNSmrPtr<WXNQL_Evaluatable>& getTerm() const { return _term; }
    WXNQL_Operator getOperator() const { return _operator; }
    // The factor as a WXNQL_Factor, or null when it is empty or another kind.
    WXNQL_Factor* getFactorCasted() const;

private:
    static WXNSmrPtr<IWexaValue> _combine(WXNSmrPtr<IWexaValue> left, WXNSmrPtr<IWexaValue> right,
                                          WXNQL_Operator op);

    const WXNSmrPtr<WXNQL_Evaluatable> _factor;
    const WXNSmrPtr<WXNQL_Evaluatable> _term;
    const WXNQL_Operator _operator;
};

#endif
