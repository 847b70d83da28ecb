// Settings files: reading every form of QumoSetting, the full save and the
// selective save against golden files, the replace-by-rename writes, and the
// directory loader.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "ConfigDirectoryLoader.h"
#include "ConfigFileMap.h"
#include "ConfigValueException.h"
#include "KnownSettings.h"
#include "QumoConfigManager.h"
#include "WXNXMLError.h"
#include "wxn_test_util.h"

namespace {

std::string str(const WXNString& s)
{
    return std::string(s.data(), s.length());
}

std::string fixtureDir()
{
    const char* build = std::getenv("QUMO_BUILD_DIR");
    std::string base = build ? build : ".";
    return base + "/source/cimom/WexaServices/WexaUtilities/test/fixtures/config";
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path.c_str(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path.c_str(), std::ios::binary | std::ios::trunc);
    out << text;
}

bool exists(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

std::set<std::string> listDir(const std::string& dir)
{
    std::set<std::string> names;
    DIR* d = ::opendir(dir.c_str());
    if (d == nullptr)
        return names;
    while (struct dirent* e = ::readdir(d)) {
        std::string n = e->d_name;
        if (n != "." && n != "..")
            names.insert(n);
    }
    ::closedir(d);
    return names;
}

class WxnConfigFileMap : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_FALSE(dir.empty()); }

    // Copies a fixture into the test's own directory.
    std::string copyFixture(const std::string& rel, const std::string& name)
    {
        std::string text = readFile(fixtureDir() + "/" + rel);
        EXPECT_FALSE(text.empty()) << "fixture " << rel;
        writeFile(dir + "/" + name, text);
        return dir + "/" + name;
    }

    wxntest::TempDir tmp;
    std::string dir = tmp.path();
};

WXNSmrPtr<ConfigValue> lookup(ConfigFileMap& map, const char* name)
{
    WXNSmrPtr<ConfigValue> v;
    map.get(name, v);
    return v;
}

void setValue(ConfigFileMap& map, const char* name, ConfigValue* value)
{
    map.set(name, WXNSmrPtr<ConfigValue>(value));
}

TEST_F(WxnConfigFileMap, LoadsEveryFormOfSetting)
{
    copyFixture("load/Sample_settings.xml", "Sample_settings.xml");
    ConfigFileMap map(dir.c_str(), "Sample_settings.xml");
    EXPECT_EQ("Sample", str(map.getCategoryName()));
    ASSERT_TRUE(map.load(true));
    EXPECT_FALSE(map.isModified());

    struct Case {
        const char* name;
        const char* type;
        const char* text;
    } cases[] = {
        {"Port", "uint32", "42"},          {"Plus", "uint32", "7"},
        {"MinInt", "sint32", "-2147483648"}, {"MaxUInt", "uint32", "4294967295"},
        {"BoolTrue", "boolean", "true"},   {"BoolFalse", "boolean", "false"},
        {"LeafXml", "string", "plain"},    {"Lower", "string", "low"},
        {"NoType", "string", "text"},      {"NoValue", "string", ""},
        {"Dup", "uint32", "2"},            {"Text", "string", ""},
        {"Amp", "string", "a & \"b\" <c>"},
    };
    for (const Case& c : cases) {
        WXNSmrPtr<ConfigValue> v = lookup(map, c.name);
        ASSERT_FALSE(v.IsNull()) << c.name;
        EXPECT_EQ(c.type, str(v->getType())) << c.name;
        EXPECT_EQ(c.text, str(v->getAsString())) << c.name;
    }
    for (const char* absent : {"Nested", "Ignored", "port", "3"})
        EXPECT_TRUE(lookup(map, absent).IsNull()) << absent;

    // A setting with child elements is the element itself, whatever its Type.
    WXNSmrPtr<ConfigValue> tree = lookup(map, "Tree");
    ASSERT_FALSE(tree.IsNull());
    EXPECT_EQ(ConfigValue::XML_NODE, tree->getValueType());
    WXNSmrPtr<qumo::xml::INode> node = tree->getAsXMLNode();
    EXPECT_TRUE(node->getName().equalsIgnoreCase("QumoSetting"));
    EXPECT_EQ(2u, node->numberOfChildren());
    WXNSmrPtr<qumo::xml::INode> port;
    ASSERT_TRUE(node->findChild("port", port));
    WXNSmrPtr<qumo::xml::IProperty> number;
    ASSERT_TRUE(port->findProperty("NUMBER", number));
    EXPECT_EQ("5988", str(number->getValue()));
}

TEST_F(WxnConfigFileMap, NumberTexts)
{
    struct Case {
        const char* type;
        const char* value;
        bool valid;
        const char* stored;
    } cases[] = {
        {"uint32", " 42", true, "42"},      {"uint32", "42 ", false, ""},
        {"uint32", "0x2A", false, ""},      {"uint32", "-1", false, ""},
        {"uint32", "-0", false, ""},        {"uint32", "4294967296", false, ""},
        {"uint32", "99999999999999999999", false, ""},
        {"uint32", "+7", true, "7"},        {"uint32", "007", true, "7"},
        {"uint32", "", false, ""},          {"uint32", "+", false, ""},
        {"UINT32", "4294967295", true, "4294967295"},
        {"sint32", "-2147483648", true, "-2147483648"},
        {"sint32", "2147483648", false, ""}, {"sint32", "-2147483649", false, ""},
        {"sint32", "+2147483647", true, "2147483647"},
        {"sint32", "", false, ""},          {"sint32", "- 1", false, ""},
        {"sint32", "12abc", false, ""},     {"Sint32", " -5", true, "-5"},
    };
    int n = 0;
    for (const Case& c : cases) {
        std::string file = "N" + std::to_string(n++) + "_settings.xml";
        writeFile(dir + "/" + file, std::string("<QumoSettings><QumoSetting Name=\"v\" Type=\"") +
                                        c.type + "\" Value=\"" + c.value +
                                        "\"/></QumoSettings>");
        std::string label = std::string(c.type) + " '" + c.value + "'";

        ConfigFileMap lenient(dir.c_str(), file.c_str());
        EXPECT_TRUE(lenient.load()) << label;
        WXNSmrPtr<ConfigValue> v = lookup(lenient, "v");
        EXPECT_EQ(c.valid, !v.IsNull()) << label;
        if (c.valid && !v.IsNull()) {
            EXPECT_EQ(c.stored, str(v->getAsString())) << label;
        }

        ConfigFileMap strict(dir.c_str(), file.c_str());
        EXPECT_EQ(c.valid, strict.load(true)) << label;
    }
}

TEST_F(WxnConfigFileMap, StrictLoadStopsAtInvalidNumberKeepingEarlierSettings)
{
    writeFile(dir + "/S_settings.xml",
              "<QumoSettings>"
              "<QumoSetting Name=\"a\" Type=\"uint32\" Value=\"1\"/>"
              "<QumoSetting Name=\"b\" Type=\"uint32\" Value=\"x\"/>"
              "<QumoSetting Name=\"c\" Type=\"uint32\" Value=\"3\"/>"
              "</QumoSettings>");
    ConfigFileMap strict(dir.c_str(), "S_settings.xml");
    EXPECT_FALSE(strict.load(true));
    EXPECT_FALSE(lookup(strict, "a").IsNull());
    EXPECT_TRUE(lookup(strict, "c").IsNull());

    ConfigFileMap lenient(dir.c_str(), "S_settings.xml");
    EXPECT_TRUE(lenient.load(false));
    EXPECT_TRUE(lookup(lenient, "b").IsNull());
    EXPECT_FALSE(lookup(lenient, "c").IsNull());
}

TEST_F(WxnConfigFileMap, BadXmlAndMissingFiles)
{
    writeFile(dir + "/Bad_settings.xml", "<QumoSettings><QumoSetting Name=\"a\"");
    ConfigFileMap lenient(dir.c_str(), "Bad_settings.xml");
    EXPECT_FALSE(lenient.load());
    ConfigFileMap strict(dir.c_str(), "Bad_settings.xml");
    EXPECT_THROW(strict.load(true), WXNXMLError);

    ConfigFileMap missing(dir.c_str(), "Missing_settings.xml");
    EXPECT_FALSE(missing.load(false));
    EXPECT_FALSE(missing.load(true));
}

TEST_F(WxnConfigFileMap, CategoryIsFileNameUpToFirstUnderscore)
{
    struct Case {
        const char* file;
        const char* category;
    } cases[] = {{"Security_settings.xml", "Security"},
                 {"Security_old_settings.xml", "Security"},
                 {"_settings.xml", ""},
                 {"plain.xml", "plain.xml"}};
    for (const Case& c : cases)
        EXPECT_EQ(c.category, str(ConfigFileMap("d", c.file).getCategoryName())) << c.file;
}

TEST_F(WxnConfigFileMap, FullSaveMatchesGoldenFileAndLoadsBack)
{
    std::string path = copyFixture("save/Full_settings.xml", "Full_settings.xml");
    ConfigFileMap map(dir.c_str(), "Full_settings.xml");
    ASSERT_TRUE(map.load(true));
    setValue(map, "Enabled", new ConfigValue(true));
    setValue(map, "Quote", new ConfigValue("say \"hi\" & bye"));
    setValue(map, "HttpsPort", new ConfigValue(uint32_t(5989)));
    EXPECT_TRUE(map.isModified());

    ASSERT_TRUE(map.save());
    EXPECT_FALSE(map.isModified());
    EXPECT_EQ(readFile(fixtureDir() + "/save/Full_settings.golden"), readFile(path));
    EXPECT_EQ(std::set<std::string>{"Full_settings.xml"}, listDir(dir));

    ConfigFileMap again(dir.c_str(), "Full_settings.xml");
    ASSERT_TRUE(again.load(true));
    EXPECT_EQ("say \"hi\" & bye", str(lookup(again, "Quote")->getAsString()));
    EXPECT_EQ("Qumo <server>", str(lookup(again, "Banner")->getAsString()));
    EXPECT_EQ(-5, lookup(again, "Offset")->getAsSInt());
    EXPECT_TRUE(lookup(again, "Enabled")->getAsBool());
}

TEST_F(WxnConfigFileMap, FullSaveOfUnmodifiedCategoryTouchesNothing)
{
    std::string path = copyFixture("save/Full_settings.xml", "Full_settings.xml");
    std::string before = readFile(path);
    ConfigFileMap map(dir.c_str(), "Full_settings.xml");
    ASSERT_TRUE(map.load());
    ::unlink(path.c_str());
    EXPECT_TRUE(map.save());
    EXPECT_FALSE(exists(path));

    writeFile(path, before);
    setValue(map, "HttpPort", new ConfigValue(uint32_t(1)));
    map.setModified(false);
    EXPECT_TRUE(map.save());
    EXPECT_EQ(before, readFile(path));
}

TEST_F(WxnConfigFileMap, FullSaveWithXmlNodeSettingThrowsBeforeWriting)
{
    std::string path = copyFixture("load/Sample_settings.xml", "Sample_settings.xml");
    std::string before = readFile(path);
    ConfigFileMap map(dir.c_str(), "Sample_settings.xml");
    ASSERT_TRUE(map.load());
    setValue(map, "Port", new ConfigValue(uint32_t(1)));
    EXPECT_THROW(map.save(), ConfigValueException);
    EXPECT_TRUE(map.isModified());
    EXPECT_EQ(before, readFile(path));
    EXPECT_EQ(std::set<std::string>{"Sample_settings.xml"}, listDir(dir));
}

TEST_F(WxnConfigFileMap, SavesKeepTheFileMode)
{
    std::string path = copyFixture("save/Full_settings.xml", "Full_settings.xml");
    ASSERT_EQ(0, ::chmod(path.c_str(), 0640));
    ConfigFileMap map(dir.c_str(), "Full_settings.xml");
    ASSERT_TRUE(map.load());
    setValue(map, "HttpPort", new ConfigValue(uint32_t(1)));
    ASSERT_TRUE(map.save());
    struct stat st;
    ASSERT_EQ(0, ::stat(path.c_str(), &st));
    EXPECT_EQ(0640u, st.st_mode & 07777);

    ASSERT_EQ(0, ::chmod(path.c_str(), 0604));
    ASSERT_TRUE(map.save(nullptr));
    ASSERT_EQ(0, ::stat(path.c_str(), &st));
    EXPECT_EQ(0604u, st.st_mode & 07777);
}

// A write that fails half-way (the file-size limit stands in for a full
// disk) must leave the old file whole and no temporary behind.
TEST_F(WxnConfigFileMap, FailedWriteLeavesOldFile)
{
    std::string path = copyFixture("save/Full_settings.xml", "Full_settings.xml");
    std::string before = readFile(path);
    ConfigFileMap map(dir.c_str(), "Full_settings.xml");
    ASSERT_TRUE(map.load());
    setValue(map, "HttpPort", new ConfigValue(uint32_t(1)));

    struct rlimit old;
    ASSERT_EQ(0, ::getrlimit(RLIMIT_FSIZE, &old));
    void (*oldHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 20;
    ASSERT_EQ(0, ::setrlimit(RLIMIT_FSIZE, &small));
    bool full = map.save();
    bool selective = map.save(nullptr);
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(full);
    EXPECT_FALSE(selective);
    EXPECT_TRUE(map.isModified());
    EXPECT_EQ(before, readFile(path));
    EXPECT_EQ(std::set<std::string>{"Full_settings.xml"}, listDir(dir));

    EXPECT_TRUE(map.save());
    EXPECT_NE(before, readFile(path));
}

TEST_F(WxnConfigFileMap, SelectiveSaveMatchesGoldenFile)
{
    std::string path = copyFixture("selective/Dyn_settings.xml", "Dyn_settings.xml");
    ConfigFileMap map(dir.c_str(), "Dyn_settings.xml");
    ASSERT_TRUE(map.load(true));
    setValue(map, "x", new ConfigValue(uint32_t(77)));
    setValue(map, "y", new ConfigValue("new <value>"));
    setValue(map, "z", new ConfigValue(int32_t(-3)));
    setValue(map, "w", new ConfigValue("6"));

    WXNValMap<WXNString, bool> set(hashKeyWXNString, 150);
    set.insert("x", true);
    set.insert("z", true);
    set.insert("y", false);
    ASSERT_TRUE(map.save(&set));
    EXPECT_EQ(readFile(fixtureDir() + "/selective/Dyn_settings.golden"), readFile(path));
    EXPECT_TRUE(map.isModified());
    EXPECT_EQ(std::set<std::string>{"Dyn_settings.xml"}, listDir(dir));

    ConfigFileMap again(dir.c_str(), "Dyn_settings.xml");
    ASSERT_TRUE(again.load(true));
    EXPECT_EQ(77u, lookup(again, "x")->getAsUInt());
    EXPECT_EQ(-3, lookup(again, "z")->getAsSInt());
    EXPECT_EQ("old & kept", str(lookup(again, "y")->getAsString()));
}

TEST_F(WxnConfigFileMap, SelectiveSaveWithoutSetWritesEverySettingFromMemory)
{
    std::string path = copyFixture("selective/Plain_settings.xml", "Plain_settings.xml");
    ConfigFileMap map(dir.c_str(), "Plain_settings.xml");
    ASSERT_TRUE(map.load());
    EXPECT_TRUE(lookup(map, "gone").IsNull());
    setValue(map, "a", new ConfigValue(uint32_t(2)));
    setValue(map, "b", new ConfigValue(true));
    ASSERT_TRUE(map.save(nullptr));
    EXPECT_EQ(readFile(fixtureDir() + "/selective/Plain_settings.golden"), readFile(path));
}

// A ticked setting that the file does not hold is added before the root's
// end tag, in the file's line ends and indentation; one without a value in
// memory fails the save and leaves the file as it was.
TEST_F(WxnConfigFileMap, SelectiveSaveAddsTickedSettingsTheFileLacks)
{
    const struct {
        const char* before;
        const char* after;
    } cases[] = {
        {"<QumoSettings>\n  <QumoSetting Name=\"a\" Type=\"uint32\" Value=\"1\"/>\n</QumoSettings>\n",
         "<QumoSettings>\n  <QumoSetting Name=\"a\" Type=\"uint32\" Value=\"7\"/>\n"
         "  <QumoSetting Name=\"fresh\" Type=\"string\" Value=\"&lt;new&gt; &amp; &quot;q&quot;\"/>\n"
         "</QumoSettings>\n"},
        {"<QumoSettings>\r\n<QumoSetting Name=\"a\" Type=\"uint32\" Value=\"1\"/>\r\n</QumoSettings>",
         "<QumoSettings>\r\n<QumoSetting Name=\"a\" Type=\"uint32\" Value=\"7\"/>\r\n"
         "<QumoSetting Name=\"fresh\" Type=\"string\" Value=\"&lt;new&gt; &amp; &quot;q&quot;\"/>\r\n"
         "</QumoSettings>"},
        {"<QumoSettings><QumoSetting Name=\"a\" Type=\"uint32\" Value=\"1\"/></QumoSettings>\n",
         "<QumoSettings><QumoSetting Name=\"a\" Type=\"uint32\" Value=\"7\"/>\n"
         "<QumoSetting Name=\"fresh\" Type=\"string\" Value=\"&lt;new&gt; &amp; &quot;q&quot;\"/>\n"
         "</QumoSettings>\n"},
        {"<QumoSettings>\n\t<QumoSetting Name=\"a\" Type=\"uint32\" Value=\"1\"/>\n  </QumoSettings>\n",
         "<QumoSettings>\n\t<QumoSetting Name=\"a\" Type=\"uint32\" Value=\"7\"/>\n"
         "\t<QumoSetting Name=\"fresh\" Type=\"string\" Value=\"&lt;new&gt; &amp; &quot;q&quot;\"/>\n"
         "  </QumoSettings>\n"},
    };
    for (const auto& c : cases) {
        const std::string path = dir + "/New_settings.xml";
        writeFile(path, c.before);
        ConfigFileMap map(dir.c_str(), "New_settings.xml");
        ASSERT_TRUE(map.load()) << c.before;
        setValue(map, "a", new ConfigValue(uint32_t(7)));
        setValue(map, "fresh", new ConfigValue("<new> & \"q\""));
        setValue(map, "untouched", new ConfigValue(uint32_t(9)));
        WXNValMap<WXNString, bool> set(hashKeyWXNString, 150);
        set.insert("a", true);
        set.insert("fresh", true);
        set.insert("untouched", false);
        WXNValMap<WXNString, bool> missing(hashKeyWXNString, 150);
        missing.insert("fresh", true);
        missing.insert("nowhere", true);
        EXPECT_FALSE(map.save(&missing)) << c.before;
        EXPECT_EQ(c.before, readFile(path));
        ASSERT_TRUE(map.save(&set)) << c.before;
        const std::string saved = readFile(path);
        EXPECT_EQ(c.after, saved) << c.before;
        ConfigFileMap again(dir.c_str(), "New_settings.xml");
        ASSERT_TRUE(again.load()) << saved;
        EXPECT_EQ("<new> & \"q\"", str(lookup(again, "fresh")->getAsString()));
        EXPECT_EQ(7u, lookup(again, "a")->getAsUInt());
        EXPECT_TRUE(lookup(again, "untouched").IsNull());
    }
}

TEST_F(WxnConfigFileMap, SelectiveSaveRefusals)
{
    std::string path = copyFixture("selective/Dyn_settings.xml", "Dyn_settings.xml");
    std::string before = readFile(path);
    ConfigFileMap map(dir.c_str(), "Dyn_settings.xml");
    ASSERT_TRUE(map.load());

    WXNValMap<WXNString, bool> ports(hashKeyWXNString, 150);
    ports.insert("Ports", true);
    EXPECT_THROW(map.save(&ports), ConfigValueException);
    EXPECT_THROW(map.save(nullptr), ConfigValueException);
    EXPECT_EQ(before, readFile(path));

    // An empty set returns before the file is even read.
    ::unlink(path.c_str());
    WXNValMap<WXNString, bool> empty(hashKeyWXNString, 150);
    EXPECT_TRUE(map.save(&empty));
    EXPECT_FALSE(exists(path));
    WXNValMap<WXNString, bool> some(hashKeyWXNString, 150);
    some.insert("x", true);
    EXPECT_FALSE(map.save(&some));
    EXPECT_FALSE(exists(path));
}

TEST_F(WxnConfigFileMap, SelectiveSaveLeavesTagsItCannotReadAsTheyStood)
{
    const std::string text = "<QumoSettings>\n"
                             "<QumoSetting Name='x' Value='1'/>\n"
                             "<QumoSetting Name=\"q\" Value=\"a>b\"/>\n"
                             "<QumoSetting Name=\"x\" Value=\"1\"";
    writeFile(dir + "/Odd_settings.xml", text);
    ConfigFileMap map(dir.c_str(), "Odd_settings.xml");
    setValue(map, "x", new ConfigValue("new"));
    setValue(map, "q", new ConfigValue("c"));
    WXNValMap<WXNString, bool> set(hashKeyWXNString, 150);
    set.insert("x", true);
    set.insert("q", true);
    ASSERT_TRUE(map.save(&set));
    EXPECT_EQ("<QumoSettings>\n"
              "<QumoSetting Name='x' Value='1'/>\n"
              "<QumoSetting Name=\"q\" Type=\"\" Value=\"c\"/>\n"
              "<QumoSetting Name=\"x\" Value=\"1\"",
              readFile(dir + "/Odd_settings.xml"));
}

TEST_F(WxnConfigFileMap, SelectiveSaveFindsNamesWrittenWithReferences)
{
    writeFile(dir + "/Ref_settings.xml",
              "<QumoSettings><QumoSetting Name=\"a&amp;b\" Type=\"string\" Value=\"1\"/>"
              "</QumoSettings>");
    ConfigFileMap map(dir.c_str(), "Ref_settings.xml");
    ASSERT_TRUE(map.load());
    setValue(map, "a&b", new ConfigValue("2<3"));
    WXNValMap<WXNString, bool> set(hashKeyWXNString, 150);
    set.insert("a&b", true);
    ASSERT_TRUE(map.save(&set));
    EXPECT_EQ("<QumoSettings><QumoSetting Name=\"a&amp;b\" Type=\"string\" Value=\"2&lt;3\"/>"
              "</QumoSettings>",
              readFile(dir + "/Ref_settings.xml"));
}

// Saves of both kinds race with setters; every file written is whole, and a
// last save after the writers stop holds their last values.
TEST_F(WxnConfigFileMap, ConcurrentSavesAndSets)
{
    std::string path = copyFixture("selective/Plain_settings.xml", "Plain_settings.xml");
    ConfigFileMap map(dir.c_str(), "Plain_settings.xml");
    ASSERT_TRUE(map.load());
    std::atomic<bool> stop(false);
    std::vector<std::thread> pool;
    for (int w = 0; w < 2; ++w) {
        pool.emplace_back([&, w] {
            for (uint32_t i = 0; i < 200; ++i)
                setValue(map, w == 0 ? "a" : "b", w == 0 ? new ConfigValue(i)
                                                         : new ConfigValue(i % 2 == 0));
        });
    }
    std::atomic<int> failures(0);
    for (int s = 0; s < 3; ++s) {
        pool.emplace_back([&, s] {
            while (!stop.load()) {
                bool ok = (s == 0) ? map.save() : map.save(nullptr);
                if (!ok)
                    ++failures;
            }
        });
    }
    pool[0].join();
    pool[1].join();
    stop = true;
    for (size_t i = 2; i < pool.size(); ++i)
        pool[i].join();
    EXPECT_EQ(0, failures.load());

    setValue(map, "a", new ConfigValue(uint32_t(500)));
    ASSERT_TRUE(map.save());
    EXPECT_FALSE(map.isModified());
    ConfigFileMap again(dir.c_str(), "Plain_settings.xml");
    ASSERT_TRUE(again.load());
    EXPECT_EQ(500u, lookup(again, "a")->getAsUInt());
    EXPECT_FALSE(lookup(again, "b")->getAsBool());
    // What the saves did not change stays as it was written.
    std::string expected = readFile(fixtureDir() + "/selective/Plain_settings.xml");
    const std::string first = "<QumoSetting Name=\"a\" Type=\"uint32\" Value=\"1\"/>";
    ASSERT_NE(std::string::npos, expected.find(first));
    expected.replace(expected.find(first), first.size(), "<QumoSetting Name=\"a\" Type=\"uint32\" Value=\"500\"/>");
    EXPECT_EQ(expected, readFile(path));
    EXPECT_EQ(std::set<std::string>{"Plain_settings.xml"}, listDir(dir));
}

TEST_F(WxnConfigFileMap, DirectoryLoaderRegistersCategories)
{
    auto setting = [](const char* name, const char* value) {
        return std::string("<QumoSettings><QumoSetting Name=\"") + name +
               "\" Type=\"string\" Value=\"" + value + "\"/></QumoSettings>";
    };
    writeFile(dir + "/DlSec_settings.xml", setting("Which", "current"));
    writeFile(dir + "/DlSec_old_settings.xml", setting("Which", "old"));
    writeFile(dir + "/_settings.xml", setting("DlEmpty", "yes"));
    writeFile(dir + "/DlSec_settingsTemp.xml", setting("Leftover", "temp"));
    writeFile(dir + "/DlSec_settingsTemp.xml.123.4.abc", setting("Leftover", "temp2"));
    writeFile(dir + "/DlSecOriginal_SettingsFile.xml", setting("Leftover", "backup"));
    writeFile(dir + "/DlOther.txt", setting("Leftover", "other"));

    QumoConfigManager* mgr = QumoConfigManager::getInstance();
    ConfigDirectoryLoader loader(mgr, dir.c_str(), "*_settings.xml");
    EXPECT_EQ(mgr, loader.getMgr());
    ASSERT_TRUE(loader.load(true));

    WXNString which;
    ASSERT_TRUE(mgr->getString("DlSec", "Which", which));
    EXPECT_TRUE(str(which) == "current" || str(which) == "old") << str(which);
    WXNString v;
    EXPECT_FALSE(mgr->getString("DlSec", "Leftover", v));
    EXPECT_FALSE(mgr->getString("DlSecOriginal", "Leftover", v));
    EXPECT_TRUE(mgr->getString("", "DlEmpty", v));
    EXPECT_EQ("yes", str(v));

    // A category loaded from a file writes back to it.
    ASSERT_TRUE(mgr->setString("DlSec", "Which", "changed"));
    ASSERT_TRUE(mgr->save("DlSec"));
    std::string a = readFile(dir + "/DlSec_settings.xml");
    std::string b = readFile(dir + "/DlSec_old_settings.xml");
    EXPECT_TRUE(a.find("changed") != std::string::npos || b.find("changed") != std::string::npos);
}

TEST_F(WxnConfigFileMap, DirectoryLoaderFailureModes)
{
    writeFile(dir + "/DlGood_settings.xml",
              "<QumoSettings><QumoSetting Name=\"g\" Type=\"uint32\" Value=\"1\"/></QumoSettings>");
    writeFile(dir + "/DlBad_settings.xml", "<QumoSettings><QumoSetting Name=\"g\"");
    QumoConfigManager* mgr = QumoConfigManager::getInstance();

    EXPECT_FALSE(ConfigDirectoryLoader(mgr, dir.c_str(), "*_settings.xml").load(true));
    EXPECT_TRUE(ConfigDirectoryLoader(mgr, dir.c_str(), "*_settings.xml").load());
    uint32_t g = 0;
    EXPECT_TRUE(mgr->getUint32("DlGood", "g", g));
    EXPECT_EQ(1u, g);

    ::unlink((dir + "/DlBad_settings.xml").c_str());
    writeFile(dir + "/DlNum_settings.xml",
              "<QumoSettings><QumoSetting Name=\"n\" Type=\"sint32\" Value=\"x\"/></QumoSettings>");
    EXPECT_FALSE(ConfigDirectoryLoader(mgr, dir.c_str(), "*_settings.xml").load(true));
    EXPECT_TRUE(ConfigDirectoryLoader(mgr, dir.c_str(), "*_settings.xml").load(false));
}

TEST_F(WxnConfigFileMap, DirectoryLoaderWithRelativeDirectory)
{
    writeFile(dir + "/DlRel_settings.xml",
              "<QumoSettings><QumoSetting Name=\"r\" Type=\"string\" Value=\"rel\"/></QumoSettings>");
    char cwd[4096];
    ASSERT_NE(nullptr, ::getcwd(cwd, sizeof cwd));
    std::string parent = dir.substr(0, dir.rfind('/'));
    std::string leaf = dir.substr(dir.rfind('/') + 1);
    ASSERT_EQ(0, ::chdir(parent.c_str()));
    QumoConfigManager* mgr = QumoConfigManager::getInstance();
    bool loaded = ConfigDirectoryLoader(mgr, leaf.c_str(), "*_settings.xml").load(true);
    ASSERT_EQ(0, ::chdir(cwd));
    EXPECT_TRUE(loaded);
    WXNString r;
    EXPECT_TRUE(mgr->getString("DlRel", "r", r));
    EXPECT_EQ("rel", str(r));
}

TEST_F(WxnConfigFileMap, MalformedValuesEndTheStrictLoadUnlessTheirDefaultMayApply)
{
    struct Case {
        const char* category;
        const char* name;
        const char* type;
        const char* value;
        bool strictLoads;             // the start-up load goes on
        SettingsFinding::Kind kind;   // what it notes
        const char* accepted;         // what the refusal says a value may be
    } cases[] = {
        // Security settings and ports never fall back.
        {"Security", "CIMRequest_AuthenticationEnabled", "boolean", "ture", false,
         SettingsFinding::INVALID_ENDS_STARTUP, "true or false"},
        {"Security", "NonCIMRequest_AuthenticationEnabled", "boolean", "", false,
         SettingsFinding::INVALID_ENDS_STARTUP, "true or false"},
        {"Security", "SecurityLoggingEnabled", "boolean", "yes", false,
         SettingsFinding::INVALID_ENDS_STARTUP, "true or false"},
        {"Security", "WSTrustSessionTimeout", "uint32", "600s", false,
         SettingsFinding::INVALID_ENDS_STARTUP, "a whole number from 0 to 4294967295"},
        {"Port", "SOCKET_MAX_RETRIES", "uint32", "3x", false,
         SettingsFinding::INVALID_ENDS_STARTUP, "a whole number from 0 to 4294967295"},
        // A word setting takes its words only: a slip would mean no client certificates.
        {"Security", "SSLClientAuthentication", "string", "Requried", false,
         SettingsFinding::INVALID_ENDS_STARTUP, "None, Optional or Required"},
        {"Security", "SSLClientAuthentication", "string", "", false,
         SettingsFinding::INVALID_ENDS_STARTUP, "None, Optional or Required"},
        // A setting with a default keeps it.
        {"QUMO", "IPv6Enabled", "boolean", "flase", true, SettingsFinding::INVALID_IGNORED,
         "true or false"},
        {"QUMO", "HTTPConnectionTimeout", "uint32", "30 s", true,
         SettingsFinding::INVALID_IGNORED, "a whole number from 0 to 4294967295"},
        {"QUMO", "CimTransactionTimeout", "sint32", "1e3", true,
         SettingsFinding::INVALID_IGNORED, "a whole number from -2147483648 to 2147483647"},
        {"Log", "MaxVersions", "uint32", "-1", true,
         SettingsFinding::INVALID_IGNORED, "a whole number from 0 to 4294967295"},
        // Nothing known about it: no default to keep.
        {"Other", "Flag", "boolean", "1", false,
         SettingsFinding::INVALID_ENDS_STARTUP, "true or false"},
        {"Other", "Count", "uint32", "0x10", false,
         SettingsFinding::INVALID_ENDS_STARTUP, "a whole number from 0 to 4294967295"},
    };
    for (const Case& c : cases) {
        const std::string label = std::string(c.category) + "/" + c.name + " '" + c.value + "'";
        const std::string file = std::string(c.category) + "_settings.xml";
        writeFile(dir + "/" + file, std::string("<QumoSettings><QumoSetting Name=\"") + c.name +
                                        "\" Type=\"" + c.type + "\" Value=\"" + c.value +
                                        "\"/><QumoSetting Name=\"Next\" Type=\"string\" "
                                        "Value=\"n\"/></QumoSettings>");
        ConfigFileMap strict(dir.c_str(), file.c_str());
        EXPECT_EQ(c.strictLoads, strict.load(true)) << label;
        EXPECT_TRUE(lookup(strict, c.name).IsNull()) << label;
        EXPECT_EQ(c.strictLoads, !lookup(strict, "Next").IsNull()) << label;
        std::vector<SettingsFinding> invalid;
        for (const SettingsFinding& f : strict.findings()) {
            if (f.kind != SettingsFinding::UNKNOWN_NAME)
                invalid.push_back(f);
        }
        ASSERT_EQ(1u, invalid.size()) << label;
        EXPECT_EQ(c.kind, invalid[0].kind) << label;
        EXPECT_EQ(dir + "/" + file, str(invalid[0].file)) << label;
        EXPECT_EQ(c.name, str(invalid[0].name)) << label;
        EXPECT_EQ(c.value, str(invalid[0].value)) << label;
        const std::string head = std::string("Invalid value \"") + c.value + "\" of setting " +
                                 c.name + " in " + dir + "/" + file +
                                 (*c.accepted ? std::string(" (expected ") + c.accepted + ")" : "");
        const KnownSettings::Entry* known = KnownSettings::find(c.category, c.name);
        const std::string given = known != nullptr && known->defaultText != nullptr
                                      ? std::string(": ") + known->defaultText
                                      : std::string();
        EXPECT_EQ(c.kind == SettingsFinding::INVALID_IGNORED ? head + " ignored; its default applies" + given
                                                            : head,
                  str(invalid[0].text()))
            << label;

        // The lenient load of a provider's file skips the value and goes on.
        ConfigFileMap lenient(dir.c_str(), file.c_str());
        EXPECT_TRUE(lenient.load(false)) << label;
        EXPECT_TRUE(lookup(lenient, c.name).IsNull()) << label;
        EXPECT_FALSE(lookup(lenient, "Next").IsNull()) << label;
    }
}

TEST_F(WxnConfigFileMap, WordSettingsLoadTheirWordsInAnyCase)
{
    for (const char* word : {"None", "optional", "REQUIRED"}) {
        writeFile(dir + "/Security_settings.xml",
                  std::string("<QumoSettings><QumoSetting Name=\"SSLClientAuthentication\" "
                              "Type=\"string\" Value=\"") + word + "\"/></QumoSettings>");
        ConfigFileMap map(dir.c_str(), "Security_settings.xml");
        EXPECT_TRUE(map.load(true)) << word;
        EXPECT_FALSE(lookup(map, "SSLClientAuthentication").IsNull()) << word;
        EXPECT_TRUE(map.findings().empty()) << word;
    }
}

TEST_F(WxnConfigFileMap, NotesEachUnreadNameOfAKnownCategoryOnceWithTheNearestKnownName)
{
    writeFile(dir + "/QUMO_settings.xml",
              "<QumoSettings>"
              "<QumoSetting Name=\"HTTPConnectionTimout\" Type=\"uint32\" Value=\"5\"/>"
              "<QumoSetting Name=\"ShutdownTimeout\" Type=\"uint32\" Value=\"5\"/>"
              "<QumoSetting Name=\"HTTPConnectionTimout\" Type=\"uint32\" Value=\"6\"/>"
              "<QumoSetting Name=\"shutdowntimeout\" Type=\"uint32\" Value=\"7\"/>"
              "</QumoSettings>");
    ConfigFileMap map(dir.c_str(), "QUMO_settings.xml");
    ASSERT_TRUE(map.load(true));
    const std::vector<SettingsFinding>& found = map.findings();
    ASSERT_EQ(2u, found.size());
    EXPECT_EQ("Unknown setting HTTPConnectionTimout in " + dir +
                  "/QUMO_settings.xml; the nearest known setting is HTTPConnectionTimeout",
              str(found[0].text()));
    EXPECT_EQ("Unknown setting shutdowntimeout in " + dir +
                  "/QUMO_settings.xml; the nearest known setting is ShutdownTimeout",
              str(found[1].text()));
    // Unread names are still loaded: a provider may read what the table misses.
    EXPECT_FALSE(lookup(map, "HTTPConnectionTimout").IsNull());

    // A category the server does not know is not judged.
    writeFile(dir + "/MyProvider_settings.xml",
              "<QumoSettings><QumoSetting Name=\"Anything\" Type=\"string\" Value=\"x\"/></QumoSettings>");
    ConfigFileMap provider(dir.c_str(), "MyProvider_settings.xml");
    ASSERT_TRUE(provider.load(true));
    EXPECT_TRUE(provider.findings().empty());
}

TEST_F(WxnConfigFileMap, DirectoryLoaderLoadsTheOtherFilesPastAMalformedSecurityValue)
{
    writeFile(dir + "/Security_settings.xml",
              "<QumoSettings><QumoSetting Name=\"CIMRequest_AuthenticationEnabled\" "
              "Type=\"boolean\" Value=\"ture\"/></QumoSettings>");
    writeFile(dir + "/DlAfter_settings.xml",
              "<QumoSettings><QumoSetting Name=\"a\" Type=\"string\" Value=\"b\"/></QumoSettings>");
    QumoConfigManager* mgr = QumoConfigManager::getInstance();
    ConfigDirectoryLoader loader(mgr, dir.c_str(), "*_settings.xml");
    EXPECT_FALSE(loader.load(true));
    EXPECT_TRUE(ConfigDirectoryLoader::endsStartup(loader.findings()));
    ASSERT_EQ(1u, loader.findings().size());
    EXPECT_EQ("Invalid value \"ture\" of setting CIMRequest_AuthenticationEnabled in " + dir +
                  "/Security_settings.xml (expected true or false)",
              str(loader.findings()[0].text()));
    WXNString v;
    EXPECT_TRUE(mgr->getString("DlAfter", "a", v));
    EXPECT_EQ(dir + "/DlAfter_settings.xml", str(mgr->getSourceName("DlAfter")));
    EXPECT_EQ("", str(mgr->getSourceName("NoSuchCategoryAtAll")));
}

} // namespace
