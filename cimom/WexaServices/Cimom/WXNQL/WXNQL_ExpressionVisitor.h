// WXNQL_ExpressionVisitor: walks a condition tree through the nodes'
// accept. Every visit does nothing here; subclasses pick what they need.
#ifndef WXNQL_EXPRESSION_VISITOR_H
#define WXNQL_EXPRESSION_VISITOR_H

class WXNQL_Expression;
class WXNQL_ExpressionTerm;
class WXNQL_ExpressionFactor;
class WXNQL_Comparison;
class WXNQL_Arithmetic;
class WXNQL_Term;
class WXNQL_Factor;
class WXNQL_Association;
class WXNQL_Function;

class WXNQL_ExpressionVisitor {
public:
    virtual ~WXNQL_ExpressionVisitor() = 0;
    virtual void visitExpression(const WXNQL_Expression& node);
    virtual void visitExpressionTerm(const WXNQL_ExpressionTerm& node);
    virtual void visitExpressionFactor(const WXNQL_ExpressionFactor& node);
    virtual void visitComparison(const WXNQL_Comparison& node);
    virtual void visitArithmetic(const WXNQL_Arithmetic& node);
    virtual void visitTerm(const WXNQL_Term& node);
    virtual void visitFactor(const WXNQL_Factor& node);
    virtual void visitAssociation(const WXNQL_Association& node);
    virtual void visitFunction(const WXNQL_Function& node);
};

#endif
