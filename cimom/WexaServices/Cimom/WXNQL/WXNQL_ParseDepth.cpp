#include "WXNQL_ParseDepth.h"

#include "WXNQL_Lexer.h"
#include "WXNQL_ParseException.h"

namespace {

thread_local WXNuint32 openLevels = 0;

}  // namespace

WXNQL_ParseDepth::WXNQL_ParseDepth(WXNQL_Lexer& lexer)
{
    if (openLevels >= MaxDepth)
        throw WXNQL_ParseException(2, "The query nests too deeply", lexer.getCurrentLineNr());
    ++openLevels;
}

WXNQL_ParseDepth::~WXNQL_ParseDepth()
{
    --openLevels;
}
