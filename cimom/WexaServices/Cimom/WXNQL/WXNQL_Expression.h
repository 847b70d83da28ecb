// WXNQL_Expression: the OR level of a condition: term [OR expression],
// right-recursive. Over a table, an OR keeps each row that either side
// keeps exactly once, in the table's row order.
#ifndef WXNQL_EXPRESSION_H
#define WXNQL_EXPRESSION_H

#include "WXNQL_ClassInfo.h"
#include "WXNQL_Evaluatable.h"
#include "WXNQL_Operator.h"

class WXNQL_Lexer;

class WXNQL_Expression : public WXNQL_Evaluatable {
public:
    WXNQL_Expression(const WXNSmrPtr<WXNQL_Evaluatable>& expressionTerm,
                     const WXNSmrPtr<WXNQL_Evaluatable>& expression, WXNQL_Operator op);
    ~WXNQL_Expression() override;

    // Enters the descent at the OR level; leaves the lexer after what it read.
    static WXNSmrPtr<WXNQL_Evaluatable> parse(WXNQL_SymbolTable& symbolTable, WXNQL_Lexer& lexer,
                                              const WXNQL_ProjectionMap& projMap,
                                              const WXNString& queryString,
                                              const WXNString& queryLanguage);

    WXNSmrPtr<WXNQL_Evaluatable> getExpressionTerm() const;
    WXNSmrPtr<WXNQL_Evaluatable> getExpression() const;
    WXNQL_Operator getOperator() const;

    WXNSmrPtr<IWexaValue> evaluate(WXNQL_SymbolTable& symbolTable,
                                   WXNSmrPtr<WXNQL_DataRow>& row) const override;
    void evaluate(WXNQL_SymbolTable& symbolTable, WXNSmrPtr<WXNQL_DataTable>& table,
                  const WXNString& nameSpace) const override;
    void accept(WXNSmrPtr<WXNQL_ExpressionVisitor>& visitor) override;

private:
    const WXNSmrPtr<WXNQL_Evaluatable> _expressionTerm;
    const WXNSmrPtr<WXNQL_Evaluatable> _expression;
    const WXNQL_Operator _operator;
};

#endif
