#include "WXNQL_Association.h"

#include "IWexaInstanceName.h"
#include "WXNQL_ClassInfo.h"
#include "WXNQL_DataTable.h"
#include "WXNQL_Exception.h"
#include "WXNQL_ExpressionFactor.h"
#include "WXNQL_ExpressionVisitor.h"
#include "WXNQL_Helper.h"
#include "WXNQL_Lexer.h"
#include "WXNQL_ParseException.h"
#include "WXNQL_SymbolTable.h"

namespace {

typedef WXNSmrPtr<WXNQL_DataRow> Row;
typedef WXNQL_Helper::InstanceList InstanceList;

const WXNuint32 MapBuckets = 150;

WXNQL_ExpressionFactor* factorOf(const WXNSmrPtr<WXNQL_Evaluatable>& node, WXNQL_Lexer& lexer)
{
    WXNQL_ExpressionFactor* factor = dynamic_cast<WXNQL_ExpressionFactor*>(node.Get());
    if (factor == nullptr) {
        throw WXNQL_ParseException(
            18, "Encountered NULL expression factor when parsing association",
            lexer.getCurrentLineNr());
    }
    return factor;
}

}  // namespace

WXNQL_Association::WXNQL_Association(const WXNString& assocSource,
                                     const WXNString& assocDestination,
                                     const WXNString& associationName, WXNQL_JoinType joinType,
                                     const WXNString& queryString, const WXNString& queryLanguage)
    : _assocSource(assocSource), _assocDestination(assocDestination),
      _associationName(associationName), _joinType(joinType), _queryString(queryString),
      _queryLanguage(queryLanguage)
{
}

WXNQL_Association::~WXNQL_Association() {}

WXNSmrPtr<WXNQL_Evaluatable> WXNQL_Association::parse(WXNQL_SymbolTable& symbolTable,
                                                      WXNQL_Lexer& lexer,
                                                      const WXNQL_ProjectionMap& projMap,
                                                      const WXNString& queryString,
                                                      const WXNString& queryLanguage)
{
    WXNSmrPtr<WXNQL_Evaluatable> first =
        WXNQL_ExpressionFactor::parse(symbolTable, lexer, projMap, queryString, queryLanguage);
    WXNQL_JoinType firstJoin = WXNQL_JOIN_TYPE_INNER;
    WXNString firstLeft;
    WXNString firstRight;
    if (!factorOf(first, lexer)->isComparisonAnAssociation(firstJoin, firstLeft, firstRight))
        return first;
    if (lexer.getCurrent().getType() != TokenAND) {
        throw WXNQL_ParseException(6, "'AND' expected for an association",
                                   lexer.getCurrentLineNr());
    }
    lexer.next(false);
    WXNSmrPtr<WXNQL_Evaluatable> second =
        WXNQL_ExpressionFactor::parse(symbolTable, lexer, projMap, queryString, queryLanguage);
    WXNQL_JoinType secondJoin = WXNQL_JOIN_TYPE_INNER;
    WXNString secondLeft;
    WXNString secondRight;
    if (!factorOf(second, lexer)->isComparisonAnAssociation(secondJoin, secondLeft, secondRight) ||
        !secondLeft.equalsIgnoreCase(firstLeft) || secondJoin != firstJoin) {
        throw WXNQL_ParseException(14, "Invalid syntax specified for an Association",
                                   lexer.getCurrentLineNr());
    }
    if (firstJoin != WXNQL_JOIN_TYPE_INNER && firstJoin != WXNQL_JOIN_TYPE_LEFT_OUTER) {
        throw WXNQL_ParseException(
            14, "Right and Full outer joins are not supported on associations",
            lexer.getCurrentLineNr());
    }
    return WXNSmrPtr<WXNQL_Evaluatable>(new WXNQL_Association(
        firstRight, secondRight, firstLeft, firstJoin, queryString, queryLanguage));
}

void WXNQL_Association::evaluate(WXNQL_SymbolTable& symbolTable, WXNSmrPtr<WXNQL_DataTable>& table,
                                 const WXNString& nameSpace) const
{
    WXNQL_Helper::updateTable(_assocSource, symbolTable, table, nameSpace, _queryString,
                              _queryLanguage);
    const WXNsint32 sourceColumn = table->getColumnIndex(_assocSource);
    WXNSmrPtr<WXNQL_Symbol> symbol = symbolTable.lookup(_assocDestination);
    if (symbol.IsNull()) {
        throw WXNQL_Exception(WXNQL_Exception::WXNQL_UNIDENTIFIED_IDENTIFIER,
                              "Unable to locate the symbol for '" + _assocDestination + "'");
    }
    const WXNString destClassName = symbol->getClassName();
    const WXNString destAlias = symbol->getAlias();
    WXNQL_Helper::PropertyList destPropertyList;
    WXNSmrPtr<WXNQL_ClassInfo> info = symbol->getClassInfo();
    if (!info.IsNull() && !info->needAllProperties())
        destPropertyList = info->getPropertyList();

    const WXNuint32 newColumn = table->getColumnCount();
    table->addColumn(WXNSmrPtr<WXNQL_TableHeader>(
                         new WXNQL_TableHeader(destClassName, destAlias, WXNString())),
                     newColumn, false);
    // An association class written as a FROM alias is asked for by its class.
    WXNString associationClass = _associationName;
    WXNSmrPtr<WXNQL_Symbol> association = symbolTable.lookup(_associationName);
    if (!association.IsNull())
        associationClass = association->getClassName();
    WXNQL_InstanceSource* source = symbolTable.getInstanceSource();
    WXNValMap<WXNString, InstanceList> assocMap(hashKeyWXNString, MapBuckets);
    WXNQL_DataTable::RowList newRows(new WXNValSlist<Row>());
    WXNValSlistIterator<Row> it(*table->getRows());
    while (it()) {
        Row row = it.key();
        if (row.IsNull())
            continue;
        InstanceList associated;
        WXNSmrPtr<IWexaObject> sourceObject =
            sourceColumn < 0 ? WXNSmrPtr<IWexaObject>()
                             : row->getCell(static_cast<WXNuint32>(sourceColumn));
        WXNSmrPtr<IWexaInstanceName> path;
        if (!sourceObject.IsNull())
            path = sourceObject->getInstanceName();
        if (!path.IsNull()) {
            const WXNString key = path->toString();
            if (!assocMap.find(key, associated)) {
                associated = WXNQL_Helper::asssociator(path, associationClass, destClassName,
                                                       source, destPropertyList, nameSpace);
                assocMap.insert(key, associated);
            }
        }
        bool placed = false;
        if (!associated.IsNull() && associated->entries() > 0) {
            Row copyRow;
            if (associated->entries() > 1)
                copyRow = new WXNQL_DataRow(*row);
            WXNValSlistIterator<WXNSmrPtr<IWexaObject> > destinations(*associated);
            while (destinations()) {
                if (destinations.key().IsNull())
                    continue;
                if (!placed) {
                    row->addCell(newColumn, destinations.key());
                    newRows->append(row);
                    placed = true;
                } else {
                    Row extra(new WXNQL_DataRow(*copyRow));
                    extra->setParentTable(table.Get());
                    extra->addCell(newColumn, destinations.key());
                    newRows->append(extra);
                }
            }
        }
        // A source with nothing associated (only null entries included)
        // stays under a left outer join with a null destination.
        if (!placed && _joinType == WXNQL_JOIN_TYPE_LEFT_OUTER) {
            row->addCell(newColumn, WXNSmrPtr<IWexaObject>());
            newRows->append(row);
        }
    }
    table->setRows(newRows);
}

void WXNQL_Association::accept(WXNSmrPtr<WXNQL_ExpressionVisitor>& visitor)
{
    visitor->visitAssociation(*this);
}
