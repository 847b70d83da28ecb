// WXNQL_FunctionFinder: a visitor that records the identifier of the last
// function visited (the outermost one of a walk). Made fresh for one walk.
#ifndef WXNQL_FUNCTION_FINDER_H
#define WXNQL_FUNCTION_FINDER_H

#include "WXNQL_ExpressionVisitor.h"
#include "WXNScalarTypes.h"

class WXNQL_FunctionFinder : public WXNQL_ExpressionVisitor {
public:
    WXNQL_FunctionFinder();
    ~WXNQL_FunctionFinder() override;

    void visitFunction(const WXNQL_Function& node) override;
    WXNuint32 getFunctionID() const;

private:
    WXNuint32 _fid;
};

#endif
