// WXNQL_OrderByClause: ORDER BY one expression, ASC or DESC. execute sorts
// the rows of the evaluation table by the expression's value on each row;
// any failure leaves the table as it was and is reported as one error.
// Built by the parser, then only read.
#ifndef WXNQL_ORDER_BY_CLAUSE_H
#define WXNQL_ORDER_BY_CLAUSE_H

#include "WXNQL_Executable.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNQL_ClassInfo.h"

class WXNQL_Evaluatable;
class WXNQL_Lexer;
class WXNQL_SelectList;

class WXNQL_OrderByClause : public WXNQL_Executable {
public:
    WXNQL_OrderByClause(const WXNSmrPtr<WXNQL_Evaluatable>& expression, bool isSortAscending);
    ~WXNQL_OrderByClause() override;

    // Called on BY (ORDER already consumed); leaves the lexer after ASC/DESC.
    static WXNSmrPtr<WXNQL_Executable> parse(
        WXNQL_SymbolTable& symbolTable, WXNQL_Lexer& lexer,
        const WXNQL_ProjectionMap& projMap,
        const WXNSmrPtr<WXNQL_SelectList>& selectList, const WXNString& queryString,
        const WXNString& queryLanguage);

    void execute(WXNQL_SymbolTable& symbolTable, WXNSmrPtr<WXNQL_DataTable>& table,
                 std::ostream* out, const WXNString& nameSpace) const override;

    const WXNSmrPtr<WXNQL_Evaluatable>& getExpression() const { return _expression; }
    bool isSortAscending() const { return _isSortAscending; }

private:
    const WXNSmrPtr<WXNQL_Evaluatable> _expression;
    const bool _isSortAscending;
};

#endif
