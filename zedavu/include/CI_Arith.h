// CI_Arith: 32-bit addition and subtraction that saturate at INT32_MIN and
// INT32_MAX instead of wrapping. Stateless.
#ifndef CI_ARITH_H
#define CI_ARITH_H

class CI_Arith {
public:
    static int sum(int x, int y);
    static int diff(int x, int y);
};

#endif
