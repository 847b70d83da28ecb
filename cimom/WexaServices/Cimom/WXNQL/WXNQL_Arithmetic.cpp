#include "WXNQL_Arithmetic.h"

#include "IWexaType.h"
#include "WXNQL_Exception.h"
#include "WXNQL_ExpressionVisitor.h"
#include "WXNQL_Helper.h"
#include "WXNQL_Lexer.h"
#include "WXNQL_ParseDepth.h"
#include "WXNQL_Term.h"
#include "WexaBaseException.h"

namespace {

WXNString typeName(const WXNSmrPtr<IWexaValue>& value)
{
    WXNSmrPtr<IWexaType> type = value->getType();
    return type.IsNull() ? WXNString() : type->getName();
}

}  // namespace

WXNQL_Arithmetic::WXNQL_Arithmetic(const WXNSmrPtr<WXNQL_Evaluatable>& term,
                                   const WXNSmrPtr<WXNQL_Evaluatable>& arithmetic,
                                   WXNQL_Operator op)
    : _term(term), _arithmetic(arithmetic), _operator(op)
{
}

WXNQL_Arithmetic::~WXNQL_Arithmetic() {}

WXNSmrPtr<WXNQL_Evaluatable> WXNQL_Arithmetic::parse(WXNQL_SymbolTable& symbolTable,
                                                     WXNQL_Lexer& lexer,
                                                     const WXNQL_ProjectionMap& projMap,
                                                     const WXNString& queryString,
                                                     const WXNString& queryLanguage)
{
    const WXNQL_ParseDepth depth(lexer);
    WXNSmrPtr<WXNQL_Evaluatable> term =
        WXNQL_Term::parse(symbolTable, lexer, projMap, queryString, queryLanguage);
    WXNSmrPtr<WXNQL_Evaluatable> rest;
    WXNQL_Operator op = WXNQL_OperatorNONE;
    const int token = lexer.getCurrent().getType();
    if (token == TokenPLUS || token == TokenMINUS) {
        op = token == TokenPLUS ? WXNQL_OperatorPLUS : WXNQL_OperatorMINUS;
        lexer.next(false);
        rest = parse(symbolTable, lexer, projMap, queryString, queryLanguage);
    }
    return WXNSmrPtr<WXNQL_Evaluatable>(new WXNQL_Arithmetic(term, rest, op));
}

WXNSmrPtr<WXNQL_Evaluatable> WXNQL_Arithmetic::getTerm() const
{
    return _term;
}

WXNSmrPtr<WXNQL_Evaluatable> WXNQL_Arithmetic::getArithmetic() const
{
    return _arithmetic;
}

WXNQL_Operator WXNQL_Arithmetic::getOperator() const
{
    return _operator;
}

WXNQL_Term* WXNQL_Arithmetic::getTermCasted() const
{
    return dynamic_cast<WXNQL_Term*>(_term.Get());
}

WXNSmrPtr<IWexaValue> WXNQL_Arithmetic::_combine(const WXNSmrPtr<IWexaValue>& left,
                                                 const WXNSmrPtr<IWexaValue>& right,
                                                 WXNQL_Operator op)
{
    if (left.IsNull() || right.IsNull())
        return WXNSmrPtr<IWexaValue>();
    const WXNString leftType = typeName(left);
    const WXNString rightType = typeName(right);
    const bool numbers = WXNQL_Helper::isNumeric(leftType) && WXNQL_Helper::isNumeric(rightType);
    const bool strings =
        leftType.equalsIgnoreCase("string") && rightType.equalsIgnoreCase("string");
    if (!numbers && !(strings && op == WXNQL_OperatorPLUS))
        return WXNSmrPtr<IWexaValue>();
    WXNSmrPtr<IWexaValue> a = left;
    WXNSmrPtr<IWexaValue> b = right;
    if (numbers) {
        // Mixed numeric types are read in the wider one, as products are.
        try {
            WXNQL_Helper::widen(a, b);
        } catch (int) {
            return WXNSmrPtr<IWexaValue>();
        } catch (const WexaBaseException&) {
            return WXNSmrPtr<IWexaValue>();
        }
    }
    try {
        return op == WXNQL_OperatorPLUS ? *a + *b : *a - *b;
    } catch (int) {
        // The value model's plain 0 for types it cannot compute with.
        throw WXNQL_Exception(WXNQL_Exception::WXNQL_INVALID_DATA_TYPE,
                              "Invalid data type specified for arithmetic operator");
    }
}

// The tree nests the chain to the right; the value is folded from the left
// so that a - b - c is (a - b) - c. Every operand is still evaluated, in
// order, so its failures surface as before.
WXNSmrPtr<IWexaValue> WXNQL_Arithmetic::evaluate(WXNQL_SymbolTable& symbolTable,
                                                 WXNSmrPtr<WXNQL_DataRow>& row) const
{
    if (_term.IsNull())
        return WXNSmrPtr<IWexaValue>();
    WXNSmrPtr<IWexaValue> value = _term->evaluate(symbolTable, row);
    const WXNQL_Arithmetic* node = this;
    while (node->_operator != WXNQL_OperatorNONE) {
        const WXNQL_Operator op = node->_operator;
        if ((op != WXNQL_OperatorPLUS && op != WXNQL_OperatorMINUS) || node->_arithmetic.IsNull())
            return WXNSmrPtr<IWexaValue>();
        const WXNQL_Arithmetic* rest = dynamic_cast<const WXNQL_Arithmetic*>(node->_arithmetic.Get());
        if (rest == nullptr)
            // Not built by the parser: the rest is a single operand.
            return _combine(value, node->_arithmetic->evaluate(symbolTable, row), op);
        if (rest->_term.IsNull())
            return WXNSmrPtr<IWexaValue>();
        value = _combine(value, rest->_term->evaluate(symbolTable, row), op);
        node = rest;
    }
    return value;
}

void WXNQL_Arithmetic::accept(WXNSmrPtr<WXNQL_ExpressionVisitor>& visitor)
{
    if (!_term.IsNull())
        _term->accept(visitor);
    if (!_arithmetic.IsNull())
        _arithmetic->accept(visitor);
    visitor->visitArithmetic(*this);
}
