#include "WXNQL_Expression.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "IWexaInstanceName.h"
#include "WXNQL_DataTable.h"
#include "WXNQL_ExpressionTerm.h"
#include "WXNQL_ExpressionVisitor.h"
#include "WXNQL_Lexer.h"
#include "WXNQL_ParseDepth.h"

namespace {

typedef WXNSmrPtr<WXNQL_DataRow> Row;
// A row's identity: the instance path of each cell (the object itself when
// it has none), so that instances fetched separately by the two sides of an
// OR count once.
typedef std::vector<std::string> CellKey;

// The position of the column with the header's name and alias in table, -1.
WXNsint32 columnLike(const WXNQL_DataTable& table, const WXNQL_TableHeader& header)
{
    WXNQL_DataTable::HeaderList headers = table.getColumnHeaderList();
    WXNValSlistIterator<WXNSmrPtr<WXNQL_TableHeader> > it(*headers);
    WXNsint32 index = 0;
    while (it()) {
        if (!it.key().IsNull() && it.key()->getName().equalsIgnoreCase(header.getName()) &&
            it.key()->getAlias().equalsIgnoreCase(header.getAlias()))
            return index;
        ++index;
    }
    return -1;
}

CellKey keyOf(const WXNQL_DataRow& row, WXNuint32 columns)
{
    CellKey key(columns);
    for (WXNuint32 i = 0; i < columns; ++i) {
        WXNSmrPtr<IWexaObject> cell = row.getCell(i);
        if (cell.IsNull())
            continue;
        WXNSmrPtr<IWexaInstanceName> path = cell->getInstanceName();
        if (path.IsNull()) {
            key[i] = "@" + std::to_string(reinterpret_cast<uintptr_t>(cell.Get()));
        } else {
            const WXNString text = path->toString();
            key[i] = "/" + std::string(text.isNull() ? "" : text.data(), text.length());
        }
    }
    return key;
}

}  // namespace

WXNQL_Expression::WXNQL_Expression(const WXNSmrPtr<WXNQL_Evaluatable>& expressionTerm,
                                   const WXNSmrPtr<WXNQL_Evaluatable>& expression,
                                   WXNQL_Operator op)
    : _expressionTerm(expressionTerm), _expression(expression), _operator(op)
{
}

WXNQL_Expression::~WXNQL_Expression() {}

WXNSmrPtr<WXNQL_Evaluatable> WXNQL_Expression::parse(WXNQL_SymbolTable& symbolTable,
                                                     WXNQL_Lexer& lexer,
                                                     const WXNQL_ProjectionMap& projMap,
                                                     const WXNString& queryString,
                                                     const WXNString& queryLanguage)
{
    const WXNQL_ParseDepth depth(lexer);
    WXNSmrPtr<WXNQL_Evaluatable> term =
        WXNQL_ExpressionTerm::parse(symbolTable, lexer, projMap, queryString, queryLanguage);
    WXNSmrPtr<WXNQL_Evaluatable> rest;
    WXNQL_Operator op = WXNQL_OperatorNONE;
    if (lexer.getCurrent().getType() == TokenOR) {
        lexer.next(false);
        rest = parse(symbolTable, lexer, projMap, queryString, queryLanguage);
        op = WXNQL_OperatorOR;
    }
    return WXNSmrPtr<WXNQL_Evaluatable>(new WXNQL_Expression(term, rest, op));
}

WXNSmrPtr<WXNQL_Evaluatable> WXNQL_Expression::getExpressionTerm() const
{
    return _expressionTerm;
}

WXNSmrPtr<WXNQL_Evaluatable> WXNQL_Expression::getExpression() const
{
    return _expression;
}

WXNQL_Operator WXNQL_Expression::getOperator() const
{
    return _operator;
}

WXNSmrPtr<IWexaValue> WXNQL_Expression::evaluate(WXNQL_SymbolTable& symbolTable,
                                                 WXNSmrPtr<WXNQL_DataRow>& row) const
{
    if (_operator != WXNQL_OperatorNONE || _expressionTerm.IsNull())
        return WXNSmrPtr<IWexaValue>();
    return _expressionTerm->evaluate(symbolTable, row);
}

void WXNQL_Expression::evaluate(WXNQL_SymbolTable& symbolTable, WXNSmrPtr<WXNQL_DataTable>& table,
                                const WXNString& nameSpace) const
{
    if (_operator == WXNQL_OperatorNONE) {
        if (!_expressionTerm.IsNull())
            _expressionTerm->evaluate(symbolTable, table, nameSpace);
        return;
    }
    if (_operator != WXNQL_OperatorOR || _expressionTerm.IsNull() || _expression.IsNull())
        return;

    // Each side narrows its own table: the right one the input table, the
    // left one a second table over copies of the same rows. A row either
    // side keeps is kept once, original rows in their input order first.
    std::map<const WXNQL_DataRow*, size_t> originalOrder;
    std::vector<Row> originals;
    WXNSmrPtr<WXNQL_DataTable> second(new WXNQL_DataTable(table->getColumnHeaderList()));
    std::map<const WXNQL_DataRow*, Row> copyOf;
    {
        WXNQL_DataTable::RowList rows = table->getRows();
        WXNQL_DataTable::RowList copies(new WXNValSlist<Row>());
        WXNValSlistIterator<Row> it(*rows);
        while (it()) {
            if (it.key().IsNull())
                continue;
            originalOrder[it.key().Get()] = originals.size();
            originals.push_back(it.key());
            Row copy(new WXNQL_DataRow(*it.key()));
            copyOf[copy.Get()] = it.key();
            copies->append(copy);
        }
        second->setRows(copies);
    }
    _expression->evaluate(symbolTable, table, nameSpace);
    _expressionTerm->evaluate(symbolTable, second, nameSpace);

    // Columns only the left side gained join the input table.
    WXNQL_DataTable::HeaderList secondHeaders = second->getColumnHeaderList();
    std::vector<WXNsint32> secondToFinal;
    {
        WXNValSlistIterator<WXNSmrPtr<WXNQL_TableHeader> > it(*secondHeaders);
        while (it()) {
            WXNsint32 index = it.key().IsNull() ? -1 : columnLike(*table, *it.key());
            if (!it.key().IsNull() && index < 0) {
                index = static_cast<WXNsint32>(table->getColumnCount());
                table->addColumn(it.key(), table->getColumnCount(), true);
            }
            secondToFinal.push_back(index);
        }
    }
    const WXNuint32 columns = table->getColumnCount();

    struct Candidate {
        size_t order;
        size_t sequence;
        Row row;
    };
    std::vector<Candidate> candidates;
    const size_t afterOriginals = originals.size();
    size_t sequence = 0;
    {
        WXNValSlistIterator<Row> it(*table->getRows());
        while (it()) {
            if (it.key().IsNull())
                continue;
            std::map<const WXNQL_DataRow*, size_t>::const_iterator found =
                originalOrder.find(it.key().Get());
            candidates.push_back({found == originalOrder.end() ? afterOriginals : found->second,
                                  sequence++, it.key()});
        }
    }
    {
        WXNValSlistIterator<Row> it(*second->getRows());
        while (it()) {
            if (it.key().IsNull())
                continue;
            WXNQL_DataRow::CellList cells(new WXNValSlist<WXNSmrPtr<IWexaObject> >());
            for (WXNuint32 i = 0; i < columns; ++i)
                cells->append(WXNSmrPtr<IWexaObject>());
            for (size_t j = 0; j < secondToFinal.size(); ++j) {
                if (secondToFinal[j] >= 0)
                    cells->at(static_cast<WXNuint32>(secondToFinal[j])) =
                        it.key()->getCell(static_cast<WXNuint32>(j));
            }
            Row mapped(new WXNQL_DataRow(cells, nullptr));
            size_t order = afterOriginals;
            std::map<const WXNQL_DataRow*, Row>::const_iterator original =
                copyOf.find(it.key().Get());
            if (original != copyOf.end()) {
                order = originalOrder[original->second.Get()];
                // An unchanged copy stands for its original row.
                if (keyOf(*original->second, columns) == keyOf(*mapped, columns))
                    mapped = original->second;
            }
            candidates.push_back({order, sequence++, mapped});
        }
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) {
                         return a.order != b.order ? a.order < b.order : a.sequence < b.sequence;
                     });
    std::set<CellKey> seen;
    WXNQL_DataTable::RowList result(new WXNValSlist<Row>());
    for (const Candidate& candidate : candidates) {
        if (seen.insert(keyOf(*candidate.row, columns)).second)
            result->append(candidate.row);
    }
    table->setRows(result);
}

void WXNQL_Expression::accept(WXNSmrPtr<WXNQL_ExpressionVisitor>& visitor)
{
    if (!_expressionTerm.IsNull())
        _expressionTerm->accept(visitor);
    if (!_expression.IsNull())
        _expression->accept(visitor);
    visitor->visitExpression(*this);
}
