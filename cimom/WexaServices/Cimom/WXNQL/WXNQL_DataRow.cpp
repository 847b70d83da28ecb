#include "WXNQL_DataRow.h"

#include "IWexaInstanceName.h"
#include <typeinfo>

#include "CWexaBaseObject.h"
#include "CWexaObject.h"
#include "CWexaValue.h"
#include "WXNLog.h"
#include "WXNQL_DataTable.h"
#include "WXNQL_Exception.h"

namespace {

const char* const AddCellError = "Error occured when adding a cell to a row. ";

// A log that cannot be written never changes an answer.
void logError(const WXNString& text)
{
    try {
        WXNLog::log("CQL", text, WexaTraceLog::WEXA_ERROR, WexaTraceLog::WEXA_DEBUG_HIGH, 0,
                    WXNLog::CIMOMLOG);
    } catch (...) {
    }
}

// The value model's own objects, told apart without a cast's walk of the
// class tree; their properties can be looked up from a remembered position.
const CWexaBaseObject* plainObject(const IWexaObject& object)
{
    const std::type_info& type = typeid(object);
    if (type == typeid(CWexaObject) || type == typeid(CWexaBaseObject))
        return static_cast<const CWexaBaseObject*>(&object);
    return nullptr;
}

[[noreturn]] void fail(const WXNString& text)
{
    logError(text);
    throw WXNQL_Exception(WXNQL_Exception::WXNQL_INTERNAL_ERROR, text);
}

}  // namespace

WXNQL_DataRow::WXNQL_DataRow()
    : _cells(new WXNValSlist<WXNSmrPtr<IWexaObject> >()), _parentTable(nullptr)
{
}

WXNQL_DataRow::WXNQL_DataRow(const CellList& cells, WXNQL_DataTable* parentTable)
    : _cells(new WXNValSlist<WXNSmrPtr<IWexaObject> >()), _parentTable(parentTable)
{
    addCells(cells);
}

WXNQL_DataRow::WXNQL_DataRow(const WXNQL_DataRow& other)
    : _cells(new WXNValSlist<WXNSmrPtr<IWexaObject> >()), _parentTable(other._parentTable)
{
    addCells(other._cells);
}

WXNQL_DataRow::~WXNQL_DataRow() {}

WXNQL_DataTable* WXNQL_DataRow::getParentTable() const
{
    return _parentTable;
}

void WXNQL_DataRow::setParentTable(WXNQL_DataTable* parentTable)
{
    _parentTable = parentTable;
}

WXNQL_DataRow::CellList WXNQL_DataRow::getAllCells() const
{
    return _cells;
}

WXNuint32 WXNQL_DataRow::getCellCount() const
{
    return _cells.IsNull() ? 0 : static_cast<WXNuint32>(_cells->entries());
}

WXNSmrPtr<IWexaObject> WXNQL_DataRow::getCell(WXNuint32 index) const
{
    if (index >= getCellCount())
        return WXNSmrPtr<IWexaObject>();
    return _cells->at(index);
}

WXNSmrPtr<IWexaObject> WXNQL_DataRow::getCell(const WXNString& name) const
{
    if (_parentTable == nullptr)
        return WXNSmrPtr<IWexaObject>();
    const WXNsint32 index = _parentTable->getColumnIndex(name);
    if (index < 0)
        return WXNSmrPtr<IWexaObject>();
    return getCell(static_cast<WXNuint32>(index));
}

WXNSmrPtr<IWexaValue> WXNQL_DataRow::getInstanceName(const WXNString& className) const
{
    try {
        WXNSmrPtr<IWexaObject> cell = getCell(className);
        if (cell.IsNull())
            return WXNSmrPtr<IWexaValue>();
        return WXNSmrPtr<IWexaValue>(new CWexaValue(cell->getInstanceName()));
    } catch (...) {
        logError("An unknown exception occured when retrieving instance name for class '" +
                 className + "'");
        return WXNSmrPtr<IWexaValue>();
    }
}

WXNSmrPtr<IWexaValue> WXNQL_DataRow::getFullInstanceName(const WXNString& className) const
{
    return getInstanceName(className);
}

WXNSmrPtr<IWexaProperty> WXNQL_DataRow::_property(const WXNString& className,
                                                  const WXNString& propertyName,
                                                  size_t* position) const
{
    try {
        WXNSmrPtr<IWexaObject> cell = getCell(className);
        if (cell.IsNull())
            return WXNSmrPtr<IWexaProperty>();
        const CWexaBaseObject* stored = position == nullptr ? nullptr : plainObject(*cell);
        WXNSmrPtr<IWexaProperty> property =
            stored != nullptr ? stored->storedPropertyNamed(propertyName, *position)
                              : cell->getPropertyByName(propertyName, true);
        if (property.IsNull()) {
            // A missing property is reported like any failed look-up.
            logError("An unknown exception occured when retrieving the property - '" +
                     propertyName + "'");
        }
        return property;
    } catch (...) {
        logError("An unknown exception occured when retrieving the property - '" + propertyName +
                 "'");
        return WXNSmrPtr<IWexaProperty>();
    }
}

WXNSmrPtr<IWexaProperty> WXNQL_DataRow::getPropertyByName(const WXNString& className,
                                                          const WXNString& propertyName) const
{
    return _property(className, propertyName, nullptr);
}

WXNSmrPtr<IWexaValue> WXNQL_DataRow::_value(const WXNString& className,
                                            const WXNString& propertyName,
                                            size_t* position) const
{
    try {
        WXNSmrPtr<IWexaProperty> property = _property(className, propertyName, position);
        if (property.IsNull())
            return WXNSmrPtr<IWexaValue>();
        return property->getValue();
    } catch (...) {
        logError("An unknown exception occured when retrieving the property value of - '" +
                 propertyName + "' from class '" + className + "'");
        return WXNSmrPtr<IWexaValue>();
    }
}

WXNSmrPtr<IWexaValue> WXNQL_DataRow::getPropertyValueByName(const WXNString& className,
                                                            const WXNString& propertyName) const
{
    return _value(className, propertyName, nullptr);
}

WXNSmrPtr<IWexaValue> WXNQL_DataRow::getPropertyValueByName(const WXNString& className,
                                                            const WXNString& propertyName,
                                                            size_t& position) const
{
    return _value(className, propertyName, &position);
}

void WXNQL_DataRow::addCell(WXNuint32 index, WXNSmrPtr<IWexaObject> cell)
{
    const WXNuint32 count = getCellCount();
    if (_parentTable != nullptr) {
        const WXNuint32 columns = _parentTable->getColumnCount();
        // A cell needs its column: an index equal to the count is refused too.
        if (index >= columns) {
            fail(WXNString(AddCellError) +
                 "The index of column specified was greater than the maximum number of columns "
                 "in the table");
        }
        if (columns < count)
            fail(WXNString(AddCellError) + "The row boundary was inconsistent with the table.");
    }
    if (index < count) {
        _cells->insertAt(index, cell);
        return;
    }
    for (WXNuint32 i = count; i < index; ++i)
        _cells->append(WXNSmrPtr<IWexaObject>());
    _cells->append(cell);
}

void WXNQL_DataRow::addCells(CellList cells)
{
    WXNValSlistIterator<WXNSmrPtr<IWexaObject> > it(*cells);
    WXNuint32 index = 0;
    while (it())
        addCell(index++, it.key());
}

WXNString WXNQL_DataRow::GetHostAddress() const
{
    return _parentTable == nullptr ? WXNString() : _parentTable->GetHostAddress();
}

WXNString WXNQL_DataRow::GetHostPort() const
{
    return _parentTable == nullptr ? WXNString() : _parentTable->GetHostPort();
}
