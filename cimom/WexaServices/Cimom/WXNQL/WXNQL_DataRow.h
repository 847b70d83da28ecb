// WXNQL_DataRow: one row of a query table: one object (or a null cell) per
// column of its parent table, in column order. A row may hold fewer cells
// than the table has columns; the missing ones read as null. The parent is
// a plain back pointer to the table that adopted the row last: that table
// must outlive every look-up through the row. Look-ups by name catch their
// failures, log them under "CQL" and give null. One thread uses a row.
#ifndef WXNQL_DATA_ROW_H
#define WXNQL_DATA_ROW_H

#include "IWexaObject.h"
#include "IWexaProperty.h"
#include "IWexaValue.h"
#include "WXNScalarTypes.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"

class WXNQL_DataTable;

class WXNQL_DataRow {
public:
    typedef WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaObject> > > CellList;

    WXNQL_DataRow();
    // Adds the cells through addCells, within the parent's bounds.
    WXNQL_DataRow(const CellList& cells, WXNQL_DataTable* parentTable);
    // Same parent, a new list of the same objects.
    WXNQL_DataRow(const WXNQL_DataRow& other);
    ~WXNQL_DataRow();

    WXNQL_DataTable* getParentTable() const;
    void setParentTable(WXNQL_DataTable* parentTable);

    // The row's own list, never null.
    CellList getAllCells() const;
    WXNuint32 getCellCount() const;
    // Null past the last cell.
    WXNSmrPtr<IWexaObject> getCell(WXNuint32 index) const;
    // The cell of the parent's column of that name or alias; null without
    // parent or column.
    WXNSmrPtr<IWexaObject> getCell(const WXNString& name) const;
    // A reference value of that cell's instance path; null for a null cell.
    WXNSmrPtr<IWexaValue> getInstanceName(const WXNString& className) const;
    WXNSmrPtr<IWexaValue> getFullInstanceName(const WXNString& className) const;
    WXNSmrPtr<IWexaProperty> getPropertyByName(const WXNString& className,
                                               const WXNString& propertyName) const;
    WXNSmrPtr<IWexaValue> getPropertyValueByName(const WXNString& className,
                                                 const WXNString& propertyName) const;
    // The same; position is where the property was found in the last
    // object read, tried first and updated (any value is safe).
    WXNSmrPtr<IWexaValue> getPropertyValueByName(const WXNString& className,
                                                 const WXNString& propertyName,
                                                 size_t& position) const;

    // Inserts at index below the cell count (nothing is replaced), else pads
    // with null cells and appends. With a parent: an index not below its
    // column count, or a row already wider than it, throws WXNQL_Exception (3).
    void addCell(WXNuint32 index, WXNSmrPtr<IWexaObject> cell);
    // Cell i of the list at index i.
    void addCells(CellList cells);

    WXNString GetHostAddress() const;
    WXNString GetHostPort() const;

private:
    WXNQL_DataRow& operator=(const WXNQL_DataRow&) = delete;

    WXNSmrPtr<IWexaProperty> _property(const WXNString& className, const WXNString& propertyName,
                                       size_t* position) const;
    WXNSmrPtr<IWexaValue> _value(const WXNString& className, const WXNString& propertyName,
                                 size_t* position) const;

    CellList _cells;
    WXNQL_DataTable* _parentTable;
};

#endif
