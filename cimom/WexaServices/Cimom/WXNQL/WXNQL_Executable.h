// WXNQL_Executable: the base of a parsed statement (WXNQL_Query) and of its
// clauses. execute runs the node over the evaluation table of one query, in
// place, on the calling thread; out, when not null, receives the output of
// the nodes that write one. Held through WXNSmrPtr.
#ifndef WXNQL_EXECUTABLE_H
#define WXNQL_EXECUTABLE_H

#include <ostream>

#include "WXNSmrPtr.h"
#include "WXNString.h"

class WXNQL_DataTable;
class WXNQL_SymbolTable;

class WXNQL_Executable {
public:
    virtual ~WXNQL_Executable();

    virtual void execute(WXNQL_SymbolTable& symbolTable, WXNSmrPtr<WXNQL_DataTable>& table,
                         std::ostream* out, const WXNString& nameSpace) const = 0;

protected:
    WXNQL_Executable() {}

private:
    WXNQL_Executable(const WXNQL_Executable&) = delete;
    WXNQL_Executable& operator=(const WXNQL_Executable&) = delete;
};

#endif
