// CI_FlowLogger_U: passes everything through and traces reads, writes and
// readability tests to a stream, the bytes in readable form.
//
// The stream is not owned and is written without a lock of the flow's own.
#ifndef CI_FLOWLOGGER_U_H
#define CI_FLOWLOGGER_U_H

#include <cstddef>
#include <iosfwd>

#include "CI_Flow_U.h"

class CI_FlowLogger_U : public CI_Flow_U {
public:
    enum Which { READS = 1, WRITES = 2, WAITS = 4 };

    // Traces the operations selected in which.
    CI_FlowLogger_U(Which which, std::ostream& out);
    CI_FlowLogger_U(CI_FlowLogger_U const& other);

    CI_Flow_U* clone() const override;
    size_t read(char* buffer, size_t count) override;
    void write(char const* bytes, size_t count) override;
    dv_bool_t readableNow(CI_Time const& limit) const override;
    CI_String className() const override;

    // Printable bytes as they are, others as "<XX>", then a line end.
    void dump(char const* bytes, size_t count, std::ostream* out) const;

private:
    Which _which;
    std::ostream* _osp;
};

#endif
