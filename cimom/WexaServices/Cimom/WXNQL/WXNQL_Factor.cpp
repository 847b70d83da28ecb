#include "WXNQL_Factor.h"

#include <cstdint>
#include <cstdlib>

#include "CWexaProviderException.h"
#include "CWexaType.h"
#include "CWexaValue.h"
#include "IWexaType.h"
#include "WXNQL_Association.h"
#include "WXNQL_Comparison.h"
#include "WXNQL_DataRow.h"
#include "WXNQL_Exception.h"
#include "WXNQL_Expression.h"
#include "WXNQL_ExpressionFactor.h"
#include "WXNQL_ExpressionTerm.h"
#include "WXNQL_ExpressionVisitor.h"
#include "WXNQL_Function.h"
#include "WXNQL_Lexer.h"
#include "WXNQL_ParseDepth.h"
#include "WXNQL_ParseException.h"
#include "WXNQL_SymbolTable.h"

namespace {

typedef WXNSmrPtr<WXNString> Name;
typedef WXNSmrPtr<IWexaValue> Value;
typedef WXNSmrPtr<WXNQL_Evaluatable> Node;

[[noreturn]] void parseError(WXNuint32 code, const WXNString& message, WXNQL_Lexer& lexer)
{
    throw WXNQL_ParseException(code, message, lexer.getCurrentLineNr());
}

// The digits as a number; false when they do not fit in 64 bits.
bool magnitudeOf(const WXNString& text, WXNuint64& magnitude)
{
    magnitude = 0;
    for (WXNuint32 i = 0; i < text.length(); ++i) {
        const char c = text.data()[i];
        if (c < '0' || c > '9')
            return false;
        const WXNuint64 digit = static_cast<WXNuint64>(c - '0');
        if (magnitude > (UINT64_MAX - digit) / 10)
            return false;
        magnitude = magnitude * 10 + digit;
    }
    return text.length() > 0;
}

// A decimal literal keeps its magnitude; after a minus sign it is typed
// signed, otherwise unsigned, by size. A literal beyond 64 bits is no
// number the query can hold.
Value decimalLiteral(const WXNString& text, bool afterMinus, WXNQL_Lexer& lexer)
{
    WXNuint64 magnitude = 0;
    if (!magnitudeOf(text, magnitude))
        parseError(2, "Invalid numeric literal '" + text + "'", lexer);
    if (afterMinus) {
        if (magnitude <= 127)
            return Value(new CWexaValue(static_cast<int>(magnitude), CWexaType::sint32));
        if (magnitude <= 32767)
            return Value(new CWexaValue(static_cast<short>(magnitude), CWexaType::sint16));
        if (magnitude <= 2147483647ULL)
            return Value(new CWexaValue(static_cast<int>(magnitude), CWexaType::sint32));
        return Value(new CWexaValue(static_cast<WXNsint64>(magnitude), CWexaType::sint64));
    }
    if (magnitude <= 255)
        return Value(new CWexaValue(static_cast<unsigned char>(magnitude), CWexaType::uint8));
    if (magnitude <= 65535)
        return Value(new CWexaValue(static_cast<unsigned short>(magnitude), CWexaType::uint16));
    if (magnitude <= 4294967295ULL)
        return Value(new CWexaValue(static_cast<unsigned int>(magnitude), CWexaType::uint32));
    return Value(new CWexaValue(static_cast<WXNuint64>(magnitude), CWexaType::uint64));
}

Value literalOf(const WXNQL_Token& token, int lookBack, WXNQL_Lexer& lexer)
{
    if (lookBack == TokenISA)
        return Value(new CWexaValue(token.getValue()));
    switch (token.getType()) {
    case TokenREALLITERAL:
        return Value(new CWexaValue(std::strtod(token.getValue().data(), nullptr),
                                    CWexaType::real64));
    case TokenDECIMALLITERAL:
        return decimalLiteral(token.getValue(), lookBack == TokenMINUS, lexer);
    default:
        return Value(new CWexaValue(token.getValue()));
    }
}

bool isLiteral(int type)
{
    return type == TokenSTRINGLITERAL || type == TokenDECIMALLITERAL ||
           type == TokenBOOLEANLITERAL || type == TokenREALLITERAL;
}

// The comparison a search condition consists of, when it has no AND, OR
// or NOT; null otherwise.
Node loneComparison(const Node& condition)
{
    const WXNQL_Expression* expression = dynamic_cast<const WXNQL_Expression*>(condition.Get());
    if (expression == nullptr || expression->getOperator() != WXNQL_OperatorNONE)
        return Node();
    const Node termNode = expression->getExpressionTerm();
    const WXNQL_ExpressionTerm* term = dynamic_cast<const WXNQL_ExpressionTerm*>(termNode.Get());
    if (term == nullptr || term->getOperator() != WXNQL_OperatorNONE)
        return Node();
    const Node factorNode = term->getExpressionFactor();
    const WXNQL_ExpressionFactor* factor =
        dynamic_cast<const WXNQL_ExpressionFactor*>(factorNode.Get());
    if (factor == nullptr || factor->getOperator() != WXNQL_OperatorNONE)
        return Node();
    return factor->getComparison();
}

// Whether an AND chain of the condition holds an association join, which
// only a whole condition can evaluate.
bool holdsAssociation(const Node& condition)
{
    for (const WXNQL_Expression* expression =
             dynamic_cast<const WXNQL_Expression*>(condition.Get());
         expression != nullptr;
         expression = dynamic_cast<const WXNQL_Expression*>(expression->getExpression().Get())) {
        const Node termNode = expression->getExpressionTerm();
        for (const WXNQL_ExpressionTerm* term =
                 dynamic_cast<const WXNQL_ExpressionTerm*>(termNode.Get());
             term != nullptr;
             term = dynamic_cast<const WXNQL_ExpressionTerm*>(term->getExpressionTerm().Get())) {
            if (dynamic_cast<const WXNQL_Association*>(term->getExpressionFactor().Get()) != nullptr)
                return true;
        }
    }
    return false;
}

// A parenthesised search condition, or operand. A lone comparison is held
// as itself; a condition with AND, OR or NOT is held whole.
Node parenthesised(WXNQL_SymbolTable& symbolTable, WXNQL_Lexer& lexer,
                   const WXNQL_ProjectionMap& projMap, const WXNString& queryString,
                   const WXNString& queryLanguage)
{
    lexer.next(false);
    Node condition =
        WXNQL_Expression::parse(symbolTable, lexer, projMap, queryString, queryLanguage);
    if (lexer.getCurrent().getType() != TokenCLOSEPAREN)
        parseError(0, "')' expected", lexer);
    Node comparison = loneComparison(condition);
    if (comparison.IsNull() && holdsAssociation(condition))
        parseError(14, "Invalid syntax specified for an Association", lexer);
    lexer.next(false);
    return comparison.IsNull() ? condition : comparison;
}

// Whether the parenthesised node is read as a condition, by its truth: a
// condition held whole, or an array comparison with not-equal, whose value
// alone is not its truth.
bool isCondition(const Node& node)
{
    if (dynamic_cast<const WXNQL_Expression*>(node.Get()) != nullptr)
        return true;
    const WXNQL_Comparison* comparison = dynamic_cast<const WXNQL_Comparison*>(node.Get());
    return comparison != nullptr && comparison->isArrayComp() != WXNQL_Comparison::ArrayCompNone &&
           comparison->getOperator() == WXNQL_OperatorNOTEQUAL;
}

enum Truth { TruthFalse, TruthTrue, TruthUnknown };

// A comparison's truth as a WHERE pass keeps its rows: an array
// comparison with not-equal yields the equality under the other
// quantifier, so its value is inverted.
Truth comparisonTruth(const Node& node, WXNQL_SymbolTable& symbolTable,
                      WXNSmrPtr<WXNQL_DataRow>& row)
{
    const Value value = node->evaluate(symbolTable, row);
    if (value.IsNull())
        return TruthUnknown;
    bool truth = value->getAsBool();
    const WXNQL_Comparison* comparison = dynamic_cast<const WXNQL_Comparison*>(node.Get());
    if (comparison != nullptr && comparison->isArrayComp() != WXNQL_Comparison::ArrayCompNone &&
        comparison->getOperator() == WXNQL_OperatorNOTEQUAL)
        truth = !truth;
    return truth ? TruthTrue : TruthFalse;
}

// The truth of a condition for one row: unknown where a comparison has no
// value and the others do not decide (OR of true, AND of false).
Truth conditionTruth(const Node& node, WXNQL_SymbolTable& symbolTable,
                     WXNSmrPtr<WXNQL_DataRow>& row)
{
    if (const WXNQL_Expression* expression = dynamic_cast<const WXNQL_Expression*>(node.Get())) {
        Truth result = TruthFalse;
        for (; expression != nullptr;
             expression =
                 dynamic_cast<const WXNQL_Expression*>(expression->getExpression().Get())) {
            const Truth truth = conditionTruth(expression->getExpressionTerm(), symbolTable, row);
            if (truth == TruthTrue)
                return TruthTrue;
            if (truth == TruthUnknown)
                result = TruthUnknown;
            if (expression->getOperator() != WXNQL_OperatorOR)
                break;
        }
        return result;
    }
    if (const WXNQL_ExpressionTerm* term = dynamic_cast<const WXNQL_ExpressionTerm*>(node.Get())) {
        Truth result = TruthTrue;
        for (; term != nullptr;
             term = dynamic_cast<const WXNQL_ExpressionTerm*>(term->getExpressionTerm().Get())) {
            const Truth truth = conditionTruth(term->getExpressionFactor(), symbolTable, row);
            if (truth == TruthFalse)
                return TruthFalse;
            if (truth == TruthUnknown)
                result = TruthUnknown;
            if (term->getOperator() != WXNQL_OperatorAND)
                break;
        }
        return result;
    }
    if (const WXNQL_ExpressionFactor* factor =
            dynamic_cast<const WXNQL_ExpressionFactor*>(node.Get())) {
        const Truth truth = comparisonTruth(factor->getComparison(), symbolTable, row);
        if (factor->getOperator() != WXNQL_OperatorNOT || truth == TruthUnknown)
            return truth;
        return truth == TruthTrue ? TruthFalse : TruthTrue;
    }
    return comparisonTruth(node, symbolTable, row);
}

// Reads an index list with '[' current; leaves the lexer after ']'.
WXNsint32 indexList(WXNQL_Lexer& lexer)
{
    const WXNQL_Token index = lexer.lookAhead(1);
    if (index.getType() == TokenCLOSESQUAREBRACK) {
        lexer.next(false);
        lexer.next(false);
        return WXNQL_Factor::EmptyIndexList;
    }
    if (lexer.lookAhead(2).getType() != TokenCLOSESQUAREBRACK)
        parseError(2, "No closing square bracket", lexer);
    WXNsint32 result = 0;
    WXNuint64 element = 0;
    if (index.getType() == TokenDECIMALLITERAL) {
        // An element number past the index type would read as a marker.
        if (!magnitudeOf(index.getValue(), element) || element > INT32_MAX)
            parseError(2, "Invalid array index list", lexer);
        result = static_cast<WXNsint32>(element);
    }
    else if (index.getType() == TokenASTERISK)
        result = WXNQL_Factor::AllElements;
    else
        parseError(2, "Invalid array index list", lexer);
    lexer.next(false);
    lexer.next(false);
    lexer.next(false);
    return result;
}

// The class info that records what the query needs of a class: the found
// symbol's when the FROM classes are known, else the projection map's
// entry (made when missing).
WXNSmrPtr<WXNQL_ClassInfo> infoFor(const WXNString& key, bool conditionMode,
                                   const WXNSmrPtr<WXNQL_Symbol>& symbol,
                                   const WXNQL_ProjectionMap& projMap)
{
    if (conditionMode)
        return symbol.IsNull() ? WXNSmrPtr<WXNQL_ClassInfo>() : symbol->getClassInfo();
    if (projMap.IsNull())
        return WXNSmrPtr<WXNQL_ClassInfo>();
    WXNSmrPtr<WXNQL_ClassInfo> info;
    if (!projMap->find(key, info) || info.IsNull()) {
        info = new WXNQL_ClassInfo(key, WXNSmrPtr<WXNValSlist<WXNString> >(), false);
        projMap->insert(key, info);
    }
    return info;
}

bool listed(const WXNQL_ClassInfo& info, const WXNString& name)
{
    WXNValSlistIterator<WXNString> it(*info.getPropertyList());
    while (it()) {
        if (it.key() == name)
            return true;
    }
    return false;
}

}  // namespace

WXNQL_Factor::WXNQL_Factor(const WXNSmrPtr<WXNQL_Evaluatable>& evaluatable,
                           const WXNSmrPtr<WXNString>& className,
                           const WXNSmrPtr<WXNString>& propertyName,
                           const WXNSmrPtr<IWexaValue>& literal, WXNQL_Operator op,
                           bool isSelectAll)
    : _evaluatable(evaluatable), _idClassName(className), _idPropertyName(propertyName),
      _literal(literal), _operator(op), _array_index_list(NoIndex), _isSelectAll(isSelectAll),
      _position(0)
{
}

WXNQL_Factor::WXNQL_Factor(const WXNSmrPtr<WXNQL_Evaluatable>& evaluatable,
                           const WXNSmrPtr<WXNString>& className,
                           const WXNSmrPtr<WXNString>& propertyName,
                           const WXNSmrPtr<IWexaValue>& literal, WXNQL_Operator op,
                           const WXNSmrPtr<WXNString>& chain,
                           const WXNSmrPtr<WXNString>& propertyScope, WXNsint32 arrayIndexList)
    : _evaluatable(evaluatable), _idClassName(className), _idPropertyName(propertyName),
      _literal(literal), _operator(op), _chain(chain), _property_scope(propertyScope),
      _array_index_list(arrayIndexList), _isSelectAll(false), _position(0)
{
}

WXNQL_Factor::~WXNQL_Factor() {}

WXNSmrPtr<WXNQL_Evaluatable> WXNQL_Factor::parse(WXNQL_SymbolTable& symbolTable,
                                                 WXNQL_Lexer& lexer,
                                                 const WXNQL_ProjectionMap& projMap,
                                                 const WXNString& queryString,
                                                 const WXNString& queryLanguage)
{
    const WXNQL_ParseDepth depth(lexer);
    const WXNQL_Token token = lexer.getCurrent();
    const int type = token.getType();
    const int lookBack = lexer.lookBack().getType();
    if (type == TokenOPENPAREN) {
        Node comparison = parenthesised(symbolTable, lexer, projMap, queryString, queryLanguage);
        return Node(new WXNQL_Factor(comparison, Name(), Name(), Value(), WXNQL_OperatorNONE,
                                     false));
    }
    if (isLiteral(type) || lookBack == TokenISA) {
        Value literal = literalOf(token, lookBack, lexer);
        lexer.next(false);
        return Node(new WXNQL_Factor(Node(), Name(), Name(), literal, WXNQL_OperatorNONE, false));
    }
    if (type == TokenMINUS) {
        lexer.next(false);
        Node operand;
        if (lexer.getCurrent().getType() == TokenOPENPAREN)
            operand = parenthesised(symbolTable, lexer, projMap, queryString, queryLanguage);
        else
            operand = parse(symbolTable, lexer, projMap, queryString, queryLanguage);
        return Node(new WXNQL_Factor(operand, Name(), Name(), Value(), WXNQL_OperatorMINUS, false));
    }
    if (type != TokenID) {
        // Where it stopped, by the token before, and what would have read.
        const WXNString before = lexer.lookBack().getValue();
        const WXNString where = before.isNull() ? WXNString("") : " after '" + before + "'";
        parseError(2,
                   (type == TokenEOF ? "the query ends" + where
                                     : "unexpected token '" + token.getValue() + "' found" + where) +
                       ": a value expected (a literal, a property, a function or an expression in parentheses)",
                   lexer);
    }

    const WXNString id = token.getValue();
    const WXNString upper = WXNString::toUpperCase(id);
    const bool qualified = lookBack == TokenANY || lookBack == TokenEVERY;
    if (lexer.lookAhead(1).getValue() == "(") {
        Node function =
            WXNQL_Function::parse(symbolTable, lexer, projMap, queryString, queryLanguage);
        return Node(new WXNQL_Factor(function, Name(), Name(), Value(),
                                     WXNQL_OperatorQUERYFUNCTION, false));
    }
    const bool conditionMode = symbolTable.isSymbolTableUpdated();
    WXNSmrPtr<WXNQL_Symbol> symbol;
    if (conditionMode)
        symbol = symbolTable.lookup(upper);
    lexer.next(false);

    auto checkIndex = [&](WXNsint32 index) {
        if (qualified && index >= 0) {
            parseError(2, "ANY|EVERY cannot be used with direct reference to array element.",
                       lexer);
        }
        return index;
    };
    auto refuseArrayInSelect = [&]() {
        if (!conditionMode)
            parseError(2, "SELECT clause cannot contain array!", lexer);
    };
    // P after a scope token, with an optional index list.
    auto scoped = [&](WXNsint32& index) {
        if (lexer.lookAhead(1).getType() != TokenID)
            parseError(2, "Must be identifier after scope operator", lexer);
        lexer.next(false);
        const WXNString property = lexer.getCurrent().getValue();
        index = NoIndex;
        if (lexer.lookAhead(1).getType() == TokenOPENSQUAREBRACK) {
            refuseArrayInSelect();
            lexer.next(false);
            index = checkIndex(indexList(lexer));
        } else {
            lexer.next(false);
        }
        return property;
    };

    const int next = lexer.getCurrent().getType();
    if (next == TokenOPENSQUAREBRACK) {
        refuseArrayInSelect();
        const WXNsint32 index = checkIndex(indexList(lexer));
        return Node(new WXNQL_Factor(Node(), Name(new WXNString()), Name(new WXNString(id)),
                                     Value(), WXNQL_OperatorNONE, Name(), Name(), index));
    }
    if (next == TokenSCOPE) {
        WXNsint32 index = NoIndex;
        const WXNString property = scoped(index);
        Name scope(new WXNString(upper));
        return Node(new WXNQL_Factor(Node(), scope, Name(new WXNString(property)), Value(),
                                     WXNQL_OperatorNONE, Name(), scope, index));
    }
    if (next == TokenDOT) {
        lexer.next(false);
        const WXNQL_Token member = lexer.getCurrent();
        if (member.getType() == TokenASTERISK) {
            lexer.next(false);
            WXNSmrPtr<WXNQL_ClassInfo> info = infoFor(upper, conditionMode, symbol, projMap);
            if (!info.IsNull())
                info->setNeedAllProperties(true);
            return Node(new WXNQL_Factor(Node(), Name(new WXNString(upper)), Name(), Value(),
                                         WXNQL_OperatorNONE, true));
        }
        if (member.getType() != TokenID)
            parseError(2, "Must be identifier after DOT", lexer);
        const WXNString property = member.getValue();
        lexer.next(false);
        const int after = lexer.getCurrent().getType();
        if (after == TokenSCOPE) {
            WXNsint32 index = NoIndex;
            const WXNString scoped_property = scoped(index);
            Name scope(new WXNString(WXNString::toUpperCase(property)));
            return Node(new WXNQL_Factor(Node(), scope, Name(new WXNString(scoped_property)),
                                         Value(), WXNQL_OperatorNONE,
                                         Name(new WXNString(upper)), scope, index));
        }
        WXNSmrPtr<WXNQL_ClassInfo> info = infoFor(upper, conditionMode, symbol, projMap);
        if (after == TokenOPENSQUAREBRACK) {
            const WXNsint32 index = checkIndex(indexList(lexer));
            // The array must be fetched for the condition to read it.
            if (!info.IsNull() && conditionMode)
                info->addProperty(property);
            Name shared(new WXNString(upper));
            return Node(new WXNQL_Factor(Node(), shared, Name(new WXNString(property)), Value(),
                                         WXNQL_OperatorNONE, shared, Name(), index));
        }
        if (!info.IsNull())
            info->addProperty(property);
        return Node(new WXNQL_Factor(Node(), Name(new WXNString(upper)),
                                     Name(new WXNString(property)), Value(), WXNQL_OperatorNONE,
                                     false));
    }
    WXNSmrPtr<WXNQL_ClassInfo> bare = infoFor(WXNString(), conditionMode, symbol, projMap);
    if (!bare.IsNull() && !listed(*bare, id))
        bare->addProperty(id);
    return Node(new WXNQL_Factor(Node(), Name(new WXNString()), Name(new WXNString(id)), Value(),
                                 WXNQL_OperatorNONE, false));
}

WXNSmrPtr<WXNQL_Evaluatable> WXNQL_Factor::getEvaluatable() const
{
    return _evaluatable;
}

WXNSmrPtr<WXNString> WXNQL_Factor::getClassName() const
{
    return _idClassName;
}

WXNSmrPtr<WXNString> WXNQL_Factor::getPropertyName() const
{
    return _idPropertyName;
}

WXNSmrPtr<WXNString> WXNQL_Factor::getChain() const
{
    return _chain;
}

WXNSmrPtr<WXNString> WXNQL_Factor::getPropertyScope() const
{
    return _property_scope;
}

WXNSmrPtr<IWexaValue> WXNQL_Factor::getLiteral() const
{
    return _literal;
}

WXNQL_Operator WXNQL_Factor::getOperator() const
{
    return _operator;
}

WXNsint32 WXNQL_Factor::getArrayIndexList() const
{
    return _array_index_list;
}

bool WXNQL_Factor::isSelectAll() const
{
    return _isSelectAll;
}

void WXNQL_Factor::setClassName(const WXNSmrPtr<WXNString>& className)
{
    _idClassName = className;
}

void WXNQL_Factor::setPropertyName(const WXNSmrPtr<WXNString>& propertyName)
{
    _idPropertyName = propertyName;
}

bool WXNQL_Factor::isClassReference() const
{
    return !_idClassName.IsNull() && !_idPropertyName.IsNull() && _evaluatable.IsNull() &&
           !_idClassName->isNull() &&
           (_idPropertyName->equalsIgnoreCase("firstref") ||
            _idPropertyName->equalsIgnoreCase("secondref"));
}

bool WXNQL_Factor::isPropertyReference() const
{
    return (!_idPropertyName.IsNull() || _isSelectAll) && !_idClassName.IsNull() &&
           _evaluatable.IsNull() && _literal.IsNull() && _operator == WXNQL_OperatorNONE;
}

WXNSmrPtr<IWexaValue> WXNQL_Factor::evaluate(WXNQL_SymbolTable& symbolTable,
                                             WXNSmrPtr<WXNQL_DataRow>& row) const
{
    if (!_evaluatable.IsNull()) {
        if (_operator == WXNQL_OperatorMINUS) {
            Value value = _evaluatable->evaluate(symbolTable, row);
            if (value.IsNull())
                return value;
            WXNSmrPtr<IWexaType> type = value->getType();
            if (!type.IsNull() && type->getName().equalsIgnoreCase("uint64")) {
                throw WXNQL_Exception(WXNQL_Exception::WXNQL_INVALID_DATA_TYPE,
                                      "Can't apply operator MINUS to an uint64 value");
            }
            try {
                return -(*value);
            } catch (int) {
                // The value model's plain 0 for a type it cannot negate.
                throw WXNQL_Exception(WXNQL_Exception::WXNQL_INVALID_DATA_TYPE,
                                      "Can't apply operator MINUS to a value of type '" +
                                          (type.IsNull() ? WXNString() : type->getName()) + "'");
            }
        }
        if (_operator == WXNQL_OperatorNONE && isCondition(_evaluatable)) {
            const Truth truth = conditionTruth(_evaluatable, symbolTable, row);
            if (truth == TruthUnknown)
                return Value();
            return Value(new CWexaValue(truth == TruthTrue, CWexaType::boolean));
        }
        if (_operator == WXNQL_OperatorQUERYFUNCTION || _operator == WXNQL_OperatorNONE)
            return _evaluatable->evaluate(symbolTable, row);
        throw WXNQL_Exception(WXNQL_Exception::WXNQL_INTERNAL_ERROR, "Invalid operator in factor");
    }
    if (_idClassName.IsNull()) {
        if (_literal.IsNull())
            throw WXNQL_Exception(WXNQL_Exception::WXNQL_INTERNAL_ERROR, "Invalid factor");
        return _literal;
    }
    if (_idPropertyName.IsNull())
        return Value(new CWexaValue(row->getCell(*_idClassName)));
    size_t position = _position.load(std::memory_order_relaxed);
    Value value = row->getPropertyValueByName(*_idClassName, *_idPropertyName, position);
    _position.store(position, std::memory_order_relaxed);
    if (value.IsNull() || _array_index_list < 0)
        return value;
    try {
        WXNSmrPtr<WXNValSlist<Value> > elements = value->getArray();
        if (elements.IsNull())
            throw WXNBoundsException();
        return elements->at(static_cast<WXNuint32>(_array_index_list));
    } catch (const CWexaProviderException& e) {
        throw WXNQL_Exception(WXNQL_Exception::WXNQL_INVALID_DATA_TYPE, e.getMessage());
    }
}

void WXNQL_Factor::accept(WXNSmrPtr<WXNQL_ExpressionVisitor>& visitor)
{
    if (!_evaluatable.IsNull())
        _evaluatable->accept(visitor);
    else
        visitor->visitFactor(*this);
}
