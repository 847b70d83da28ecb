// WXNQL_Executable: a parsed statement, ready to run: the class it reads,
// the properties it selects (all when none are listed) and its condition.
// Built by WXNQL_Query::parse and held through WXNSmrPtr; execute may run
// on any thread, one evaluation at a time per result table.
#ifndef WXNQL_EXECUTABLE_H
#define WXNQL_EXECUTABLE_H

#include <memory>
#include <ostream>

#include "WXNQL_Condition.h"
#include "WXNQL_DataTable.h"
#include "WXNQL_SymbolTable.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"

class WXNQL_Executable {
public:
    // selected null: every property. condition null: every instance.
    WXNQL_Executable(const WXNString& className, WXNSmrPtr<WXNValSlist<WXNString> > selected,
                     std::unique_ptr<WXNQL_Condition> condition, bool ignoreCase);
    ~WXNQL_Executable();

    // The classes the statement reads, in the order it names them.
    WXNSmrPtr<WXNValSlist<WXNString> > getClassNames() const;

    // Fetches the instances through the symbol table's instance source and
    // appends one row per matching instance to the table. When out is not
    // null each row is also written to it as its instance paths, one line
    // per row. Throws WXNQL_Exception when there is no source or the fetch
    // fails.
    void execute(WXNQL_SymbolTable& symbols, const WXNSmrPtr<WXNQL_DataTable>& table,
                 std::ostream* out, const WXNString& nameSpace) const;

private:
    WXNQL_Executable(const WXNQL_Executable&) = delete;
    WXNQL_Executable& operator=(const WXNQL_Executable&) = delete;

    WXNSmrPtr<IWexaObject> _project(IWexaObject& instance) const;

    WXNString _className;
    WXNSmrPtr<WXNValSlist<WXNString> > _selected;
    std::unique_ptr<WXNQL_Condition> _condition;
    bool _ignoreCase;
};

#endif
