// WXNQL_DataRow: one result row of a statement: one instance for each class
// that the row joins, in the order of the statement. Built by the
// evaluation, then only read; held through WXNSmrPtr.
#ifndef WXNQL_DATA_ROW_H
#define WXNQL_DATA_ROW_H

#include "IWexaObject.h"
#include "WXNSmrPtr.h"
#include "WXNValSlist.h"

class WXNQL_DataRow {
public:
    typedef WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaObject> > > CellList;

    WXNQL_DataRow();
    ~WXNQL_DataRow();

    void addCell(const WXNSmrPtr<IWexaObject>& cell);
    // Shared with the row, never null.
    CellList getAllCells() const;

private:
    WXNQL_DataRow(const WXNQL_DataRow&) = delete;
    WXNQL_DataRow& operator=(const WXNQL_DataRow&) = delete;

    CellList _cells;
};

#endif
