#include "WXNQL_DataRow.h"

WXNQL_DataRow::WXNQL_DataRow() : _cells(new WXNValSlist<WXNSmrPtr<IWexaObject> >()) {}

WXNQL_DataRow::~WXNQL_DataRow() {}

void WXNQL_DataRow::addCell(const WXNSmrPtr<IWexaObject>& cell)
{
    _cells->append(cell);
}

WXNQL_DataRow::CellList WXNQL_DataRow::getAllCells() const
{
    return _cells;
}
