#include "WXNQL_DelegatorSymbol.h"

#include "WXNQL_ClassInfo.h"
#include "WXNQL_SymbolTable.h"

WXNQL_DelegatorSymbol::WXNQL_DelegatorSymbol(WXNQL_SYMBOLTYPE type, const WXNString& name,
                                             const WXNString& alias,
                                             WXNSmrPtr<WXNQL_ClassInfo>& classInfo,
                                             const WXNSmrPtr<WXNQL_Symbol>& delegatee,
                                             WXNSmrPtr<WXNQL_SymbolTable>& symbolTable)
    : WXNQL_Symbol(type, name, alias, classInfo, symbolTable), _delegatee(delegatee)
{
}

WXNQL_DelegatorSymbol::~WXNQL_DelegatorSymbol() {}

const WXNString& WXNQL_DelegatorSymbol::getAlias() const
{
    return getName();
}

WXNboolean WXNQL_DelegatorSymbol::isAlias() const
{
    return true;
}

void WXNQL_DelegatorSymbol::setClassInfo(WXNSmrPtr<WXNQL_ClassInfo>& classInfo)
{
    _delegatee->setClassInfo(classInfo);
}

WXNSmrPtr<WXNQL_ClassInfo> WXNQL_DelegatorSymbol::getClassInfo() const
{
    return _delegatee->getClassInfo();
}

const WXNString& WXNQL_DelegatorSymbol::getClassName()
{
    return _delegatee.IsNull() ? getName() : _delegatee->getClassName();
}

void WXNQL_DelegatorSymbol::setDelegatee(const WXNSmrPtr<WXNQL_Symbol>& delegatee)
{
    _delegatee = delegatee;
}
