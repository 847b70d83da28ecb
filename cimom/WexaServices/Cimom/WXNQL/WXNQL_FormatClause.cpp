#include "WXNQL_FormatClause.h"

#include "WXNQL_Lexer.h"
#include "WXNQL_ParseException.h"

WXNSmrPtr<WXNQL_FormatClause> WXNQL_FormatClause::parse(WXNQL_SymbolTable&, WXNQL_Lexer& lexer)
{
    if (lexer.getCurrent().getType() != TokenFORMAT)
        throw WXNQL_ParseException(2, "'FORMAT' expected", lexer.getCurrentLineNr());
    lexer.next(false);
    if (lexer.getCurrent().getType() != TokenAS)
        throw WXNQL_ParseException(2, "'AS' expected", lexer.getCurrentLineNr());
    lexer.next(false);
    WXNQL_FormatID id;
    switch (lexer.getCurrent().getType()) {
    case TokenXML:
        id = XML;
        break;
    case TokenHTML:
        id = HTML;
        break;
    case TokenCSV:
        id = CSV;
        break;
    default:
        throw WXNQL_ParseException(2, "'WEXAOBJECT', 'XML', 'HTML' or 'CSV' expected",
                                   lexer.getCurrentLineNr());
    }
    lexer.next(false);
    return WXNSmrPtr<WXNQL_FormatClause>(new WXNQL_FormatClause(id));
}
