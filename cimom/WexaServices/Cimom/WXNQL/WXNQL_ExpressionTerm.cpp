#include "WXNQL_ExpressionTerm.h"

#include "WXNQL_Association.h"
#include "WXNQL_ExpressionVisitor.h"
#include "WXNQL_Lexer.h"
#include "WXNQL_ParseDepth.h"

WXNQL_ExpressionTerm::WXNQL_ExpressionTerm(const WXNSmrPtr<WXNQL_Evaluatable>& expressionFactor,
                                           const WXNSmrPtr<WXNQL_Evaluatable>& expressionTerm,
                                           WXNQL_Operator op)
    : _expressionFactor(expressionFactor), _expressionTerm(expressionTerm), _operator(op)
{
}

WXNQL_ExpressionTerm::~WXNQL_ExpressionTerm() {}

WXNSmrPtr<WXNQL_Evaluatable> WXNQL_ExpressionTerm::parse(WXNQL_SymbolTable& symbolTable,
                                                         WXNQL_Lexer& lexer,
                                                         const WXNQL_ProjectionMap& projMap,
                                                         const WXNString& queryString,
                                                         const WXNString& queryLanguage)
{
    const WXNQL_ParseDepth depth(lexer);
    WXNSmrPtr<WXNQL_Evaluatable> factor =
        WXNQL_Association::parse(symbolTable, lexer, projMap, queryString, queryLanguage);
    WXNSmrPtr<WXNQL_Evaluatable> rest;
    WXNQL_Operator op = WXNQL_OperatorNONE;
    if (lexer.getCurrent().getType() == TokenAND) {
        lexer.next(false);
        rest = parse(symbolTable, lexer, projMap, queryString, queryLanguage);
        op = WXNQL_OperatorAND;
    }
    return WXNSmrPtr<WXNQL_Evaluatable>(new WXNQL_ExpressionTerm(factor, rest, op));
}

WXNSmrPtr<WXNQL_Evaluatable> WXNQL_ExpressionTerm::getExpressionFactor() const
{
    return _expressionFactor;
}

WXNSmrPtr<WXNQL_Evaluatable> WXNQL_ExpressionTerm::getExpressionTerm() const
{
    return _expressionTerm;
}

WXNQL_Operator WXNQL_ExpressionTerm::getOperator() const
{
    return _operator;
}

WXNSmrPtr<IWexaValue> WXNQL_ExpressionTerm::evaluate(WXNQL_SymbolTable& symbolTable,
                                                     WXNSmrPtr<WXNQL_DataRow>& row) const
{
    if (_operator != WXNQL_OperatorNONE || _expressionFactor.IsNull())
        return WXNSmrPtr<IWexaValue>();
    return _expressionFactor->evaluate(symbolTable, row);
}

void WXNQL_ExpressionTerm::evaluate(WXNQL_SymbolTable& symbolTable,
                                    WXNSmrPtr<WXNQL_DataTable>& table,
                                    const WXNString& nameSpace) const
{
    if (_operator == WXNQL_OperatorNONE) {
        if (!_expressionFactor.IsNull())
            _expressionFactor->evaluate(symbolTable, table, nameSpace);
    } else if (_operator == WXNQL_OperatorAND) {
        if (!_expressionFactor.IsNull())
            _expressionFactor->evaluate(symbolTable, table, nameSpace);
        if (!_expressionTerm.IsNull())
            _expressionTerm->evaluate(symbolTable, table, nameSpace);
    }
}

void WXNQL_ExpressionTerm::accept(WXNSmrPtr<WXNQL_ExpressionVisitor>& visitor)
{
    if (!_expressionFactor.IsNull())
        _expressionFactor->accept(visitor);
    if (!_expressionTerm.IsNull())
        _expressionTerm->accept(visitor);
    visitor->visitExpressionTerm(*this);
}
