#include "WXNQL_DataTable.h"

WXNQL_DataTable::WXNQL_DataTable() : _rows(new WXNValSlist<WXNSmrPtr<WXNQL_DataRow> >()) {}

WXNQL_DataTable::~WXNQL_DataTable() {}

void WXNQL_DataTable::addRow(const WXNSmrPtr<WXNQL_DataRow>& row)
{
    _rows->append(row);
}

WXNQL_DataTable::RowList WXNQL_DataTable::getRows() const
{
    return _rows;
}
