// WXNQL_Helper: fetches the instances a query reads and adds them to its
// table as new columns (the cross product with the rows already there),
// keeping only the new rows a join or filter condition allows. Fetches go
// through the symbol table's instance source, which runs them in process
// with the querying caller's rights. Also keeps the table's pre-filter
// state. Stateless; all operations are class-level.
#ifndef WXNQL_HELPER_H
#define WXNQL_HELPER_H

#include <functional>

#include "IWexaInstanceName.h"
#include "IWexaObject.h"
#include "WXNQL_DataTable.h"
#include "WXNQL_Evaluatable.h"
#include "WXNQL_Operator.h"
#include "WXNScalarTypes.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"

class WXNQL_InstanceSource;
class WXNQL_SymbolTable;

class WXNQL_Helper {
public:
    typedef WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaObject> > > InstanceList;
    typedef WXNSmrPtr<WXNValSlist<WXNString> > PropertyList;

    // A join builds its cross product in memory: a table that would pass
    // this many rows is refused before the rows are built.
    static const WXNuint64 MaxTableRows = 1000000;

    // The instances of the class (propertyList null: all properties); the
    // query text and language are handed to the source for the providers.
    static InstanceList enumerateInstance(WXNQL_InstanceSource* source, const WXNString& className,
                                          const PropertyList& propertyList,
                                          const WXNString& nameSpace, const WXNString& queryText,
                                          const WXNString& queryLanguage);
    // The same instances handed to visit as they arrive; false when the
    // source gave no list.
    static bool visitInstances(WXNQL_InstanceSource* source, const WXNString& className,
                               const PropertyList& propertyList, const WXNString& nameSpace,
                               const WXNString& queryText, const WXNString& queryLanguage,
                               const std::function<void(const WXNSmrPtr<IWexaObject>&)>& visit);
    // The class a name (class or alias, any case) stands for in the symbol
    // table, its alias and the properties to fetch (null: all). Throws
    // WXNQL_Exception (5) for a name without symbol.
    static void describeClass(const WXNString& name, WXNQL_SymbolTable& symbolTable,
                              WXNString& className, WXNString& alias,
                              PropertyList& properties);
    // Logs and throws the failure of a fetch that gave no list.
    [[noreturn]] static void noInstances(const WXNString& className);
    // The instances associated with instanceName through assocClass,
    // restricted to resultClass; null when there is no source.
    static InstanceList asssociator(const WXNSmrPtr<IWexaInstanceName>& instanceName,
                                    const WXNString& assocClass, const WXNString& resultClass,
                                    WXNQL_InstanceSource* source, const PropertyList& propertyList,
                                    const WXNString& nameSpace);

    // Loads the class (or alias) name into the table once, all pairs kept.
    static void updateTable(const WXNString& name, WXNQL_SymbolTable& symbolTable,
                            WXNSmrPtr<WXNQL_DataTable>& table, const WXNString& nameSpace,
                            const WXNString& queryText, const WXNString& queryLanguage);
    // As above; for an inner (or no) join only the new rows the comparison
    // keeps under op (NONE or NOT), or cannot decide yet, stay.
    static void updateTable(const WXNString& name, WXNQL_SymbolTable& symbolTable,
                            WXNSmrPtr<WXNQL_DataTable>& table, const WXNString& nameSpace,
                            const WXNSmrPtr<WXNQL_Evaluatable>& condition, WXNQL_Operator op,
                            const WXNString& queryText, const WXNString& queryLanguage);

    static void addObjectToTable(WXNSmrPtr<WXNQL_DataTable>& table, const InstanceList& instances,
                                 const WXNString& className, const WXNString& alias);
    static void addObjectToTable(WXNSmrPtr<WXNQL_DataTable>& table, const InstanceList& instances,
                                 const WXNString& className, const WXNString& alias,
                                 const WXNSmrPtr<WXNQL_Evaluatable>& condition, WXNQL_Operator op,
                                 WXNQL_SymbolTable& symbolTable);

    // uint8 .. sint64, real32, real64, ignoring case.
    static bool isNumeric(const WXNString& typeName);
    // Both numeric values read in the wider of their types (the left one's
    // when they are as wide), so 7.0 / 2 is 3.5 and 7.5 - 2 is 5.5. Throws 0
    // for a real that no integer of the type holds, WexaBaseException for a
    // value that does not convert.
    static void widen(WXNSmrPtr<IWexaValue>& left, WXNSmrPtr<IWexaValue>& right);

    // Records on the table whether the instance's class filters by itself
    // (its class, looked up through source, carries the pre-filter
    // qualifier). Nothing when DisablePreFilter is "true".
    static void updatePreFilter(WXNSmrPtr<WXNQL_DataTable>& table,
                                const WXNSmrPtr<IWexaObject>& instance,
                                WXNQL_InstanceSource* source);

    // Throws WXNQL_Exception (status 1) when a table of that many rows would
    // pass MaxTableRows.
    static void checkTableSize(WXNuint64 rows);
};

#endif
