#include "WXNQL_SymbolTable.h"

WXNQL_SymbolTable::WXNQL_SymbolTable(WXNQL_SymbolTable* parent)
    : _parent(parent), _source(nullptr), _classNames(new WXNValSlist<WXNString>())
{
}

WXNQL_SymbolTable::~WXNQL_SymbolTable() {}

void WXNQL_SymbolTable::setInstanceSource(WXNQL_InstanceSource* source)
{
    _source = source;
}

WXNQL_InstanceSource* WXNQL_SymbolTable::getInstanceSource() const
{
    if (_source != nullptr || _parent == nullptr)
        return _source;
    return _parent->getInstanceSource();
}

void WXNQL_SymbolTable::addClass(const WXNString& className)
{
    WXNValSlistIterator<WXNString> it(*_classNames);
    while (it()) {
        if (it.key().equalsIgnoreCase(className))
            return;
    }
    _classNames->append(className);
}

WXNSmrPtr<WXNValSlist<WXNString> > WXNQL_SymbolTable::getClassNames() const
{
    return _classNames;
}
