// WXNQL_Arithmetic: the additive level: term [(+|-) arithmetic]. The tree
// nests to the right; evaluation folds from the left, a - b - c is (a - b) - c.
#ifndef WXNQL_ARITHMETIC_H
#define WXNQL_ARITHMETIC_H

#include "WXNQL_ClassInfo.h"
#include "WXNQL_Evaluatable.h"
#include "WXNQL_Operator.h"

class WXNQL_Lexer;
class WXNQL_Term;

class WXNQL_Arithmetic : public WXNQL_Evaluatable {
public:
    WXNQL_Arithmetic(const WXNSmrPtr<WXNQL_Evaluatable>& term,
                     const WXNSmrPtr<WXNQL_Evaluatable>& arithmetic, WXNQL_Operator op);
    ~WXNQL_Arithmetic() override;

    // Enters the descent at the additive level (ORDER BY keys).
    static WXNSmrPtr<WXNQL_Evaluatable> parse(WXNQL_SymbolTable& symbolTable, WXNQL_Lexer& lexer,
                                              const WXNQL_ProjectionMap& projMap,
                                              const WXNString& queryString,
                                              const WXNString& queryLanguage);

    WXNSmrPtr<WXNQL_Evaluatable> getTerm() const;
    WXNSmrPtr<WXNQL_Evaluatable> getArithmetic() const;
    WXNQL_Operator getOperator() const;
    // The left operand as a term node; null when it is none.
    WXNQL_Term* getTermCasted() const;

    // The chain folded from the left: PLUS of two numbers or two strings,
    // MINUS of two numbers; anything else, or a null operand, gives null.
    WXNSmrPtr<IWexaValue> evaluate(WXNQL_SymbolTable& symbolTable,
                                   WXNSmrPtr<WXNQL_DataRow>& row) const override;
    using WXNQL_Evaluatable::evaluate;
    void accept(WXNSmrPtr<WXNQL_ExpressionVisitor>& visitor) override;

private:
    static WXNSmrPtr<IWexaValue> _combine(const WXNSmrPtr<IWexaValue>& left,
                                          const WXNSmrPtr<IWexaValue>& right, WXNQL_Operator op);

    const WXNSmrPtr<WXNQL_Evaluatable> _term;
    const WXNSmrPtr<WXNQL_Evaluatable> _arithmetic;
    WXNQL_Operator _operator;
};

#endif
