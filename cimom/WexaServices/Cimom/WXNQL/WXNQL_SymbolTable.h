// WXNQL_SymbolTable: the scope of one query: its symbols by exact name
// (the FROM clause enters classes and aliases in capitals) and, through the
// parent chain, the names of the enclosing scopes. It also carries the
// instance source through which the query looks classes up and fetches
// instances; a table without one uses its nearest ancestor's. Neither the
// parent nor the source is owned: both must outlive the table. Used by the
// thread that parses and runs the query.
#ifndef WXNQL_SYMBOL_TABLE_H
#define WXNQL_SYMBOL_TABLE_H

#include "WXNQL_InstanceSource.h"
#include "WXNQL_Symbol.h"
#include "WXNScalarTypes.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValMap.h"

class WXNQL_SymbolTable {
public:
    typedef WXNValMap<WXNString, WXNSmrPtr<WXNQL_Symbol> > SymbolMap;

    explicit WXNQL_SymbolTable(WXNQL_SymbolTable* parentSymbolTable);
    ~WXNQL_SymbolTable();

    // Replaces an entry of the same name.
    void insert(const WXNString& name, WXNSmrPtr<WXNQL_Symbol> symbol);
    // This table's symbol of exactly that name, else the nearest ancestor's;
    // null when none has it.
    WXNSmrPtr<WXNQL_Symbol> lookup(const WXNString& name);
    WXNSmrPtr<WXNQL_Symbol> deepLookup(const WXNString& name, WXNboolean useAlternateScope);

    void setParent(WXNQL_SymbolTable* parent) { _parentSymbolTable = parent; }
    WXNQL_SymbolTable* getParent() const { return _parentSymbolTable; }
    void resetParent() { _parentSymbolTable = nullptr; }
    // Attaches the table above the topmost table of this chain.
    void setRootParent(WXNQL_SymbolTable* root);
    // True for this table or one of its ancestors.
    WXNboolean isParent(WXNQL_SymbolTable* table) const;

    // This scope's own symbols, for iteration.
    SymbolMap& getSymbolHashMap() { return _hashDict; }

    void setSymbolTableUpdatedFlag(WXNboolean updated) { _symbolsUpdated = updated; }
    WXNboolean isSymbolTableUpdated() const { return _symbolsUpdated; }

    void setInstanceSource(WXNQL_InstanceSource* source) { _source = source; }
    // This table's source, else the nearest ancestor's; null when none is set.
    WXNQL_InstanceSource* getInstanceSource() const;

private:
    WXNQL_SymbolTable(const WXNQL_SymbolTable&) = delete;
    WXNQL_SymbolTable& operator=(const WXNQL_SymbolTable&) = delete;

    WXNQL_SymbolTable* _parentSymbolTable;
    SymbolMap _hashDict;
    WXNboolean _symbolsUpdated;
    WXNQL_InstanceSource* _source;
};

#endif
