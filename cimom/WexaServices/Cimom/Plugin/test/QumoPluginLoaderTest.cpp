// The plug-in loader: loading by setting, the bare library name, the
// messages on standard output, the server shutdown with exit code 1 when no
// context manager can be had, the security manager that may be missing and
// is then tried again, and one load only when first callers race. The
// loader keeps its plug-ins for the life of the process, so cases that load
// run in a child.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <iostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "FileTransaction.h"
#include "IQumoContextUtilities.h"
#include "IQumoSharedStore.h"
#include "QumoConfigManager.h"
#include "QumoFreshProcess.h"
#include "QumoPluginLoader.h"
#include "QumoSecurityManager.h"
#include "SecurityException.h"
#include "TestContextHandler.h"
#include "WexaBaseException.h"

namespace {

struct ChildResult {
    int exitCode;  // -1 when ended by a signal
    std::string out;
};

// Runs body in a fresh process with standard output on a file; the
// process exits 0 when body returns.
ChildResult runChild(const std::function<void()>& body)
{
    const qumo_test::FreshEnd end = qumo_test::runInFreshProcess(
        [&] {
            body();
            return 0;
        },
        true);
    return {end.exitCode, end.out};
}

std::string str(const WXNString& s) { return std::string(s.buffer() ? s.buffer() : "", s.length()); }

void setPluginName(const char* name)
{
    QumoConfigManager::getInstance()->setString("QumoContextManager", "PluginName", name);
}

void setSecurityPluginName(const char* name)
{
    QumoConfigManager::getInstance()->setString("Security", "PluginName", name);
}

// A function of a test security plug-in variant, found through the
// platform as the loader finds the entry (the same loaded library).
template <class F>
F securityPluginFn(const char* library, const char* name)
{
    dv_lhandle_t handle = nullptr;
    if (dv_si_library_nload(library, nullptr, &handle) != 0)
        std::abort();
    void* sym = dv_si_lib_entry(handle, name);
    if (sym == nullptr)
        std::abort();
    return reinterpret_cast<F>(sym);
}

unsigned int securityEntryCalls(const char* library)
{
    return securityPluginFn<unsigned int (*)()>(library, "tsp_entry_calls")();
}

// Runs call on n threads released together; the distinct results.
template <class T>
std::set<T*> raceFirstCalls(unsigned int n, const std::function<T*()>& call)
{
    std::atomic<unsigned int> ready(0);
    std::atomic<bool> go(false);
    std::vector<T*> got(n, nullptr);
    std::vector<std::thread> threads;
    for (unsigned int i = 0; i < n; ++i) {
        threads.emplace_back([&, i] {
            ++ready;
            while (!go.load())
                std::this_thread::yield();
            got[i] = call();
        });
    }
    while (ready.load() != n)
        std::this_thread::yield();
    go = true;
    for (std::thread& t : threads)
        t.join();
    return std::set<T*>(got.begin(), got.end());
}

const char* const LOADED = "-I- Successfully loaded QumoContextManager plugin: ";
const char* const SEC_LOADED = "-I- Successfully loaded Security plugin: ";
const char* const SEC_MISSING = "-I- Could not initialize the security manager.\n";
const char* const FATAL = "-E- Could not initialize the platform specific context manager. \n";

}  // namespace

TEST(WxnQumoPluginLoader, LoadsTheConfiguredContextManagerOnce)
{
    ChildResult r = runChild([] {
        TestContextHandler::install();
        qumo::QumoPluginLoader* loader = qumo::QumoPluginLoader::getQumoPluginLoader();
        if (loader == nullptr || loader != qumo::QumoPluginLoader::getQumoPluginLoader())
            _exit(10);
        WXNSmrPtr<qumo::IQumoContextManager> first = loader->getContextManager();
        WXNSmrPtr<qumo::IQumoContextManager> second = loader->getContextManager();
        if (first.Get() == nullptr || first.Get() != second.Get())
            _exit(11);
        WXNString name;
        first->getPluginName(name);
        if (str(name) != "Test ContextManager Plugin")
            _exit(12);
        // The object the entry made is the one the steering functions see.
        TestContextHandler::setSPID(5);
        if (first->getContextUtilities()->GetSPID() != 5 || first->getSharedStore() == nullptr)
            _exit(13);
    });
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, std::string(LOADED) + "testcontexthandler\n");
}

TEST(WxnQumoPluginLoader, DirectoryAndExtensionAreDropped)
{
    for (const char* name : {"some/dir/testcontexthandler", "testcontexthandler.so",
                             "/opt/x/testcontexthandler.so"}) {
        ChildResult r = runChild([name] {
            setPluginName(name);
            if (qumo::QumoPluginLoader::getQumoPluginLoader()->getContextManager().Get() == nullptr)
                _exit(10);
        });
        EXPECT_EQ(r.exitCode, 0) << name;
        EXPECT_EQ(r.out, std::string(LOADED) + name + "\n") << name;
    }
}

TEST(WxnQumoPluginLoader, WithoutContextManagerTheServerShutsDown)
{
    struct {
        const char* setting;  // null: no setting at all
        std::string out;
    } cases[] = {
        {nullptr, "-W- Could not get config setting QumoContextManager:PluginName\n" + std::string(FATAL)},
        {"wxnnosuchcontexthandler", FATAL},
        {"testcontexthandlernoentry",
         "-E- Could not obtain testcontexthandlernoentry hook method: getQumoContextManager\n" +
             std::string(FATAL)},
        {"testcontexthandlernull", FATAL},
        {"testcontexthandlerthrows",
         "-E- Exception occured while loading: testcontexthandlerthrows. context handler refuses "
         "to start\n" + std::string(FATAL)},
    };
    for (const auto& c : cases) {
        const char* setting = c.setting;
        ChildResult r = runChild([setting] {
            if (setting != nullptr)
                setPluginName(setting);
            qumo::QumoPluginLoader::getQumoPluginLoader()->getContextManager();
            _exit(20);  // not reached
        });
        const char* what = setting ? setting : "(no setting)";
        EXPECT_EQ(r.exitCode, 1) << what;
        EXPECT_EQ(r.out, c.out) << what;
    }
}

TEST(WxnQumoPluginLoader, LoadingByNameFillsTheReason)
{
    qumo::QumoPluginLoader* loader = qumo::QumoPluginLoader::getQumoPluginLoader();
    WXNString reason;
    WXNString missing("wxnnosuchcontexthandler");
    EXPECT_EQ(loader->loadPlugin(missing, qumo::QumoPluginLoader::CONTEXT_MANAGER, reason), nullptr);
    EXPECT_NE(str(reason).find("libwxnnosuchcontexthandler.so"), std::string::npos) << str(reason);

    WXNString nullEntry("testcontexthandlernull");
    reason = "";
    EXPECT_EQ(loader->loadPlugin(nullEntry, qumo::QumoPluginLoader::CONTEXT_MANAGER, reason), nullptr);
    EXPECT_EQ(str(reason), "ERROR: could not obtain the QumoContextManager plugin from the dll.");

    WXNString throwing("testcontexthandlerthrows");
    reason = "";
    try {
        loader->loadPlugin(throwing, qumo::QumoPluginLoader::CONTEXT_MANAGER, reason);
        ADD_FAILURE() << "no exception";
    } catch (const WexaBaseException& e) {
        EXPECT_EQ(e.getCode(), 6);
    }
    EXPECT_EQ(str(reason),
              "Exception occured while loading: testcontexthandlerthrows. context handler refuses to start");
}

TEST(WxnQumoPluginLoader, SharedStoreMakesPlainFileTransactions)
{
    ChildResult r = runChild([] {
        TestContextHandler::install();
        qumo::IQumoSharedStore* store =
            qumo::QumoPluginLoader::getQumoPluginLoader()->getContextManager()->getSharedStore();
        FileTransaction* t = store->createSharedStoreTransaction("/d/t.tmp", "/d/target");
        if (t == nullptr || TestContextHandler::transactionsCreated() != 1)
            _exit(10);
        delete t;
    });
    EXPECT_EQ(r.exitCode, 0);
}

TEST(WxnQumoPluginLoader, FirstCallersRacingLoadTheContextManagerOnce)
{
    ChildResult r = runChild([] {
        TestContextHandler::install();
        TestContextHandler::setEntryDelayMs(100);
        qumo::QumoPluginLoader* loader = qumo::QumoPluginLoader::getQumoPluginLoader();
        std::set<qumo::IQumoContextManager*> got = raceFirstCalls<qumo::IQumoContextManager>(
            8, [loader] { return loader->getContextManager().Get(); });
        if (got.size() != 1 || *got.begin() == nullptr)
            _exit(10);
        if (TestContextHandler::entryCalls() != 1)
            _exit(11);
    });
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, std::string(LOADED) + "testcontexthandler\n");
}

// Ended by the server's shutdown, the context manager is handed out no
// more: a late first call loads nothing and, the process being at its end
// already, does not end it either.
TEST(WxnQumoPluginLoader, AnEndedContextManagerIsNullNeitherLoadedNorFatal)
{
    for (bool loadedFirst : {true, false}) {
        ChildResult r = runChild([loadedFirst] {
            TestContextHandler::install();
            qumo::QumoPluginLoader* loader = qumo::QumoPluginLoader::getQumoPluginLoader();
            if (loadedFirst && loader->getContextManager().IsNull())
                _exit(10);
            loader->endContextManager(false);
            if (!loader->getContextManager().IsNull() ||
                qumo::QumoPluginLoader::configuredContextUtilities() != nullptr)
                _exit(11);
            if (TestContextHandler::entryCalls() != (loadedFirst ? 1u : 0u))
                _exit(12);
        });
        EXPECT_EQ(r.exitCode, 0) << loadedFirst;
        EXPECT_EQ(r.out, loadedFirst ? std::string(LOADED) + "testcontexthandler\n" : "")
            << loadedFirst;
    }
}

TEST(WxnQumoPluginLoader, LoadsTheConfiguredSecurityManagerOnce)
{
    for (const char* name : {"testsecurityplugin", "lib/dir/testsecurityplugin.so"}) {
        ChildResult r = runChild([name] {
            setSecurityPluginName(name);
            qumo::QumoPluginLoader* loader = qumo::QumoPluginLoader::getQumoPluginLoader();
            WXNSmrPtr<qumo::security::ISecurityManager> first = loader->getSecurityManager();
            WXNSmrPtr<qumo::security::ISecurityManager> second =
                qumo::security::QumoSecurityManager::getSecurityManager();
            if (first.Get() == nullptr || first.Get() != second.Get())
                _exit(10);
            WXNString pluginName;
            first->getPluginName(pluginName);
            if (str(pluginName) != "Test Security Plugin")
                _exit(11);
            if (securityEntryCalls("testsecurityplugin") != 1)
                _exit(12);
            // The services the plug-in offers are reached through the manager.
            if (first->getAuthenticator().IsNull() || !first->getGSSConfigurationManager().IsNull())
                _exit(13);
        });
        EXPECT_EQ(r.exitCode, 0) << name;
        EXPECT_EQ(r.out, std::string(SEC_LOADED) + name + "\n") << name;
    }
}

TEST(WxnQumoPluginLoader, AMissingSecurityManagerIsNullAndTriedAgain)
{
    struct {
        const char* setting;  // null: no setting at all
        std::string once;     // what one call prints
        const char* library;  // variant whose entry calls are counted
        unsigned int calls;   // its count after two tries
    } cases[] = {
        {nullptr, "-W- Could not get config setting Security:PluginName\n" + std::string(SEC_MISSING), nullptr, 0},
        {"wxnnosuchsecurityplugin", SEC_MISSING, nullptr, 0},
        {"testsecuritypluginnoentry",
         "-E- Could not obtain testsecuritypluginnoentry hook method: getQumoSecurityManager\n" +
             std::string(SEC_MISSING),
         nullptr, 0},
        // The library stays loaded after an entry that answers null ...
        {"testsecuritypluginnull", SEC_MISSING, "testsecuritypluginnull", 2},
        // ... and is unloaded after one that throws, so its count starts again.
        {"testsecuritypluginthrows",
         "-E- Exception occured while loading: testsecuritypluginthrows. security plug-in refuses to start\n" +
             std::string(SEC_MISSING),
         "testsecuritypluginthrows", 0},
        {"testsecuritypluginthrowsunknown",
         "-E- An Unknown exception occured loading: testsecuritypluginthrowsunknown\n" + std::string(SEC_MISSING),
         "testsecuritypluginthrowsunknown", 0},
    };
    for (const auto& c : cases) {
        const char* setting = c.setting;
        const char* library = c.library;
        unsigned int calls = c.calls;
        ChildResult r = runChild([setting, library, calls] {
            if (setting != nullptr)
                setSecurityPluginName(setting);
            qumo::QumoPluginLoader* loader = qumo::QumoPluginLoader::getQumoPluginLoader();
            if (!loader->getSecurityManager().IsNull())
                _exit(10);
            if (!qumo::security::QumoSecurityManager::getSecurityManager().IsNull())
                _exit(11);
            if (library != nullptr && securityEntryCalls(library) != calls)
                _exit(12);
        });
        const char* what = setting ? setting : "(no setting)";
        EXPECT_EQ(r.exitCode, 0) << what;
        EXPECT_EQ(r.out, c.once + c.once) << what;
    }
}

TEST(WxnQumoPluginLoader, FirstCallersRacingLoadTheSecurityManagerOnce)
{
    ChildResult r = runChild([] {
        setSecurityPluginName("testsecurityplugin");
        securityPluginFn<void (*)(unsigned int)>("testsecurityplugin", "tsp_set_entry_delay_ms")(100);
        std::set<qumo::security::ISecurityManager*> got = raceFirstCalls<qumo::security::ISecurityManager>(
            8, [] { return qumo::security::QumoSecurityManager::getSecurityManager().Get(); });
        if (got.size() != 1 || *got.begin() == nullptr)
            _exit(10);
        if (securityEntryCalls("testsecurityplugin") != 1)
            _exit(11);
    });
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, std::string(SEC_LOADED) + "testsecurityplugin\n");
}

TEST(WxnQumoPluginLoader, SecurityExceptionsOfTheEntryPassThroughLoadingByName)
{
    qumo::QumoPluginLoader* loader = qumo::QumoPluginLoader::getQumoPluginLoader();
    WXNString reason;
    WXNString throwing("testsecuritypluginthrows");
    try {
        loader->loadPlugin(throwing, qumo::QumoPluginLoader::SECURITY_MANAGER, reason);
        ADD_FAILURE() << "no exception";
    } catch (const qumo::security::AccessDeniedException& e) {
        EXPECT_EQ(e.getCode(), 2);
    }
    EXPECT_EQ(str(reason),
              "Exception occured while loading: testsecuritypluginthrows. security plug-in refuses to start");

    WXNString nullEntry("testsecuritypluginnull");
    reason = "";
    EXPECT_EQ(loader->loadPlugin(nullEntry, qumo::QumoPluginLoader::SECURITY_MANAGER, reason), nullptr);
    EXPECT_EQ(str(reason), "ERROR: could not obtain the Security plugin from the dll.");
}
