#include "WXNQL_ExpressionFactor.h"

#include "IWexaInstanceName.h"
#include "WXNQL_Arithmetic.h"
#include "WXNQL_Comparison.h"
#include "WXNQL_DataTable.h"
#include "WXNQL_Exception.h"
#include "WXNQL_ExpressionVisitor.h"
#include "WXNQL_Helper.h"
#include "WXNQL_IdentifierFinder.h"
#include "WXNQL_Lexer.h"

namespace {

typedef WXNSmrPtr<WXNValSlist<WXNSmrPtr<WXNString> > > NameList;
typedef WXNValMap<WXNString, WXNSmrPtr<IWexaObject> > ObjectMap;
typedef WXNSmrPtr<WXNQL_DataRow> Row;

const WXNuint32 MapBuckets = 150;

// The class names an operand mentions; null when it is no arithmetic node.
NameList classesOf(const WXNSmrPtr<WXNQL_Evaluatable>& operand)
{
    if (operand.IsNull() || dynamic_cast<WXNQL_Arithmetic*>(operand.Get()) == nullptr)
        return NameList();
    WXNQL_IdentifierFinder* finder = new WXNQL_IdentifierFinder();
    WXNSmrPtr<WXNQL_ExpressionVisitor> visitor(finder);
    operand->accept(visitor);
    return finder->getClassNameList();
}

// The number of different class names in the list, ignoring case.
WXNuint32 distinctClasses(const NameList& names)
{
    if (names.IsNull())
        return 0;
    WXNValSlist<WXNString> seen;
    WXNValSlistIterator<WXNSmrPtr<WXNString> > it(*names);
    while (it()) {
        if (it.key().IsNull())
            continue;
        bool known = false;
        WXNValSlistIterator<WXNString> s(seen);
        while (!known && s())
            known = s.key().equalsIgnoreCase(*it.key());
        if (!known)
            seen.append(*it.key());
    }
    return static_cast<WXNuint32>(seen.entries());
}

void load(const NameList& names, WXNQL_SymbolTable& symbolTable, WXNSmrPtr<WXNQL_DataTable>& table,
          const WXNString& nameSpace, const WXNSmrPtr<WXNQL_Evaluatable>& comparison,
          WXNQL_Operator op, const WXNString& queryString, const WXNString& queryLanguage)
{
    if (names.IsNull())
        return;
    WXNValSlistIterator<WXNSmrPtr<WXNString> > it(*names);
    while (it()) {
        if (!it.key().IsNull())
            WXNQL_Helper::updateTable(*it.key(), symbolTable, table, nameSpace, comparison, op,
                                      queryString, queryLanguage);
    }
}

WXNString keyOf(const WXNSmrPtr<IWexaObject>& object)
{
    WXNSmrPtr<IWexaInstanceName> path = object->getInstanceName();
    return path.IsNull() ? WXNString() : path->toString();
}

// The row's cell of a join column; -1 addresses no cell.
WXNSmrPtr<IWexaObject> cellAt(const Row& row, WXNsint32 column)
{
    return column < 0 ? WXNSmrPtr<IWexaObject>() : row->getCell(static_cast<WXNuint32>(column));
}

bool hasPath(const WXNSmrPtr<IWexaObject>& object)
{
    return !object.IsNull() && !object->getInstanceName().IsNull();
}

// Rows for the objects that failed in some row and matched in none.
void appendOuterRows(const ObjectMap& notIn, const ObjectMap& in, WXNsint32 column,
                     WXNQL_DataTable& table, WXNQL_DataTable::RowList& rows)
{
    WXNValMapIterator<WXNString, WXNSmrPtr<IWexaObject> > it(notIn);
    while (it()) {
        if (in.contains(it.key()))
            continue;
        Row row(new WXNQL_DataRow());
        row->setParentTable(&table);
        for (WXNuint32 i = 0; i < table.getColumnCount(); ++i) {
            row->addCell(i, static_cast<WXNsint32>(i) == column ? it.value()
                                                                 : WXNSmrPtr<IWexaObject>());
        }
        rows->append(row);
    }
}

}  // namespace

WXNQL_ExpressionFactor::WXNQL_ExpressionFactor(const WXNSmrPtr<WXNQL_Evaluatable>& comparison,
                                               WXNQL_Operator op, const WXNString& queryString,
                                               const WXNString& queryLanguage)
    : _comparison(comparison), _operator(op), _queryString(queryString),
      _queryLanguage(queryLanguage)
{
}

WXNQL_ExpressionFactor::~WXNQL_ExpressionFactor() {}

WXNSmrPtr<WXNQL_Evaluatable> WXNQL_ExpressionFactor::parse(WXNQL_SymbolTable& symbolTable,
                                                           WXNQL_Lexer& lexer,
                                                           const WXNQL_ProjectionMap& projMap,
                                                           const WXNString& queryString,
                                                           const WXNString& queryLanguage)
{
    WXNQL_Operator op = WXNQL_OperatorNONE;
    if (lexer.getCurrent().getType() == TokenNOT) {
        lexer.next(false);
        op = WXNQL_OperatorNOT;
    }
    WXNSmrPtr<WXNQL_Evaluatable> comparison =
        WXNQL_Comparison::parse(symbolTable, lexer, projMap, queryString, queryLanguage);
    return WXNSmrPtr<WXNQL_Evaluatable>(
        new WXNQL_ExpressionFactor(comparison, op, queryString, queryLanguage));
}

WXNSmrPtr<WXNQL_Evaluatable> WXNQL_ExpressionFactor::getComparison() const
{
    return _comparison;
}

WXNQL_Operator WXNQL_ExpressionFactor::getOperator() const
{
    return _operator;
}

WXNboolean WXNQL_ExpressionFactor::isComparisonAnAssociation(WXNQL_JoinType& joinType,
                                                             WXNString& assocSource,
                                                             WXNString& assocDestination) const
{
    const WXNQL_Comparison* comparison = dynamic_cast<const WXNQL_Comparison*>(_comparison.Get());
    if (comparison == nullptr)
        return false;
    return comparison->isComparisonAnAssociation(joinType, assocSource, assocDestination);
}

WXNSmrPtr<IWexaValue> WXNQL_ExpressionFactor::evaluate(WXNQL_SymbolTable& symbolTable,
                                                       WXNSmrPtr<WXNQL_DataRow>& row) const
{
    if (_operator != WXNQL_OperatorNONE || _comparison.IsNull())
        return WXNSmrPtr<IWexaValue>();
    return _comparison->evaluate(symbolTable, row);
}

void WXNQL_ExpressionFactor::evaluate(WXNQL_SymbolTable& symbolTable,
                                      WXNSmrPtr<WXNQL_DataTable>& table,
                                      const WXNString& nameSpace) const
{
    if (_operator == WXNQL_OperatorNONE || _operator == WXNQL_OperatorNOT)
        _evaluateHelper(symbolTable, table, nameSpace);
}

namespace {

// The state of one pass of a comparison over the rows of a table.
struct Pass {
    const WXNQL_Comparison* comparison;
    WXNQL_Operator factorOperator;
    WXNQL_JoinType joinType;
    WXNsint32 leftColumn;
    WXNsint32 rightColumn;
    ObjectMap leftIn;
    ObjectMap leftNotIn;
    ObjectMap rightIn;
    ObjectMap rightNotIn;

    Pass(const WXNQL_Comparison* c, WXNQL_Operator op)
        : comparison(c), factorOperator(op), joinType(c->getJoinType()), leftColumn(0),
          rightColumn(0), leftIn(hashKeyWXNString, MapBuckets),
          leftNotIn(hashKeyWXNString, MapBuckets), rightIn(hashKeyWXNString, MapBuckets),
          rightNotIn(hashKeyWXNString, MapBuckets)
    {
    }

    void book(const Row& row, bool value)
    {
        WXNSmrPtr<IWexaObject> left = cellAt(row, leftColumn);
        WXNSmrPtr<IWexaObject> right = cellAt(row, rightColumn);
        if (value) {
            if (hasPath(left))
                leftIn.insert(keyOf(left), left);
            if (hasPath(right))
                rightIn.insert(keyOf(right), right);
        } else {
            if (hasPath(left) && !leftNotIn.contains(keyOf(left)))
                leftNotIn.insert(keyOf(left), left);
            if (hasPath(right) && !rightNotIn.contains(keyOf(right)))
                rightNotIn.insert(keyOf(right), right);
        }
    }

    // Splits rows into kept (appended to kept, outer rows last) and left out
    // (appended to dropped, when given).
    void run(WXNQL_SymbolTable& symbolTable, WXNQL_DataTable& table, const WXNString& nameSpace,
             WXNQL_DataTable::RowList& kept, WXNQL_DataTable::RowList* dropped)
    {
        WXNValSlistIterator<Row> it(*table.getRows());
        while (it()) {
            Row row = it.key();
            if (row.IsNull())
                continue;
            bool value = false;
            if (!comparison->decide(symbolTable, row, nameSpace, value)) {
                if (dropped != nullptr)
                    (*dropped)->append(row);
                continue;
            }
            if (joinType != WXNQL_JOIN_TYPE_INNER)
                book(row, value);
            bool truth = value;
            if (comparison->isArrayComp() != WXNQL_Comparison::ArrayCompNone &&
                comparison->getOperator() == WXNQL_OperatorNOTEQUAL)
                truth = !truth;
            const bool keep = factorOperator == WXNQL_OperatorNOT ? !truth : truth;
            if (keep)
                kept->append(row);
            else if (dropped != nullptr)
                (*dropped)->append(row);
        }
        if (joinType == WXNQL_JOIN_TYPE_LEFT_OUTER || joinType == WXNQL_JOIN_TYPE_FULL_OUTER)
            appendOuterRows(leftNotIn, leftIn, leftColumn, table, kept);
        if (joinType == WXNQL_JOIN_TYPE_RIGHT_OUTER || joinType == WXNQL_JOIN_TYPE_FULL_OUTER)
            appendOuterRows(rightNotIn, rightIn, rightColumn, table, kept);
    }
};

const WXNQL_Comparison* comparisonOf(const WXNSmrPtr<WXNQL_Evaluatable>& node)
{
    const WXNQL_Comparison* comparison = dynamic_cast<const WXNQL_Comparison*>(node.Get());
    if (comparison == nullptr) {
        throw WXNQL_Exception(WXNQL_Exception::WXNQL_INTERNAL_ERROR,
                              "Unable to evaluate the expression - comparison object was NULL");
    }
    return comparison;
}

// Fetches the classes the comparison names; an outer join must name
// exactly one class on each side.
void prepare(const WXNQL_Comparison& comparison, const WXNSmrPtr<WXNQL_Evaluatable>& node,
             WXNQL_Operator op, WXNQL_SymbolTable& symbolTable, WXNSmrPtr<WXNQL_DataTable>& table,
             const WXNString& nameSpace, const WXNString& queryString,
             const WXNString& queryLanguage, NameList& left, NameList& right)
{
    left = classesOf(comparison.getLHSArithmeticExpression());
    if (comparison.getOperator() != WXNQL_OperatorISA)
        right = classesOf(comparison.getRHSArithmeticExpression());
    if (comparison.getJoinType() != WXNQL_JOIN_TYPE_INNER &&
        (distinctClasses(left) != 1 || distinctClasses(right) != 1)) {
        throw WXNQL_Exception(WXNQL_Exception::WXNQL_INCORRECT_SELECT_STATEMENT,
                              "An outer join must compare exactly one class on each side");
    }
    load(left, symbolTable, table, nameSpace, node, op, queryString, queryLanguage);
    load(right, symbolTable, table, nameSpace, node, op, queryString, queryLanguage);
}

void setJoinColumns(Pass& pass, const WXNQL_DataTable& table, const NameList& left,
                    const NameList& right)
{
    if (pass.joinType == WXNQL_JOIN_TYPE_INNER)
        return;
    pass.leftColumn = table.getColumnIndex(*left->first());
    pass.rightColumn = table.getColumnIndex(*right->first());
}

}  // namespace

void WXNQL_ExpressionFactor::_evaluateHelper(WXNQL_SymbolTable& symbolTable,
                                             WXNSmrPtr<WXNQL_DataTable>& table,
                                             const WXNString& nameSpace) const
{
    const WXNQL_Comparison* comparison = comparisonOf(_comparison);
    NameList left;
    NameList right;
    prepare(*comparison, _comparison, _operator, symbolTable, table, nameSpace, _queryString,
            _queryLanguage, left, right);
    if (table->getRowCount() == 0)
        return;
    Pass pass(comparison, _operator);
    setJoinColumns(pass, *table, left, right);
    WXNQL_DataTable::RowList kept(new WXNValSlist<Row>());
    pass.run(symbolTable, *table, nameSpace, kept, nullptr);
    table->setRows(kept);
}

void WXNQL_ExpressionFactor::evaluateOR(WXNQL_SymbolTable& symbolTable,
                                        WXNSmrPtr<WXNQL_DataTable>& table,
                                        WXNSmrPtr<WXNQL_DataTable>& tableResult,
                                        const WXNString& nameSpace) const
{
    const WXNQL_Comparison* comparison = comparisonOf(_comparison);
    NameList left;
    NameList right;
    prepare(*comparison, _comparison, _operator, symbolTable, table, nameSpace, _queryString,
            _queryLanguage, left, right);
    tableResult->addColumns(table->getColumnHeaderList(), false);
    if (table->getRowCount() == 0)
        return;
    Pass pass(comparison, _operator);
    setJoinColumns(pass, *table, left, right);
    WXNQL_DataTable::RowList kept(new WXNValSlist<Row>());
    WXNQL_DataTable::RowList dropped(new WXNValSlist<Row>());
    pass.run(symbolTable, *table, nameSpace, kept, &dropped);
    table->setRows(dropped);
    tableResult->setRows(kept);
}

void WXNQL_ExpressionFactor::accept(WXNSmrPtr<WXNQL_ExpressionVisitor>& visitor)
{
    if (!_comparison.IsNull())
        _comparison->accept(visitor);
    visitor->visitExpressionFactor(*this);
}
