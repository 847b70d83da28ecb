// WXNQL_DelegatorSymbol: the symbol of a FROM alias. It stands for its
// class's table symbol: class name and class info are the delegatee's, so
// a class and its alias share one class info. Lives in its query's symbol
// table.
#ifndef WXNQL_DELEGATOR_SYMBOL_H
#define WXNQL_DELEGATOR_SYMBOL_H

#include "WXNQL_Symbol.h"

class WXNQL_DelegatorSymbol : public WXNQL_Symbol {
public:
    WXNQL_DelegatorSymbol(WXNQL_SYMBOLTYPE type, const WXNString& name, const WXNString& alias,
                          WXNSmrPtr<WXNQL_ClassInfo>& classInfo,
                          const WXNSmrPtr<WXNQL_Symbol>& delegatee,
                          WXNSmrPtr<WXNQL_SymbolTable>& symbolTable);
    ~WXNQL_DelegatorSymbol() override;

    // Its own name (the alias).
    const WXNString& getAlias() const override;
    WXNboolean isAlias() const override;
    void setClassInfo(WXNSmrPtr<WXNQL_ClassInfo>& classInfo) override;
    WXNSmrPtr<WXNQL_ClassInfo> getClassInfo() const override;
    // The delegatee's name; its own without a delegatee.
    const WXNString& getClassName() override;

    void setDelegatee(const WXNSmrPtr<WXNQL_Symbol>& delegatee);

private:
    WXNSmrPtr<WXNQL_Symbol> _delegatee;
};

#endif
