// WXNQL_DataTable: the result rows of one evaluation, in order. Filled by
// one evaluation, then only read; held through WXNSmrPtr.
#ifndef WXNQL_DATA_TABLE_H
#define WXNQL_DATA_TABLE_H

#include "WXNQL_DataRow.h"
#include "WXNSmrPtr.h"
#include "WXNValSlist.h"

class WXNQL_DataTable {
public:
    typedef WXNSmrPtr<WXNValSlist<WXNSmrPtr<WXNQL_DataRow> > > RowList;

    WXNQL_DataTable();
    ~WXNQL_DataTable();

    void addRow(const WXNSmrPtr<WXNQL_DataRow>& row);
    // Shared with the table, never null.
    RowList getRows() const;

private:
    WXNQL_DataTable(const WXNQL_DataTable&) = delete;
    WXNQL_DataTable& operator=(const WXNQL_DataTable&) = delete;

    RowList _rows;
};

#endif
