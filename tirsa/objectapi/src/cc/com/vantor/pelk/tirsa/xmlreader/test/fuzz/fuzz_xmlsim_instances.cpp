// libFuzzer target: the instance-data loader over a document in memory.
// The loader reads nothing but the input (no DTD, schema or entity from
// outside); its log lines are dropped. Every record it gives back is walked.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "XMLInstanceParser.h"
#include "com/vantor/pelk/bexl/log/Write.h"

namespace xr = com::vantor::pelk::tirsa::xmlreader;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    namespace bl = com::vantor::pelk::bexl::log;
    bl::default_write_instance().setSeverity(bl::Severity_FATAL);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<xr::XMLClass> classes;
    xr::XMLInstanceParser parser("fuzz-input.xml");
    const int code = parser.ParseXMLInstanceBuffer(reinterpret_cast<const char*>(data), size,
                                                   &classes);
    if (code != 0 && code != 4 && code != 5)
        __builtin_trap();
    std::size_t total = 0;
    for (xr::XMLClass& c : classes) {
        total += c.GetClassName().size();
        for (const xr::XMLInstance& i : c.GetXMLInstanceVector()) {
            total += i.GetInstanceName().size() + i.GetLeafClass().size() + i.IsValid();
            for (const xr::XMLProperty& p : i.GetXMLPropertyVector())
                total += p.GetValue().size() + p.GetValues().size();
        }
        if (!c.GetXMLInstanceVector().empty())
            c.RemoveInstance(0);
    }
    return total == static_cast<std::size_t>(-1);
}
