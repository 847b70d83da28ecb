#include "WXNQL_DataTable.h"

#include "WXNLog.h"
#include "WXNQL_Exception.h"

namespace {

// A log that cannot be written never changes an answer.
void logError(const WXNString& text)
{
    try {
        WXNLog::log("CQL", text, WexaTraceLog::WEXA_ERROR, WexaTraceLog::WEXA_DEBUG_HIGH, 0,
                    WXNLog::CIMOMLOG);
    } catch (...) {
    }
}

[[noreturn]] void fail(const WXNString& text)
{
    logError(text);
    throw WXNQL_Exception(WXNQL_Exception::WXNQL_INTERNAL_ERROR, text);
}

const char* const AddCellError = "Error occured when adding a cell to a row. ";

}  // namespace

WXNQL_DataTable::WXNQL_DataTable()
    : _columnHeader(new WXNValSlist<WXNSmrPtr<WXNQL_TableHeader> >()),
      _rows(new WXNValSlist<WXNSmrPtr<WXNQL_DataRow> >()),
      _isUpdatedByNestedExpression(false),
      _cellsPreFiltered(kCellsPreFiltered_unknown)
{
}

WXNQL_DataTable::WXNQL_DataTable(const HeaderList& headers) : WXNQL_DataTable()
{
    addColumns(headers, false);
}

WXNQL_DataTable::~WXNQL_DataTable() {}

WXNuint32 WXNQL_DataTable::getColumnCount() const
{
    return _columnHeader.IsNull() ? 0 : static_cast<WXNuint32>(_columnHeader->entries());
}

WXNuint32 WXNQL_DataTable::getRowCount() const
{
    return _rows.IsNull() ? 0 : static_cast<WXNuint32>(_rows->entries());
}

WXNQL_DataTable::HeaderList WXNQL_DataTable::getColumnHeaderList() const
{
    return _columnHeader;
}

WXNQL_DataTable::RowList WXNQL_DataTable::getRows() const
{
    return _rows;
}

WXNsint32 WXNQL_DataTable::getColumnIndex(const WXNString& name) const
{
    try {
        if (_columnHeader.IsNull())
            return -1;
        WXNValSlistIterator<WXNSmrPtr<WXNQL_TableHeader> > it(*_columnHeader);
        WXNsint32 index = 0;
        while (it()) {
            const WXNSmrPtr<WXNQL_TableHeader>& header = it.key();
            if (!header.IsNull() &&
                (name.equalsIgnoreCase(header->getName()) ||
                 name.equalsIgnoreCase(header->getAlias())))
                return index;
            ++index;
        }
    } catch (...) {
        logError("An unknown exception occured when retrieving the column index for class - '" +
                 name + "'");
    }
    return -1;
}

WXNSmrPtr<WXNQL_TableHeader> WXNQL_DataTable::getColumnHeaderByName(const WXNString& name) const
{
    try {
        const WXNsint32 index = getColumnIndex(name);
        if (index >= 0)
            return _columnHeader->at(static_cast<WXNuint32>(index));
    } catch (...) {
        logError("An unknown exception occured when retrieving the column for class - '" + name +
                 "'");
    }
    return WXNSmrPtr<WXNQL_TableHeader>();
}

WXNSmrPtr<WXNQL_TableHeader> WXNQL_DataTable::getColumnHeader(WXNuint32 index) const
{
    if (_columnHeader.IsNull())
        return WXNSmrPtr<WXNQL_TableHeader>();
    return _columnHeader->at(index);
}

WXNSmrPtr<WXNQL_DataRow> WXNQL_DataTable::getRow(WXNuint32 index) const
{
    return _rows->at(index);
}

WXNSmrPtr<IWexaObject> WXNQL_DataTable::getCell(WXNuint32 rowIndex, WXNuint32 columnIndex) const
{
    if (rowIndex > getRowCount() || columnIndex >= getColumnCount())
        fail(WXNString(AddCellError) +
             "The cell location specified was outside the table boundary.");
    WXNSmrPtr<WXNQL_DataRow> row = _rows->at(rowIndex);
    if (row.IsNull())
        return WXNSmrPtr<IWexaObject>();
    return row->getCell(columnIndex);
}

void WXNQL_DataTable::addRowCell(WXNuint32 rowIndex, WXNuint32 columnIndex,
                                 WXNSmrPtr<IWexaObject>& cell)
{
    if (rowIndex > getRowCount() || columnIndex >= getColumnCount())
        fail(WXNString(AddCellError) +
             "The cell location specified was outside the table boundary.");
    _rows->at(rowIndex)->addCell(columnIndex, cell);
}

void WXNQL_DataTable::addColumn(const WXNSmrPtr<WXNQL_TableHeader>& header, WXNuint32 index,
                                WXNboolean updateRows)
{
    if (header.IsNull())
        return;
    const WXNuint32 columns = getColumnCount();
    if (index > columns) {
        fail(WXNString("Error occured when adding a column to a row. ") +
             "The header index specified was greater than the boundary limit.");
    }
    if (index == columns)
        _columnHeader->append(header);
    else
        _columnHeader->insertAt(index, header);
    if (updateRows && !_rows.IsNull()) {
        WXNValSlistIterator<WXNSmrPtr<WXNQL_DataRow> > it(*_rows);
        while (it()) {
            if (!it.key().IsNull())
                it.key()->addCell(index, WXNSmrPtr<IWexaObject>());
        }
    }
}

void WXNQL_DataTable::addColumns(const HeaderList& headers, WXNboolean updateRows)
{
    if (headers.IsNull())
        return;
    // After the existing columns, so that the existing rows keep their cells
    // under their headers.
    WXNValSlistIterator<WXNSmrPtr<WXNQL_TableHeader> > it(*headers);
    while (it())
        addColumn(it.key(), getColumnCount(), updateRows);
}

void WXNQL_DataTable::addRow(const WXNSmrPtr<WXNQL_DataRow>& row)
{
    if (row.IsNull())
        return;
    if (row->getCellCount() > getColumnCount())
        fail(WXNString(AddCellError) + "The row boundary was inconsistent with the table.");
    row->setParentTable(this);
    _rows->append(row);
}

void WXNQL_DataTable::addRows(const RowList& rows)
{
    if (rows.IsNull())
        return;
    WXNValSlistIterator<WXNSmrPtr<WXNQL_DataRow> > it(*rows);
    while (it())
        addRow(it.key());
}

void WXNQL_DataTable::setRows(const RowList& rows)
{
    _rows->clear();
    addRows(rows);
}

void WXNQL_DataTable::setServerAddressInfo(const WXNString& hostAddress, const WXNString& hostPort)
{
    _hostAddress = hostAddress;
    _hostPort = hostPort;
}

WXNString WXNQL_DataTable::GetHostAddress() const
{
    return _hostAddress;
}

WXNString WXNQL_DataTable::GetHostPort() const
{
    return _hostPort;
}

void WXNQL_DataTable::setCellPreFiltered(WXNboolean isPreFiltered)
{
    if (_cellsPreFiltered == kCellsPreFiltered_someNotPreFiltered)
        return;
    if (!isPreFiltered)
        _cellsPreFiltered = kCellsPreFiltered_someNotPreFiltered;
    else if (_cellsPreFiltered == kCellsPreFiltered_unknown)
        _cellsPreFiltered = kCellsPreFiltered_allPreFiltered;
}

bool WXNQL_DataTable::allCellsPreFiltered() const
{
    return _cellsPreFiltered == kCellsPreFiltered_allPreFiltered;
}

bool WXNQL_DataTable::preFilterSet() const
{
    return _cellsPreFiltered != kCellsPreFiltered_unknown;
}
