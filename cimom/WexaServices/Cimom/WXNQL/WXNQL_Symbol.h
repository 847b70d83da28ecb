// WXNQL_Symbol: one named entry of a query's symbol table: a class named in
// the FROM clause with its alias and the class information (the properties
// the query needs from it). Held through WXNSmrPtr; used by the thread that
// parses and runs the query.
#ifndef WXNQL_SYMBOL_H
#define WXNQL_SYMBOL_H

#include "WXNScalarTypes.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"

class WXNQL_ClassInfo;
class WXNQL_SymbolTable;

enum WXNQL_SYMBOLTYPE {
    WXNQL_SYMBOLTYPE_FUNCTION_NAME = 0,
    WXNQL_SYMBOLTYPE_TABLE_NAME = 1,
    WXNQL_SYMBOLTYPE_SUBQUERY_NAME = 2,
    WXNQL_SYMBOLTYPE_ERROR = 3
};

class WXNQL_Symbol {
public:
    // No alias, no class information.
    WXNQL_Symbol(WXNQL_SYMBOLTYPE type, const WXNString& name, WXNboolean isNestedQuery,
                 WXNSmrPtr<WXNQL_SymbolTable> symbolTable);
    WXNQL_Symbol(WXNQL_SYMBOLTYPE type, const WXNString& name, const WXNString& alias,
                 WXNSmrPtr<WXNQL_ClassInfo>& classInfo, WXNSmrPtr<WXNQL_SymbolTable> symbolTable);
    virtual ~WXNQL_Symbol();

    virtual const WXNString& getAlias() const;
    virtual WXNboolean isAlias() const;
    // Merges the given information into the symbol's own: properties are
    // appended (not de-duplicated) and the all-properties flag follows the
    // last merge. A null argument throws the null-pointer error.
    virtual void setClassInfo(WXNSmrPtr<WXNQL_ClassInfo>& classInfo);
    virtual WXNSmrPtr<WXNQL_ClassInfo> getClassInfo() const;
    virtual const WXNString& getClassName();

    const WXNString& getName() const { return _name; }
    WXNQL_SYMBOLTYPE getType() const { return _type; }
    WXNboolean isNestedQuery() const { return _isNestedQuery; }
    // The nested query's own table, or null.
    WXNQL_SymbolTable* getSymbolTable() const;

private:
    WXNQL_Symbol(const WXNQL_Symbol&) = delete;
    WXNQL_Symbol& operator=(const WXNQL_Symbol&) = delete;

    WXNQL_SYMBOLTYPE _type;
    WXNString _name;
    WXNString _alias;
    WXNboolean _isNestedQuery;
    WXNSmrPtr<WXNQL_ClassInfo> _classInfo;
    WXNSmrPtr<WXNQL_SymbolTable> _symbolTable;
};

#endif
