// WXNQL_FromSpecifier: one entry of a FROM list, a class with an optional
// alias (both upper-cased). Parsing it enters the class, and the alias, in
// the statement's symbol table. Built by the parser, then only read.
#ifndef WXNQL_FROM_SPECIFIER_H
#define WXNQL_FROM_SPECIFIER_H

#include "WXNQL_Executable.h"
#include "WXNScalarTypes.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"

class WXNQL_Lexer;

class WXNQL_FromSpecifier : public WXNQL_Executable {
public:
    WXNQL_FromSpecifier(const WXNString& tableName, WXNSmrPtr<WXNQL_Executable>& subQuery,
                        const WXNString& alias);
    ~WXNQL_FromSpecifier() override;

    // Called on the specifier's first token; leaves the lexer after it.
    static WXNSmrPtr<WXNQL_FromSpecifier> parse(WXNQL_SymbolTable& symbolTable,
                                                WXNQL_Lexer& lexer, bool isSelectAll);

    // Runs a sub-query into a fresh table; a plain class does nothing.
    void execute(WXNQL_SymbolTable& symbolTable, WXNSmrPtr<WXNQL_DataTable>& table,
                 std::ostream* out, const WXNString& nameSpace) const override;

    const WXNString& getTableName() const { return _tableName; }
    const WXNString& getAlias() const { return _alias; }
    WXNSmrPtr<WXNQL_Executable> getSubQuery() const { return _subQuery; }

private:
    const WXNString _tableName;
    const WXNSmrPtr<WXNQL_Executable> _subQuery;
    const WXNString _alias;
};

#endif
