// Session settings and the identifier and class-path grammars. The first
// line of the input is a session identifier (and a class path), the rest a
// settings file. Every input must end in answers or the readers' own
// failures, and what splits must compose back to the same text parts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "com/vantor/pelk/bexl/io/Properties.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/MetaSession.h"
#include "com/vantor/pelk/tirsa/api/SessionConfig.h"

namespace api = com::vantor::pelk::tirsa::api;
using api::MetaSession;

namespace {

void require(bool holds)
{
    if (!holds)
        std::abort();
}

void identifiers(const std::string& text)
{
    std::string inst;
    std::string prov;
    if (MetaSession::decomposeSessionId(text, inst, prov, false, true) && !inst.empty() &&
        inst.find(':') == std::string::npos) {
        std::string sid;
        require(MetaSession::composeSessionId(sid, inst, prov, false, true));
        std::string inst2;
        std::string prov2;
        require(MetaSession::decomposeSessionId(sid, inst2, prov2, false, false));
        require(inst2 == inst && prov2 == prov);
    }
    std::string cls;
    std::string ns;
    std::string host;
    if (MetaSession::decomposeClassPath(text, cls, ns, host, false)) {
        std::string path;
        // A namespace named http or https reads back as a prefix: the grammar
        // cannot tell them apart, so such paths are left out.
        const bool ambiguous = host.empty() && (ns == "http" || ns == "https");
        if (!ambiguous && MetaSession::composeClassPath(path, cls, ns, host, false, false)) {
            std::string cls2;
            std::string ns2;
            std::string host2;
            require(MetaSession::decomposeClassPath(path, cls2, ns2, host2, false));
            require(cls2 == cls && ns2 == ns && host2 == host);
        }
    }
}

void settings(const std::string& sid, const std::string& text)
{
    std::istringstream in(text);
    com::vantor::pelk::bexl::io::Properties p;
    try {
        p.load(in, false);
    } catch (const std::exception&) {
        // Entries read before the error stay.
    }
    try {
        const api::SessionConfig c(p, sid);
        std::vector<std::string> words;
        c.getProviderIds(words);
        c.getOopProviderIds(words);
        for (const std::string& w : words)
            require(!w.empty());
        const uint32_t pool = c.getThreadPoolMax();
        require(c.isAsyncCollection() ? pool >= 1 : pool == 0);
        (void)c.isOopProviderId();
        (void)c.isOoppProcess();
        (void)c.isIndicationsEnabled();
        (void)c.isIndicationFilteringEnabled();
        (void)c.isOoppEnabled();
        (void)c.getEntry();
        (void)c.getResource();
        (void)c.getOopProviderId();
        (void)c.getOoppProcessProviderId();
        require(c.getProviderResourceKey().compare(0, c.getInstanceId().size(),
                                                   c.getInstanceId()) == 0);
        (void)c.getOopProviderEntryKey();
    } catch (const api::Exception&) {
    } catch (const std::invalid_argument&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t eol = input.find('\n');
    const std::string first = input.substr(0, eol);
    try {
        identifiers(first);
    } catch (...) {
        std::abort();  // not throwing: never an exception
    }
    settings(first, eol == std::string::npos ? std::string() : input.substr(eol + 1));
    return 0;
}
