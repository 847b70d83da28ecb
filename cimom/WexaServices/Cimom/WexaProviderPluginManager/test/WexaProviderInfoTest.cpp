// The provider record: its fields and checks, the entry argument, and
// loading a provider library by path.
#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>

#include "IProvider.h"
#include "PmTestSupport.h"
#include "WexaProviderArgument.h"

namespace {

using namespace pmtest;

WXNValSlist<WXNString> directories(std::initializer_list<std::string> paths)
{
    WXNValSlist<WXNString> list;
    for (const std::string& p : paths)
        list.append(WXNString(p.c_str()));
    return list;
}

TEST(WexaProviderArgument, KeepsTheWholeStringThenItsPieces)
{
    const struct {
        const char* text;
        std::vector<std::string> pieces;
    } cases[] = {
        {"TirsaProvider:PmAlpha", {"TirsaProvider", "PmAlpha"}},
        {"plain", {"plain"}},
        {"a::b:", {"a", "", "b", ""}},
    };
    for (const auto& c : cases) {
        WexaProviderArgument argument;
        argument.setString("old:value");
        argument.setString(c.text);
        EXPECT_EQ(c.text, str(argument.getString()));
        WXNValSlist<WXNString> pieces;
        argument.getStrings(pieces);
        std::vector<std::string> got;
        WXNValSlistIterator<WXNString> it(pieces);
        while (it())
            got.push_back(str(it.key()));
        EXPECT_EQ(c.pieces, got) << c.text;
    }
    WexaProviderArgument argument;
    EXPECT_EQ("", str(argument.getString()));
    EXPECT_EQ(nullptr, argument.getProvider());
    argument.setNamespace("root/a");
    argument.setNamespace("root/b");
    WXNValSlist<WXNString> nameSpaces;
    EXPECT_EQ(2u, argument.getNamespaces(nameSpaces));
    EXPECT_EQ("root/b", str(nameSpaces.at(1)));
}

TEST(WexaProviderInfo, FieldsAndSanityCheck)
{
    WexaProviderInfo info;
    info.setNameSpace("root<vantor<qumo");
    EXPECT_EQ("root/vantor/qumo", str(info.getNameSpace()));
    info.addDependency("PmAlpha");
    info.addDependency("PMALPHA");
    info.addDependency("pmBeta");
    ASSERT_EQ(2u, info.getDependencies()->entries());
    EXPECT_EQ("pmalpha", str(info.getDependencies()->at(0)));
    EXPECT_EQ("pmbeta", str(info.getDependencies()->at(1)));

    // Each required field, filled in order: the next one is reported missing.
    const char* fields[] = {"Name",       "NameSpace", "Vendor", "ProtocolInterface",
                            "ApiMapping", "Location"};
    WexaProviderInfo record;
    void (WexaProviderInfo::*setters[])(const WXNString&) = {
        &WexaProviderInfo::setName,       &WexaProviderInfo::setNameSpace,
        &WexaProviderInfo::setVendor,     &WexaProviderInfo::setProtocolInterface,
        &WexaProviderInfo::setApiMapping, &WexaProviderInfo::setLocation};
    for (size_t i = 0; i < 6; ++i) {
        WXNString missing;
        EXPECT_FALSE(record.sanityCheck(missing)) << fields[i];
        EXPECT_EQ(fields[i], str(missing));
        (record.*setters[i])("x");
    }
    WXNString missing;
    EXPECT_TRUE(record.sanityCheck(missing));
    EXPECT_FALSE(record.isStarted());
    EXPECT_FALSE(record.shutdown());
    EXPECT_FALSE(record.startup());
}

TEST(WexaProviderInfo, LoadsByPathAndReportsWhyNot)
{
    ServerLog log;
    Installation inst;
    std::string open = inst.path("open");
    ::mkdir(open.c_str(), 0700);
    Installation::copyPlugin("pmalpha", inst.libDir);
    Installation::copyPlugin("pmalpha", open);
    ::chmod(open.c_str(), 0777);
    // Libraries beside and below the configured directory, one reached
    // through a link that leads out of it.
    std::string outside = inst.path("outside");
    ::mkdir(outside.c_str(), 0700);
    Installation::copyPlugin("pmalpha", outside);
    Installation::copyPlugin("pmalpha", inst.libDir + "/..");
    ASSERT_EQ(0, ::symlink(outside.c_str(), (inst.libDir + "/out").c_str()));
    char resolved[PATH_MAX];
    ASSERT_NE(nullptr, ::realpath(inst.libDir.c_str(), resolved));
    const std::string root = std::string(resolved).substr(0, std::string(resolved).rfind('/'));
    WXNSmrPtr<IWexaRepository> repository(new Repository);

    struct Case {
        const char* label;
        std::vector<std::string> dirs;
        std::string reason;
        const char* location = "pmalpha";
    } cases[] = {
        {"no directories", {}, "no dll path list was specified."},
        {"missing",
         {inst.path("nowhere")},
         "Failed to load " + inst.path("nowhere") + "/pmalpha : "},
        {"relative",
         {"relative/lib"},
         "Failed to load relative/lib/pmalpha : not an absolute path"},
        {"open directory",
         {open},
         "Failed to load " + open + "/pmalpha : " + open +
             " is writable by others than its owner and root"},
        {"parent directory",
         {inst.libDir},
         "Failed to load " + inst.libDir + "/../pmalpha : " + root +
             "/libpmalpha.so lies outside the provider library directories",
         "../pmalpha"},
        {"link out of the directory",
         {inst.libDir},
         "Failed to load " + inst.libDir + "/out/pmalpha : " + root +
             "/outside/libpmalpha.so lies outside the provider library directories",
         "out/pmalpha"},
    };
    for (const Case& c : cases) {
        WexaProviderInfo info;
        info.setName("PmAlpha");
        info.setLocation(c.location);
        WXNString work("/w");
        WXNString reason;
        std::vector<std::string> dirs = c.dirs;
        WXNValSlist<WXNString> list;
        for (const std::string& d : dirs)
            list.append(WXNString(d.c_str()));
        EXPECT_FALSE(info.loadProvider(list, repository, work, reason)) << c.label;
        EXPECT_EQ(0u, str(reason).find(c.reason)) << c.label << ": " << str(reason);
        EXPECT_EQ(nullptr, info.getProvider()) << c.label;
    }
    for (const char* refused : {"/../libpmalpha.so: ", "/out/libpmalpha.so: "})
        EXPECT_TRUE(log.has("Refused to load " + inst.libDir + refused)) << log.all();

    // The first failure is kept; a later directory still serves.
    WexaProviderInfo info;
    info.setName("PmAlpha:instance:one");
    info.setLocation("pmalpha");
    WXNString work("/w");
    WXNString reason;
    ASSERT_TRUE(info.loadProvider(directories({inst.path("nowhere"), inst.libDir}), repository,
                                  work, reason));
    EXPECT_EQ(0u, str(reason).find("Failed to load " + inst.path("nowhere")));
    ASSERT_NE(nullptr, info.getProvider());
    EXPECT_NE(nullptr, info.getHandle());
    EXPECT_EQ("/w/PmAlpha", str(work));
    EXPECT_GE(inst.indexOf("PmAlpha entry PmAlpha:instance:one"), 0) << inst.eventText();
    // A second load finds the library loaded and does nothing.
    EXPECT_TRUE(info.loadProvider(directories({inst.libDir}), repository, work, reason));
    std::vector<std::string> events = inst.events();
    EXPECT_EQ(1, std::count(events.begin(), events.end(), "PmAlpha initialize"));
    EXPECT_TRUE(info.startup());
    EXPECT_TRUE(info.isStarted());
    EXPECT_TRUE(info.shutdown());
    EXPECT_FALSE(info.isStarted());
    EXPECT_EQ(nullptr, info.getHandle());
    EXPECT_GE(inst.indexOf("PmAlpha deleted"), 0);
    // The object went with the library's release.
    EXPECT_EQ(nullptr, info.getProvider());
}

TEST(WexaProviderInfo, FailedInitializationLeavesNoProvider)
{
    ServerLog log;
    Installation inst;
    Installation::copyPlugin("pmalpha", inst.libDir);
    ::setenv("PM_FAIL_PmAlpha_initialize", "1", 1);
    WexaProviderInfo info;
    info.setName("PmAlpha");
    info.setLocation("pmalpha");
    WXNString work("/w");
    WXNString reason;
    EXPECT_TRUE(info.loadProvider(directories({inst.libDir}),
                                  WXNSmrPtr<IWexaRepository>(new Repository), work, reason));
    EXPECT_EQ("Unknown exception occured initializing " + inst.libDir + "/pmalpha", str(reason));
    EXPECT_EQ(nullptr, info.getProvider());
    EXPECT_FALSE(info.startup());
}

}  // namespace

// The version is asked when the library is loaded and again once the
// provider has started; a started provider without one keeps the first.
TEST(WexaProviderInfo, TheVersionIsAskedAgainOnceStarted)
{
    ServerLog log;
    Installation inst;
    Installation::copyPlugin("pmalpha", inst.libDir);
    // Left by the test of a failing initialization.
    ::unsetenv("PM_FAIL_PmAlpha_initialize");
    struct Case {
        const char* label;
        const char* started;  // the version once started; null: unchanged
        bool failing;         // the start-up throws
        std::string loaded, afterStartup;
    } cases[] = {
        {"unchanged", nullptr, false, "1.2.3", "1.2.3"},
        {"known once started", "4.2.1", false, "1.2.3", "4.2.1"},
        {"none once started", "", false, "1.2.3", "1.2.3"},
        {"start-up fails", "4.2.1", true, "1.2.3", "1.2.3"},
    };
    for (const Case& c : cases) {
        if (c.started != nullptr)
            ::setenv("PM_STARTED_VERSION_PmAlpha", c.started, 1);
        if (c.failing)
            ::setenv("PM_FAIL_PmAlpha_startup", "1", 1);
        WexaProviderInfo info;
        info.setName("PmAlpha");
        info.setLocation("pmalpha");
        WXNString work("/w");
        WXNString reason;
        ASSERT_TRUE(info.loadProvider(directories({inst.libDir}),
                                      WXNSmrPtr<IWexaRepository>(new Repository), work, reason))
            << c.label;
        ASSERT_NE(nullptr, info.getProvider()) << c.label << ": " << str(reason);
        EXPECT_EQ(c.loaded, str(info.getVersion())) << c.label;
        EXPECT_EQ(!c.failing, info.startup()) << c.label;
        EXPECT_EQ(c.afterStartup, str(info.getVersion())) << c.label;
        info.shutdown();
        ::unsetenv("PM_STARTED_VERSION_PmAlpha");
        ::unsetenv("PM_FAIL_PmAlpha_startup");
    }
}
