// WXNQL_Function: a function call of a query expression, name(argument).
// OBJECTPATH and INSTANCEOF are evaluated row by row; the aggregates MIN,
// MAX, COUNT, AVG and SUM are only parsed here and computed by the select
// list over the whole result. Built by the parser, then only read.
#ifndef WXNQL_FUNCTION_H
#define WXNQL_FUNCTION_H

#include "WXNQL_Evaluatable.h"
#include "WXNQL_FunctionID.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNQL_ClassInfo.h"
#include "WXNValSlist.h"

class WXNQL_Lexer;

class WXNQL_Function : public WXNQL_Evaluatable {
public:
    typedef WXNSmrPtr<WXNValSlist<WXNSmrPtr<WXNQL_Evaluatable> > > ParameterList;

    WXNQL_Function(WXNQL_FunctionID fid, const ParameterList& parameters);
    ~WXNQL_Function() override;

    // Called on the function name with "(" next; leaves the lexer after ")".
    static WXNSmrPtr<WXNQL_Evaluatable> parse(
        WXNQL_SymbolTable& symbolTable, WXNQL_Lexer& lexer,
        const WXNQL_ProjectionMap& projMap,
        const WXNString& queryString, const WXNString& queryLanguage);

    // OBJECTPATH and INSTANCEOF; an aggregate throws WXNQL_Exception (3).
    WXNSmrPtr<IWexaValue> evaluate(WXNQL_SymbolTable& symbolTable,
                                   WXNSmrPtr<WXNQL_DataRow>& row) const override;
    using WXNQL_Evaluatable::evaluate;
    void accept(WXNSmrPtr<WXNQL_ExpressionVisitor>& visitor) override;

    WXNQL_FunctionID getFunctionID() const { return _fid; }
    // The list itself, shared.
    const ParameterList& getParameters() const { return _parameters; }

    // The identifier of a name, ignoring case; UNKNOWN for any other name.
    static WXNQL_FunctionID functionIDOf(const WXNString& name);

private:
    WXNSmrPtr<IWexaValue> _instanceOf(WXNQL_SymbolTable& symbolTable,
                                      WXNSmrPtr<WXNQL_DataRow>& row) const;

    const ParameterList _parameters;
    const WXNQL_FunctionID _fid;
};

#endif
