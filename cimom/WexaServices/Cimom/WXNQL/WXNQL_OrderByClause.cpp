#include "WXNQL_OrderByClause.h"

#include "WXNQL_Arithmetic.h"
#include "WXNQL_DataRow.h"
#include "WXNQL_DataTable.h"
#include "WXNQL_Evaluatable.h"
#include "WXNQL_Exception.h"
#include "WXNQL_Lexer.h"
#include "WXNQL_OrderByHelper.h"
#include "WXNQL_ParseException.h"
#include "WXNQL_SelectList.h"

WXNQL_OrderByClause::WXNQL_OrderByClause(const WXNSmrPtr<WXNQL_Evaluatable>& expression,
                                         bool isSortAscending)
    : _expression(expression), _isSortAscending(isSortAscending)
{
}

WXNQL_OrderByClause::~WXNQL_OrderByClause() {}

WXNSmrPtr<WXNQL_Executable> WXNQL_OrderByClause::parse(
    WXNQL_SymbolTable& symbolTable, WXNQL_Lexer& lexer, const WXNQL_ProjectionMap& projMap,
    const WXNSmrPtr<WXNQL_SelectList>& selectList, const WXNString& queryString,
    const WXNString& queryLanguage)
{
    if (!selectList.IsNull() && selectList->AreAllEntriesAggregates())
        throw WXNQL_ParseException(15, "Cannot combine ORDER BY clause with strictly aggregate functions.",
                                   lexer.getCurrentLineNr());
    lexer.next(false);
    WXNSmrPtr<WXNQL_Evaluatable> expression =
        WXNQL_Arithmetic::parse(symbolTable, lexer, projMap, queryString, queryLanguage);
    const WXNString direction = lexer.getCurrent().getValue();
    bool ascending;
    if (direction.equalsIgnoreCase("DESC"))
        ascending = false;
    else if (direction.equalsIgnoreCase("ASC"))
        ascending = true;
    else
        throw WXNQL_ParseException(2,
                                   "Unexpected token '" + direction +
                                       "' found.  Expected [ASC | DESC] following ORDER BY clause.",
                                   lexer.getCurrentLineNr());
    lexer.next(false);
    return WXNSmrPtr<WXNQL_Executable>(new WXNQL_OrderByClause(expression, ascending));
}

void WXNQL_OrderByClause::execute(WXNQL_SymbolTable& symbolTable, WXNSmrPtr<WXNQL_DataTable>& table,
                                  std::ostream*, const WXNString&) const
{
    typedef WXNValSlist<WXNSmrPtr<WXNQL_OrderByHelper> > HelperList;
    try {
        HelperList keyed;
        WXNQL_DataTable::RowList rows = table->getRows();
        if (!rows.IsNull()) {
            WXNValSlistIterator<WXNSmrPtr<WXNQL_DataRow> > it(*rows);
            while (it()) {
                WXNSmrPtr<WXNQL_DataRow> row = it.key();
                if (row.IsNull())
                    continue;
                WXNSmrPtr<IWexaValue> key = _expression->evaluate(symbolTable, row);
                keyed.append(WXNSmrPtr<WXNQL_OrderByHelper>(new WXNQL_OrderByHelper(key, row)));
            }
        }
        keyed.sort(_isSortAscending ? HelperList::Ascending : HelperList::Descending);
        WXNQL_DataTable::RowList sorted(new WXNValSlist<WXNSmrPtr<WXNQL_DataRow> >());
        WXNValSlistIterator<WXNSmrPtr<WXNQL_OrderByHelper> > it(keyed);
        while (it())
            sorted->append(it.key()->GetRow());
        table->setRows(sorted);
    } catch (...) {
        // Keys of types without an ordering, and failures of the key's
        // evaluation, end up here; the table is unchanged unless setRows
        // itself failed.
        throw WXNQL_Exception(WXNQL_Exception::WXNQL_INTERNAL_ERROR,
                              "Caught an exception while sorting the data.");
    }
}
