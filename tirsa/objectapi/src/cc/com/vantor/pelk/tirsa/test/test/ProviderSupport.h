// Opening sessions of the test provider library through the real registry,
// with settings in a private temporary directory, and reaching its probe.
#ifndef TIRSATEST_PROVIDER_PROVIDERSUPPORT_H
#define TIRSATEST_PROVIDER_PROVIDERSUPPORT_H

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <unistd.h>

#include "TestProviderProbe.h"
#include "com/vantor/pelk/bexl/io/Properties.h"
#include "com/vantor/pelk/bexl/sys/DynLibrary.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/Session.h"

namespace tirsatest::provider {

namespace api = com::vantor::pelk::tirsa::api;
namespace bio = com::vantor::pelk::bexl::io;

const char* const RESOURCE = "TirsaTestProvider";
const char* const ENTRY = "com.vantor.pelk.tirsa.test.TestSession";
const char* const PREFIX = "com.vantor.pelk.tirsa.api.Session.";

// A temporary directory removed with everything in it.
class TempDir {
public:
    TempDir()
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base != nullptr && *base ? base : "/tmp")
                              + "/tirsa-provider-XXXXXX";
        if (::mkdtemp(&pattern[0]) != nullptr)
            dir = pattern;
    }
    ~TempDir()
    {
        if (!dir.empty())
            std::system(("rm -rf '" + dir + "'").c_str());
    }
    const std::string& path() const { return dir; }
    std::string file(const std::string& name) const { return dir + "/" + name; }

private:
    std::string dir;
};

// Settings naming the test provider for instance id (provider p1), with
// more session keys of the instance given as short tags.
inline bio::Properties providerSettings(const std::string& id, const std::string& cacheFile,
                                        const std::map<std::string, std::string>& tags = {})
{
    bio::Properties p;
    p.setProperty(id + "/" + PREFIX + "providers", "p1");
    p.setProperty(id + "/" + PREFIX + "provider.p1.resource", RESOURCE);
    p.setProperty(id + "/" + PREFIX + "provider.p1.entry", ENTRY);
    p.setProperty(id + "/" + PREFIX + "cache.file", cacheFile);
    for (const auto& tag : tags)
        p.setProperty(id + "/" + PREFIX + tag.first, tag.second);
    return p;
}

// The probe of the loaded library; valid while a session of it is open.
inline Probe& probe()
{
    namespace sys = com::vantor::pelk::bexl::sys;
    com::vantor::pelk::bexl::mem::ConstRcoRef<sys::DynLibrary> lib =
        sys::DynLibrary::load(RESOURCE, false);
    com::vantor::pelk::bexl::mem::ConstRcoRef<sys::DynSymbol> sym =
        lib->symbol(TIRSATEST_PROVIDER_PROBE_SYMBOL);
    return *reinterpret_cast<ProbeAccess_f>(sym->func())();
}

// Keeps the library loaded, and so its probe valid, for its own life.
class KeepLoaded {
public:
    KeepLoaded()
        : lib(com::vantor::pelk::bexl::sys::DynLibrary::load(RESOURCE, false)),
          p(provider::probe())
    {
    }
    Probe& probe() const { return p; }

private:
    com::vantor::pelk::bexl::mem::ConstRcoRef<com::vantor::pelk::bexl::sys::DynLibrary> lib;
    Probe& p;
};

inline const api::ClassDef& providerClass(const api::SessionRef& session, const char* name)
{
    return session->getClass(std::string("root/tirsatest:") + name);
}

// Counts what an iterator hands out, reading it to the end.
inline std::size_t drain(api::InstanceIterator& it)
{
    std::size_t n = 0;
    while (it.hasNext()) {
        it.next();
        ++n;
    }
    return n;
}

}  // namespace tirsatest::provider

#endif
