// WXNQL_ParseDepth: bounds the nesting of the recursive-descent parse.
// Every parse level holds one for its call; past MaxDepth levels open on
// the thread, the query is refused with a parse error (2) instead of
// running the request thread out of stack. The count is per thread.
#ifndef WXNQL_PARSE_DEPTH_H
#define WXNQL_PARSE_DEPTH_H

#include "WXNScalarTypes.h"

class WXNQL_Lexer;

class WXNQL_ParseDepth {
public:
    // Parse levels that may be open at once on one thread.
    static const WXNuint32 MaxDepth = 512;

    explicit WXNQL_ParseDepth(WXNQL_Lexer& lexer);
    ~WXNQL_ParseDepth();

private:
    WXNQL_ParseDepth(const WXNQL_ParseDepth&) = delete;
    WXNQL_ParseDepth& operator=(const WXNQL_ParseDepth&) = delete;
};

#endif
