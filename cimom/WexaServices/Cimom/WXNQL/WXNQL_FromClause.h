// WXNQL_FromClause: the classes a statement reads. For a SELECT * statement
// execute loads every class into the evaluation table (one column each, the
// rows their cross product); otherwise the classes are loaded on demand by
// the WHERE condition and the select list. Built by the parser, then only
// read.
#ifndef WXNQL_FROM_CLAUSE_H
#define WXNQL_FROM_CLAUSE_H

#include "WXNQL_Executable.h"
#include "WXNQL_FromSpecifier.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"

class WXNQL_Lexer;
class WXNQL_SelectList;

class WXNQL_FromClause : public WXNQL_Executable {
public:
    typedef WXNSmrPtr<WXNValSlist<WXNSmrPtr<WXNQL_FromSpecifier> > > SpecifierList;

    WXNQL_FromClause(const SpecifierList& fromSpecifierList, bool isSelectAll,
                     const WXNString& queryString, const WXNString& queryLanguage);
    ~WXNQL_FromClause() override;

    // Called on FROM; leaves the lexer on the first token after the list and
    // marks the symbol table as updated.
    static WXNSmrPtr<WXNQL_Executable> parse(WXNQL_SymbolTable& symbolTable, WXNQL_Lexer& lexer,
                                             const WXNSmrPtr<WXNQL_SelectList>& selectList,
                                             const WXNString& queryString,
                                             const WXNString& queryLanguage);

    void execute(WXNQL_SymbolTable& symbolTable, WXNSmrPtr<WXNQL_DataTable>& table,
                 std::ostream* out, const WXNString& nameSpace) const override;

    // The stored list itself.
    const SpecifierList& getFromSpecifierList() const { return _fromSpecifierList; }
    bool isSelectAll() const { return _isSelectAll; }

private:
    const SpecifierList _fromSpecifierList;
    const bool _isSelectAll;
    const WXNString _queryString;
    const WXNString _queryLanguage;
};

#endif
