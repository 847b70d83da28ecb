// WXNQL_ExpressionFactor: the NOT level of a condition: [NOT] comparison.
// Over a table it fetches each class its comparison names the first time
// and keeps the rows the comparison decides for (or against, under NOT);
// outer-join comparisons add the unmatched objects as rows of their own.
// Holds its own copies of the query's text and language.
#ifndef WXNQL_EXPRESSION_FACTOR_H
#define WXNQL_EXPRESSION_FACTOR_H

#include "WXNQL_ClassInfo.h"
#include "WXNQL_Evaluatable.h"
#include "WXNQL_Operator.h"

class WXNQL_Lexer;

class WXNQL_ExpressionFactor : public WXNQL_Evaluatable {
public:
    WXNQL_ExpressionFactor(const WXNSmrPtr<WXNQL_Evaluatable>& comparison, WXNQL_Operator op,
                           const WXNString& queryString, const WXNString& queryLanguage);
    ~WXNQL_ExpressionFactor() override;

    static WXNSmrPtr<WXNQL_Evaluatable> parse(WXNQL_SymbolTable& symbolTable, WXNQL_Lexer& lexer,
                                              const WXNQL_ProjectionMap& projMap,
                                              const WXNString& queryString,
                                              const WXNString& queryLanguage);

    WXNSmrPtr<WXNQL_Evaluatable> getComparison() const;
    WXNQL_Operator getOperator() const;
    // Forwards to the comparison; false when it is no comparison.
    WXNboolean isComparisonAnAssociation(WXNQL_JoinType& joinType, WXNString& assocSource,
                                         WXNString& assocDestination) const;

    WXNSmrPtr<IWexaValue> evaluate(WXNQL_SymbolTable& symbolTable,
                                   WXNSmrPtr<WXNQL_DataRow>& row) const override;
    void evaluate(WXNQL_SymbolTable& symbolTable, WXNSmrPtr<WXNQL_DataTable>& table,
                  const WXNString& nameSpace) const override;
    void evaluateOR(WXNQL_SymbolTable& symbolTable, WXNSmrPtr<WXNQL_DataTable>& table,
                    WXNSmrPtr<WXNQL_DataTable>& tableResult,
                    const WXNString& nameSpace) const override;
    void accept(WXNSmrPtr<WXNQL_ExpressionVisitor>& visitor) override;

private:
    void _evaluateHelper(WXNQL_SymbolTable& symbolTable, WXNSmrPtr<WXNQL_DataTable>& table,
                         const WXNString& nameSpace) const;

    const WXNSmrPtr<WXNQL_Evaluatable> _comparison;
    const WXNQL_Operator _operator;
    const WXNString _queryString;
    const WXNString _queryLanguage;
};

#endif
