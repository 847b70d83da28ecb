// WXNQL_FormatClause: FORMAT AS XML, HTML or CSV. Recorded with the
// statement; the output does not depend on it. A plain value.
#ifndef WXNQL_FORMAT_CLAUSE_H
#define WXNQL_FORMAT_CLAUSE_H

#include "WXNSmrPtr.h"

class WXNQL_Lexer;
class WXNQL_SymbolTable;

class WXNQL_FormatClause {
public:
    // Scoped in the class: the bare names would clash with other headers.
    enum WXNQL_FormatID { XML = 0, HTML = 1, CSV = 2, WEXAOBJECT = 3 };

    explicit WXNQL_FormatClause(WXNQL_FormatID formatID) : _formatID(formatID) {}

    // Called on FORMAT; the symbol table is not used.
    static WXNSmrPtr<WXNQL_FormatClause> parse(WXNQL_SymbolTable& symbolTable, WXNQL_Lexer& lexer);

    WXNQL_FormatID getFormatID() const { return _formatID; }

private:
    WXNQL_FormatID _formatID;
};

#endif
