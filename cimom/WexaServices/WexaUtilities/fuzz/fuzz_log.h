// Shared by the fuzz targets: the server log set up with a destination that
// drops every line, so that the code under test logs as it does in the
// server without filling a disk or slowing the run.
#ifndef WXN_FUZZ_LOG_H
#define WXN_FUZZ_LOG_H

#include <cstdint>

#include "WXNLog.h"

namespace wxnfuzz {

class NullDestination : public qumo::log::ILogDestination {
public:
    void log(const char*, Severity, uint32_t, const char*) override {}
    Severity getSeverity() const override { return LOGSEV_TRACE; }
    void setSeverity(Severity) override {}
    int truncateFile() override { return 0; }
};

// Registers a NullDestination as the server log; call once, before the
// first input.
inline void quietServerLog()
{
    WXNLog::Initialize(WXNLog::CIMOMLOG, new NullDestination(), "fuzz");
}

}  // namespace wxnfuzz

#endif
