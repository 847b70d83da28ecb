// Saturating 32-bit arithmetic for the time classes.
#include "CI_Arith.h"

#include <stdint.h>

int CI_Arith::sum(int x, int y)
{
    // Wrap in unsigned arithmetic; signed overflow would be undefined.
    int32_t s = static_cast<int32_t>(static_cast<uint32_t>(x) + static_cast<uint32_t>(y));
    if ((x < 0) == (y < 0) && (s < 0) != (x < 0))
        s = x < 0 ? INT32_MIN : INT32_MAX;
    return s;
}

int CI_Arith::diff(int x, int y)
{
    if (y != INT32_MIN)
        return sum(x, -y);
    if (x == INT32_MAX)
        return INT32_MAX;
    return sum(x + 1, INT32_MAX);
}
