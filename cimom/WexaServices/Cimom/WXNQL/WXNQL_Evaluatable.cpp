#include "WXNQL_Evaluatable.h"

WXNQL_Evaluatable::~WXNQL_Evaluatable() {}

WXNSmrPtr<IWexaValue> WXNQL_Evaluatable::evaluate(WXNQL_SymbolTable&,
                                                  WXNSmrPtr<WXNQL_DataRow>&) const
{
    return WXNSmrPtr<IWexaValue>();
}

void WXNQL_Evaluatable::evaluate(WXNQL_SymbolTable&, WXNSmrPtr<WXNQL_DataTable>&,
                                 const WXNString&) const
{
}

void WXNQL_Evaluatable::evaluateOR(WXNQL_SymbolTable&, WXNSmrPtr<WXNQL_DataTable>&,
                                   WXNSmrPtr<WXNQL_DataTable>&, const WXNString&) const
{
}

void WXNQL_Evaluatable::accept(WXNSmrPtr<WXNQL_ExpressionVisitor>&) {}
