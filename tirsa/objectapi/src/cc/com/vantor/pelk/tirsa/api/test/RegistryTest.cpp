// The session registry with real provider libraries loaded by base name:
// loading, sharing and starting, the checks of a registered identifier,
// failures of each step, the release of idle sessions and unloading, the
// out-of-process settings, the lookups across sessions, many threads at
// once and the report at process exit.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <stdlib.h>

#include <atomic>
#include <map>
#include <stdexcept>
#include <thread>
#include <typeinfo>
#include <vector>

#include "com/vantor/pelk/bexl/io/Properties.h"
#include "com/vantor/pelk/bexl/sys/system_error.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/MetaSession.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/Session.h"
#include "com/vantor/pelk/tirsa/api/Value.h"
#include "com/vantor/pelk/tirsa/test/TestProviderProbe.h"
#include "registry/RegistryFixture.h"
#include "support/ExpectFailure.h"
#include "support/FixtureInstance.h"
#include "support/FixtureSession.h"
#include "support/LogCapture.h"

namespace {

namespace api = com::vantor::pelk::tirsa::api;
namespace bl = com::vantor::pelk::bexl::log;
using api::MetaSession;
using api::Session;
using api::SessionRef;
using com::vantor::pelk::bexl::io::Properties;
using tirsatest::expectFailure;
typedef MetaSession::Filter F;
typedef MetaSession::Flag G;

const std::string S = "com.vantor.pelk.tirsa.api.Session.";
const char* const LIB = "tirsa_registry_fixture";
const char* const LIB2 = "tirsa_registry_fixture2";
const char* const ENTRY = "tirsatest.fixture.Session";
const char* const OTHER = "tirsatest.fixture.Other";
const std::string MGR = std::string(LIB) + "!tirsatest_fixture_SessionManager";

bool loaded(const char* base)
{
    void* h = ::dlopen(("lib" + std::string(base) + ".so").c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (h == nullptr)
        return false;
    ::dlclose(h);
    return true;
}

// Drops the references that failed sessions keep to themselves.
void releaseKept()
{
    void* h = ::dlopen(("lib" + std::string(LIB) + ".so").c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(nullptr, h);
    reinterpret_cast<TirsaFixtureReleaseFn>(::dlsym(h, "tirsatest_fixture_release_kept"))();
    ::dlclose(h);
}

TirsaFixtureCounts counts(const char* base = LIB)
{
    TirsaFixtureCounts c{};
    void* h = ::dlopen(("lib" + std::string(base) + ".so").c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (h == nullptr) {
        ADD_FAILURE() << base << " is not loaded";
        return c;
    }
    reinterpret_cast<TirsaFixtureCountsFn>(::dlsym(h, "tirsatest_fixture_counts"))(&c);
    ::dlclose(h);
    return c;
}

// Provider p served from library lib with entry entry, for every instance.
void provide(Properties& p, const std::string& provider, const std::string& lib,
             const std::string& entry)
{
    p.setProperty("*/" + S + "provider." + provider + ".resource", lib);
    p.setProperty("*/" + S + "provider." + provider + ".entry", entry);
}

Properties standardSettings()
{
    Properties p;
    provide(p, "p1", LIB, ENTRY);
    provide(p, "p2", LIB, OTHER);
    provide(p, "p3", LIB, ENTRY);
    return p;
}

std::map<std::string, std::string> contents(const Properties& p)
{
    std::map<std::string, std::string> out;
    for (auto it = p.begin(); it != p.end(); ++it)
        out[it->first] = it->second;
    return out;
}

std::vector<std::string> names(const MetaSession::SessionVectorRef& sessions)
{
    std::vector<std::string> out;
    for (const SessionRef& s : *sessions)
        out.push_back(s->instanceName());
    return out;
}

tirsatest::Failure notAvailable(const std::string& sid)
{
    return {false, 0, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_OPERATION_NOT_AVAILABLE, 0,
            "Operation not available 'MetaSessionManager.getSession(" + sid + ")'."};
}

tirsatest::Failure failedWith(const std::string& text)
{
    return {false, 0, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_FAILED, 0, text};
}

// The out-of-process library's sessions refuse settings that name no host
// of theirs: the refusal shows which of its entries the registry bound.
void expectOutOfProcessFailure(const std::function<void()>& body, const std::string& detail)
{
    SCOPED_TRACE(detail);
    try {
        body();
        ADD_FAILURE() << "no exception";
    } catch (const api::Exception& e) {
        EXPECT_EQ("SoftwareException: " + detail, std::string(e.detail()));
    }
}

// The loader's failure: its text begins with lead.
void expectLoaderFailure(const std::function<void()>& body, const std::string& lead)
{
    SCOPED_TRACE(lead);
    try {
        body();
        ADD_FAILURE() << "no exception";
    } catch (const com::vantor::pelk::bexl::sys::system_error& e) {
        EXPECT_EQ(0u, std::string(e.what()).find(lead)) << e.what();
    }
}


// Eight threads open and drop sessions of the identifiers while four
// others enumerate the class in them (expecting so many instances, unless
// -1) and now and then release idle sessions; the answers that were wrong.
int openAndEnumerate(const std::vector<std::string>& ids, const Properties& settings,
                     const api::ClassDef& type, int rounds, int expected)
{
    std::atomic<int> wrong(0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (int r = 0; r < rounds; ++r) {
                const std::string& id = ids[(r + t) % ids.size()];
                SessionRef s = Session::getSession(id, settings);
                if (s->getConfigSessionId() != id)
                    ++wrong;
            }
        });
    }
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int r = 0; r < rounds; ++r) {
                SessionRef s = Session::getSession(ids[(r + t) % ids.size()], settings);
                Session::InstanceIteratorRef it = s->getInstances(type, api::PropertySet::EMPTY);
                int n = 0;
                for (; it->hasNext(); ++n)
                    it->next();
                if (expected >= 0 && n != expected)
                    ++wrong;
                it = Session::InstanceIteratorRef();
                s.clear();
                if (r % 16 == 0)
                    Session::releaseSessions(false);
            }
        });
    }
    for (std::thread& th : threads)
        th.join();
    return wrong.load();
}

// Every test leaves the registry empty.
class RegistryTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        EXPECT_TRUE(Session::releaseSessions(false));
        EXPECT_FALSE(loaded(LIB));
        EXPECT_FALSE(loaded(LIB2));
    }
    MetaSession& registry = MetaSession::getMetaSession();
};

TEST_F(RegistryTest, LoadsOnceStartsOnceSharesTheManagerAndUnloadsWhenIdle)
{
    tirsatest::LogCapture log;
    Properties settings = standardSettings();
    settings.setProperty("*/" + S + "provider.p1.entry", std::string(" ") + ENTRY + "\t");
    settings.setProperty("i1/" + S + "providers", "p2 p1 p3");
    settings.setProperty("i2/" + S + "providers", "p1");
    const std::map<std::string, std::string> given = contents(settings);

    ASSERT_FALSE(loaded(LIB));
    SessionRef first = Session::getSession("i1:p1", settings);
    ASSERT_TRUE(first);
    EXPECT_EQ("i1:p1", first->instanceName());
    EXPECT_EQ(given, contents(settings)) << "the caller's map is never written";
    // The private copy lists the session's own provider first.
    EXPECT_EQ("p1 p2 p3", first->getConfigProperties().getProperty("i1/" + S + "providers"));
    TirsaFixtureCounts c = counts();
    EXPECT_EQ(1u, c.factories);
    EXPECT_EQ(1u, c.starts);

    // The instance alone takes its provider from the instance's list.
    Properties byList = settings;
    byList.setProperty("i1/" + S + "providers", "p1");
    const SessionRef again = Session::getSession("i1", byList);
    const SessionRef same = Session::getSession("i1:p1", settings);
    EXPECT_EQ(first.get(), again.get());
    EXPECT_EQ(first.get(), same.get());
    SessionRef second = Session::getSession("i2", settings);
    EXPECT_EQ("i2:p1", second->instanceName());
    c = counts();
    EXPECT_EQ(1u, c.factories) << "i2:p1 shares the manager";
    EXPECT_EQ(2u, c.starts);
    EXPECT_EQ(2u, c.sessionsMade);
    EXPECT_EQ(1u, c.managersAlive);
    EXPECT_EQ(2u, names(registry.findSessions("", F::None, G::None)).size());
    log.fresh();

    // Still used by a client: nothing is released.
    EXPECT_FALSE(Session::releaseSessions(false));
    EXPECT_EQ(2u, counts().sessionsAlive);

    // The last client reference of i1:p1 gives it back; the manager stays.
    const_cast<SessionRef&>(again).clear();
    const_cast<SessionRef&>(same).clear();
    first.clear();
    c = counts();
    EXPECT_EQ(1u, c.sessionsAlive);
    EXPECT_EQ(1u, c.managersAlive);
    EXPECT_EQ((std::vector<std::string>{"DEBUG : Releasing Session i1:p1",
                                        "DEBUG : Releasing sessionId entry i1:p1 that maps to "
                                        "SessionManager " + MGR}),
              log.lines("DEBUG : Releasing"));

    // The last session goes, then its manager and the library.
    second.clear();
    EXPECT_FALSE(loaded(LIB));
    const std::string written = log.fresh();
    EXPECT_EQ((std::vector<std::string>{"DEBUG : Releasing Session i2:p1",
                                        "DEBUG : Releasing sessionId entry i2:p1 that maps to "
                                        "SessionManager " + MGR,
                                        "DEBUG : Releasing SessionManager " + MGR}),
              tirsatest::LogCapture::select(written, "DEBUG : Releasing"));
    EXPECT_EQ(std::vector<std::string>{"INFO : Unloaded dynamic library \"" + std::string(LIB) +
                                       "\""},
              tirsatest::LogCapture::select(written, "INFO : Unloaded"));
    EXPECT_TRUE(registry.findSessions("", F::None, G::None)->empty());

    // Asked again, the library is loaded afresh.
    SessionRef fresh = Session::getSession("i1:p1", settings);
    c = counts();
    EXPECT_EQ(1u, c.factories);
    EXPECT_EQ(1u, c.starts);
}

TEST_F(RegistryTest, ARegisteredIdentifierMustBeAskedForTheSameWay)
{
    Properties settings = standardSettings();
    const SessionRef visible = Session::getSession("i1:p1", settings);
    const SessionRef hidden = registry.getSessionHidden("h1:p1", settings);

    Properties otherEntry = settings;
    provide(otherEntry, "p1", LIB, OTHER);
    expectFailure([&] { Session::getSession("i1:p1", otherEntry); }, notAvailable("i1:p1"),
                  "entry");
    Properties otherLibrary = settings;
    provide(otherLibrary, "p1", LIB2, ENTRY);
    expectFailure([&] { Session::getSession("i1:p1", otherLibrary); }, notAvailable("i1:p1"),
                  "library");
    expectFailure([&] { registry.getSessionHidden("i1:p1", settings); }, notAvailable("i1:p1"),
                  "hidden");
    expectFailure([&] { registry.getSession("h1:p1", settings); }, notAvailable("h1:p1"),
                  "visible");
    EXPECT_EQ(hidden.get(), registry.getSessionHidden("h1:p1", settings).get());

    // A hidden session is never found.
    EXPECT_EQ(std::vector<std::string>{"i1:p1"}, names(registry.findSessions("", F::None, G::None)));
    EXPECT_TRUE(!registry.findSession("h1:p1", F::SessionId, G::None));
    EXPECT_TRUE(!registry.findSession("h1", F::InstanceId, G::None));
    EXPECT_EQ(1u, counts().factories);
}

TEST_F(RegistryTest, FailuresBeforeRegistrationRegisterNothing)
{
    Properties p = standardSettings();
    provide(p, "null", LIB, "tirsatest.fixture.Null");
    provide(p, "throwing", LIB, "tirsatest.fixture.Throwing");
    provide(p, "nolib", "tirsa_no_such_library", ENTRY);
    provide(p, "nosym", LIB, " a..b: ");
    p.setProperty("*/" + S + "provider.noentry.resource", LIB);
    p.setProperty("*/" + S + "provider.noresource.entry", ENTRY);

    expectFailure([&] { Session::getSession("i1:null", p); },
                  {false, 0, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_INVALID_PARAMETER, 0,
                   "Missing tag or empty value for parameter 'tirsatest_fixture_NullManager'."});
    try {
        Session::getSession("i1:throwing", p);
        ADD_FAILURE() << "no exception";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ("factory failed", e.what());
    }
    expectLoaderFailure([&] { Session::getSession("i1:nolib", p); },
                        "Unable to load \"tirsa_no_such_library\": ");
    // Settings name a library by base name only: never a path or a file.
    provide(p, "path", "../lib/tirsa_registry_fixture", ENTRY);
    provide(p, "file", "tirsa_registry_fixture.so", ENTRY);
    expectLoaderFailure([&] { Session::getSession("i1:path", p); },
                        "Unable to load \"../lib/tirsa_registry_fixture\": ");
    expectLoaderFailure([&] { Session::getSession("i1:file", p); },
                        "Unable to load \"tirsa_registry_fixture.so\": ");
    expectLoaderFailure([&] { Session::getSession("i1:nosym", p); },
                        "Unable to resolve dynamic symbol \"a_bManager\"");
    expectFailure([&] { Session::getSession("i1:noentry", p); },
                  {false, 0, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_INVALID_PARAMETER, 0,
                   "Missing tag or empty value for parameter 'i1/" + S +
                       "provider.noentry.entry'."});
    expectFailure([&] { Session::getSession("i1:noresource", p); },
                  {false, 0, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_INVALID_PARAMETER, 0,
                   "Missing tag or empty value for parameter 'i1/" + S +
                       "provider.noresource.resource'."});
    expectFailure([&] { Session::getSession("a:b:c", p); },
                  {false, 0, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_INVALID_PARAMETER, 0,
                   "Invalid parameter 'b:c'."});
    EXPECT_TRUE(registry.findSessions("", F::None, G::None)->empty());
}

TEST_F(RegistryTest, FailuresOfMakingASession)
{
    Properties p = standardSettings();
    p.setProperty("r/fixture.acquire", "runtime");
    p.setProperty("o/fixture.acquire", "object");
    p.setProperty("u/fixture.acquire", "other");
    // A new manager's failure is the registry's own error, and the manager
    // goes again.
    expectFailure([&] { Session::getSession("r:p1", p); },
                  failedWith("class:std::runtime_error what:acquire failed"));
    EXPECT_FALSE(loaded(LIB));
    expectFailure([&] { Session::getSession("o:p1", p); },
                  {false, 1, api::ERROR_CLASS_SECURITY, api::ERROR_FAMILY_ACCESS_DENIED, 2,
                   "acquire failed"});
    expectFailure([&] { Session::getSession("u:p1", p); }, failedWith("unknown exception"));
    EXPECT_FALSE(loaded(LIB));
    // A failure of the provider's own type outlives the library that made
    // it: it arrives as the object layer's exception with its codes.
    p.setProperty("x/fixture.acquire", "own");
    try {
        Session::getSession("x:p1", p);
        ADD_FAILURE() << "no exception";
    } catch (const api::Exception& e) {
        EXPECT_EQ(typeid(api::Exception), typeid(e));
        EXPECT_EQ(3u, e.reason());
        EXPECT_EQ(api::ERROR_CLASS_SOFTWARE, e.classification());
        EXPECT_EQ(api::ERROR_FAMILY_FAILED, e.family());
        EXPECT_EQ(4u, e.location());
        EXPECT_STREQ("acquire failed", e.detail());
    }
    EXPECT_FALSE(loaded(LIB));

    // A shared manager's failure passes unchanged.
    const SessionRef held = Session::getSession("i1:p1", p);
    try {
        Session::getSession("r:p1", p);
        ADD_FAILURE() << "no exception";
    } catch (const api::Exception&) {
        ADD_FAILURE() << "turned into the object layer's error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ("acquire failed", e.what());
    }
    EXPECT_EQ(std::vector<std::string>{"i1:p1"}, names(registry.findSessions("", F::None, G::None)));
}

TEST_F(RegistryTest, AFailedStartLeavesTheEntryRegistered)
{
    Properties p = standardSettings();
    for (const char* which : {"r", "o", "u"})
        p.setProperty(std::string(which) + "/fixture.start.keep", "true");
    p.setProperty("r/fixture.start", "runtime");
    p.setProperty("o/fixture.start", "object");
    p.setProperty("u/fixture.start", "other");
    expectFailure([&] { Session::getSession("r:p1", p); },
                  failedWith("Exception calling start() method of: r:p1 std::runtime_error "
                             "what:start failed"));
    expectFailure([&] { Session::getSession("o:p1", p); },
                  {false, 1, api::ERROR_CLASS_SECURITY, api::ERROR_FAMILY_ACCESS_DENIED, 2,
                   "start failed"});
    expectFailure([&] { Session::getSession("u:p1", p); },
                  failedWith("Unknown exception calling start() method of:u:p1"));
    EXPECT_EQ(3u, counts().starts);
    // Registered: asked again, the session comes back without a new start.
    const SessionRef r = Session::getSession("r:p1", p);
    EXPECT_EQ("r:p1", r->instanceName());
    EXPECT_EQ(3u, counts().starts);
    EXPECT_EQ((std::vector<std::string>{"o:p1", "r:p1", "u:p1"}),
              names(registry.findSessions("", F::None, G::None)));
    releaseKept();
    EXPECT_EQ(std::vector<std::string>{"r:p1"}, names(registry.findSessions("", F::None, G::None)));
}

TEST_F(RegistryTest, ASessionWhoseSubscriptionsCannotBeReadIsGivenBackAnyway)
{
    tirsatest::LogCapture log(bl::Severity_ERROR);
    Properties p = standardSettings();
    p.setProperty("c/fixture.cache", "runtime");
    SessionRef held = Session::getSession("c:p1", p);
    held.clear();
    EXPECT_FALSE(loaded(LIB));
    EXPECT_EQ(std::vector<std::string>{"ERROR : Unknown exception caught while trying to disable "
                                       "indications. instanceId: c, sessionName: c:p1"},
              log.lines("ERROR"));
}

TEST_F(RegistryTest, OutOfProcessSettingsNameTheOutOfProcessLibrary)
{
    Properties p = standardSettings();
    p.setProperty("*/" + S + "provider.p1.oopp.enable", "true");
    p.setProperty("*/" + S + "provider.p1.oopp.provider", "q");
    const std::map<std::string, std::string> given = contents(p);
    // The proxy asks for its host's session i1:q, which the protocol
    // session's entry makes.
    expectOutOfProcessFailure([&] { Session::getSession("i1:p1", p); },
                              "oopp q is not specified in the oopp provider list: [ ]");
    EXPECT_EQ(given, contents(p));

    Properties listed = standardSettings();
    listed.setProperty(S + "oopp.providers", "p0 p1");
    expectOutOfProcessFailure([&] { Session::getSession("i1:p1", listed); },
                              "oopp p1 is not enabled for any provider: [ p1 ]");

    // Inside a provider host, the parent's side and other providers go
    // through the out-of-process layer...
    Properties host = standardSettings();
    host.setProperty(S + "oopp.process", "true");
    host.setProperty(S + "oopp.process.provider_id", "p1");
    // (the host's protocol session needs the start secret first)
    expectOutOfProcessFailure([&] { Session::getSession("i1:oopp_parent", host); }, "missing start secret");
    expectOutOfProcessFailure([&] { Session::getSession("i1:p1", host); }, "missing start secret");
    EXPECT_EQ(given.size(), contents(p).size());
    // ...and the provider the host serves is loaded in process.
    host.setProperty("*/" + S + "provider.p1.oopp.enable", "true");
    host.setProperty("*/" + S + "provider.p1.oopp.provider", "p1");
    const SessionRef served = Session::getSession("i1:p1", host);
    EXPECT_EQ("i1:p1", served->instanceName());
    EXPECT_EQ(1u, counts().starts);
    EXPECT_EQ(std::vector<std::string>{"i1:p1"}, names(registry.findSessions("", F::None, G::None)));
}

// Sessions i1:p1, i2:p1 (one manager), i1:p2 (another), i3:p1 and i3:p3
// (one session under two identifiers) and a hidden hx:p1.
class LookupTest : public RegistryTest {
protected:
    void SetUp() override
    {
        Properties p = standardSettings();
        for (const char* sid : {"i1:p1", "i2:p1", "i1:p2", "i3:p1", "i3:p3"})
            held.push_back(Session::getSession(sid, p));
        held.push_back(registry.getSessionHidden("hx:p1", p));
    }
    void TearDown() override
    {
        held.clear();
        RegistryTest::TearDown();
    }
    std::vector<SessionRef> held;
};

TEST_F(LookupTest, SessionsByIdentifier)
{
    typedef std::vector<std::string> V;
    const V all{"i1:p1", "i1:p2", "i2:p1", "i3:p1"};
    const struct {
        const char* id;
        F::Filters filter;
        V expected;
    } cases[] = {
        {"", F::None, all},
        {"i1", F::InstanceId, {"i1:p1", "i1:p2"}},
        {"i1:p9", F::InstanceId, {"i1:p1", "i1:p2"}},
        {":p1", F::InstanceId, all},
        {"p1", F::ProviderId, {"i1:p1", "i2:p1", "i3:p1"}},
        {"i7:p1", F::ProviderId, {"i1:p1", "i2:p1", "i3:p1"}},
        {":", F::ProviderId, {}},
        {"p3", F::ProviderId, {"i3:p1"}},
        {"i1:p2", F::SessionId, {"i1:p2"}},
        {"i3:p3", F::SessionId, {"i3:p1"}},
        {"i3", F::SessionId, {"i3:p1"}},
        {"hx:p1", F::SessionId, {}},
        {"i2:p1", F::SessionName, {"i2:p1"}},
        {"I2:P1", F::SessionName, {}},
        {"NS", F::Namespace, all},
        {"root/other", F::Namespace, {}},
        {"ns:disk", F::Class, all},
        {"Disk", F::Class, all},
        {"//h/ns:Disk", F::Class, all},
        {"ns:Nothing", F::Class, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.id) + " filter " + std::to_string(c.filter));
        EXPECT_EQ(c.expected, names(registry.findSessions(c.id, c.filter, G::None)));
        const SessionRef first = registry.findSession(c.id, c.filter, G::None);
        EXPECT_EQ(c.expected.empty() ? "" : c.expected.front(),
                  !first ? std::string() : first->instanceName());
    }
    EXPECT_EQ(V{"i1:p1"}, names(registry.findSessions("i1", F::InstanceId, G::FindFirst)));
    expectFailure([&] { registry.findSession("i1", F::InstanceId, G::ThrowIfMultiple); },
                  {false, 0, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_QUERY_INVALID, 0,
                   "Query failed 'size=2'."});
    expectFailure([&] { registry.findSessions("ns", F::Namespace, G::ThrowIfMultiple); },
                  {false, 0, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_QUERY_INVALID, 0,
                   "Query failed 'size=2'."});
    EXPECT_EQ(all, names(registry.findSessions("", F::None, G::ThrowIfMultiple)));
    expectFailure([&] { registry.findSessions("i7", F::InstanceId, G::ThrowIfNotFound); },
                  {false, 0, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_NOT_FOUND, 0,
                   "i7"});
    const tirsatest::Failure badId{false, 0, api::ERROR_CLASS_SOFTWARE,
                                   api::ERROR_FAMILY_INVALID_PARAMETER, 0,
                                   "Invalid parameter 'x'."};
    expectFailure([&] { registry.findSessions("x", F::None, G::None); }, badId);
    expectFailure([&] { registry.findSessions("x", F::Filters(9), G::None); },
                  {false, 0, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_INVALID_PARAMETER, 0,
                   "Invalid parameter 'filter=9'."});
    expectFailure([&] { registry.findSessions("", F::InstanceId, G::None); },
                  {false, 0, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_INVALID_PARAMETER, 0,
                   "Missing tag or empty value for parameter 'id'."});
}

TEST_F(LookupTest, ClassesNamespacesAndInstances)
{
    using api::Type;
    using api::Value;
    Session::StringVector namespaces{"kept"};
    registry.getNamespaces(namespaces);
    EXPECT_EQ((Session::StringVector{"kept", "ns"}), namespaces);

    const MetaSession::ClassDefSessionRef found = registry.findClass("ns:Disk");
    ASSERT_TRUE(found->first);
    EXPECT_EQ("i1:p1", found->first->instanceName());
    EXPECT_EQ(found->first->findClass("ns:Disk"), found->second);
    const MetaSession::ClassDefSessionRef none = registry.findClass("ns:Nothing");
    EXPECT_TRUE(!none->first);
    EXPECT_EQ(nullptr, none->second);
    expectFailure([&] { registry.getClass("ns:Nothing"); },
                  {false, 0, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_INVALID_CLASS, 0,
                   "Invalid class 'ns:Nothing'."});
    expectFailure([&] { registry.findClass("/ns:Disk"); },
                  {false, 0, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_INVALID_PARAMETER, 0,
                   "Invalid parameter '/ns:Disk'."});

    // One instance in i2:p1's session.
    Session& i2 = *held[1];
    const api::ClassDef& disk = *i2.findClass("ns:Disk");
    const api::InstanceRef kept = tirsatest::makeInstance(
        i2, disk, {{"Id", Value(7u, Type::TYPE_UINT32)}, {"System", Value("s", Type::TYPE_STRING)}});
    i2.cacheInstance(kept, false, 0);
    const std::string name = kept->instanceName();
    EXPECT_EQ(std::vector<std::string>{"i2:p1"}, names(registry.findSessions(name, F::InstanceName,
                                                                              G::None)));
    EXPECT_EQ(kept, registry.findInstance(name, api::PropertySet::EMPTY));
    EXPECT_EQ(kept, registry.getInstance(name, api::PropertySet::EMPTY));
    EXPECT_TRUE(!registry.findInstance("ns:Disk%Id=8%System=s", api::PropertySet::EMPTY));
    expectFailure([&] { registry.getInstance("ns:Disk%Id=8%System=s", api::PropertySet::EMPTY); },
                  {false, 0, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_NOT_FOUND, 0,
                   "ns:Disk%Id=8%System=s"});
    EXPECT_TRUE(registry.findSessions("NoClassPart", F::InstanceName, G::None)->empty());

    Session::InstanceIteratorRef all = registry.getInstances(disk, api::PropertySet::EMPTY);
    ASSERT_TRUE(all->hasNext());
    EXPECT_EQ(kept, all->next());
    EXPECT_FALSE(all->hasNext());
    all = registry.getInstances("ns:Disk", api::PropertySet::EMPTY);
    ASSERT_TRUE(all->hasNext());
    EXPECT_EQ(kept, all->next());
    EXPECT_FALSE(all->hasNext());

    // References and associators go to the instance's own session with the
    // root classes in place of empty names.
    registry.getReferences(kept, "", "", "role", api::PropertySet::EMPTY);
    const tirsatest::FixtureSession& fixture = dynamic_cast<tirsatest::FixtureSession&>(i2);
    EXPECT_EQ("getReferences", fixture.lastCall().op);
    EXPECT_EQ(&api::Instance::classDef(), fixture.lastCall().first);
    EXPECT_EQ(&api::Association::classDef(), fixture.lastCall().second);
    EXPECT_EQ("role", fixture.lastCall().role);
    registry.getAssociators(kept, "", "ns:Link", "r", "rr", api::PropertySet::EMPTY);
    EXPECT_EQ("getAssociators", fixture.lastCall().op);
    EXPECT_EQ(&api::Association::classDef(), fixture.lastCall().first);
    EXPECT_EQ(i2.findClass("ns:Link"), fixture.lastCall().second);
    EXPECT_EQ("rr", fixture.lastCall().resultRole);
    expectFailure(
        [&] { registry.getReferences(kept, "ns:Nope", "", "", api::PropertySet::EMPTY); },
        {false, 0, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_INVALID_CLASS, 0,
         "Invalid class 'ns:Nope'."});
    expectFailure(
        [&] {
            registry.getAssociators(api::ConstInstanceRef(), "", "", "", "",
                                    api::PropertySet::EMPTY);
        },
        {false, 0, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_NOT_FOUND, 0,
         "instance"});
    i2.flushCachedInstances();
}

TEST_F(RegistryTest, InstancesOfAClassPathOnAHost)
{
    using api::Type;
    using api::Value;
    Properties p = standardSettings();
    const char* const which[] = {"plain", "h1", "h2"};
    std::vector<SessionRef> sessions;
    std::vector<api::InstanceRef> instances;
    for (uint32_t i = 0; i < 3; ++i) {
        const std::string inst = std::string("c") + which[i];
        p.setProperty(inst + "/fixture.classes", which[i]);
        sessions.push_back(Session::getSession(inst + ":p1", p));
        Session& s = *sessions.back();
        const api::ClassDef* c = s.findClass("C", true);
        ASSERT_NE(nullptr, c);
        instances.push_back(tirsatest::makeInstance(s, *c, {{"Id", Value(i, Type::TYPE_UINT32)}}));
        s.cacheInstance(instances.back(), false, 0);
    }
    const auto read = [](Session::InstanceIteratorRef it) {
        std::vector<std::string> out;
        while (it->hasNext())
            out.push_back(it->next()->instanceName());
        return out;
    };
    EXPECT_EQ((std::vector<std::string>{"//H1/root/n:C%Id=1", "root/n:C%Id=0"}),
              read(registry.getInstances("//h1/root/n:C", api::PropertySet::EMPTY)));
    EXPECT_EQ(std::vector<std::string>{"root/n:C%Id=0"},
              read(registry.getInstances("root/n:C", api::PropertySet::EMPTY)));
    EXPECT_EQ(3u, read(registry.getInstances("C", api::PropertySet::EMPTY)).size());
    for (SessionRef& s : sessions)
        s->flushCachedInstances();
    instances.clear();
}

TEST_F(RegistryTest, EightThreadsOpenAndDropWhileFourEnumerateAndRelease)
{
    tirsatest::LogCapture log(bl::Severity_INFO);
    Properties p = standardSettings();
    const std::vector<std::string> ids{"t0:p1", "t1:p1", "t2:p1", "t3:p1"};
    for (std::size_t i = 0; i < ids.size(); ++i)
        p.setProperty("t" + std::to_string(i) + "/fixture.peer", ids[(i + 1) % ids.size()]);
    // Keeps the manager, and so the library, for the whole run.
    SessionRef keeper = Session::getSession("keeper:p1", p);
    const api::ClassDef& disk = *keeper->findClass("ns:Disk");

    EXPECT_EQ(0, openAndEnumerate(ids, p, disk, 10000, -1));
    const TirsaFixtureCounts c = counts();
    EXPECT_EQ(1u, c.factories);
    EXPECT_EQ(1u, c.maxManagersPerEntry);
    EXPECT_EQ(0u, c.doubleStarts);
    EXPECT_EQ(c.sessionsMade, c.starts);
    EXPECT_TRUE(log.lines("INFO : Unloaded").empty());
    keeper.clear();
    EXPECT_TRUE(Session::releaseSessions(false));
    EXPECT_FALSE(loaded(LIB));
    EXPECT_EQ(1u, log.lines("INFO : Unloaded").size());
}

// The object-layer test provider, loaded by base name like any provider.
class TestProviderTest : public ::testing::Test {
protected:
    static constexpr const char* RESOURCE = "TirsaTestProvider";

    void SetUp() override
    {
        char templ[] = "/tmp/tirsaprovXXXXXX";
        ASSERT_NE(nullptr, ::mkdtemp(templ));
        dir = templ;
        settings.setProperty("*/" + S + "provider.p1.resource", RESOURCE);
        settings.setProperty("*/" + S + "provider.p1.entry", "com.vantor.pelk.tirsa.test.TestSession");
        settings.setProperty("i1/" + S + "providers", "p1");
    }
    void TearDown() override
    {
        EXPECT_TRUE(Session::releaseSessions(false));
        EXPECT_FALSE(loaded(RESOURCE));
        std::system(("rm -rf '" + dir + "'").c_str());
    }
    // Each instance keeps its cache in the test's directory.
    void instance(const std::string& id)
    {
        settings.setProperty(id + "/" + S + "cache.file", dir + "/" + id + ".cache");
    }
    template <class F>
    F exported(const char* name)
    {
        void* h = ::dlopen("libTirsaTestProvider.so", RTLD_NOW | RTLD_NOLOAD);
        if (h == nullptr)
            return nullptr;
        F f = reinterpret_cast<F>(::dlsym(h, name));
        ::dlclose(h);  // a session keeps the library loaded
        return f;
    }
    unsigned factoryCalls() { return exported<unsigned (*)()>("tirsa_test_factory_calls")(); }
    unsigned startCalls(const std::string& id)
    {
        return exported<unsigned (*)(const char*)>("tirsa_test_start_calls")(id.c_str());
    }
    tirsatest::provider::Probe& probe()
    {
        return *exported<tirsatest::provider::ProbeAccess_f>(TIRSATEST_PROVIDER_PROBE_SYMBOL)();
    }

    std::string dir;
    Properties settings;
    MetaSession& registry = MetaSession::getMetaSession();
};

TEST_F(TestProviderTest, LoadedOnceThroughTheRegistryAndUnloadedWhenIdle)
{
    tirsatest::LogCapture log(bl::Severity_INFO);
    instance("i1");
    instance("i2");
    ASSERT_FALSE(loaded(RESOURCE));
    SessionRef first = Session::getSession("i1", settings);
    EXPECT_EQ("i1:p1", first->getConfigSessionId());
    EXPECT_EQ("i1", first->getConfigInstanceId());
    EXPECT_EQ(1u, factoryCalls());
    EXPECT_EQ(1u, startCalls("i1"));
    EXPECT_EQ(first.get(), registry.findSession("i1:p1", F::SessionId, G::None).get());
    EXPECT_EQ(first.get(), Session::getSession("i1", settings).get());
    EXPECT_EQ(first.get(), Session::getSession("i1:p1", settings).get());
    SessionRef second = Session::getSession("i2:p1", settings);
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(1u, factoryCalls()) << "i2:p1 shares the manager";
    EXPECT_EQ(1u, startCalls("i1"));
    EXPECT_EQ(1u, startCalls("i2"));
    EXPECT_EQ(1, probe().managersMade.load());
    expectFailure([&] { registry.getSessionHidden("i1:p1", settings); }, notAvailable("i1:p1"));

    {
        // The registry's lookups reach the provider's classes.
        const MetaSession::ClassDefSessionRef disk = registry.getClass("root/tirsatest:TST_Disk");
        EXPECT_EQ("i1:p1", disk->first->getConfigSessionId());
        EXPECT_EQ(first->findClass("root/tirsatest:TST_Disk"), disk->second);
    }

    log.fresh();
    first.clear();
    second.clear();
    EXPECT_FALSE(loaded(RESOURCE));
    EXPECT_EQ(std::vector<std::string>{"INFO : Unloaded dynamic library \"TirsaTestProvider\""},
              log.lines("INFO : Unloaded"));

    SessionRef again = Session::getSession("i1", settings);
    EXPECT_EQ(1u, factoryCalls()) << "loaded afresh";
    EXPECT_EQ(1u, startCalls("i1"));
}

TEST_F(TestProviderTest, AProviderHostLoadsTheProviderItServesInProcess)
{
    instance("i1");
    settings.setProperty(S + "oopp.process", "true");
    settings.setProperty(S + "oopp.process.provider_id", "p1");
    settings.setProperty("*/" + S + "provider.p1.oopp.enable", "true");
    settings.setProperty("*/" + S + "provider.p1.oopp.provider", "p1");
    const SessionRef served = Session::getSession("i1", settings);
    EXPECT_EQ("i1:p1", served->getConfigSessionId());
    EXPECT_EQ(1u, startCalls("i1"));

    Properties outside = settings;
    outside.setProperty(S + "oopp.process", "false");
    // A provider named as its own host is refused by the proxy's entry.
    expectOutOfProcessFailure([&] { Session::getSession("i9:p1", outside); },
                              "no out-of-process provider for i9:p1: \"p1\"");
}

TEST_F(TestProviderTest, EightThreadsOpenAndDropWhileFourEnumerateAndRelease)
{
    const std::vector<std::string> ids{"t0:p1", "t1:p1", "t2:p1", "t3:p1"};
    for (const char* id : {"t0", "t1", "t2", "t3", "keeper"}) {
        instance(id);
        settings.setProperty(std::string(id) + "/" + S + "count", "3");
        settings.setProperty(std::string(id) + "/" + S + "sub.count", "2");
        // The producer enumerates through the session first.
        settings.setProperty(std::string(id) + "/" + S + "nested", "true");
    }
    tirsatest::LogCapture log(bl::Severity_INFO);
    SessionRef keeper = Session::getSession("keeper:p1", settings);
    const api::ClassDef& disk = *keeper->findClass("root/tirsatest:TST_Disk");
    EXPECT_EQ(0, openAndEnumerate(ids, settings, disk, 2000, 5));
    tirsatest::provider::Probe& p = probe();
    EXPECT_EQ(1, p.managersMade.load());
    EXPECT_EQ(p.sessionsMade.load(), p.sessionsStarted.load());
    EXPECT_TRUE(log.lines("INFO : Unloaded").empty());
    keeper.clear();
    EXPECT_TRUE(Session::releaseSessions(false));
    EXPECT_FALSE(loaded(RESOURCE));
    EXPECT_EQ(1u, log.lines("INFO : Unloaded").size());
}

TEST(RegistryExitTest, SessionsLeftAtExitAreReportedAndKept)
{
    // Earlier tests leave threads behind: run the child from a fresh start.
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_EXIT(
        {
            com::vantor::pelk::bexl::log::default_write_instance().setOutputMask(
                bl::Mask_SEVERITY);
            com::vantor::pelk::bexl::log::default_write_instance().setSeverity(
                bl::Severity_WARNING);
            Properties p = standardSettings();
            // Held to the end, never dropped.
            static SessionRef* first = new SessionRef(Session::getSession("w1:p1", p));
            static SessionRef* second = new SessionRef(Session::getSession("w2:p2", p));
            (void)first;
            (void)second;
            // Handlers still registered are forgotten, not run.
            struct Never : MetaSession::Shutdown {
                void run() override { std::abort(); }
                std::string name() const override { return "never"; }
                SessionRef getSession() const override { return SessionRef(); }
            };
            struct NeverStart : MetaSession::Startup {
                void run() override { std::abort(); }
                std::string name() const override { return "never"; }
                SessionRef getSession() const override { return SessionRef(); }
            };
            (new Never)->add();
            (new Never)->add();
            (new NeverStart)->add();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0),
        "WARNING : Session list should be empty, still contains 2 entries:\n"
        "  SessionManagerId: tirsa_registry_fixture!tirsatest_fixture_SessionManager\n"
        "  SessionId: w1:p1\n"
        "  1 external ref to w1:p1\n"
        "  SessionManagerId: tirsa_registry_fixture!tirsatest_fixture_OtherManager\n"
        "  SessionId: w2:p2\n"
        "  1 external ref to w2:p2\n"
        "WARNING : There are still 2 shutdown handlers registered. These will NOT be executed.\n"
        "WARNING : There are still 1 startup handlers registered. These will NOT be executed.");
}

}  // namespace
