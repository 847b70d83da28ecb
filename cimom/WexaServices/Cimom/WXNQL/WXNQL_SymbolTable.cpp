#include "WXNQL_SymbolTable.h"

WXNQL_SymbolTable::WXNQL_SymbolTable(WXNQL_SymbolTable* parentSymbolTable)
    : _parentSymbolTable(parentSymbolTable), _hashDict(hashKeyWXNString, 150),
      _symbolsUpdated(false), _source(nullptr)
{
}

WXNQL_SymbolTable::~WXNQL_SymbolTable() {}

void WXNQL_SymbolTable::insert(const WXNString& name, WXNSmrPtr<WXNQL_Symbol> symbol)
{
    _hashDict.insert(name, symbol);
}

WXNSmrPtr<WXNQL_Symbol> WXNQL_SymbolTable::lookup(const WXNString& name)
{
    // Iterative, so a long parent chain cannot exhaust the stack.
    for (WXNQL_SymbolTable* table = this; table != nullptr; table = table->_parentSymbolTable) {
        WXNSmrPtr<WXNQL_Symbol> symbol;
        if (table->_hashDict.find(name, symbol))
            return symbol;
    }
    return WXNSmrPtr<WXNQL_Symbol>();
}

WXNSmrPtr<WXNQL_Symbol> WXNQL_SymbolTable::deepLookup(const WXNString& name, WXNboolean)
{
    return lookup(name);
}

void WXNQL_SymbolTable::setRootParent(WXNQL_SymbolTable* root)
{
    // A table already in either chain would close a cycle, and every lookup
    // would then run for ever.
    if (root == nullptr || isParent(root) || root->isParent(this))
        return;
    WXNQL_SymbolTable* top = this;
    while (top->_parentSymbolTable != nullptr)
        top = top->_parentSymbolTable;
    top->_parentSymbolTable = root;
}

WXNboolean WXNQL_SymbolTable::isParent(WXNQL_SymbolTable* table) const
{
    for (const WXNQL_SymbolTable* t = this; t != nullptr; t = t->_parentSymbolTable) {
        if (t == table)
            return true;
    }
    return false;
}

WXNQL_InstanceSource* WXNQL_SymbolTable::getInstanceSource() const
{
    for (const WXNQL_SymbolTable* t = this; t != nullptr; t = t->_parentSymbolTable) {
        if (t->_source != nullptr)
            return t->_source;
    }
    return nullptr;
}
