// WXNQL_ExpressionTerm: the AND level of a condition: factor [AND term],
// right-recursive; the factor is an expression factor or an association.
#ifndef WXNQL_EXPRESSION_TERM_H
#define WXNQL_EXPRESSION_TERM_H

#include "WXNQL_ClassInfo.h"
#include "WXNQL_Evaluatable.h"
#include "WXNQL_Operator.h"

class WXNQL_Lexer;

class WXNQL_ExpressionTerm : public WXNQL_Evaluatable {
public:
    WXNQL_ExpressionTerm(const WXNSmrPtr<WXNQL_Evaluatable>& expressionFactor,
                         const WXNSmrPtr<WXNQL_Evaluatable>& expressionTerm, WXNQL_Operator op);
    ~WXNQL_ExpressionTerm() override;

    static WXNSmrPtr<WXNQL_Evaluatable> parse(WXNQL_SymbolTable& symbolTable, WXNQL_Lexer& lexer,
                                              const WXNQL_ProjectionMap& projMap,
                                              const WXNString& queryString,
                                              const WXNString& queryLanguage);

    WXNSmrPtr<WXNQL_Evaluatable> getExpressionFactor() const;
    WXNSmrPtr<WXNQL_Evaluatable> getExpressionTerm() const;
    WXNQL_Operator getOperator() const;

    WXNSmrPtr<IWexaValue> evaluate(WXNQL_SymbolTable& symbolTable,
                                   WXNSmrPtr<WXNQL_DataRow>& row) const override;
    void evaluate(WXNQL_SymbolTable& symbolTable, WXNSmrPtr<WXNQL_DataTable>& table,
                  const WXNString& nameSpace) const override;
    void accept(WXNSmrPtr<WXNQL_ExpressionVisitor>& visitor) override;

private:
    const WXNSmrPtr<WXNQL_Evaluatable> _expressionFactor;
    const WXNSmrPtr<WXNQL_Evaluatable> _expressionTerm;
    WXNQL_Operator _operator;
};

#endif
