// WXNQL_Query: a parsed select statement and the entry of the query
// language. parse reads one statement from a lexer (the clause parsers in
// the language's order, then class resolution, which binds every property
// of the select list and the WHERE clause to one FROM class); execute
// gathers the instances, filters, orders and projects them into the data
// table, writing the result table to a stream when one is given.
// A parsed query is only read afterwards; parse and execute run on the
// calling thread, and execute needs the symbol table that parse filled.
#ifndef WXNQL_QUERY_H
#define WXNQL_QUERY_H

#include <set>

#include "WXNQL_Executable.h"
#include "WXNQL_FormatClause.h"
#include "WXNScalarTypes.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNQL_ClassInfo.h"

class WXNQL_Arithmetic;
class WXNQL_Association;
class WXNQL_Comparison;
class WXNQL_Expression;
class WXNQL_ExpressionFactor;
class WXNQL_ExpressionTerm;
class WXNQL_Factor;
class WXNQL_Function;
class WXNQL_Lexer;
class WXNQL_SelectList;
class WXNQL_Term;
class WXNQL_WhereClause;

class WXNQL_Query : public WXNQL_Executable {
public:
    WXNQL_Query(WXNSmrPtr<WXNQL_Executable>& selectList, WXNSmrPtr<WXNQL_Executable>& fromClause,
                WXNSmrPtr<WXNQL_Executable>& whereClause,
                WXNSmrPtr<WXNQL_FormatClause>& formatClause, WXNboolean isNestedQuery,
                WXNSmrPtr<WXNQL_Executable>& orderbyClause, const WXNString& queryString,
                const WXNString& queryLanguage);
    ~WXNQL_Query() override;

    // Throws WXNQL_ParseException for syntax errors and properties that bind
    // to no or several FROM classes, WXNQL_Exception for resolution failures.
    // nameSpace is where class definitions are looked up (in the provider
    // manager's repository); it is not stored.
    static WXNSmrPtr<WXNQL_Executable> parse(WXNQL_SymbolTable& symbolTable, WXNQL_Lexer& lexer,
                                             WXNboolean isNestedQuery,
                                             const WXNString& queryString,
                                             const WXNString& queryLanguage,
                                             const WXNString& nameSpace);

    void execute(WXNQL_SymbolTable& symbolTable, WXNSmrPtr<WXNQL_DataTable>& table,
                 std::ostream* out, const WXNString& nameSpace) const override;

    WXNSmrPtr<WXNQL_Executable> getSelectList() const { return _selectList; }
    WXNSmrPtr<WXNQL_Executable> getFromClause() const { return _fromClause; }
    WXNSmrPtr<WXNQL_Executable> getWhereClause() const { return _whereClause; }
    WXNSmrPtr<WXNQL_Executable> getOrderByClause() const { return _orderbyClause; }
    WXNSmrPtr<WXNQL_FormatClause> getFormatClause() const { return _formatClause; }
    bool isNestedQuery() const { return _isNestedQuery; }
    const WXNString& getQueryString() const { return _queryString; }
    const WXNString& getQueryLanguage() const { return _queryLanguage; }

private:
    struct NameLess {
        bool operator()(const WXNString& a, const WXNString& b) const { return a < b; }
    };
    typedef std::set<WXNString, NameLess> NameSet;

    // The inputs of class resolution, valid for one parse.
    struct UpdateContext {
        UpdateContext(const WXNString& nameSpace, const NameSet& classes, const NameSet& aliases,
                      WXNQL_SymbolTable& symbolTable)
            : nameSpace(nameSpace), classes(classes), aliases(aliases), symbolTable(symbolTable)
        {
        }
        const WXNString& nameSpace;
        const NameSet& classes;
        const NameSet& aliases;
        WXNQL_SymbolTable& symbolTable;
    };

    static void _getClassesAndAliases(WXNQL_SymbolTable& symbolTable, NameSet& classes,
                                      NameSet& aliases);
    static void _findSelectClasses(WXNQL_SelectList& selectList, WXNQL_ProjectionMap& projMap,
                                   UpdateContext& context);
    static void _verifySymbolsAndUpdateSymbolTable(WXNQL_SymbolTable& symbolTable,
                                                   WXNQL_ProjectionMap& projMap);
    static void _findWhereClasses(WXNQL_WhereClause& whereClause, UpdateContext& context);
    static WXNString _findClass(const WXNString& prop, UpdateContext& context);
    static void _updateExpression(const WXNQL_Expression& node, UpdateContext& context);
    static void _updateExpression(const WXNQL_ExpressionTerm& node, UpdateContext& context);
    static void _updateExpression(const WXNQL_ExpressionFactor& node, UpdateContext& context);
    static void _updateExpression(const WXNQL_Comparison& node, UpdateContext& context);
    static void _updateExpression(const WXNQL_Arithmetic& node, UpdateContext& context);
    static void _updateExpression(const WXNQL_Term& node, UpdateContext& context);
    static void _updateExpression(const WXNQL_Function& node, UpdateContext& context);
    static void _updateExpression(const WXNQL_Association& node, UpdateContext& context);
    static void _updateExpression(WXNQL_Factor& node, UpdateContext& context);

    const WXNSmrPtr<WXNQL_Executable> _selectList;
    const WXNSmrPtr<WXNQL_Executable> _fromClause;
    const WXNSmrPtr<WXNQL_Executable> _whereClause;
    const WXNSmrPtr<WXNQL_FormatClause> _formatClause;
    const WXNboolean _isNestedQuery;
    const WXNSmrPtr<WXNQL_Executable> _orderbyClause;
    WXNString _queryString;
    WXNString _queryLanguage;
};

#endif
