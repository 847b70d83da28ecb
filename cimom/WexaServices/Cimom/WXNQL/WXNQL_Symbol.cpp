#include "WXNQL_Symbol.h"

#include "WXNQL_ClassInfo.h"
#include "WXNQL_SymbolTable.h"

WXNQL_Symbol::WXNQL_Symbol(WXNQL_SYMBOLTYPE type, const WXNString& name, WXNboolean isNestedQuery,
                           WXNSmrPtr<WXNQL_SymbolTable> symbolTable)
    : _type(type), _name(name), _isNestedQuery(isNestedQuery), _symbolTable(symbolTable)
{
}

WXNQL_Symbol::WXNQL_Symbol(WXNQL_SYMBOLTYPE type, const WXNString& name, const WXNString& alias,
                           WXNSmrPtr<WXNQL_ClassInfo>& classInfo,
                           WXNSmrPtr<WXNQL_SymbolTable> symbolTable)
    : _type(type), _name(name), _alias(alias), _isNestedQuery(false), _classInfo(classInfo),
      _symbolTable(symbolTable)
{
}

WXNQL_Symbol::~WXNQL_Symbol() {}

const WXNString& WXNQL_Symbol::getAlias() const
{
    return _alias;
}

WXNboolean WXNQL_Symbol::isAlias() const
{
    return false;
}

void WXNQL_Symbol::setClassInfo(WXNSmrPtr<WXNQL_ClassInfo>& classInfo)
{
    // The symbol keeps its own information once it lists a property; later
    // merges add to it and the all-properties flag follows the last one.
    const WXNString className = classInfo->getClassName();
    if (_classInfo.IsNull() || _classInfo->getPropertyList()->isEmpty())
        _classInfo = new WXNQL_ClassInfo(className, WXNSmrPtr<WXNValSlist<WXNString> >(), false);
    WXNSmrPtr<WXNValSlist<WXNString> > given = classInfo->getPropertyList();
    if (!given.IsNull() && given.Get() != _classInfo->getPropertyList().Get()) {
        WXNValSlistIterator<WXNString> it(*given);
        while (it())
            _classInfo->addProperty(it.key());
    }
    _classInfo->setNeedAllProperties(classInfo->needAllProperties());
}

WXNSmrPtr<WXNQL_ClassInfo> WXNQL_Symbol::getClassInfo() const
{
    return _classInfo;
}

const WXNString& WXNQL_Symbol::getClassName()
{
    return _name;
}

WXNQL_SymbolTable* WXNQL_Symbol::getSymbolTable() const
{
    return _symbolTable.Get();
}
