// The front-end plug-in manager: adapters loaded in the order of the
// settings, the first willing adapter chosen, and each failing item logged
// while the others load. The manager, its adapters and the settings live
// for the whole process and are never reset, so each case runs in a child
// of its own.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "FrontEndPluginManager.h"
#include "FrontEndTestSupport.h"
#include "QumoConfigManager.h"
#include "WXNHTTPRequest.h"
#include "wxn_fresh_process.h"

namespace {

const std::string LOAD_SOURCE = "FrontEndPluginManager|";

std::string chosen(const char* uri)
{
    WXNHTTPRequest request("HTTP/1.1", uri, "POST");
    FrontEndPluginManager::AdapterPtr adapter =
        FrontEndPluginManager::getInstance()->getPlugin(request);
    return adapter.IsNull() ? "none" : std::string(adapter->getProtocol().data());
}

std::vector<std::string> protocols()
{
    std::vector<std::string> out;
    WXNSmrPtr<FrontEndPluginManager::AdapterList> list =
        FrontEndPluginManager::getInstance()->getPluginList();
    WXNValSlistIterator<FrontEndPluginManager::AdapterPtr> it(*list);
    while (it())
        out.push_back(it.key()->getProtocol().data());
    return out;
}

void load(const char* list)
{
    QumoConfigManager* settings = QumoConfigManager::getInstance();
    settings->setString("FrontEndPluginManager", "PluginDir", "/plugins");
    settings->setString("FrontEndPluginManager", "PluginList", list);
    fetest::UnusedContext context;
    FrontEndPluginManager::getInstance()->loadPlugins(context);
}

TEST(FrontEndPluginManager, LoadsInListOrderAndTheFirstWillingAdapterWins)
{
    wxn_test::inFreshProcess([] {
        fetest::RecordingLog& log = fetest::serverLog();
        load("fepmadaptera,fepmadapterb");
        EXPECT_EQ((std::vector<std::string>{"a", "b"}), protocols());
        const std::vector<std::string> lines = log.take();
        EXPECT_TRUE(fetest::hasLine(
            lines, LOAD_SOURCE + "3|Successfully loaded Protocol Adapter from fepmadaptera"));
        EXPECT_TRUE(fetest::hasLine(
            lines, LOAD_SOURCE + "3|Successfully loaded Protocol Adapter from fepmadapterb"));

        const struct {
            const char* uri;
            const char* adapter;
        } cases[] = {{"/both/x", "a"}, {"/a", "a"}, {"/b/y", "b"}, {"/other", "none"}};
        for (const auto& c : cases)
            EXPECT_EQ(c.adapter, chosen(c.uri)) << c.uri;
    });
}

TEST(FrontEndPluginManager, FailingItemsAreLoggedAndTheOthersLoad)
{
    wxn_test::inFreshProcess([] {
        fetest::RecordingLog& log = fetest::serverLog();
        load(
            "fepmadaptera,FEPMADAPTERA, fepmadapterb,fepmadapterb.so,libfepmadapterb,fepmnoentry,"
            "fepmnull,");
        // The extension is dropped, so "fepmadapterb.so" is the library b.
        EXPECT_EQ((std::vector<std::string>{"a", "b"}), protocols());

        const std::vector<std::string> lines = log.take();
        const std::string failed = LOAD_SOURCE + "1|Loading of Protocol Adapter from ";
        const char* const expected[] = {
            "FrontEndPluginManager|1|Loading of Protocol Adapter from FEPMADAPTERA failed. Reason: "
            "This shared library is alrady loaded",
            "FrontEndPluginManager|3|Successfully loaded Protocol Adapter from fepmadapterb.so",
            "CIMOM|1|Could not obtain /plugins/fepmnoentry",
            "FrontEndPluginManager|1|Loading of Protocol Adapter from fepmnoentry failed. Reason: "
            "could not obtain the IWexaProtocolAdapter object from the dll.",
            "CIMOM|1|Could not retrieve plugin object /plugins/fepmnull",
            "FrontEndPluginManager|1|Loading of Protocol Adapter from fepmnull failed. Reason: "
            "could not obtain the IWexaProtocolAdapter object from the dll.",
        };
        for (const char* line : expected)
            EXPECT_TRUE(fetest::hasLine(lines, line)) << line;

        // Untrimmed, doubly prefixed and empty items fail with the loader's text.
        for (const std::string item : {" fepmadapterb", "libfepmadapterb", ""}) {
            const std::string prefix = failed + item + " failed. Reason: ";
            bool found = false;
            for (const std::string& line : lines)
                found = found || (line.compare(0, prefix.size(), prefix) == 0 &&
                                  line.size() > prefix.size());
            EXPECT_TRUE(found) << "'" << item << "'";
        }
    });
}

TEST(FrontEndPluginManager, MissingSettingsLoadNothing)
{
    wxn_test::inFreshProcess([] {
        fetest::RecordingLog& log = fetest::serverLog();
        QumoConfigManager* settings = QumoConfigManager::getInstance();
        fetest::UnusedContext context;
        FrontEndPluginManager::getInstance()->loadPlugins(context);
        settings->setString("FrontEndPluginManager", "PluginDir", "/plugins");
        FrontEndPluginManager::getInstance()->loadPlugins(context);

        const std::vector<std::string> lines = log.take();
        EXPECT_TRUE(fetest::hasLine(
            lines, LOAD_SOURCE + "1|Could not get config setting FrontEndPluginManager:PluginDir"));
        EXPECT_TRUE(fetest::hasLine(lines, LOAD_SOURCE +
                                               "2|Could not find config setting "
                                               "FrontEndPluginManager:PluginList. No protocol "
                                               "adapters loaded"));
        EXPECT_TRUE(protocols().empty());
        EXPECT_EQ("none", chosen("/both"));
    });
}

// From the kernel's list of mappings, not the loader's: the loader's list
// may be read only under a lock of its own, which a load ahead holds.
bool mapped(const std::string& file)
{
    std::ifstream maps("/proc/self/maps");
    const std::string suffix = "/" + file;
    for (std::string line; std::getline(maps, line);)
        if (line.size() >= suffix.size() &&
            line.compare(line.size() - suffix.size(), suffix.size(), suffix) == 0)
            return true;
    return false;
}

// Libraries loaded ahead, on a thread of their own, give the same adapters
// and the same log lines, in the same order, as a load without them; the
// load ahead logs nothing itself.
TEST(FrontEndPluginManager, LibrariesLoadedAheadGiveTheSameAdaptersAndLines)
{
    for (const bool ahead : {false, true}) {
        SCOPED_TRACE(ahead ? "loaded ahead" : "not loaded ahead");
        wxn_test::inFreshProcess([ahead] {
            fetest::RecordingLog& log = fetest::serverLog();
            QumoConfigManager* settings = QumoConfigManager::getInstance();
            settings->setString("FrontEndPluginManager", "PluginDir", "/plugins");
            settings->setString("FrontEndPluginManager", "PluginList",
                                "fepmadaptera,fepmnoentry,fepmnull,fepmabsent,fepmadapterb");
            if (ahead) {
                FrontEndPluginManager::getInstance()->loadAhead();
                const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
                while (!mapped("libfepmadapterb.so") && std::chrono::steady_clock::now() < deadline)
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                EXPECT_TRUE(mapped("libfepmadaptera.so"));
                EXPECT_TRUE(mapped("libfepmadapterb.so"));
                EXPECT_TRUE(log.take().empty());
            }
            fetest::UnusedContext context;
            FrontEndPluginManager::getInstance()->loadPlugins(context);
            EXPECT_EQ((std::vector<std::string>{"a", "b"}), protocols());
            EXPECT_EQ("a", chosen("/a"));
            EXPECT_EQ("b", chosen("/b/y"));
            // The adapters keep their libraries, and a library without an
            // adapter stays as the loader left it.
            EXPECT_TRUE(mapped("libfepmadaptera.so"));
            EXPECT_TRUE(mapped("libfepmadapterb.so"));
            EXPECT_TRUE(mapped("libfepmnoentry.so"));

            std::vector<std::string> lines = log.take();
            const std::string absent =
                "FrontEndPluginManager|1|Loading of Protocol Adapter from fepmabsent failed. Reason: ";
            ASSERT_EQ(7u, lines.size());
            // The loader's own text, whatever it says.
            EXPECT_EQ(absent, lines[5].substr(0, absent.size()));
            EXPECT_GT(lines[5].size(), absent.size());
            lines[5] = absent;
            const std::vector<std::string> expected = {
                "FrontEndPluginManager|3|Successfully loaded Protocol Adapter from fepmadaptera",
                "CIMOM|1|Could not obtain /plugins/fepmnoentry",
                "FrontEndPluginManager|1|Loading of Protocol Adapter from fepmnoentry failed. "
                "Reason: could not obtain the IWexaProtocolAdapter object from the dll.",
                "CIMOM|1|Could not retrieve plugin object /plugins/fepmnull",
                "FrontEndPluginManager|1|Loading of Protocol Adapter from fepmnull failed. "
                "Reason: could not obtain the IWexaProtocolAdapter object from the dll.",
                absent,
                "FrontEndPluginManager|3|Successfully loaded Protocol Adapter from fepmadapterb",
            };
            EXPECT_EQ(expected, lines);
        });
    }
}

}  // namespace
