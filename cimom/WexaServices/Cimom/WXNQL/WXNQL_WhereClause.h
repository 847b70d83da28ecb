// WXNQL_WhereClause: the condition of a statement. execute applies it to
// the evaluation table, loading the classes it names, and leaves only the
// rows that satisfy it. Built by the parser, then only read.
#ifndef WXNQL_WHERE_CLAUSE_H
#define WXNQL_WHERE_CLAUSE_H

#include "WXNQL_Executable.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNQL_ClassInfo.h"

class WXNQL_Evaluatable;
class WXNQL_Lexer;

class WXNQL_WhereClause : public WXNQL_Executable {
public:
    explicit WXNQL_WhereClause(const WXNSmrPtr<WXNQL_Evaluatable>& expression);
    ~WXNQL_WhereClause() override;

    // Called on WHERE.
    static WXNSmrPtr<WXNQL_Executable> parse(
        WXNQL_SymbolTable& symbolTable, WXNQL_Lexer& lexer,
        const WXNQL_ProjectionMap& projMap,
        const WXNString& queryString, const WXNString& queryLanguage);

    void execute(WXNQL_SymbolTable& symbolTable, WXNSmrPtr<WXNQL_DataTable>& table,
                 std::ostream* out, const WXNString& nameSpace) const override;

    const WXNSmrPtr<WXNQL_Evaluatable>& getExpression() const { return _expression; }

private:
    const WXNSmrPtr<WXNQL_Evaluatable> _expression;
};

#endif
