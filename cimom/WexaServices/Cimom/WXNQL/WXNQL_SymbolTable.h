// WXNQL_SymbolTable: the names one statement binds: the classes it reads,
// in the order it names them, and the instance source through which they
// are resolved and fetched. A nested statement's table has its parent and
// finds the source there when it has none of its own. Used by the thread
// that runs the query; the source is not owned.
#ifndef WXNQL_SYMBOL_TABLE_H
#define WXNQL_SYMBOL_TABLE_H

#include "WXNQL_InstanceSource.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"

class WXNQL_SymbolTable {
public:
    explicit WXNQL_SymbolTable(WXNQL_SymbolTable* parent);
    ~WXNQL_SymbolTable();

    void setInstanceSource(WXNQL_InstanceSource* source);
    // This table's source, else its parent's; null when none is set.
    WXNQL_InstanceSource* getInstanceSource() const;

    // Adds a class once (names compared without regard to case).
    void addClass(const WXNString& className);
    // Shared with the table, never null.
    WXNSmrPtr<WXNValSlist<WXNString> > getClassNames() const;

private:
    WXNQL_SymbolTable(const WXNQL_SymbolTable&) = delete;
    WXNQL_SymbolTable& operator=(const WXNQL_SymbolTable&) = delete;

    WXNQL_SymbolTable* _parent;
    WXNQL_InstanceSource* _source;
    WXNSmrPtr<WXNValSlist<WXNString> > _classNames;
};

#endif
