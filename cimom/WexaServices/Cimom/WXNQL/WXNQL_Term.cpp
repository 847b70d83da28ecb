#include "WXNQL_Term.h"

#include "IWexaType.h"
#include "WXNQL_ExpressionVisitor.h"
#include "WXNQL_Factor.h"
#include "WXNQL_Helper.h"
#include "WXNQL_Lexer.h"
#include "WXNQL_ParseDepth.h"
#include "WexaBaseException.h"

WXNQL_Term::WXNQL_Term(const WXNSmrPtr<WXNQL_Evaluatable>& factor,
                       const WXNSmrPtr<WXNQL_Evaluatable>& term, WXNQL_Operator op)
    : _factor(factor), _term(term), _operator(op)
{
}

WXNQL_Term::~WXNQL_Term() {}

WXNSmrPtr<WXNQL_Evaluatable> WXNQL_Term::parse(WXNQL_SymbolTable& symbolTable, WXNQL_Lexer& lexer,
                                               const WXNQL_ProjectionMap& projMap,
                                               const WXNString& queryString,
                                               const WXNString& queryLanguage)
{
    // Each * or / nests one more term: a long chain is bounded like any
    // other nesting.
    const WXNQL_ParseDepth depth(lexer);
    WXNSmrPtr<WXNQL_Evaluatable> factor =
        WXNQL_Factor::parse(symbolTable, lexer, projMap, queryString, queryLanguage);
    WXNQL_Operator op = WXNQL_OperatorNONE;
    if (lexer.getCurrent().getType() == TokenASTERISK)
        op = WXNQL_OperatorMUL;
    else if (lexer.getCurrent().getType() == TokenDIV)
        op = WXNQL_OperatorDIV;
    WXNSmrPtr<WXNQL_Evaluatable> term;
    if (op != WXNQL_OperatorNONE) {
        lexer.next(false);
        term = parse(symbolTable, lexer, projMap, queryString, queryLanguage);
    }
    return WXNSmrPtr<WXNQL_Evaluatable>(new WXNQL_Term(factor, term, op));
}

namespace {

bool isNumericValue(const WXNSmrPtr<IWexaValue>& value)
{
    if (value.IsNull())
        return false;
    WXNSmrPtr<IWexaType> type = value->getType();
    return !type.IsNull() && WXNQL_Helper::isNumeric(type->getName());
}

}  // namespace

WXNSmrPtr<IWexaValue> WXNQL_Term::_combine(WXNSmrPtr<IWexaValue> left, WXNSmrPtr<IWexaValue> right,
                                           WXNQL_Operator op)
{
    if (!isNumericValue(left) || !isNumericValue(right))
        return WXNSmrPtr<IWexaValue>();
    try {
        WXNQL_Helper::widen(left, right);
        return op == WXNQL_OperatorMUL ? *left * *right : *left / *right;
    } catch (int) {
        // The value model refuses an integer division without a result (by
        // zero, or the smallest value by -1): the term has no value.
        return WXNSmrPtr<IWexaValue>();
    } catch (const WexaBaseException&) {
        // An operand that does not convert to the wider type.
        return WXNSmrPtr<IWexaValue>();
    }
}

// The tree nests the chain to the right; the value is folded from the left
// so that a / b / c is (a / b) / c. Every operand is still evaluated, in
// order, so its failures surface as before.
WXNSmrPtr<IWexaValue> WXNQL_Term::evaluate(WXNQL_SymbolTable& symbolTable,
                                           WXNSmrPtr<WXNQL_DataRow>& row) const
{
    if (_factor.IsNull())
        return WXNSmrPtr<IWexaValue>();
    WXNSmrPtr<IWexaValue> value = _factor->evaluate(symbolTable, row);
    const WXNQL_Term* node = this;
    while (node->_operator != WXNQL_OperatorNONE) {
        const WXNQL_Operator op = node->_operator;
        if ((op != WXNQL_OperatorMUL && op != WXNQL_OperatorDIV) || node->_term.IsNull())
            return WXNSmrPtr<IWexaValue>();
        const WXNQL_Term* rest = dynamic_cast<const WXNQL_Term*>(node->_term.Get());
        if (rest == nullptr)
            // Not built by the parser: the rest is a single operand.
            return _combine(value, node->_term->evaluate(symbolTable, row), op);
        if (rest->_factor.IsNull())
            return WXNSmrPtr<IWexaValue>();
        value = _combine(value, rest->_factor->evaluate(symbolTable, row), op);
        node = rest;
    }
    return value;
}

void WXNQL_Term::accept(WXNSmrPtr<WXNQL_ExpressionVisitor>& visitor)
{
    if (!_factor.IsNull())
        _factor->accept(visitor);
    if (!_term.IsNull())
        _term->accept(visitor);
    visitor->visitTerm(*this);
}

WXNQL_Factor* WXNQL_Term::getFactorCasted() const
{
    return dynamic_cast<WXNQL_Factor*>(_factor.Get());
}
