// WXNQL_FunctionID: the functions a query may call. The function node, the
// finders and the select list all read it; the aggregates are 2 to 6.
#ifndef WXNQL_FUNCTION_ID_H
#define WXNQL_FUNCTION_ID_H

#include "WXNScalarTypes.h"

typedef WXNuint32 WXNQL_FunctionID;

enum {
    WXNQL_FUNCTIONID_UNKNOWN = 0,
    WXNQL_FUNCTIONID_OBJECTPATH = 1,
    WXNQL_FUNCTIONID_MIN = 2,
    WXNQL_FUNCTIONID_MAX = 3,
    WXNQL_FUNCTIONID_COUNT = 4,
    WXNQL_FUNCTIONID_AVG = 5,
    WXNQL_FUNCTIONID_SUM = 6,
    WXNQL_FUNCTIONID_INSTANCEOF = 7
};

inline bool WXNQL_isAggregateFunction(WXNQL_FunctionID id)
{
    return id >= WXNQL_FUNCTIONID_MIN && id <= WXNQL_FUNCTIONID_SUM;
}

#endif
