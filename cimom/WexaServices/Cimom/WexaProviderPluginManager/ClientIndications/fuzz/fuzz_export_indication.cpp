// libFuzzer target for the loop-back listener's reading of an
// ExportIndication document into a legacy indication.
#include <cstddef>
#include <cstdint>
#include <string>

#include "CWexaIndicationRequestProcessor.h"
#include "ILogDestination.h"
#include "WXNLog.h"

namespace {

// The reader logs every refusal; the fuzzer wants none of it.
class Quiet : public qumo::log::ILogDestination {
public:
    void log(const char*, Severity, uint32_t, const char*) override {}
    Severity getSeverity() const override { return LOGSEV_TRACE; }
    void setSeverity(Severity) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = [] {
        WXNLog::Initialize(WXNLog::CIMOMLOG, new Quiet(), "cimomlog.txt");
        return true;
    }();
    (void)ready;
    WXNSmrPtr<IWexaIndication> indication;
    CWexaIndicationRequestProcessor::parseIndication(
        std::string(reinterpret_cast<const char*>(data), size), indication);
    return 0;
}
