// Subscriptions whose filter names a class path go to the class's bridge
// providers: the class-path syntax, the checks before any provider is
// called, the provider answers, the undo of a partial registration and
// the manager's hand-over. The providers are doubles loaded through real
// registration files from the test provider library.
#include <gtest/gtest.h>
#include <dlfcn.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "CClientIndicationManager.h"
#include "CWexaType.h"
#include "CWexaValue.h"
#include "ClientSubscriberTestSupport.h"
#include "NonNativeRegistrationHandler.h"
#include "QumoConfigManager.h"
#include "TestContextHandler.h"
#include "WexaBaseException.h"
#include "WexaProviderPluginManager.h"
#include "../../../ProviderUtilities/test/WxnForwardingProvider.h"
#include "../../../WexaUtilities/test/wxn_test_util.h"

namespace {

using cstest::Filter;
using cstest::makeFilter;
using cstest::names;

const char* const NS = "root/test";

class BridgeProvider : public ForwardingProvider {
public:
    enum Answer { True, NotBoolean, False, Throw };
    explicit BridgeProvider(const char* name) : name(name) {}

    WXNValue registerObserver(WXNInstanceName, WXNSmrPtr<IWexaSubscriber>,
                              IWexaIndication::IndicationType, WXNSmrPtr<IWexaSubscriptionFilter>,
                              WXNTransaction) override
    {
        calls.push_back("register");
        return answerFor(registerAnswer);
    }
    WXNValue deregisterObserver(WXNInstanceName, WXNSmrPtr<IWexaSubscriber>,
                                IWexaIndication::IndicationType, WXNSmrPtr<IWexaSubscriptionFilter>,
                                WXNTransaction) override
    {
        calls.push_back("deregister");
        return answerFor(deregisterAnswer);
    }

    void reset()
    {
        calls.clear();
        registerAnswer = deregisterAnswer = True;
    }

    std::string name;
    std::vector<std::string> calls;
    Answer registerAnswer = True;
    Answer deregisterAnswer = True;

private:
    static WXNValue answerFor(Answer answer)
    {
        switch (answer) {
        case NotBoolean:
            return WXNValue(new CWexaValue(WXNString("true")));
        case False:
            return WXNValue(new CWexaValue(false, CWexaType::boolean));
        case Throw:
            throw WexaBaseException("test", "bridge", "bridge", "bridge failed", 1);
        default:
            return WXNValue(new CWexaValue(true, CWexaType::boolean));
        }
    }
};

std::string buildDir()
{
    const char* build = getenv("QUMO_BUILD_DIR");
    if (build != nullptr && *build != '\0')
        return build;
    char exe[4096];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0)
        return ".";
    std::string dir(exe, static_cast<size_t>(n));
    dir.erase(dir.find_last_of('/'));
    return dir + "/..";
}

// Providers, library, registrations and the manager, kept for the process.
struct World {
    BridgeProvider one{"TirsaProvider:One"};
    BridgeProvider two{"tirsaprovider:Two"};
    BridgeProvider plain{"Plain"};
    WexaProviderPluginManager* manager = nullptr;
    std::string loadFailure;

    World()
    {
        TestContextHandler::install();
        const std::string libDir = buildDir() + "/lib";
        void* library = dlopen((libDir + "/libcitestprovider.so").c_str(), RTLD_NOW | RTLD_GLOBAL);
        if (library == nullptr) {
            loadFailure = dlerror();
            return;
        }
        typedef void (*Install)(const char*, qumo::IProvider*);
        Install install = reinterpret_cast<Install>(dlsym(library, "cit_install_provider"));
        for (BridgeProvider* p : {&one, &two, &plain})
            install(p->name.c_str(), p);
        char pattern[] = "/tmp/ci_bridge_XXXXXX";
        const std::string dir = mkdtemp(pattern);
        struct Registration {
            const char* file;
            const char* name;
            std::vector<const char*> classes;
        };
        const Registration registrations[] = {
            {"a_one_prg.xml", "TirsaProvider:One", {"Test_Bridge"}},
            {"b_two_prg.xml", "tirsaprovider:Two", {"Test_Bridge"}},
            {"c_plain_prg.xml", "Plain", {"Test_Bridge", "Test_Plain"}},
        };
        for (const Registration& r : registrations) {
            std::ofstream out(dir + "/" + r.file);
            out << "<WexaProvider>\n  <Name Value=\"" << r.name << "\"/>\n  <NAMESPACE Value=\""
                << NS << "\"/>\n  <Vendor Value=\"Qumo tests\"/>\n"
                << "  <PROTOCOLINTERFACE Value=\"CIM\"/>\n  <APIMAPPING Value=\"Native\"/>\n"
                << "  <Type Value=\"Instance\"/>\n  <Location Value=\"citestprovider\"/>\n"
                << "  <ClassList>\n";
            for (const char* c : r.classes)
                out << "    <Class Name=\"" << c << "\"/>\n";
            out << "  </ClassList>\n</WexaProvider>\n";
        }
        QumoConfigManager* config = QumoConfigManager::getInstance();
        config->setString("PluginManager", "PrgDir", dir.c_str());
        config->setString("PluginManager", "PluginDir", libDir.c_str());
        config->setString(QumoConfigManager::category_QUMO, "ProviderWorkAreaBase", dir.c_str());
        manager = new WexaProviderPluginManager(WXNSmrPtr<IWexaRepository>());
        try {
            manager->initialize();
        } catch (...) {
            loadFailure = "initialize failed";
        }
        for (const Registration& r : registrations)
            std::remove((dir + "/" + r.file).c_str());
        rmdir(dir.c_str());
    }
};

World& world()
{
    static World* w = new World();
    return *w;
}

class NonNativeRegistrationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        cstest::serverLog();
        ASSERT_TRUE(w.loadFailure.empty()) << w.loadFailure;
        for (BridgeProvider* p : {&w.one, &w.two, &w.plain})
            p->reset();
        cstest::serverLog().take();
    }

    static NonNativeRegistrationHandler handler(int type, const std::vector<const char*>& items,
                                                bool withSubscriber = true)
    {
        Filter filter(new CWexaSubscriptionFilter());
        for (const char* item : items)
            filter->addFilter(item);
        return NonNativeRegistrationHandler(
            cstest::classPath("Test_Bridge"), static_cast<IWexaIndication::IndicationType>(type),
            filter,
            withSubscriber ? WXNSmrPtr<IWexaSubscriber>(new cstest::RecordingSubscriber())
                           : WXNSmrPtr<IWexaSubscriber>());
    }

    World& w = world();
};

TEST(NonNativeRegistrationMatch, ClassPathSyntax)
{
    struct Case {
        const char* item;
        bool match;
        const char* nameSpace;
    };
    const Case cases[] = {
        {"root/test:Sample_Class2", true, "root/test"},
        {"_ns/a1:_C", true, "_ns/a1"},
        {"/root:C", true, "/root"},
        {"Name", false, ""},
        {":Class", false, ""},
        {"ns:", false, ""},
        {"ns:1Class", false, ""},
        {"ns:Cl/ass", false, ""},
        {"ns:Cl:ass", false, ""},
        {"1ns:Class", false, ""},
        {"ns-x:Class", false, ""},
        {"ns:Cla ss", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        Filter filter(new CWexaSubscriptionFilter());
        filter->addFilter(c.item);
        NonNativeRegistrationHandler h(cstest::classPath("X"), IWexaIndication::IndicationChange,
                                       filter, WXNSmrPtr<IWexaSubscriber>());
        h.setMatch();
        EXPECT_EQ(c.match, h.getMatch());
    }
    Filter empty(new CWexaSubscriptionFilter());
    for (const Filter& f : {Filter(), empty}) {
        NonNativeRegistrationHandler h(cstest::classPath("X"), IWexaIndication::IndicationChange, f,
                                       WXNSmrPtr<IWexaSubscriber>());
        cstest::serverLog().take();
        EXPECT_FALSE(h.registerObserver(true)) << "not a class path: the manager's own";
        EXPECT_TRUE(h.getError().isNull());
        EXPECT_TRUE(cstest::serverLog().take().empty()) << "nothing logged";
    }
}

TEST_F(NonNativeRegistrationTest, RefusedBeforeAnyProviderIsCalled)
{
    struct Case {
        const char* name;
        int type;
        std::vector<const char*> items;
        bool withSubscriber;
        std::string error;
    };
    const Case cases[] = {
        {"addition", 2, {"root/test:Test_Bridge"}, true, "Unsupported indication type"},
        {"change and creation", 9, {"root/test:Test_Bridge"}, true, "Unsupported indication type"},
        {"creation with a second item", 8, {"root/test:Test_Bridge", "Name"}, true,
         "Unexpected number of filters (2) for indication type"},
        {"null subscriber", 1, {"root/test:Test_Bridge", "Name"}, false, "Null callback"},
        {"unknown class", 1, {"root/test:Test_Unknown"}, true,
         "Could not locate any provider owning classpath \"root/test:Test_Unknown\""},
        {"unknown namespace", 16, {"root/none:Test_Bridge"}, true,
         "Could not locate any provider owning classpath \"root/none:Test_Bridge\""},
        {"no bridge provider", 1, {"root/test:Test_Plain"}, true,
         "Could not locate non-native provider(s) with given classpath"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NonNativeRegistrationHandler h = handler(c.type, c.items, c.withSubscriber);
        EXPECT_FALSE(h.registerObserver(false));
        EXPECT_EQ(c.error, wxntest::str(h.getError()));
        std::vector<std::string> lines = cstest::serverLog().take();
        ASSERT_EQ(1u, lines.size());
        EXPECT_NE(std::string::npos, lines[0].find("NonNativeRegistrationHandler::registerObserver|"));
        EXPECT_NE(std::string::npos,
                  lines[0].find("An error occurred while calling "
                                "NonNativeRegistrationHandler::registerObserver detail: " +
                                c.error + " instanceName: "));
    }
    EXPECT_TRUE(w.one.calls.empty());
    EXPECT_TRUE(w.plain.calls.empty());
}

TEST_F(NonNativeRegistrationTest, EveryBridgeProviderIsCalledWhateverTheCaseOfItsPrefix)
{
    NonNativeRegistrationHandler h = handler(1, {"root/test:Test_Bridge", "Name"});
    EXPECT_TRUE(h.registerObserver(true));
    EXPECT_EQ((std::vector<std::string>{"register"}), w.one.calls);
    EXPECT_EQ((std::vector<std::string>{"register"}), w.two.calls);
    EXPECT_TRUE(w.plain.calls.empty()) << "not a bridge provider";
    EXPECT_TRUE(handler(16, {"root/test:Test_Bridge"}).deregisterObserver(true));
    EXPECT_EQ((std::vector<std::string>{"register", "deregister"}), w.one.calls);
}

TEST_F(NonNativeRegistrationTest, APartialFailureIsRaisedAndUndone)
{
    struct Case {
        BridgeProvider::Answer answer;
        const char* result;
    };
    for (const Case& c : {Case{BridgeProvider::NotBoolean, "failure"},
                          Case{BridgeProvider::False, "failure"},
                          Case{BridgeProvider::Throw, "exception"}}) {
        SCOPED_TRACE(c.result);
        w.one.reset();
        w.two.reset();
        w.two.registerAnswer = c.answer;
        NonNativeRegistrationHandler h = handler(8, {"root/test:Test_Bridge"});
        try {
            h.registerObserver(true);
            ADD_FAILURE() << "the caller must hear of the failure";
        } catch (const WexaBaseException& e) {
            EXPECT_EQ(1, e.getCode());
            EXPECT_NE(std::string::npos,
                      wxntest::str(e.getMessage())
                          .find(std::string(" provider.registerObserver for provider "
                                            "tirsaprovider:Two returned ") +
                                c.result + " instanceName: "));
            EXPECT_NE(std::string::npos,
                      wxntest::str(e.getMessage()).find(" indicationType: 8. classPath: "
                                                        "root/test:Test_Bridge"));
        }
        EXPECT_EQ((std::vector<std::string>{"register", "deregister"}), w.one.calls)
            << "the provider that took it lets it go again";
    }
    // A failed withdrawal names the withdrawal.
    w.one.reset();
    w.two.reset();
    w.one.deregisterAnswer = BridgeProvider::False;
    NonNativeRegistrationHandler h = handler(1, {"root/test:Test_Bridge"});
    EXPECT_FALSE(h.deregisterObserver(false));
    EXPECT_EQ(" provider.deregisterObserver for provider TirsaProvider:One returned failure",
              wxntest::str(h.getError()));
    EXPECT_EQ((std::vector<std::string>{"deregister"}), w.two.calls) << "the others are still called";
}

TEST_F(NonNativeRegistrationTest, TheManagerHandsClassPathsOverAndRaisesTheirFailures)
{
    CClientIndicationManager manager;
    WXNSmrPtr<IWexaSubscriber> subscriber(new cstest::RecordingSubscriber());
    Filter filter = makeFilter(names({"root/test:Test_Bridge", "Name"}));
    EXPECT_TRUE(manager.subscribe(cstest::classPath("Test_Bridge"), subscriber,
                                  IWexaIndication::IndicationChange, filter, false));
    EXPECT_EQ((std::vector<std::string>{"register"}), w.one.calls);
    EXPECT_EQ(0u, manager.countSubscriptions(cstest::classPath("Test_Bridge"), subscriber, false))
        << "not tabled";
    EXPECT_TRUE(manager.unsubscribe(cstest::classPath("Test_Bridge"), subscriber,
                                    IWexaIndication::IndicationChange, filter, false));
    EXPECT_EQ((std::vector<std::string>{"register", "deregister"}), w.one.calls);

    try {
        manager.subscribe(cstest::classPath("Test_Bridge"), subscriber,
                          IWexaIndication::IndicationAddition,
                          makeFilter(names({"root/test:Test_Bridge"})), false);
        FAIL() << "a refused class path is raised to the caller";
    } catch (const WexaBaseException& e) {
        EXPECT_EQ(1, e.getCode());
    }
    std::ostringstream page;
    manager.dump(page);
    EXPECT_EQ(std::string::npos, page.str().find("Test_Bridge")) << page.str();
}

}  // namespace
