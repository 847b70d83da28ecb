// QumoConfigManager: typed getters and their conversions, in-memory
// categories, the platform fallback, "$" references, the base directories,
// and concurrent readers and writers. The manager is process-wide, so every
// test uses categories of its own.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "ConfigInMemoryMap.h"
#include "QumoConfigManager.h"
#include "QumoXMLNode.h"

namespace {

std::string str(const WXNString& s)
{
    return std::string(s.data(), s.length());
}

QumoConfigManager& mgr()
{
    return *QumoConfigManager::getInstance();
}

// Counts the calls the manager makes into a category.
class CountingMap : public IConfigMap
{
public:
    explicit CountingMap(const char* name) : saves(0), selectiveSaves(0), lastSet(0)
    {
        _categoryName = name;
    }
    bool load() override { return true; }
    bool save() override
    {
        ++saves;
        return false;
    }
    bool save(const WXNValMap<WXNString, bool>* properties) override
    {
        ++selectiveSaves;
        lastSet = properties;
        return true;
    }
    bool get(WXNString name, WXNSmrPtr<ConfigValue>& value) override
    {
        return _map.find(name, value);
    }
    bool set(WXNString name, WXNSmrPtr<ConfigValue> value) override
    {
        return _map.insert(name, value);
    }
    std::atomic<int> saves;
    int selectiveSaves;
    const WXNValMap<WXNString, bool>* lastSet;
};

class FallbackSource : public IPlatformConfigManager
{
public:
    FallbackSource() : IPlatformConfigManager(*QumoConfigManager::getInstance()), calls(0) {}
    bool get(WXNString category, WXNString name, WXNSmrPtr<ConfigValue>& value) override
    {
        ++calls;
        if (str(category) == "PlatformOnly" && str(name) == "Answer") {
            value = new ConfigValue(uint32_t(42));
            return true;
        }
        return false;
    }
    int calls;
};

TEST(WxnQumoConfigManager, InstanceIsSingle)
{
    EXPECT_EQ(QumoConfigManager::getInstance(), QumoConfigManager::getInstance());
    EXPECT_EQ("QUMO", str(QumoConfigManager::category_QUMO));
    EXPECT_EQ("BaseDir", str(QumoConfigManager::property_BaseDir));
    EXPECT_EQ("CimomDir", str(QumoConfigManager::property_CimomDir));
    EXPECT_EQ("CommonDir", str(QumoConfigManager::property_CommonDir));
}

TEST(WxnQumoConfigManager, GettersConvertByStoredKind)
{
    const WXNString cat("GetterKinds");
    ASSERT_TRUE(mgr().setSint32(cat, "minusOne", -1));
    ASSERT_TRUE(mgr().setUint32(cat, "big", 3000000000u));
    ASSERT_TRUE(mgr().setString(cat, "text", "true"));
    ASSERT_TRUE(mgr().setBool(cat, "flag", true));
    ASSERT_TRUE(mgr().setBool(cat, "off", false));

    uint32_t u = 7;
    EXPECT_TRUE(mgr().getUint32(cat, "minusOne", u));
    EXPECT_EQ(4294967295u, u);
    int32_t s = 7;
    EXPECT_TRUE(mgr().getSint32(cat, "big", s));
    EXPECT_EQ(static_cast<int32_t>(3000000000u), s);
    EXPECT_LT(s, 0);

    WXNString text;
    EXPECT_TRUE(mgr().getString(cat, "minusOne", text));
    EXPECT_EQ("-1", str(text));
    EXPECT_TRUE(mgr().getString(cat, "big", text));
    EXPECT_EQ("3000000000", str(text));
    EXPECT_TRUE(mgr().getString(cat, "flag", text));
    EXPECT_EQ("true", str(text));
    EXPECT_TRUE(mgr().getString(cat, "off", text));
    EXPECT_EQ("false", str(text));

    bool b = true;
    EXPECT_TRUE(mgr().getBool(cat, "off", b));
    EXPECT_FALSE(b);

    // Refused kinds leave the default in place.
    b = false;
    EXPECT_FALSE(mgr().getBool(cat, "text", b));
    EXPECT_FALSE(b);
    b = true;
    EXPECT_FALSE(mgr().getBool(cat, "big", b));
    EXPECT_TRUE(b);
    u = 5;
    EXPECT_FALSE(mgr().getUint32(cat, "text", u));
    EXPECT_FALSE(mgr().getUint32(cat, "flag", u));
    EXPECT_EQ(5u, u);
    s = 5;
    EXPECT_FALSE(mgr().getSint32(cat, "text", s));
    EXPECT_EQ(5, s);
    WXNSmrPtr<qumo::xml::INode> node;
    EXPECT_FALSE(mgr().getXMLNode(cat, "text", node));
    EXPECT_TRUE(node.IsNull());

    // Missing settings and categories.
    text = "default";
    EXPECT_FALSE(mgr().getString(cat, "missing", text));
    EXPECT_FALSE(mgr().getString("NoSuchCategory", "text", text));
    EXPECT_EQ("default", str(text));
}

TEST(WxnQumoConfigManager, XmlNodeSettingsReadOnlyAsNodes)
{
    WXNSmrPtr<CountingMap> holder(new CountingMap("NodeCategory"));
    WXNSmrPtr<IConfigMap> map;
    CopySmrPtr(map, holder);
    WXNSmrPtr<qumo::xml::INode> node(new qumo::xml::QumoXMLNode(WXNString("QumoSetting")));
    map->set("Ports", WXNSmrPtr<ConfigValue>(new ConfigValue(node)));
    mgr().add("NodeCategory", map);

    WXNSmrPtr<qumo::xml::INode> got;
    EXPECT_TRUE(mgr().getXMLNode("NodeCategory", "Ports", got));
    EXPECT_EQ(node.Get(), got.Get());
    WXNString text("untouched");
    EXPECT_FALSE(mgr().getString("NodeCategory", "Ports", text));
    EXPECT_EQ("untouched", str(text));
    EXPECT_EQ(QumoConfigManager::XML_NODE, mgr().getPropertyType("NodeCategory", "Ports"));
}

TEST(WxnQumoConfigManager, PropertyTypes)
{
    const WXNString cat("TypeCategory");
    mgr().setUint32(cat, "u", 1);
    mgr().setSint32(cat, "s", 1);
    mgr().setString(cat, "t", "1");
    mgr().setBool(cat, "b", true);
    EXPECT_EQ(QumoConfigManager::UINT, mgr().getPropertyType(cat, "u"));
    EXPECT_EQ(QumoConfigManager::SINT, mgr().getPropertyType(cat, "s"));
    EXPECT_EQ(QumoConfigManager::STRING, mgr().getPropertyType(cat, "t"));
    EXPECT_EQ(QumoConfigManager::BOOL, mgr().getPropertyType(cat, "b"));
    EXPECT_EQ(5, static_cast<int>(mgr().getPropertyType(cat, "missing")));
    EXPECT_EQ(QumoConfigManager::UNKNOWN, mgr().getPropertyType("NoSuchTypeCategory", "u"));

    // A setter replaces the value and its kind.
    mgr().setString(cat, "u", "now text");
    EXPECT_EQ(QumoConfigManager::STRING, mgr().getPropertyType(cat, "u"));
}

TEST(WxnQumoConfigManager, NamesAreCaseSensitive)
{
    mgr().setString("Security", "CaseKey", "upper");
    mgr().setString("security", "CaseKey", "lower");
    WXNString v;
    EXPECT_TRUE(mgr().getString("Security", "CaseKey", v));
    EXPECT_EQ("upper", str(v));
    EXPECT_TRUE(mgr().getString("security", "CaseKey", v));
    EXPECT_EQ("lower", str(v));
    EXPECT_FALSE(mgr().getString("SECURITY", "CaseKey", v));
    EXPECT_FALSE(mgr().getString("Security", "casekey", v));
}

TEST(WxnQumoConfigManager, SetterCreatesInMemoryCategoryThatSavesNothing)
{
    static int run = 0;
    const WXNString cat(("MemoryOnly" + std::to_string(run++)).c_str());
    EXPECT_FALSE(mgr().save(cat));
    EXPECT_TRUE(mgr().setString(cat, "key", "value"));
    WXNString v;
    EXPECT_TRUE(mgr().getString(cat, "key", v));
    EXPECT_EQ("value", str(v));
    EXPECT_TRUE(mgr().save(cat));
    WXNValMap<WXNString, bool> set(hashKeyWXNString, 150);
    set.insert("key", true);
    EXPECT_TRUE(mgr().save(cat, &set));
    EXPECT_TRUE(mgr().save(cat, nullptr));
    EXPECT_FALSE(mgr().save("NoSuchSaveCategory", &set));
}

TEST(WxnQumoConfigManager, AddReplacesAndSavesReachCategories)
{
    WXNSmrPtr<CountingMap> first(new CountingMap("Replaced"));
    WXNSmrPtr<CountingMap> second(new CountingMap("Replaced"));
    WXNSmrPtr<IConfigMap> a, b;
    CopySmrPtr(a, first);
    CopySmrPtr(b, second);
    a->set("k", WXNSmrPtr<ConfigValue>(new ConfigValue("first")));
    b->set("k", WXNSmrPtr<ConfigValue>(new ConfigValue("second")));
    EXPECT_TRUE(mgr().add("Replaced", a));
    EXPECT_TRUE(mgr().add("Replaced", b));
    WXNString v;
    EXPECT_TRUE(mgr().getString("Replaced", "k", v));
    EXPECT_EQ("second", str(v));

    // The category's result passes through; the whole save ignores it.
    EXPECT_FALSE(mgr().save("Replaced"));
    EXPECT_EQ(1, second->saves.load());
    WXNValMap<WXNString, bool> set(hashKeyWXNString, 150);
    EXPECT_TRUE(mgr().save("Replaced", &set));
    EXPECT_EQ(&set, second->lastSet);
    EXPECT_TRUE(mgr().save());
    EXPECT_EQ(2, second->saves.load());
    EXPECT_EQ(0, first->saves.load());

    // A setter goes to the registered category, not a new in-memory one.
    EXPECT_TRUE(mgr().setUint32("Replaced", "n", 3));
    WXNSmrPtr<ConfigValue> stored;
    EXPECT_TRUE(second->get("n", stored));
}

TEST(WxnQumoConfigManager, PlatformSourceOnlyForUnknownCategories)
{
    static FallbackSource source;
    mgr().addPlatformConfigManager(&source);
    uint32_t u = 0;
    EXPECT_TRUE(mgr().getUint32("PlatformOnly", "Answer", u));
    EXPECT_EQ(42u, u);
    int before = source.calls;
    EXPECT_FALSE(mgr().getUint32("PlatformOnly", "Other", u));
    EXPECT_EQ(before + 1, source.calls);

    // A setting missing from a known category is not looked for elsewhere.
    mgr().setString("KnownToManager", "x", "1");
    before = source.calls;
    EXPECT_FALSE(mgr().getUint32("KnownToManager", "Answer", u));
    EXPECT_EQ(before, source.calls);
    EXPECT_EQ(QumoConfigManager::UINT, mgr().getPropertyType("PlatformOnly", "Answer"));
    mgr().addPlatformConfigManager(nullptr);
    EXPECT_FALSE(mgr().getUint32("PlatformOnly", "Answer", u));
}

TEST(WxnQumoConfigManager, EnvironmentReferences)
{
    ASSERT_EQ(0, setenv("WXN_CONFIG_TEST_VAR", "/from/env", 1));
    unsetenv("WXN_CONFIG_TEST_UNSET");
    ASSERT_EQ(0, setenv("WXN_CONFIG_TEST_CHAIN", "$WXN_CONFIG_TEST_VAR", 1));
    const WXNString cat("EnvCategory");
    struct Case {
        const char* stored;
        const char* expected;
    } cases[] = {
        {"$WXN_CONFIG_TEST_VAR", "/from/env"},
        {"$", "$"},
        {"$WXN_CONFIG_TEST_UNSET", ""},
        {"prefix$WXN_CONFIG_TEST_VAR", "prefix$WXN_CONFIG_TEST_VAR"},
        {"$WXN_CONFIG_TEST_CHAIN", "$WXN_CONFIG_TEST_VAR"},
        {"plain", "plain"},
    };
    for (const Case& c : cases) {
        mgr().setString(cat, "Ref", c.stored);
        EXPECT_EQ(c.expected, str(QumoConfigManager::getProperty("Ref", cat))) << c.stored;
    }
    // Setting name first, category second.
    EXPECT_EQ("", str(QumoConfigManager::getProperty(cat, "Ref")));
    EXPECT_EQ("", str(QumoConfigManager::getProperty("Missing", cat)));
    mgr().setUint32(cat, "Number", 12);
    EXPECT_EQ("12", str(QumoConfigManager::getProperty("Number", cat)));
}

TEST(WxnQumoConfigManager, BaseDirectories)
{
    const WXNString qumo("QUMO");
    mgr().setString(qumo, "BaseDir", "/opt/server");
    mgr().setString(qumo, "CimomDir", "cimom/");
    mgr().setString(qumo, "CommonDir", "common");
    EXPECT_EQ("/opt/server/", str(QumoConfigManager::getPropertyBaseDir()));
    EXPECT_EQ("/opt/server/cimom/", str(QumoConfigManager::getPropertyCimomDir()));
    EXPECT_EQ("/opt/server/common", str(QumoConfigManager::getPropertyCommonDir()));

    struct Case {
        const char* in;
        const char* out;
    } cases[] = {{"logs", "/opt/server/logs"}, {"/var/log", "/var/log"}, {"", ""}};
    for (const Case& c : cases) {
        WXNString path(c.in);
        QumoConfigManager::cvtToAbsolutePath(path);
        EXPECT_EQ(c.out, str(path)) << c.in;
    }

    mgr().setString(qumo, "BaseDir", "/opt/other/");
    EXPECT_EQ("/opt/other/", str(QumoConfigManager::getPropertyBaseDir()));

    ASSERT_EQ(0, setenv("WXN_CONFIG_TEST_BASE", "/env/base", 1));
    mgr().setString(qumo, "BaseDir", "$WXN_CONFIG_TEST_BASE");
    EXPECT_EQ("/env/base/common", str(QumoConfigManager::getPropertyCommonDir()));

    mgr().setString(qumo, "BaseDir", "");
    EXPECT_EQ("", str(QumoConfigManager::getPropertyBaseDir()));
    EXPECT_EQ("common", str(QumoConfigManager::getPropertyCommonDir()));
    WXNString rel("logs");
    QumoConfigManager::cvtToAbsolutePath(rel);
    EXPECT_EQ("logs", str(rel));
}

// A relative BaseDir is taken under the run directory, the one above the
// settings directory, so that a copied run directory runs on itself.
TEST(WxnQumoConfigManager, ARelativeBaseDirIsUnderTheRunDirectory)
{
    const char* before = std::getenv("PELK_QUMO_DIR_CONFIG");
    const std::string kept = before != nullptr ? before : "";
    const WXNString qumo("QUMO");
    // settings directory -> run directory
    const struct {
        const char* config;
        const char* run;
    } runs[] = {{"/srv/run2/config", "/srv/run2"}, {"/srv/run2/config//", "/srv/run2"},
                {"/config", "/"},                  {"config", ""}};
    for (const auto& r : runs) {
        ASSERT_EQ(0, setenv("PELK_QUMO_DIR_CONFIG", r.config, 1));
        EXPECT_EQ(r.run, str(QumoConfigManager::getRunDirectory())) << r.config;
    }
    ASSERT_EQ(0, setenv("PELK_QUMO_DIR_CONFIG", "/srv/run2/config", 1));
    // BaseDir -> base directory
    const struct {
        const char* baseDir;
        const char* base;
    } bases[] = {{".", "/srv/run2/"},
                 {"./", "/srv/run2/"},
                 {"base", "/srv/run2/base/"},
                 {"./base/", "/srv/run2/base/"},
                 {"/srv/run", "/srv/run/"},
                 {"", ""}};
    for (const auto& b : bases) {
        mgr().setString(qumo, "BaseDir", b.baseDir);
        EXPECT_EQ(b.base, str(QumoConfigManager::getPropertyBaseDir())) << b.baseDir;
    }
    mgr().setString(qumo, "BaseDir", ".");
    WXNString logs("logs");
    QumoConfigManager::cvtToAbsolutePath(logs);
    EXPECT_EQ("/srv/run2/logs", str(logs));
    ASSERT_EQ(0, setenv("PELK_QUMO_DIR_CONFIG", "/config", 1));
    EXPECT_EQ("/", str(QumoConfigManager::getPropertyBaseDir()));
    // Without an absolute settings directory it stays as it is.
    unsetenv("PELK_QUMO_DIR_CONFIG");
    EXPECT_EQ("./", str(QumoConfigManager::getPropertyBaseDir()));
    if (before != nullptr)
        setenv("PELK_QUMO_DIR_CONFIG", kept.c_str(), 1);
    mgr().setString(qumo, "BaseDir", "");
}

// Many threads create the same new category at once: every setting must
// land in the one category that stays registered.
TEST(WxnQumoConfigManager, ConcurrentFirstSetsShareOneCategory)
{
    const int threads = 8;
    const int perThread = 50;
    for (int round = 0; round < 5; ++round) {
        std::string cat = "RaceCategory" + std::to_string(round);
        std::atomic<bool> go(false);
        std::vector<std::thread> pool;
        for (int t = 0; t < threads; ++t) {
            pool.emplace_back([&, t] {
                while (!go.load())
                    std::this_thread::yield();
                for (int i = 0; i < perThread; ++i) {
                    std::string name = "t" + std::to_string(t) + "_" + std::to_string(i);
                    mgr().setSint32(cat.c_str(), name.c_str(), t * 1000 + i);
                }
            });
        }
        go = true;
        for (std::thread& th : pool)
            th.join();
        for (int t = 0; t < threads; ++t) {
            for (int i = 0; i < perThread; ++i) {
                std::string name = "t" + std::to_string(t) + "_" + std::to_string(i);
                int32_t v = -1;
                ASSERT_TRUE(mgr().getSint32(cat.c_str(), name.c_str(), v)) << cat << " " << name;
                EXPECT_EQ(t * 1000 + i, v);
            }
        }
    }
}

// Readers see either the old or the new value, never a torn or missing one,
// while writers replace values, register categories and save.
TEST(WxnQumoConfigManager, ConcurrentReadersAndWriters)
{
    const WXNString cat("Concurrent");
    for (int i = 0; i < 20; ++i)
        mgr().setString(cat, std::to_string(i).c_str(), ("v" + std::to_string(i * 2)).c_str());

    std::atomic<bool> stop(false);
    std::atomic<long> reads(0);
    std::atomic<int> bad(0);
    std::vector<std::thread> pool;
    for (int r = 0; r < 6; ++r) {
        pool.emplace_back([&, r] {
            int i = r;
            while (!stop.load()) {
                i = (i + 1) % 20;
                WXNString v;
                if (!mgr().getString(cat, std::to_string(i).c_str(), v)) {
                    ++bad;
                    continue;
                }
                // Values are "v<n>" with n even (string) or plain even numbers.
                std::string s = str(v);
                if (!s.empty() && s[0] == 'v')
                    s = s.substr(1);
                if (s.empty() || std::atoi(s.c_str()) % 2 != 0)
                    ++bad;
                uint32_t n = 0;
                mgr().getUint32(cat, std::to_string(i).c_str(), n);
                if (n % 2 != 0)
                    ++bad;
                ++reads;
            }
        });
    }
    for (int w = 0; w < 3; ++w) {
        pool.emplace_back([&, w] {
            for (int round = 0; round < 300; ++round) {
                int i = (round * 7 + w) % 20;
                if (round % 2 == 0)
                    mgr().setUint32(cat, std::to_string(i).c_str(), uint32_t(round * 2));
                else
                    mgr().setString(cat, std::to_string(i).c_str(),
                                    ("v" + std::to_string(round * 2)).c_str());
                WXNSmrPtr<IConfigMap> extra(new ConfigInMemoryMap("ConcurrentExtra"));
                mgr().add("ConcurrentExtra", extra);
                mgr().save();
            }
        });
    }
    for (size_t i = 6; i < pool.size(); ++i)
        pool[i].join();
    stop = true;
    for (size_t i = 0; i < 6; ++i)
        pool[i].join();
    EXPECT_EQ(0, bad.load());
    EXPECT_GT(reads.load(), 0);
}

} // namespace
