// The provider manager end to end over real plug-ins: discovery in package
// and main directories, loading through the "getWexa" entry, the failures
// of single registrations, and the start-up, post-start-up and shutdown
// phases.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "CIMOMException.h"
#include "IProvider.h"
#include "PmTestSupport.h"

namespace {

using namespace pmtest;
typedef std::vector<std::string> Names;

const char* const AlphaClasses =
    " <ClassList>\n  <Class Name=\"Pm_Base\">\n   <Property Name=\"Id\" Type=\"string\"/>\n"
    "  </Class>\n  <Class Name=\"Pm_Alpha\" BaseClass=\"Pm_Base\"/>\n </ClassList>\n"
    " <URLList><URL Name=\"/alpha/\"/></URLList>\n";

// The good providers and one of each failure, in one directory.
struct Mixed {
    Installation inst;
    Mixed()
    {
        for (const char* p : {"pmalpha", "pmbeta", "pmpersist", "pmnoentry", "pmnull"})
            Installation::copyPlugin(p, inst.libDir);
        const std::string& d = inst.prgDir;
        Installation::writeRegistration(d, "Alpha_prg.xml", "PmAlpha", "pmalpha", AlphaClasses);
        Installation::writeRegistration(
            d, "Beta_prg.xml", "PmBeta", "pmbeta",
            " <Dependencies><Provider Name=\"PMALPHA\"/></Dependencies>\n");
        Installation::writeRegistration(d, "Persist_prg.xml", "PersistenceProvider", "pmpersist");
        Installation::writeRegistration(d, "Missing_prg.xml", "PmMissing", "nosuchlibrary");
        Installation::writeRegistration(d, "NoEntry_prg.xml", "PmNoEntry", "pmnoentry");
        Installation::writeRegistration(d, "Null_prg.xml", "PmNull", "pmnull");
        Installation::writeRegistration(d, "Twice_prg.xml", "pmalpha", "pmbeta");
        std::ofstream(d + "/Broken_prg.xml") << "<WexaProvider><Name Value=\"PmBroken\"/>";
    }
};

TEST(WexaProviderPluginManager, LoadsRegisteredPluginsAndIsolatesBrokenOnes)
{
    pmtest::ServerLog log;
    Mixed m;
    WexaProviderPluginManager manager(WXNSmrPtr<IWexaRepository>(new Repository), m.inst.context);
    manager.initialize();
    EXPECT_TRUE(manager.isInitialized());

    // Sorted by file name; the duplicate and the malformed file are not listed.
    EXPECT_EQ(
        Names({"PmAlpha", "PmBeta", "PmMissing", "PmNoEntry", "PmNull", "PersistenceProvider"}),
        providerNames(manager));
    for (const char* name : {"PmAlpha", "pmbeta", "PERSISTENCEPROVIDER"})
        EXPECT_NE(nullptr, manager.findProvider(name)) << name;
    for (const char* name : {"PmMissing", "PmNoEntry", "PmNull", "PmBroken", "Nobody"})
        EXPECT_EQ(nullptr, manager.findProvider(name)) << name;

    const std::string lib = m.inst.libDir;
    for (const std::string& line :
         {"The Provider PmMissing could not be loaded: Failed to load " + lib + "/nosuchlibrary : ",
          "The Provider PmNoEntry could not be loaded: Entry point not found: getWexaPmNoEntry "
          "library: " +
              lib + "/pmnoentry",
          "The Provider PmNull could not be loaded: Function returned null pointer: getWexaPmNull "
          "library: " +
              lib + "/pmnull",
          "An error occured parsing the provider registration file '" + m.inst.prgDir +
              "/Twice_prg.xml': Duplicate provider encountered: pmalpha.",
          "An error occured parsing the provider registration file '" + m.inst.prgDir +
              "/Broken_prg.xml': "})
        EXPECT_TRUE(log.has(line)) << line << "\n" << log.all();

    // The entry ran with an empty argument; the object was initialized, got
    // its work area, version and the provider context.
    EXPECT_GE(m.inst.indexOf("PmAlpha entry "), 0) << m.inst.eventText();
    EXPECT_GE(m.inst.indexOf("PmAlpha workArea " + m.inst.path("work") + "/PmAlpha"), 0);
    EXPECT_GE(m.inst.indexOf("PmAlpha context"), 0);
    EXPECT_EQ("1.2.3", str(manager.getProviderInfo("PmAlpha")->getVersion()));
    EXPECT_EQ(m.inst.prgDir, str(manager.getProviderInfo("PmAlpha")->getPackagePath()));

    // Classes and URLs of the registration.
    WexaProviderPluginManager::ProviderList providers =
        manager.locateProviders("ROOT/TEST", "pm_alpha");
    ASSERT_EQ(1u, providers->entries());
    EXPECT_EQ("PmAlpha", str(providers->at(0)->getName()));
    EXPECT_TRUE(manager.isChildOf("root/test", "Pm_Alpha", "PM_BASE"));
    EXPECT_EQ("PmAlpha", str(manager.locateProviderForURL("/ALPHA/index.html?x=1")->getName()));

    // Start-up: each provider after its dependency; failures are skipped.
    manager.startProviders();
    EXPECT_LT(m.inst.indexOf("PmAlpha startup"), m.inst.indexOf("PmBeta startup"));
    EXPECT_TRUE(log.has("Skipping the start of Provider PmMissing"));
    manager.postStartProviders();
    manager.postStartupComplete();
    for (const char* name : {"PmAlpha", "PmBeta", "PersistenceProvider"}) {
        EXPECT_GE(m.inst.indexOf(std::string(name) + " postStartup"), 0) << name;
        EXPECT_GE(m.inst.indexOf(std::string(name) + " postStartupIsComplete"), 0) << name;
    }
    EXPECT_TRUE(log.has("Skipping the Post Start of Provider PmNull"));

    manager.shutdownProviders();
    int persistence = m.inst.indexOf("PersistenceProvider shutdown");
    ASSERT_GE(persistence, 0) << m.inst.eventText();
    EXPECT_GT(persistence, m.inst.indexOf("PmAlpha deleted"));
    EXPECT_GT(persistence, m.inst.indexOf("PmBeta deleted"));
    EXPECT_FALSE(manager.getProviderInfo("PmAlpha")->isStarted());

    // A phase that comes after the shutdown (a start-up the shutdown
    // overtook) reaches none of the objects it deleted.
    const std::vector<std::string> shutDown = m.inst.events();
    manager.postStartProviders();
    manager.postStartupComplete();
    EXPECT_EQ(shutDown, m.inst.events());
    for (const char* name : {"PmAlpha", "PmBeta"})
        EXPECT_EQ(nullptr, manager.getProviderInfo(name)->getProvider()) << name;

    // Once shutting down, the guarded lookups refuse.
    try {
        manager.findProvider("PmAlpha");
        FAIL() << "no exception";
    } catch (const CIMOMException& e) {
        EXPECT_EQ(1, e.getCode());
        EXPECT_EQ("Plugin Manager is shutting down, nofurther requests will be honored.",
                  str(e.getMessage()));
    }
    EXPECT_THROW(manager.getAllProviders(), CIMOMException);
    EXPECT_THROW(manager.locateProviders("root/test", "Pm_Alpha"), CIMOMException);
    EXPECT_THROW(manager.locateProviderForURL("/alpha/"), CIMOMException);
    EXPECT_FALSE(manager.getProviderInfo("PmAlpha").IsNull());
}

TEST(WexaProviderPluginManager, PackagesComeFirstAndWinSameNamedFiles)
{
    pmtest::ServerLog log;
    Installation inst;
    std::string common = inst.path("common");
    std::string packagePrg = inst.path("pkgprg");
    std::string packageLib = inst.path("pkglib");
    for (const std::string& d : {common, common + "/packages", packagePrg, packageLib})
        ::mkdir(d.c_str(), 0700);
    std::ofstream(common + "/packages/extra_packageprg.xml")
        << "<QumoSettings><QumoSetting Name=\"PrgDir\" Type=\"string\" Value=\"" << packagePrg
        << "\"/><QumoSetting Name=\"DllDir\" Type=\"string\" Value=\"" << packageLib
        << "\"/></QumoSettings>";
    std::ofstream(common + "/packages/broken_packageprg.xml") << "<QumoSettings";
    QumoConfigManager::getInstance()->setString("QUMO", "CommonDir", common.c_str());
    Installation::copyPlugin("pmalpha", packageLib);
    Installation::copyPlugin("pmbeta", inst.libDir);
    Installation::copyPlugin("pmgamma", inst.libDir);
    Installation::writeRegistration(packagePrg, "Same_prg.xml", "PmAlpha", "pmalpha");
    Installation::writeRegistration(inst.prgDir, "Same_prg.xml", "PmBeta", "pmbeta");
    Installation::writeRegistration(inst.prgDir, "a_prg.xml", "PmGamma", "pmgamma");
    Installation::writeRegistration(inst.prgDir, "Z_prg.xml", "PmDelta", "pmdelta");

    WexaProviderPluginManager manager(WXNSmrPtr<IWexaRepository>(new Repository), inst.context);
    manager.initialize();
    // Upper-case initials sort before lower-case ones.
    EXPECT_EQ(Names({"PmAlpha", "PmDelta", "PmGamma"}), providerNames(manager));
    EXPECT_NE(nullptr, manager.findProvider("PmAlpha"));
    EXPECT_EQ(nullptr, manager.findProvider("PmDelta"));
    EXPECT_TRUE(log.has("Skipping file " + inst.prgDir +
                        "\\Same_prg.xml, it is a duplicate of "
                        "an earlier provider that was loaded."))
        << log.all();
    EXPECT_TRUE(log.has("Failed to load configuration file: broken_packageprg.xml")) << log.all();
    WXNString dllDir;
    EXPECT_TRUE(QumoConfigManager::getInstance()->getString("extra", "DllDir", dllDir));
    EXPECT_EQ(packageLib, str(dllDir));
}

TEST(WexaProviderPluginManager, RefusesLibrariesOthersCanChange)
{
    pmtest::ServerLog log;
    Installation inst;
    Installation::copyPlugin("pmalpha", inst.libDir);
    Installation::copyPlugin("pmbeta", inst.libDir);
    ::chmod((inst.libDir + "/libpmbeta.so").c_str(), 0666);
    Installation::writeRegistration(inst.prgDir, "A_prg.xml", "PmAlpha", "pmalpha");
    Installation::writeRegistration(inst.prgDir, "B_prg.xml", "PmBeta", "pmbeta");

    WexaProviderPluginManager manager(WXNSmrPtr<IWexaRepository>(new Repository), inst.context);
    manager.initialize();
    EXPECT_NE(nullptr, manager.findProvider("PmAlpha"));
    EXPECT_EQ(nullptr, manager.findProvider("PmBeta"));
    EXPECT_TRUE(log.has("The Provider PmBeta could not be loaded: Failed to load " + inst.libDir +
                        "/pmbeta : " + inst.libDir +
                        "/libpmbeta.so is writable by others than its owner and root"))
        << log.all();
    EXPECT_EQ(-1, inst.indexOf("PmBeta entry ")) << inst.eventText();
}

TEST(WexaProviderPluginManager, StartFollowsDependenciesAndSkipsWhatCannotStart)
{
    pmtest::ServerLog log;
    Installation inst;
    for (const char* p : {"pmalpha", "pmbeta", "pmgamma", "pmdelta", "pmpersist"})
        Installation::copyPlugin(p, inst.libDir);
    const std::string& d = inst.prgDir;
    auto deps = [](std::initializer_list<const char*> names) {
        std::string body = " <Dependencies>";
        for (const char* n : names)
            body += std::string("<Provider Name=\"") + n + "\"/>";
        return body + "</Dependencies>\n";
    };
    // Alpha and Beta need each other; Gamma needs a provider nobody
    // registered; Delta needs Persistence (lower case), whose start-up fails.
    Installation::writeRegistration(d, "1_prg.xml", "PmAlpha", "pmalpha", deps({"PmBeta"}));
    Installation::writeRegistration(d, "2_prg.xml", "PmBeta", "pmbeta", deps({"PmAlpha"}));
    Installation::writeRegistration(d, "3_prg.xml", "PmGamma", "pmgamma", deps({"PmNobody"}));
    Installation::writeRegistration(d, "4_prg.xml", "PmDelta", "pmdelta",
                                    deps({"persistenceprovider"}));
    Installation::writeRegistration(d, "5_prg.xml", "PersistenceProvider", "pmpersist");
    ::setenv("PM_FAIL_PersistenceProvider_startup", "1", 1);

    WexaProviderPluginManager manager(WXNSmrPtr<IWexaRepository>(new Repository), inst.context);
    manager.initialize();
    manager.startProviders();
    for (const char* line :
         {"Could not start provider dependency PmAlpha due to a circular dependency.",
          "Skipping the start of Provider PmBeta",
          "Dependency pmnobody for provider PmGamma is not in the provider list.",
          "Could not start provider PmGamma because one of its dependencies could not be found "
          "or started.",
          "An exception occured starting the provider PersistenceProvider",
          "WexaBaseException detail: ",
          "Dependency persistenceprovider for provider PmDelta Could not be started."})
        EXPECT_TRUE(log.has(line)) << line << "\n" << log.all();
    EXPECT_GE(inst.indexOf("PersistenceProvider startup"), 0);
    for (const char* name : {"PmAlpha", "PmBeta", "PmGamma", "PmDelta", "PersistenceProvider"})
        EXPECT_FALSE(manager.getProviderInfo(name)->isStarted()) << name;
    for (const char* name : {"PmAlpha", "PmBeta", "PmGamma", "PmDelta"})
        EXPECT_EQ(-1, inst.indexOf(std::string(name) + " startup")) << name;
    // Nothing started: the later phases return at once and call nobody.
    manager.postStartProviders();
    manager.postStartupComplete();
    manager.shutdownProviders();
    for (const std::string& e : inst.events()) {
        EXPECT_EQ(std::string::npos, e.find("postStartup")) << e;
        EXPECT_EQ(std::string::npos, e.find("shutdown")) << e;
    }
}

TEST(WexaProviderPluginManager, ServerShuttingDownStopsTheStart)
{
    pmtest::ServerLog log;
    Installation inst;
    Installation::copyPlugin("pmalpha", inst.libDir);
    Installation::writeRegistration(inst.prgDir, "A_prg.xml", "PmAlpha", "pmalpha");
    WexaProviderPluginManager manager(WXNSmrPtr<IWexaRepository>(new Repository), inst.context);
    manager.initialize();
    inst.server.state = qumo::IQumoServer::SHUTTING_DOWN;
    manager.startProviders();
    EXPECT_TRUE(log.has("Aborting start of providers because QUMO is Shutting Down."));
    EXPECT_EQ(-1, inst.indexOf("PmAlpha startup"));
}

TEST(WexaProviderPluginManager, FailingPhasesRemoveTheProvider)
{
    pmtest::ServerLog log;
    Installation inst;
    for (const char* p : {"pmalpha", "pmbeta", "pmgamma"})
        Installation::copyPlugin(p, inst.libDir);
    Installation::writeRegistration(inst.prgDir, "A_prg.xml", "PmAlpha", "pmalpha");
    Installation::writeRegistration(inst.prgDir, "B_prg.xml", "PmBeta", "pmbeta");
    Installation::writeRegistration(inst.prgDir, "C_prg.xml", "PmGamma", "pmgamma");
    ::setenv("PM_FAIL_PmAlpha_postStartup", "1", 1);
    ::setenv("PM_FAIL_PmBeta_shutdown", "1", 1);
    ::setenv("PM_FAIL_PmGamma_postStartupIsComplete", "1", 1);
    WexaProviderPluginManager manager(WXNSmrPtr<IWexaRepository>(new Repository), inst.context);
    manager.initialize();
    manager.startProviders();
    manager.postStartProviders();
    EXPECT_TRUE(log.has("An exception occured post starting the provider PmAlpha"));
    EXPECT_EQ(nullptr, manager.getProviderInfo("PmAlpha")->getProvider());
    manager.postStartupComplete();
    EXPECT_EQ(-1, inst.indexOf("PmAlpha postStartupIsComplete"));
    EXPECT_TRUE(
        log.has("postStartupIsComplete phase failed for provider PmGamma. Attempting to "
                "continue. "));
    manager.shutdownProviders();
    EXPECT_TRUE(log.has("An WexaProviderException occured shutting down the provider PmBeta."));
    EXPECT_TRUE(
        log.has("The WexaProviderException for PmBeta contained the following "
                "information: \nWhere (TestProvider), Message (shutdown refused), Code (1)"))
        << log.all();
    EXPECT_EQ(-1, inst.indexOf("PmAlpha shutdown"));
    EXPECT_GE(inst.indexOf("PmGamma shutdown"), 0);
}

}  // namespace

namespace {

TEST(WexaProviderPluginManager, ServerFormAnswersProvidersThroughItsRepository)
{
    pmtest::ServerLog log;
    pmtest::Installation inst;
    pmtest::Installation::copyPlugin("pmalpha", inst.libDir);
    pmtest::Installation::writeRegistration(inst.prgDir, "A_prg.xml", "PmAlpha", "pmalpha");
    WXNSmrPtr<WexaProviderPluginManager> manager =
        WexaProviderPluginManager::createWexaProviderPluginManager(inst.context);
    EXPECT_EQ(manager.Get(), WexaProviderPluginManager::getWexaProviderPluginManager());
    manager->initialize();
    WXNSmrPtr<IWexaRepository> repository = manager->getRepository();
    ASSERT_FALSE(repository.IsNull());
    EXPECT_EQ(repository.Get(), inst.context->getCimomOperationInterface().Get());
    WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaObject> > > providers =
        repository->enumerateInstances("root/vantor/qumo", "Wexa_Provider");
    ASSERT_FALSE(providers.IsNull());
    EXPECT_EQ(1u, providers->entries());
}

}  // namespace

namespace {

// Polls a condition that another thread makes true; false after a minute.
template <class Condition>
bool eventually(Condition condition)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::yield();
    }
    return true;
}

// A request that needs a provider whose start has not ended waits for it
// while the server starts: it goes on once the provider has started, and
// is refused with the reason when the start fails, at the end of its bound
// or when the server begins to shut down. Outside the start it never waits.
TEST(WexaProviderPluginManager, ARequestWaitsForTheStartOfTheProvidersItNeeds)
{
    enum End { Release, Fail, Bound, Shutdown };
    struct Case {
        const char* name;
        qumo::IQumoServer::State state;
        End end;
        bool waits;
        std::string outcome;
        bool started;
    };
    const std::string refused = "1 The provider PmAlpha ";
    const Case cases[] = {
        {"before start-up", qumo::IQumoServer::INITIALIZING, Release, true, "served", true},
        {"during start-up", qumo::IQumoServer::STARTING, Release, true, "served", true},
        {"a start that fails", qumo::IQumoServer::STARTING, Fail, true,
         refused + "did not start: startup refused", false},
        {"past the bound", qumo::IQumoServer::STARTING, Bound, true,
         refused + "has not started within 250 ms; the server is still starting.", true},
        {"a shutdown", qumo::IQumoServer::STARTING, Shutdown, true,
         refused + "did not start: the server is shutting down.", true},
        {"a started server", qumo::IQumoServer::STARTED, Release, false, "served", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pmtest::ServerLog log;
        Installation inst;
        Installation::copyPlugin("pmalpha", inst.libDir);
        Installation::writeRegistration(inst.prgDir, "A_prg.xml", "PmAlpha", "pmalpha",
                                        AlphaClasses);
        const std::string fifo = inst.path("hold");
        ASSERT_EQ(0, ::mkfifo(fifo.c_str(), 0600));
        ::setenv("PM_HOLD_PmAlpha_startup", fifo.c_str(), 1);
        if (c.end == Fail)
            ::setenv("PM_FAIL_PmAlpha_startup", "1", 1);
        WexaProviderPluginManager manager(WXNSmrPtr<IWexaRepository>(new Repository),
                                          inst.context);
        manager.initialize();
        inst.server.state = c.state;
        std::thread starter([&] { manager.startProviders(); });
        ASSERT_TRUE(eventually([&] { return inst.indexOf("PmAlpha startup") >= 0; }));

        std::atomic<bool> answered(false);
        std::string outcome;
        std::thread request([&] {
            try {
                manager.awaitStarts(manager.locateProviders("root/test", "Pm_Alpha"),
                                    c.end == Bound ? std::chrono::milliseconds(250)
                                                   : WexaProviderPluginManager::startWaitBound);
                outcome = "served";
            } catch (const CIMOMException& e) {
                outcome = std::to_string(e.getCode()) + " " + str(e.getMessage());
            }
            answered = true;
        });
        const char* const waitLine = "PmAlpha: a request waits for the start-up to end";
        if (c.waits) {
            EXPECT_TRUE(eventually([&] { return log.has(waitLine); })) << log.all();
            if (c.end == Shutdown)
                manager.endStartWaits();
            if (c.end == Release || c.end == Fail) {
                EXPECT_FALSE(answered.load());
            }
        }
        if (c.end == Bound || c.end == Shutdown || !c.waits)
            request.join();
        // The start goes on.
        int fd = ::open(fifo.c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(1, ::write(fd, "x", 1));
        ::close(fd);
        starter.join();
        if (request.joinable())
            request.join();
        ::unsetenv("PM_HOLD_PmAlpha_startup");
        ::unsetenv("PM_FAIL_PmAlpha_startup");

        EXPECT_EQ(c.outcome, outcome);
        EXPECT_EQ(c.waits, log.has(waitLine)) << log.all();
        EXPECT_EQ(c.started, manager.getProviderInfo("PmAlpha")->isStarted());
        manager.shutdownProviders();
    }
}

}  // namespace
