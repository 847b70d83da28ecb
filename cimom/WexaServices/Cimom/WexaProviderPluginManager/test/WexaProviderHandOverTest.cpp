// Native providers named in "EnableDirectNativeProviderLoading" are handed
// to the controlling provider "TirsaProvider". The setting is read once per
// process, so this file holds one test.
#include <gtest/gtest.h>

#include "IProvider.h"
#include "PmTestSupport.h"

namespace {

using namespace pmtest;

TEST(WexaProviderInfoHandOver, ListedProvidersGoToTheControllingProvider)
{
    ServerLog log;
    Installation inst;
    QumoConfigManager::getInstance()->setString("QUMO", "EnableDirectNativeProviderLoading",
                                                "pmalpha,\tPmBeta");
    std::string withControl = inst.path("withcontrol");
    ::mkdir(withControl.c_str(), 0700);
    Installation::copyPlugin("pmalpha", withControl);
    Installation::copyPlugin("pmgamma", withControl);
    Installation::copyPlugin("pmcontrol", withControl, "TirsaProvider");
    Installation::copyPlugin("pmbeta", inst.libDir);
    WXNSmrPtr<IWexaRepository> repository(new Repository);
    auto load = [&](const char* name, const std::vector<std::string>& dirs, WXNString& reason) {
        WXNSmrPtr<WexaProviderInfo> info(new WexaProviderInfo());
        info->setName(name);
        info->setNameSpace("root<test");
        info->setLocation(WXNString::toLowerCase(name));
        WXNValSlist<WXNString> list;
        for (const std::string& dir : dirs)
            list.append(WXNString(dir.c_str()));
        WXNString work("/w");
        info->loadProvider(list, repository, work, reason);
        return info;
    };

    WXNString reason;
    WXNSmrPtr<WexaProviderInfo> alpha = load("PmAlpha", {withControl}, reason);
    EXPECT_TRUE(reason.isNull()) << str(reason);
    ASSERT_NE(nullptr, alpha->getProvider());
    EXPECT_EQ("TirsaProvider:PmAlpha", str(alpha->getProvider()->getProviderName()));
    EXPECT_EQ("PmAlpha", str(alpha->getName()));
    EXPECT_GE(inst.indexOf("TirsaProvider entry TirsaProvider:PmAlpha"), 0) << inst.eventText();
    EXPECT_GE(inst.indexOf("TirsaProvider serves PmAlpha in root/test"), 0);
    EXPECT_TRUE(alpha->startup());
    EXPECT_GE(inst.indexOf("TirsaProvider:PmAlpha startup"), 0);

    // Not listed: served natively.
    WXNString gammaReason;
    WXNSmrPtr<WexaProviderInfo> gamma = load("PmGamma", {withControl}, gammaReason);
    ASSERT_NE(nullptr, gamma->getProvider());
    EXPECT_EQ("PmGamma", str(gamma->getProvider()->getProviderName()));

    // Listed, but no controlling provider beside it: no half-made provider.
    WXNString betaReason;
    WXNSmrPtr<WexaProviderInfo> beta = load("PmBeta", {inst.libDir}, betaReason);
    EXPECT_EQ(0u, str(betaReason).find("Provider controlling PmBeta failed to load. Original "
                                        "failure: Failed to load " +
                                        inst.libDir + "/TirsaProvider : "))
        << str(betaReason);
    EXPECT_EQ(nullptr, beta->getProvider());
    EXPECT_FALSE(beta->startup());
    EXPECT_EQ(-1, inst.indexOf("PmBeta startup"));

    // A further directory serves it; the native object of the failed
    // attempt is released before its library's handle goes.
    Installation::copyPlugin("pmbeta", withControl);
    WXNString laterReason;
    WXNSmrPtr<WexaProviderInfo> later = load("PmBeta", {inst.libDir, withControl}, laterReason);
    ASSERT_NE(nullptr, later->getProvider()) << str(laterReason);
    EXPECT_EQ("TirsaProvider:PmBeta", str(later->getProvider()->getProviderName()));
    const int released = inst.indexOf("PmBeta deleted");
    EXPECT_GE(released, 0) << inst.eventText();
    EXPECT_LT(released, inst.indexOf("TirsaProvider entry TirsaProvider:PmBeta")) << inst.eventText();
}

}  // namespace
