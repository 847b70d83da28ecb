// WXNQL_DataTable: the table a query is evaluated over: one column per
// class (or alias) the query names, one row per combination of objects,
// plus the server address written into reference paths and whether every
// object came pre-filtered by its provider. The header and row lists are
// handed out as the table's own lists. Failures of its own checks throw
// WXNQL_Exception WXNQL_INTERNAL_ERROR after logging the text under "CQL".
// One thread uses a table.
#ifndef WXNQL_DATA_TABLE_H
#define WXNQL_DATA_TABLE_H

#include "WXNQL_DataRow.h"
#include "WXNQL_TableHeader.h"
#include "WXNScalarTypes.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"

class WXNQL_DataTable {
public:
    typedef WXNSmrPtr<WXNValSlist<WXNSmrPtr<WXNQL_TableHeader> > > HeaderList;
    typedef WXNSmrPtr<WXNValSlist<WXNSmrPtr<WXNQL_DataRow> > > RowList;

    enum {
        kCellsPreFiltered_unknown = 0,
        kCellsPreFiltered_allPreFiltered = 1,
        kCellsPreFiltered_someNotPreFiltered = 2
    };

    WXNQL_DataTable();
    // Then addColumns with the list, rows untouched.
    explicit WXNQL_DataTable(const HeaderList& headers);
    ~WXNQL_DataTable();

    WXNuint32 getColumnCount() const;
    WXNuint32 getRowCount() const;
    HeaderList getColumnHeaderList() const;
    RowList getRows() const;
    // First column whose name or alias equals the name ignoring case; -1.
    WXNsint32 getColumnIndex(const WXNString& name) const;
    WXNSmrPtr<WXNQL_TableHeader> getColumnHeaderByName(const WXNString& name) const;
    WXNSmrPtr<WXNQL_TableHeader> getColumnHeader(WXNuint32 index) const;
    WXNSmrPtr<WXNQL_DataRow> getRow(WXNuint32 index) const;
    WXNSmrPtr<IWexaObject> getCell(WXNuint32 rowIndex, WXNuint32 columnIndex) const;
    void addRowCell(WXNuint32 rowIndex, WXNuint32 columnIndex, WXNSmrPtr<IWexaObject>& cell);

    // Appends or inserts the header at index; with updateRows every row gets
    // a null cell there. A null header does nothing.
    void addColumn(const WXNSmrPtr<WXNQL_TableHeader>& header, WXNuint32 index,
                   WXNboolean updateRows);
    // Appends the headers, in list order, after the existing columns.
    void addColumns(const HeaderList& headers, WXNboolean updateRows);
    // A null row does nothing; the row's parent becomes this table.
    void addRow(const WXNSmrPtr<WXNQL_DataRow>& row);
    void addRows(const RowList& rows);
    // Empties the table's own row list first, then adds the given rows.
    void setRows(const RowList& rows);

    void setServerAddressInfo(const WXNString& hostAddress, const WXNString& hostPort);
    WXNString GetHostAddress() const;
    WXNString GetHostPort() const;

    void setCellPreFiltered(WXNboolean isPreFiltered);
    bool allCellsPreFiltered() const;
    bool preFilterSet() const;

private:
    WXNQL_DataTable(const WXNQL_DataTable&) = delete;
    WXNQL_DataTable& operator=(const WXNQL_DataTable&) = delete;

    HeaderList _columnHeader;
    RowList _rows;
    [[maybe_unused]] WXNboolean _isUpdatedByNestedExpression;
    WXNString _hostAddress;
    WXNString _hostPort;
    int _cellsPreFiltered;
};

#endif
