#include "WXNQL_SelectList.h"

#include <climits>
#include <cstdlib>
#include <exception>
#include <stdexcept>

#include "CIMUtil.h"
#include "CWexaBaseObject.h"
#include "CWexaProperty.h"
#include "CWexaType.h"
#include "CWexaValue.h"
#include "IWexaProperty.h"
#include "IWexaType.h"
#include "WXNBoundsException.h"
#include "WXNLog.h"
#include "WXNQL_DataRow.h"
#include "WXNQL_DataTable.h"
#include "WXNQL_Evaluatable.h"
#include "WXNQL_Exception.h"
#include "WXNQL_Helper.h"
#include "WXNQL_Lexer.h"
#include "WXNQL_ParseException.h"
#include "WXNQL_Symbol.h"
#include "WXNQL_SymbolTable.h"
#include "WXNQL_TableHeader.h"

const WXNString WXNQL_SelectList::_FUNCTIONS_VALUES_CLASS("VALUES");

namespace {

const char* const kDefaultColumnDataType = "String";
const char* const kBuildRowsError = "Caught an exception occured while building the results table.";
const char* const kStreamRowsError = "Caught an exception occured while streaming the data.";
const char* const kNullCell = "<VALUE.NULL></VALUE.NULL>\n";

// A log that cannot be written must not change the answer.
void logError(const char* who, const WXNString& text)
{
    try {
        WXNLog::log(who, text, WexaTraceLog::WEXA_ERROR, WexaTraceLog::WEXA_DEBUG_HIGH, 0,
                    WXNLog::CIMOMLOG);
    } catch (...) {
    }
}

// The class name a name stands for: the symbol's class for a FROM class
// or alias, else the name itself.
WXNString classNameOf(WXNQL_SymbolTable& symbolTable, const WXNString& name)
{
    WXNSmrPtr<WXNQL_Symbol> symbol = symbolTable.lookup(name);
    return symbol.IsNull() ? name : symbol->getClassName();
}

// The name that finds a column of SELECT *: its class, or its alias when
// another column holds the same class (a class joined with itself through
// aliases), so that each alias keeps its own cell.
WXNString selectAllKey(WXNQL_SymbolTable& symbolTable, const WXNQL_DataTable& table,
                       const WXNQL_TableHeader& header)
{
    const WXNString name = classNameOf(symbolTable, header.getName());
    const WXNString alias = header.getAlias();
    if (alias.isNull() || alias.length() == 0)
        return name;
    WXNQL_DataTable::HeaderList columns = table.getColumnHeaderList();
    int sameClass = 0;
    WXNValSlistIterator<WXNSmrPtr<WXNQL_TableHeader> > it(*columns);
    while (++it) {
        if (!it.key().IsNull() && it.key()->getName().equalsIgnoreCase(header.getName()))
            ++sameClass;
    }
    return sameClass > 1 ? alias : name;
}

// The same for a select-list entry's class or alias.
WXNString entryKey(WXNQL_SymbolTable& symbolTable, const WXNQL_DataTable& table,
                   const WXNString& name)
{
    WXNSmrPtr<WXNQL_Symbol> symbol = symbolTable.lookup(name);
    if (symbol.IsNull())
        return name;
    const WXNString className = symbol->getClassName();
    const WXNString alias = symbol->getAlias();
    if (alias.isNull() || alias.length() == 0)
        return className;
    WXNSmrPtr<WXNQL_TableHeader> header = table.getColumnHeaderByName(alias);
    if (header.IsNull() || !header->getAlias().equalsIgnoreCase(alias))
        return className;
    return selectAllKey(symbolTable, table, *header);
}

WXNString typeNameOf(const WXNSmrPtr<IWexaValue>& value)
{
    if (value.IsNull())
        return WXNString();
    WXNSmrPtr<IWexaType> type = value->getType();
    return type.IsNull() ? WXNString() : type->getName();
}

WXNSmrPtr<IWexaValue> newValue(IWexaValue* value)
{
    return WXNSmrPtr<IWexaValue>(value);
}

// A property without a value tells no type: a property asked for its
// type then has none to give.
void describeProperty(const WXNSmrPtr<IWexaProperty>& property, WXNString& type, bool& isArray)
{
    WXNSmrPtr<IWexaValue> value = property->getValue();
    if (value.IsNull())
        return;
    WXNSmrPtr<IWexaType> valueType = value->getType();
    if (valueType.IsNull())
        return;
    isArray = valueType->isArray();
    if (!valueType->getName().isNull())
        type = valueType->getName();
}

bool isPerRowFunction(const WXNQL_SelectedEntry& entry)
{
    return entry.GetFunctionID() == WXNQL_FUNCTIONID_OBJECTPATH ||
           entry.GetFunctionID() == WXNQL_FUNCTIONID_INSTANCEOF;
}

// The XML table shows a per-row function's own value, as the result table
// does, not the property its argument names.
WXNSmrPtr<IWexaValue> cellValue(const WXNQL_SelectedEntry& entry, WXNQL_SymbolTable& symbolTable,
                                WXNSmrPtr<WXNQL_DataRow>& row)
{
    if (isPerRowFunction(entry) && !entry.getExpression().IsNull())
        return entry.getExpression()->evaluate(symbolTable, row);
    return entry.evaluate(symbolTable, row);
}

// True when a projection of the instance to the names would copy every
// property it has, in its own order: the result row can then hold the
// instance itself rather than a copy of the same content. Only the base
// object (and kinds derived from it) is known to keep one property a name
// and to build its path from its keys as the copy does.
bool projectionKeepsAll(const IWexaObject& instance, WXNValSlist<WXNString>& names)
{
    const CWexaBaseObject* object = dynamic_cast<const CWexaBaseObject*>(&instance);
    if (object == nullptr || object->getNumberOfProperties(true) != names.entries())
        return false;
    size_t position = 0;
    WXNValSlistIterator<WXNString> name(names);
    while (++name) {
        const WXNSmrPtr<IWexaProperty>& property = object->storedPropertyAt(position++);
        if (property.IsNull() || !(property->getName() == name.key()))
            return false;
    }
    return true;
}

}  // namespace

WXNQL_SelectList::WXNQL_SelectList(const EntryList& entries, bool areAllEntriesAggregates,
                                   bool isFirstUsed, WXNuint32 entries_, bool isSelectAll,
                                   const WXNString& queryString, const WXNString& queryLanguage)
    : _selectedEntries(entries.IsNull() ? EntryList(new WXNValSlist<WXNSmrPtr<WXNQL_SelectedEntry> >())
                                        : entries),
      _areAllEntriesAggregates(areAllEntriesAggregates), _isFirstUsed(isFirstUsed),
      _entries(entries_), _isSelectAll(isSelectAll), _queryString(queryString),
      _queryLanguage(queryLanguage)
{
}

WXNQL_SelectList::~WXNQL_SelectList() {}

WXNString WXNQL_SelectList::_functionIDStr(WXNQL_FunctionID id)
{
    switch (id) {
    case WXNQL_FUNCTIONID_OBJECTPATH:
        return "OBJECTPATH";
    case WXNQL_FUNCTIONID_MIN:
        return "MIN";
    case WXNQL_FUNCTIONID_MAX:
        return "MAX";
    case WXNQL_FUNCTIONID_COUNT:
        return "COUNT";
    case WXNQL_FUNCTIONID_AVG:
        return "AVG";
    case WXNQL_FUNCTIONID_SUM:
        return "SUM";
    case WXNQL_FUNCTIONID_INSTANCEOF:
        return "INSTANCEOF";
    default:
        return "UNKNOWN";
    }
}

// ---- parsing ---------------------------------------------------------

WXNSmrPtr<WXNQL_Executable> WXNQL_SelectList::parse(WXNQL_SymbolTable& symbolTable,
                                                    WXNQL_Lexer& lexer,
                                                    const WXNQL_ProjectionMap& projMap,
                                                    const WXNString& queryString,
                                                    const WXNString& queryLanguage)
{
    if (lexer.getCurrent().getType() != TokenSELECT)
        throw WXNQL_ParseException(7, "'SELECT' expected", lexer.getCurrentLineNr());

    bool isFirstUsed = false;
    WXNuint32 first = 0;
    if (lexer.lookAhead(1).getType() == TokenFIRST) {
        lexer.next();
        lexer.next();
        const WXNString& count = lexer.getCurrent().getValue();
        if (count.isNull() || !count.isNumeric()) {
            throw WXNQL_ParseException(
                15, "The number of entries specified after the FIRST keyword is not a valid number.",
                lexer.getCurrentLineNr());
        }
        // A count beyond the row counter's range means every row.
        unsigned long long n = std::strtoull(count.data(), nullptr, 10);
        first = n > UINT_MAX ? UINT_MAX : static_cast<WXNuint32>(n);
        isFirstUsed = true;
    }

    EntryList entries(new WXNValSlist<WXNSmrPtr<WXNQL_SelectedEntry> >());
    WXNQL_SelectListAggregate state = SEL_UNKNOWN;
    bool isSelectAll = false;
    do {
        lexer.next();
        WXNSmrPtr<WXNQL_SelectedEntry> entry =
            WXNQL_SelectedEntry::parse(symbolTable, lexer, projMap, queryString, queryLanguage);
        _checkForAggregateMismatch(entry->isEntryAggregate(), state);
        entries->append(entry);
        isSelectAll = entry->isSelectAll();
    } while (lexer.getCurrent().getType() == TokenCOMMA);

    if (state == SEL_AGGREGATE && isFirstUsed) {
        throw WXNQL_ParseException(
            15, "Strictly aggregate entries cannot be combined with the FIRST keyword.",
            lexer.getCurrentLineNr());
    }
    return WXNSmrPtr<WXNQL_Executable>(new WXNQL_SelectList(entries, state == SEL_AGGREGATE,
                                                            isFirstUsed, first, isSelectAll,
                                                            queryString, queryLanguage));
}

void WXNQL_SelectList::_checkForAggregateMismatch(bool isAggregate,
                                                  WXNQL_SelectListAggregate& state)
{
    if (state == SEL_UNKNOWN) {
        state = isAggregate ? SEL_AGGREGATE : SEL_NONAGGREGATE;
    } else if ((state == SEL_AGGREGATE) != isAggregate) {
        throw WXNQL_ParseException(
            15, "Combining Aggregate and NonAggregate expressions is not allowed.", 0);
    }
}

// ---- running ---------------------------------------------------------

void WXNQL_SelectList::execute(WXNQL_SymbolTable& symbolTable, WXNSmrPtr<WXNQL_DataTable>& table,
                               std::ostream* ostr, const WXNString& nameSpace) const
{
    if (table.IsNull())
        table = new WXNQL_DataTable();
    _updateTableIfRequired(symbolTable, table, nameSpace);

    // The input table stays alive here: its rows are read by the writer.
    WXNSmrPtr<WXNQL_DataTable> input = table;
    WXNSmrPtr<WXNQL_DataTable> result(new WXNQL_DataTable());
    result->addColumns(_buildTableHeader(symbolTable, input), false);
    result->addRows(_buildTableRows(input, result.Get(), symbolTable, nameSpace));
    table = result;

    if (ostr != nullptr) {
        _typeCheckAggregateEntries(symbolTable, input);
        *ostr << "\n<IRETURNVALUE>\n<TABLE>\n";
        _streamTableHeader(symbolTable, input, *ostr);
        _streamTableRows(symbolTable, input, *ostr);
        *ostr << "</TABLE>\n</IRETURNVALUE>\n";
    }
}

// ---- result table ----------------------------------------------------

void WXNQL_SelectList::_updateTableIfRequired(WXNQL_SymbolTable& symbolTable,
                                              WXNSmrPtr<WXNQL_DataTable>& table,
                                              const WXNString& nameSpace) const
{
    WXNValSlist<WXNString> missing;
    WXNValSlistIterator<WXNSmrPtr<WXNQL_SelectedEntry> > entries(*_selectedEntries);
    while (++entries) {
        const WXNSmrPtr<WXNQL_SelectedEntry>& entry = entries.key();
        if (entry.IsNull() || entry->getClassNameList().IsNull())
            continue;
        WXNValSlistIterator<WXNSmrPtr<WXNString> > names(*entry->getClassNameList());
        while (++names) {
            WXNSmrPtr<WXNString>& name = names.key();
            if (name.IsNull() || name->isNull())
                continue;
            WXNSmrPtr<WXNQL_Symbol> symbol = symbolTable.lookup(*name);
            if (!symbol.IsNull())
                *name = symbol->getClassName();
            if (table->getColumnHeaderByName(*name).IsNull() && !missing.contains(*name))
                missing.append(*name);
        }
    }
    WXNValSlistIterator<WXNString> it(missing);
    while (++it) {
        WXNQL_Helper::updateTable(it.key(), symbolTable, table, nameSpace, _queryString,
                                  _queryLanguage);
    }
}

WXNQL_SelectList::HeaderList WXNQL_SelectList::_buildTableHeader(
    WXNQL_SymbolTable& symbolTable, const WXNSmrPtr<WXNQL_DataTable>& table) const
{
    HeaderList headers(new WXNValSlist<WXNSmrPtr<WXNQL_TableHeader> >());
    WXNValSlist<WXNString> taken;
    bool hasValues = false;

    WXNValSlistIterator<WXNSmrPtr<WXNQL_SelectedEntry> > entries(*_selectedEntries);
    while (++entries) {
        const WXNSmrPtr<WXNQL_SelectedEntry>& entry = entries.key();
        if (entry.IsNull())
            continue;
        if (entry->isSelectAll()) {
            WXNQL_DataTable::HeaderList columns = table->getColumnHeaderList();
            if (columns.IsNull())
                continue;
            WXNValSlistIterator<WXNSmrPtr<WXNQL_TableHeader> > it(*columns);
            while (++it) {
                if (it.key().IsNull())
                    continue;
                WXNString name = selectAllKey(symbolTable, *table, *it.key());
                WXNSmrPtr<WXNQL_TableHeader> header =
                    name.equalsIgnoreCase(it.key()->getAlias()) ? it.key()
                                                                : table->getColumnHeaderByName(name);
                if (!header.IsNull() && !taken.contains(name)) {
                    headers->append(header);
                    taken.append(name);
                }
            }
        } else if (entry->GetFunctionID() != WXNQL_FUNCTIONID_UNKNOWN) {
            hasValues = true;
        } else if (!entry->getClassName().isNull()) {
            WXNString name = entryKey(symbolTable, *table, entry->getClassName());
            WXNSmrPtr<WXNQL_TableHeader> header = table->getColumnHeaderByName(name);
            if (!header.IsNull() && !taken.contains(name)) {
                headers->append(header);
                taken.append(name);
            }
        }
    }
    if (hasValues) {
        headers->append(WXNSmrPtr<WXNQL_TableHeader>(
            new WXNQL_TableHeader(_FUNCTIONS_VALUES_CLASS, WXNString(), WXNString())));
    }
    return headers;
}

WXNSmrPtr<WXNValSlist<WXNString> > WXNQL_SelectList::_getPropList(const WXNString& className,
                                                                 PropertyMap& projMap,
                                                                 WXNValSlist<WXNString>& taken)
{
    WXNSmrPtr<WXNValSlist<WXNString> > list;
    if (!projMap.find(className, list)) {
        list = new WXNValSlist<WXNString>();
        projMap.insert(className, list);
        taken.append(className);
    }
    return list;
}

void WXNQL_SelectList::_addAllProperties(const WXNString& className,
                                         const WXNSmrPtr<IWexaObject>& instance,
                                         PropertyMap& projMap, WXNValSlist<WXNString>& taken)
{
    if (instance.IsNull())
        return;
    WXNSmrPtr<WXNValSlist<WXNString> > list = _getPropList(className, projMap, taken);
    const CWexaBaseObject* object = dynamic_cast<const CWexaBaseObject*>(instance.Get());
    if (object != nullptr && list->isEmpty()) {
        // The base object keeps one property a name: nothing to look up.
        const size_t stored = object->getNumberOfProperties(true);
        for (size_t i = 0; i < stored; ++i) {
            const WXNSmrPtr<IWexaProperty>& property = object->storedPropertyAt(i);
            if (!property.IsNull())
                list->append(property->getName());
        }
        return;
    }
    const size_t count = instance->getNumberOfProperties(true);
    for (size_t i = 0; i < count; ++i) {
        WXNSmrPtr<IWexaProperty> property = instance->getPropertyAt(i, true);
        if (property.IsNull())
            continue;
        if (!list->contains(property->getName()))
            list->append(property->getName());
    }
}

WXNQL_SelectList::RowList WXNQL_SelectList::_buildTableRows(const WXNSmrPtr<WXNQL_DataTable>& table,
                                                            WXNQL_DataTable* resultTable,
                                                            WXNQL_SymbolTable& symbolTable,
                                                            const WXNString& nameSpace) const
{
    RowList rows(new WXNValSlist<WXNSmrPtr<WXNQL_DataRow> >());
    WXNSmrPtr<FunctionResults> results = _getFunctionResults(table);

    try {
        if (results->hasOnlyAggregateFunctions) {
            WXNSmrPtr<WXNQL_DataRow> row(new WXNQL_DataRow());
            row->setParentTable(resultTable);
            row->addCell(0, _functionResultsToObject(*results, nameSpace));
            rows->append(row);
            return rows;
        }

        WXNQL_DataTable::RowList inputRows = table->getRows();
        if (inputRows.IsNull())
            return rows;
        // Emptied for each row rather than made anew.
        // A row names few classes. The bucket array stays below the size at
        // which the allocator first merges every small block freed before
        // (the source table's rows, just dropped): a long walk per query.
        PropertyMap projMap(hashKeyWXNString, 61);
        WXNValSlist<WXNString> taken;
        // Classes whose cell is taken with all its properties while nothing
        // else was asked of them: a projection of a base object to all its
        // own properties copies it unchanged, so the row keeps the instance
        // and no name list is built.
        std::vector<WXNString> whole;
        auto isWhole = [&whole](const WXNString& name) {
            for (const WXNString& kept : whole) {
                if (kept == name)
                    return true;
            }
            return false;
        };
        auto addAll = [&](const WXNString& name, const WXNSmrPtr<IWexaObject>& instance) {
            // The same name finds the same cell, whose names are all in.
            if (isWhole(name))
                return;
            if (!instance.IsNull() && !projMap.contains(name) &&
                dynamic_cast<const CWexaBaseObject*>(instance.Get()) != nullptr) {
                whole.push_back(name);
                taken.append(name);
                return;
            }
            _addAllProperties(name, instance, projMap, taken);
        };
        WXNValSlistIterator<WXNSmrPtr<WXNQL_DataRow> > rowIt(*inputRows);
        while (++rowIt) {
            WXNSmrPtr<WXNQL_DataRow>& row = rowIt.key();
            if (row.IsNull())
                continue;
            // An empty map has no bucket to free: clearing sweeps them all.
            if (!projMap.isEmpty())
                projMap.clear();
            taken.clear();
            whole.clear();

            WXNValSlistIterator<WXNSmrPtr<WXNQL_SelectedEntry> > entries(*_selectedEntries);
            while (++entries) {
                const WXNSmrPtr<WXNQL_SelectedEntry>& entry = entries.key();
                if (entry.IsNull())
                    continue;
                if (entry->isSelectAll()) {
                    WXNQL_DataTable::HeaderList columns = table->getColumnHeaderList();
                    if (columns.IsNull())
                        continue;
                    WXNValSlistIterator<WXNSmrPtr<WXNQL_TableHeader> > it(*columns);
                    while (++it) {
                        if (it.key().IsNull())
                            continue;
                        const WXNString name =
                            selectAllKey(symbolTable, *table, *it.key()) == it.key()->getAlias()
                                ? it.key()->getAlias()
                                : it.key()->getName();
                        addAll(name, row->getCell(name));
                    }
                } else if (entry->GetFunctionID() == WXNQL_FUNCTIONID_UNKNOWN) {
                    if (entry->getClassName().isNull())
                        continue;
                    // One name per class, whether the entry spells it by the
                    // class or by its alias, so that a row has one cell a class
                    // (a cell an alias, for a class joined with itself).
                    const WXNString className =
                        entryKey(symbolTable, *table, entry->getClassName());
                    WXNSmrPtr<WXNQL_Symbol> symbol = symbolTable.lookup(entry->getClassName());
                    WXNSmrPtr<WXNQL_ClassInfo> info;
                    if (!symbol.IsNull())
                        info = symbol->getClassInfo();
                    if (!info.IsNull() && info->needAllProperties()) {
                        addAll(className, row->getCell(className));
                    } else if (entry->isProperty()) {
                        // A row without the instance, or an instance without
                        // the property, adds nothing for this entry.
                        if (row->getCell(className).IsNull() || isWhole(className))
                            continue;
                        WXNSmrPtr<WXNValSlist<WXNString> > list =
                            _getPropList(className, projMap, taken);
                        WXNSmrPtr<IWexaProperty> property =
                            row->getPropertyByName(className, entry->getPropertyName());
                        if (!property.IsNull() && !list->contains(property->getName()))
                            list->append(property->getName());
                    }
                } else if (entry->GetFunctionID() == WXNQL_FUNCTIONID_OBJECTPATH ||
                           entry->GetFunctionID() == WXNQL_FUNCTIONID_INSTANCEOF) {
                    try {
                        WXNSmrPtr<IWexaValue> value;
                        if (!entry->getExpression().IsNull())
                            value = entry->getExpression()->evaluate(symbolTable, row);
                        _getFunctionResult(*entry, entry->GetFunctionID(), *results) = value;
                    } catch (const std::exception&) {
                        // The slot keeps the previous row's value.
                    }
                }
            }

            WXNSmrPtr<WXNQL_DataRow> newRow(new WXNQL_DataRow());
            newRow->setParentTable(resultTable);
            WXNuint32 position = 0;
            WXNValSlistIterator<WXNString> names(taken);
            while (++names) {
                if (isWhole(names.key())) {
                    WXNSmrPtr<IWexaObject> cell = row->getCell(names.key());
                    if (!cell.IsNull())
                        newRow->addCell(position++, cell);
                    continue;
                }
                WXNSmrPtr<WXNValSlist<WXNString> > list;
                if (!projMap.find(names.key(), list))
                    continue;
                WXNSmrPtr<IWexaObject> cell = row->getCell(names.key());
                if (cell.IsNull())
                    continue;
                if (projectionKeepsAll(*cell, *list))
                    newRow->addCell(position++, cell);
                else
                    newRow->addCell(position++,
                                    WXNSmrPtr<IWexaObject>(new CWexaBaseObject(*cell, list, true)));
            }
            if (results->hasFunctions)
                newRow->addCell(position++, _functionResultsToObject(*results, nameSpace));
            rows->append(newRow);
        }
    } catch (...) {
        logError("WXNQL_SelectList::_buildTableRows", kBuildRowsError);
    }
    return rows;
}

// ---- function results ------------------------------------------------

WXNString WXNQL_SelectList::_functionName(const WXNQL_SelectedEntry& entry)
{
    if (!entry.getAlias().isNull())
        return entry.getAlias();
    return _functionIDStr(entry.GetFunctionID()) + "_" + entry.getClassName() + "_" +
           entry.getPropertyName();
}

WXNSmrPtr<WXNQL_SelectList::FunctionResults> WXNQL_SelectList::_getFunctionResults(
    const WXNSmrPtr<WXNQL_DataTable>& table) const
{
    WXNSmrPtr<FunctionResults> results(new FunctionResults());
    std::vector<Function> aggregates;

    WXNValSlistIterator<WXNSmrPtr<WXNQL_SelectedEntry> > entries(*_selectedEntries);
    while (++entries) {
        const WXNSmrPtr<WXNQL_SelectedEntry>& entry = entries.key();
        if (entry.IsNull())
            continue;
        if (entry->GetFunctionID() == WXNQL_FUNCTIONID_UNKNOWN) {
            results->hasOnlyAggregateFunctions = false;
            continue;
        }
        results->hasFunctions = true;
        Function function;
        function.className = entry->getClassName();
        function.propertyName = entry->getPropertyName();
        function.alias = entry->getAlias();
        function.id = _functionName(*entry);
        function.functionID = entry->GetFunctionID();
        function.isTypeSet = false;
        function.nonNullCount = 0;
        FunctionResult result;
        result.id = function.id;
        results->results.push_back(result);
        if (entry->isEntryAggregate()) {
            results->hasAggregateFunctions = true;
            aggregates.push_back(function);
        } else {
            results->hasOnlyAggregateFunctions = false;
        }
    }
    if (aggregates.empty()) {
        results->hasOnlyAggregateFunctions = false;
        return results;
    }

    WXNQL_DataTable::RowList rows = table.IsNull() ? WXNQL_DataTable::RowList() : table->getRows();
    if (!rows.IsNull()) {
        WXNValSlistIterator<WXNSmrPtr<WXNQL_DataRow> > rowIt(*rows);
        while (++rowIt) {
            const WXNSmrPtr<WXNQL_DataRow>& row = rowIt.key();
            if (row.IsNull())
                continue;
            for (Function& function : aggregates) {
                WXNSmrPtr<IWexaValue> value =
                    row->getPropertyValueByName(function.className, function.propertyName);
                if (!function.isTypeSet) {
                    if (function.functionID == WXNQL_FUNCTIONID_COUNT) {
                        function.value = newValue(new CWexaValue(WXNuint64(0), CWexaType::uint64));
                        function.isTypeSet = true;
                    } else if (!value.IsNull()) {
                        const WXNString typeName = typeNameOf(value);
                        WXNSmrPtr<IWexaType> family;
                        if (typeName.beginsWith("sint"))
                            family = CWexaType::sint64;
                        else if (typeName.beginsWith("uint"))
                            family = CWexaType::uint64;
                        else if (typeName.beginsWith("real"))
                            family = CWexaType::real64;
                        else
                            throw WXNQL_Exception(
                                WXNQL_Exception::WXNQL_INVALID_DATA_TYPE,
                                "Property data type must be numeric for function " +
                                    _functionIDStr(function.functionID));
                        function.value = newValue(new CWexaValue(*value, family));
                        function.isTypeSet = true;
                        ++function.nonNullCount;
                        continue;
                    }
                }
                if (value.IsNull())
                    continue;
                ++function.nonNullCount;
                try {
                    switch (function.functionID) {
                    case WXNQL_FUNCTIONID_MIN:
                        if (*value < *function.value)
                            function.value = value;
                        break;
                    case WXNQL_FUNCTIONID_MAX:
                        if (*value > *function.value)
                            function.value = value;
                        break;
                    case WXNQL_FUNCTIONID_COUNT: {
                        CWexaValue one(1, CWexaType::sint32);
                        function.value = *function.value + one;
                        break;
                    }
                    default:
                        function.value = *function.value + *value;
                        break;
                    }
                } catch (...) {
                    // The value model refuses a later value of another type
                    // with exceptions of its own, which callers cannot map.
                    throw WXNQL_Exception(WXNQL_Exception::WXNQL_INVALID_DATA_TYPE,
                                          "Property data type must be numeric for function " +
                                              _functionIDStr(function.functionID));
                }
            }
        }
    }

    size_t next = 0;
    for (Function& function : aggregates) {
        if (function.functionID == WXNQL_FUNCTIONID_COUNT && function.value.IsNull())
            function.value = newValue(new CWexaValue(WXNuint64(0), CWexaType::uint64));
        if (function.functionID == WXNQL_FUNCTIONID_AVG && !function.value.IsNull()) {
            const WXNString typeName = typeNameOf(function.value);
            double sum = 0;
            if (typeName.beginsWith("sint"))
                sum = static_cast<double>(function.value->getAsInt64());
            else if (typeName.beginsWith("uint"))
                sum = static_cast<double>(function.value->getAsUInt64());
            else if (typeName == "real32")
                sum = function.value->getAsFloat();
            else if (typeName == "real64")
                sum = function.value->getAsDouble();
            CWexaValue total(sum, CWexaType::real64);
            CWexaValue count(static_cast<double>(function.nonNullCount), CWexaType::real64);
            function.value = total / count;
        }
        if (next < results->results.size() && results->results[next].id == function.id)
            results->results[next].result = function.value;
        ++next;
    }
    return results;
}

WXNSmrPtr<IWexaValue>& WXNQL_SelectList::_getFunctionResult(const WXNQL_SelectedEntry& entry,
                                                            WXNQL_FunctionID,
                                                            FunctionResults& results) const
{
    const WXNString name = _functionName(entry);
    for (FunctionResult& result : results.results) {
        if (result.id == name)
            return result.result;
    }
    throw std::runtime_error("Result not found");
}

// The values object belongs to the namespace the query ran in.
WXNSmrPtr<IWexaObject> WXNQL_SelectList::_functionResultsToObject(const FunctionResults& results,
                                                                  const WXNString& nameSpace)
{
    WXNSmrPtr<CWexaBaseObject::PropertyList> properties(new CWexaBaseObject::PropertyList());
    for (const FunctionResult& result : results.results) {
        properties->append(
            WXNSmrPtr<IWexaProperty>(new CWexaProperty(result.id, result.result, true)));
    }
    return WXNSmrPtr<IWexaObject>(
        new CWexaBaseObject(nameSpace, _FUNCTIONS_VALUES_CLASS, "key", properties));
}

void WXNQL_SelectList::_typeCheckAggregateEntries(WXNQL_SymbolTable& symbolTable,
                                                  const WXNSmrPtr<WXNQL_DataTable>& table) const
{
    if (table.IsNull() || table->getRowCount() == 0)
        return;
    WXNSmrPtr<WXNQL_DataRow> first = table->getRow(0);
    WXNValSlistIterator<WXNSmrPtr<WXNQL_SelectedEntry> > entries(*_selectedEntries);
    while (++entries) {
        const WXNSmrPtr<WXNQL_SelectedEntry>& entry = entries.key();
        if (entry.IsNull() || !entry->isEntryAggregate())
            continue;
        WXNSmrPtr<IWexaValue> value = entry->evaluate(symbolTable, first);
        if (value.IsNull())
            throw WXNQL_ParseException(15, "Aggregate functions must contain a valid expression.", 0);
        if (entry->GetFunctionID() != WXNQL_FUNCTIONID_COUNT && !value->isNumeric()) {
            throw WXNQL_ParseException(
                15, "Aggregate functions must contain an expression that results in a numeric value.",
                0);
        }
    }
}

void WXNQL_SelectList::_gatherValues(const WXNSmrPtr<WXNQL_SelectedEntry>& entry,
                                     WXNQL_SymbolTable& symbolTable,
                                     const WXNSmrPtr<WXNQL_DataTable>& table,
                                     ValueList& values) const
{
    WXNQL_DataTable::RowList rows = table->getRows();
    if (rows.IsNull())
        return;
    WXNValSlistIterator<WXNSmrPtr<WXNQL_DataRow> > it(*rows);
    while (++it)
        values->append(entry->evaluate(symbolTable, it.key()));
}

WXNSmrPtr<IWexaValue> WXNQL_SelectList::_streamAggregateValue(
    const WXNSmrPtr<WXNQL_SelectedEntry>& entry, WXNQL_SymbolTable& symbolTable,
    const WXNSmrPtr<WXNQL_DataTable>& table) const
{
    if (entry->GetFunctionID() == WXNQL_FUNCTIONID_COUNT)
        return newValue(new CWexaValue(static_cast<unsigned int>(table->getRowCount()),
                                       CWexaType::uint32));
    return _streamValue(entry, symbolTable, table);
}

WXNSmrPtr<IWexaValue> WXNQL_SelectList::_streamValue(const WXNSmrPtr<WXNQL_SelectedEntry>& entry,
                                                     WXNQL_SymbolTable& symbolTable,
                                                     const WXNSmrPtr<WXNQL_DataTable>& table) const
{
    if (!entry->GetAggregateValue().IsNull())
        return entry->GetAggregateValue();

    ValueList values(new WXNValSlist<WXNSmrPtr<IWexaValue> >());
    _gatherValues(entry, symbolTable, table, values);
    WXNSmrPtr<IWexaValue> value;
    if (values->isEmpty()) {
        value = newValue(new CWexaValue(0, CWexaType::sint32));
    } else if (entry->GetFunctionID() == WXNQL_FUNCTIONID_MIN) {
        value = Min(*values);
    } else if (entry->GetFunctionID() == WXNQL_FUNCTIONID_MAX) {
        value = Max(*values);
    } else {
        WXNSmrPtr<IWexaValue> sum;
        WXNValSlistIterator<WXNSmrPtr<IWexaValue> > it(*values);
        while (++it) {
            if (sum.IsNull())
                sum = it.key();
            else
                sum = *sum + *it.key();
        }
        if (entry->GetFunctionID() == WXNQL_FUNCTIONID_AVG) {
            CWexaValue count(static_cast<unsigned int>(table->getRowCount()), CWexaType::uint32);
            value = *sum / count;
        } else {
            value = sum;
        }
    }
    entry->SetAggregateValue(value);
    return value;
}

namespace {

WXNSmrPtr<IWexaValue> extreme(const WXNValSlist<WXNSmrPtr<IWexaValue> >& values, bool smallest,
                              const char* where)
{
    if (values.isEmpty())
        throw WXNBoundsException(where, "Empty List", 0);
    WXNValSlistIterator<WXNSmrPtr<IWexaValue> > it(values);
    ++it;
    WXNSmrPtr<IWexaValue> best = it.key();
    while (++it) {
        const WXNSmrPtr<IWexaValue>& value = it.key();
        if (value.Get() == best.Get())
            continue;
        if (smallest ? *value < *best : *value > *best)
            best = value;
    }
    // A null first element raises the null-pointer error too.
    if (best.IsNull())
        WXNSmrPtrImpl::raiseNullPointer("operator*()");
    return best;
}

}  // namespace

WXNSmrPtr<IWexaValue> Min(const WXNValSlist<WXNSmrPtr<IWexaValue> >& values)
{
    return extreme(values, true, "WXNValSlist::Min");
}

WXNSmrPtr<IWexaValue> Max(const WXNValSlist<WXNSmrPtr<IWexaValue> >& values)
{
    return extreme(values, false, "WXNValSlist::Max");
}

// ---- XML table -------------------------------------------------------

WXNString WXNQL_SelectList::_getCellName(const WXNQL_SelectedEntry& entry) const
{
    if (!entry.getAlias().isNull())
        return entry.getAlias();
    return entry.getClassName() + "." + entry.getPropertyName();
}

void WXNQL_SelectList::_streamTableHeaderCell(const WXNString& cellName, const WXNString& cellType,
                                              bool isArray, WXNuint32& cellPosition,
                                              std::ostream& ostr) const
{
    ostr << "<TABLECELL.DECLARATION NAME=\"" << CIMUtil::xmlEncode(cellName).data() << "\" TYPE=\""
         << CIMUtil::xmlEncode(cellType).data() << "\" ISARRAY=\"" << (isArray ? 1 : 0)
         << "\" CELLPOS=\"" << cellPosition << "\"" << "></TABLECELL.DECLARATION>\n";
    ++cellPosition;
}

WXNSmrPtr<IWexaObject> WXNQL_SelectList::_findNonNullObject(const WXNSmrPtr<WXNQL_DataTable>& table,
                                                            const WXNString& className,
                                                            std::ostream&) const
{
    WXNQL_DataTable::RowList rows = table->getRows();
    if (rows.IsNull())
        return WXNSmrPtr<IWexaObject>();
    WXNValSlistIterator<WXNSmrPtr<WXNQL_DataRow> > it(*rows);
    while (++it) {
        if (it.key().IsNull())
            continue;
        WXNSmrPtr<IWexaObject> cell = it.key()->getCell(className);
        if (!cell.IsNull())
            return cell;
    }
    return WXNSmrPtr<IWexaObject>();
}

void WXNQL_SelectList::_streamTableHeaderHelper(WXNQL_SymbolTable& symbolTable,
                                                const WXNSmrPtr<WXNQL_DataTable>& table,
                                                const WXNString& className,
                                                const WXNSmrPtr<WXNQL_SelectedEntry>& entry,
                                                WXNuint32& cellPosition, std::ostream& ostr,
                                                bool allProperties) const
{
    if (allProperties) {
        // One cell per property of the class's first instance.
        WXNSmrPtr<IWexaObject> instance = _findNonNullObject(table, className, ostr);
        if (instance.IsNull())
            return;
        const size_t count = instance->getNumberOfProperties(true);
        for (size_t i = 0; i < count; ++i) {
            WXNSmrPtr<IWexaProperty> property = instance->getPropertyAt(i, true);
            if (property.IsNull())
                continue;
            WXNString type(kDefaultColumnDataType);
            bool isArray = false;
            describeProperty(property, type, isArray);
            _streamTableHeaderCell(className + "." + property->getName(), type, isArray,
                                   cellPosition, ostr);
        }
        return;
    }

    WXNString type(kDefaultColumnDataType);
    bool isArray = false;
    if (entry->isProperty() && !isPerRowFunction(*entry)) {
        WXNSmrPtr<IWexaObject> instance = _findNonNullObject(table, entry->getClassName(), ostr);
        if (!instance.IsNull()) {
            WXNSmrPtr<IWexaProperty> property =
                instance->getPropertyByName(entry->getPropertyName(), true);
            if (!property.IsNull())
                describeProperty(property, type, isArray);
        }
    } else if (table->getRowCount() > 0) {
        WXNSmrPtr<WXNQL_DataRow> first = table->getRow(0);
        WXNSmrPtr<IWexaValue> value = cellValue(*entry, symbolTable, first);
        if (!value.IsNull() && !typeNameOf(value).isNull())
            type = typeNameOf(value);
    }
    _streamTableHeaderCell(_getCellName(*entry), type, isArray, cellPosition, ostr);
}

void WXNQL_SelectList::_streamTableHeader(WXNQL_SymbolTable& symbolTable,
                                          const WXNSmrPtr<WXNQL_DataTable>& table,
                                          std::ostream& ostr) const
{
    ostr << "<TABLEROW.DECLARATION>\n";
    WXNuint32 cellPosition = 0;
    WXNValSlistIterator<WXNSmrPtr<WXNQL_SelectedEntry> > entries(*_selectedEntries);
    while (++entries) {
        const WXNSmrPtr<WXNQL_SelectedEntry>& entry = entries.key();
        if (entry.IsNull())
            continue;
        if (entry->isSelectAll()) {
            WXNQL_DataTable::HeaderList columns = table->getColumnHeaderList();
            if (columns.IsNull())
                continue;
            WXNValSlistIterator<WXNSmrPtr<WXNQL_TableHeader> > it(*columns);
            while (++it) {
                if (!it.key().IsNull())
                    _streamTableHeaderHelper(symbolTable, table, it.key()->getName(), entry,
                                             cellPosition, ostr, true);
            }
        } else {
            _streamTableHeaderHelper(symbolTable, table, entry->getClassName(), entry,
                                     cellPosition, ostr, false);
        }
    }
    ostr << "</TABLEROW.DECLARATION>\n";
}

void WXNQL_SelectList::_streamRowCell(const WXNSmrPtr<IWexaValue>& value, std::ostream& ostr,
                                      const WXNSmrPtr<WXNQL_DataTable>& table) const
{
    // A typed value that holds nothing is a NULL too: an empty VALUE would
    // read as an empty string.
    if (value.IsNull() || !value->isAssigned()) {
        ostr << kNullCell;
        return;
    }
    WXNSmrPtr<IWexaType> type = value->getType();
    const bool isArray = !type.IsNull() && type->isArray();
    const bool isReference = !type.IsNull() && type->isReference();
    if (isArray) {
        ostr << (isReference ? "<VALUE.REFARRAY>\n" : "<VALUE.ARRAY>\n");
        WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaValue> > > elements = value->getArray();
        if (!elements.IsNull()) {
            WXNValSlistIterator<WXNSmrPtr<IWexaValue> > it(*elements);
            while (++it) {
                // A NULL element keeps its place: leaving it out would move
                // every element after it.
                if (it.key().IsNull() || !it.key()->isAssigned()) {
                    ostr << kNullCell;
                    continue;
                }
                const WXNString element = CIMUtil::xmlEncode(it.key()->getAsString());
                ostr << "<VALUE>" << element.data() << "</VALUE>\n";
            }
        }
        ostr << (isReference ? "</VALUE.REFARRAY>\n" : "</VALUE.ARRAY>\n");
        return;
    }
    if (isReference) {
        WXNSmrPtr<IWexaInstanceName> path = value->getReference();
        const WXNString pathText = path.IsNull() ? CIMUtil::xmlEncode(value->getAsString())
                                                 : WXNString();
        ostr << "<VALUE.REFERENCE>";
        if (path.IsNull())
            ostr << pathText.data();
        else
            CIMUtil::StreamInstancePath(ostr, *path, table->GetHostAddress(), table->GetHostPort(),
                                        true, false);
        ostr << "</VALUE.REFERENCE>\n";
        return;
    }
    // Read before writing, so that a failure leaves no half element.
    const WXNString valueText = CIMUtil::xmlEncode(value->getAsString());
    ostr << "<VALUE>" << valueText.data() << "</VALUE>\n";
}

void WXNQL_SelectList::_streamTableRows(WXNQL_SymbolTable& symbolTable,
                                        const WXNSmrPtr<WXNQL_DataTable>& table,
                                        std::ostream& ostr) const
{
    try {
        WXNuint64 limit = _isFirstUsed ? _entries : table->getRowCount();
        if (limit == 0 && _areAllEntriesAggregates) {
            WXNValSlistIterator<WXNSmrPtr<WXNQL_SelectedEntry> > entries(*_selectedEntries);
            while (++entries) {
                if (!entries.key().IsNull())
                    _streamRowCell(_streamAggregateValue(entries.key(), symbolTable, table), ostr,
                                   table);
            }
        }
        WXNQL_DataTable::RowList rows = table->getRows();
        if (rows.IsNull())
            return;
        WXNValSlistIterator<WXNSmrPtr<WXNQL_DataRow> > rowIt(*rows);
        while (limit != 0 && ++rowIt) {
            --limit;
            WXNSmrPtr<WXNQL_DataRow>& row = rowIt.key();
            if (row.IsNull())
                continue;
            ostr << "<TABLEROW>\n";
            WXNValSlistIterator<WXNSmrPtr<WXNQL_SelectedEntry> > entries(*_selectedEntries);
            while (++entries) {
                const WXNSmrPtr<WXNQL_SelectedEntry>& entry = entries.key();
                if (entry.IsNull())
                    continue;
                if (entry->isSelectAll()) {
                    WXNQL_DataTable::HeaderList columns = row->getParentTable() == nullptr
                        ? table->getColumnHeaderList()
                        : row->getParentTable()->getColumnHeaderList();
                    if (columns.IsNull())
                        continue;
                    WXNValSlistIterator<WXNSmrPtr<WXNQL_TableHeader> > it(*columns);
                    while (++it) {
                        if (it.key().IsNull())
                            continue;
                        WXNSmrPtr<IWexaObject> cell = row->getCell(it.key()->getName());
                        if (cell.IsNull())
                            continue;
                        const size_t count = cell->getNumberOfProperties(true);
                        for (size_t i = 0; i < count; ++i) {
                            WXNSmrPtr<IWexaProperty> property = cell->getPropertyAt(i, true);
                            _streamRowCell(property.IsNull() ? WXNSmrPtr<IWexaValue>()
                                                             : property->getValue(),
                                           ostr, table);
                        }
                    }
                } else if (entry->isEntryAggregate()) {
                    _streamRowCell(_streamAggregateValue(entry, symbolTable, table), ostr, table);
                    limit = 0;
                } else {
                    _streamRowCell(cellValue(*entry, symbolTable, row), ostr, table);
                }
            }
            ostr << "</TABLEROW>\n";
        }
    } catch (...) {
        logError("WXNQL_SelectList::_streamTableRows", kStreamRowsError);
        ostr << CIMUtil::CreateCIMErrorMsg(0, kStreamRowsError).data();
    }
}
