#include "WXNQL_FunctionFinder.h"

#include "WXNQL_Function.h"

WXNQL_FunctionFinder::WXNQL_FunctionFinder() : _fid(WXNQL_FUNCTIONID_UNKNOWN) {}

WXNQL_FunctionFinder::~WXNQL_FunctionFinder() {}

void WXNQL_FunctionFinder::visitFunction(const WXNQL_Function& node)
{
    _fid = node.getFunctionID();
}

WXNuint32 WXNQL_FunctionFinder::getFunctionID() const
{
    return _fid;
}
