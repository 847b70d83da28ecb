// The legacy boolean form of "EnableDirectNativeProviderLoading": false
// hands every native provider to "TirsaProvider", and the deprecation is
// logged once. The setting is read once per process: one test here.
#include <gtest/gtest.h>

#include "IProvider.h"
#include "PmTestSupport.h"

namespace {

using namespace pmtest;

TEST(WexaProviderInfoHandOver, LegacyFalseHandsEveryNativeProviderOver)
{
    ServerLog log;
    Installation inst;
    QumoConfigManager::getInstance()->setBool("QUMO", "EnableDirectNativeProviderLoading", false);
    Installation::copyPlugin("pmalpha", inst.libDir);
    Installation::copyPlugin("pmgamma", inst.libDir);
    Installation::copyPlugin("pmcontrol", inst.libDir, "TirsaProvider");
    WXNSmrPtr<IWexaRepository> repository(new Repository);
    for (const char* name : {"PmAlpha", "PmGamma"}) {
        WexaProviderInfo info;
        info.setName(name);
        info.setNameSpace("root/test");
        info.setLocation(WXNString::toLowerCase(name));
        WXNValSlist<WXNString> dirs;
        dirs.append(WXNString(inst.libDir.c_str()));
        WXNString work("/w");
        WXNString reason;
        EXPECT_TRUE(info.loadProvider(dirs, repository, work, reason)) << name;
        ASSERT_NE(nullptr, info.getProvider()) << name << ": " << str(reason);
        EXPECT_EQ("TirsaProvider:" + std::string(name), str(info.getProvider()->getProviderName()));
    }
    const std::string deprecation =
        "Config entry \"EnableDirectNativeProviderLoading\" defined as boolean is no longer "
        "supported.";
    EXPECT_TRUE(log.has(deprecation)) << log.all();
    std::string all = log.all();
    EXPECT_EQ(all.find(deprecation), all.rfind(deprecation));
}

}  // namespace
