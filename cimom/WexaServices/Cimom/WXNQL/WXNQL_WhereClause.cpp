#include "WXNQL_WhereClause.h"

#include "WXNQL_DataTable.h"
#include "WXNQL_Evaluatable.h"
#include "WXNQL_Expression.h"
#include "WXNQL_Lexer.h"

WXNQL_WhereClause::WXNQL_WhereClause(const WXNSmrPtr<WXNQL_Evaluatable>& expression)
    : _expression(expression)
{
}

WXNQL_WhereClause::~WXNQL_WhereClause() {}

WXNSmrPtr<WXNQL_Executable> WXNQL_WhereClause::parse(WXNQL_SymbolTable& symbolTable,
                                                     WXNQL_Lexer& lexer,
                                                     const WXNQL_ProjectionMap& projMap,
                                                     const WXNString& queryString,
                                                     const WXNString& queryLanguage)
{
    lexer.next(false);
    WXNSmrPtr<WXNQL_Evaluatable> expression =
        WXNQL_Expression::parse(symbolTable, lexer, projMap, queryString, queryLanguage);
    return WXNSmrPtr<WXNQL_Executable>(new WXNQL_WhereClause(expression));
}

void WXNQL_WhereClause::execute(WXNQL_SymbolTable& symbolTable, WXNSmrPtr<WXNQL_DataTable>& table,
                                std::ostream*, const WXNString& nameSpace) const
{
    if (!_expression.IsNull())
        _expression->evaluate(symbolTable, table, nameSpace);
}
