// libFuzzer target of the performance-data rules reader: each input is the
// whole file, read from a temporary file into one simulated session.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzFile.h"
#include "PDCConfigDataParser.h"
#include "XmlSimSession.h"
#include "com/vantor/pelk/bexl/io/Properties.h"

namespace xr = com::vantor::pelk::tirsa::xmlreader;

namespace {

struct SessionFixture {
    SessionFixture()
    {
        char templ[] = "/tmp/fuzz_xmlsim_cacheXXXXXX";
        const int fd = ::mkstemp(templ);
        if (fd < 0)
            std::abort();
        ::close(fd);
        cache = templ;
        com::vantor::pelk::bexl::io::Properties none;
        simulated = new xr::Session("fuzz", "fuzz:simarray", none, cache);
        session = com::vantor::pelk::tirsa::api::SessionRef(simulated);
    }
    ~SessionFixture() { ::unlink(cache.c_str()); }
    std::string cache;
    xr::Session* simulated;
    com::vantor::pelk::tirsa::api::SessionRef session;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static xmlsimfuzz::FuzzFile file;
    static SessionFixture fixture;
    xr::PDCConfigDataParser().parsePDCConfigData(fixture.session, file.write(data, size));
    for (const auto& rule : fixture.simulated->getConfigDataMap()) {
        if (rule.second->getPropertyName().empty() || rule.second->getElementType() == -1)
            __builtin_trap();
    }
    return 0;
}
