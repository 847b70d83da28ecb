#include "WXNQL_ExpressionVisitor.h"

WXNQL_ExpressionVisitor::~WXNQL_ExpressionVisitor() {}
void WXNQL_ExpressionVisitor::visitExpression(const WXNQL_Expression&) {}
void WXNQL_ExpressionVisitor::visitExpressionTerm(const WXNQL_ExpressionTerm&) {}
void WXNQL_ExpressionVisitor::visitExpressionFactor(const WXNQL_ExpressionFactor&) {}
void WXNQL_ExpressionVisitor::visitComparison(const WXNQL_Comparison&) {}
void WXNQL_ExpressionVisitor::visitArithmetic(const WXNQL_Arithmetic&) {}
void WXNQL_ExpressionVisitor::visitTerm(const WXNQL_Term&) {}
void WXNQL_ExpressionVisitor::visitFactor(const WXNQL_Factor&) {}
void WXNQL_ExpressionVisitor::visitAssociation(const WXNQL_Association&) {}
void WXNQL_ExpressionVisitor::visitFunction(const WXNQL_Function&) {}
