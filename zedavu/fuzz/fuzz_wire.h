// The bottom flow of the flow fuzz targets: reads hand out the input in
// pieces of at most piece bytes and raise the flow-closed error once it is
// used up; writes are kept, one string each.
#ifndef FUZZ_WIRE_H
#define FUZZ_WIRE_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "CI_Exception.h"
#include "CI_Flow_U.h"
#include "CI_Time.h"

class FuzzWire : public CI_Flow_U {
public:
    FuzzWire() { setBits(PHYSICAL); }
    CI_Flow_U* clone() const override { return new FuzzWire(); }
    size_t read(char* buffer, size_t count) override
    {
        if (at >= input.size()) {
            CI_ExErrorCI_EFLOWCLOSED e(CI_LOCATION);
            e.throwThis();
        }
        size_t n = std::min({count, piece, input.size() - at});
        input.copy(buffer, n, at);
        at += n;
        return n;
    }
    void write(char const* bytes, size_t count) override { writes.emplace_back(bytes, count); }
    dv_bool_t readableNow(CI_Time const&) const override { return 1; }
    dv_bool_t isComplete() const override { return 1; }
    void setDeadman(CI_Time const&) override {}

    std::string input;
    size_t at = 0;
    size_t piece = SIZE_MAX;
    std::vector<std::string> writes;
};

#endif
