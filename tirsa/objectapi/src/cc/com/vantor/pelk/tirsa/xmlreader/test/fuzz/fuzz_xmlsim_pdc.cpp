// libFuzzer target of the performance-data rules reader: each input is the
// whole file, read from a temporary file into one simulated session.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzFile.h"
#include "PDCConfigDataParser.h"
#include "Session.h"
#include "com/vantor/pelk/bexl/io/Properties.h"

namespace xr = com::vantor::pelk::tirsa::xmlreader;

namespace {

struct SessionFixture {
    SessionFixture()
    {
        char templ[] = "/tmp/fuzz_xmlsim_cacheXXXXXX";
        if (::mkdtemp(templ) == nullptr)
            std::abort();
        dir = templ;
        settings.setProperty("db.dir", dir);
        simulated = new xr::Session("fuzz:simarray", settings);
        session = com::vantor::pelk::tirsa::api::SessionRef(simulated);
    }
    ~SessionFixture()
    {
        session = com::vantor::pelk::tirsa::api::SessionRef();
        ::unlink(xr::Session::session_persist_path("fuzz:simarray", settings).c_str());
        ::rmdir(dir.c_str());
    }
    std::string dir;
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
