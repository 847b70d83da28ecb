// WXNQL_Query: the parser of the query languages "CQL" (also named
// "DMTF:CQL") and "WQL". It accepts the single-class statement
//     SELECT * | p1, p2 ... FROM Class [WHERE p op literal {AND|OR p op literal}]
// (keywords in any case, AND binding tighter than OR, op one of = <> != <
// <= > >=, literals strings in ' or ", numbers, TRUE or FALSE) and refuses
// every other form with WXNQL_ParseException. Stateless; any thread.
#ifndef WXNQL_QUERY_H
#define WXNQL_QUERY_H

#include "WXNQL_Executable.h"
#include "WXNQL_Lexer.h"
#include "WXNQL_SymbolTable.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"

class WXNQL_Query {
public:
    // Reads the statement from the lexer and registers its class in the
    // symbol table. When the table has an instance source, the class and
    // the properties named are resolved in the namespace and each literal
    // checked against its property's type. nested marks a statement inside
    // another; this language has none, so it changes nothing. queryText is
    // the lexer's text, for the messages.
    static WXNSmrPtr<WXNQL_Executable> parse(WXNQL_SymbolTable& symbols, WXNQL_Lexer& lexer,
                                             bool nested, const WXNString& queryText,
                                             const WXNString& language,
                                             const WXNString& nameSpace);

private:
    WXNQL_Query() = delete;
};

#endif
