// libFuzzer target of the performance-data rules reader: each input is the
// whole file, read from a temporary file into one simulated session.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzFile.h"
#include "PDCConfigDataParser.h"
#include "ScratchDir.h"
#include "Session.h"
#include "com/vantor/pelk/bexl/io/Properties.h"

namespace xr = com::vantor::pelk::tirsa::xmlreader;

namespace {

struct SessionFixture {
    SessionFixture()
    {
        settings.setProperty("db.dir", dir.path());
        simulated = new xr::Session("fuzz:simarray", settings);
        session = com::vantor::pelk::tirsa::api::SessionRef(simulated);
    }
    ~SessionFixture() { session = com::vantor::pelk::tirsa::api::SessionRef(); }
    xmlsimfuzz::ScratchDir dir{"fuzz_xmlsim_cache"};
    com::vantor::pelk::bexl::io::Properties settings;
    xr::Session* simulated;
    com::vantor::pelk::tirsa::api::SessionRef session;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static xmlsimfuzz::FuzzFile file;
    static SessionFixture fixture;
    xr::PDCConfigDataParser().parsePDCConfigData(fixture.session, file.write(data, size));
    for (const auto& rule : fixture.simulated->getPerformanceDataConfiguraionsMap()) {
        if (rule.second->getPropertyName().empty() || rule.second->getElementType() == -1)
            __builtin_trap();
    }
    return 0;
}
