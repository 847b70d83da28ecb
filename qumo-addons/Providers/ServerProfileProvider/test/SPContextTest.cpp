#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Exception.h"
#include "InstanceName.h"
#include "SPContext.h"
#include "WexaProviderPluginManager.h"

using qumo::srvprof::SPContext;

namespace {

// A context of its own per test; the provider uses the process-wide one.
class FreshContext : public SPContext {
};

std::string str(const WXNString& s)
{
    return std::string(s.data() != nullptr ? s.data() : "");
}

WXNSmrPtr<IWexaInstanceName> nameOf(const char* className)
{
    return WXNSmrPtr<IWexaInstanceName>(new qumo::pf::InstanceName(
        className, qumo::pf::WXNPropertyList(), WXNSmrPtr<IWexaNameSpacePath>()));
}

WXNSmrPtr<WexaProviderInfo> providerIn(const char* nameSpace)
{
    WXNSmrPtr<WexaProviderInfo> info(new WexaProviderInfo());
    info->setName(WXNString("p_") + nameSpace);
    info->setNameSpace(nameSpace);
    return info;
}

std::vector<std::string> namespacesOf(SPContext& context)
{
    std::vector<std::string> out;
    WXNValSlist<WXNString> list = context.getNamespaceList();
    WXNValSlistIterator<WXNString> it(list);
    while (it())
        out.push_back(str(it.key()));
    return out;
}

TEST(SPContextTest, NamespaceListHoldsEachOnceInReverseOfFirstOccurrence)
{
    struct Case {
        std::vector<const char*> registered;
        std::vector<std::string> expected;
    } cases[] = {
        {{}, {}},
        {{"A", "B", "A"}, {"B", "A"}},
        {{"root/cimv2", "interop", "root/cimv2", "interop", "x"}, {"x", "interop", "root/cimv2"}},
        // Compared exactly: namespaces differing in case stay apart.
        {{"Interop", "interop"}, {"interop", "Interop"}},
    };
    for (const Case& c : cases) {
        WexaProviderPluginManager manager{WXNSmrPtr<IWexaRepository>()};
        for (const char* ns : c.registered)
            manager.addProvider(providerIn(ns));
        FreshContext context;
        EXPECT_EQ(c.expected, namespacesOf(context)) << c.registered.size() << " providers";
        EXPECT_EQ(static_cast<uint64_t>(c.registered.size()), context.getAllProviders()->entries());
    }
}

TEST(SPContextTest, WithoutProviderManagerListsAreEmpty)
{
    ASSERT_EQ(nullptr, WexaProviderPluginManager::getWexaProviderPluginManager());
    FreshContext context;
    EXPECT_TRUE(context.getAllProviders().IsNull());
    EXPECT_TRUE(context.getNamespaceList().isEmpty());
}

TEST(SPContextTest, SMISProfileMapReplacesByVersionAndMissesEmpty)
{
    FreshContext context;
    WXNSmrPtr<IWexaInstanceName> a = nameOf("A");
    WXNSmrPtr<IWexaInstanceName> b = nameOf("B");
    WXNSmrPtr<IWexaInstanceName> c = nameOf("C");
    context.addSMISProfileInstanceName("1.4.0", a);
    context.addSMISProfileInstanceName("1.2.0", c);
    context.addSMISProfileInstanceName("1.4.0", b);
    EXPECT_TRUE(context.findSMIS("1.4.0") == b);
    EXPECT_TRUE(context.findSMIS("1.2.0") == c);
    EXPECT_TRUE(context.findSMIS("1.3.0").IsNull());
    EXPECT_TRUE(context.findSMIS("").IsNull());
}

TEST(SPContextTest, IndicationSubprofileDefaultsUntilSet)
{
    FreshContext context;
    EXPECT_EQ("0.0.0", str(context.getIndicationVersion()));
    EXPECT_TRUE(context.getIndicationInstanceName().IsNull());
    WXNSmrPtr<IWexaInstanceName> name = nameOf("QUMO_RegisteredSubProfile");
    context.setIndicationInstance(name, "1.2.0");
    EXPECT_EQ("1.2.0", str(context.getIndicationVersion()));
    EXPECT_TRUE(context.getIndicationInstanceName() == name);
}

TEST(SPContextTest, CurrentFieldsKeepTheLastValueSet)
{
    FreshContext context;
    EXPECT_TRUE(str(context.getCurrentNamespace()).empty());
    EXPECT_TRUE(context.getCurrentSystem().IsNull());
    EXPECT_TRUE(context.getCurrentProtocol().IsNull());
    WXNString first("root/a");
    WXNString second("root/b");
    context.setCurrentNamespace(first);
    context.setCurrentNamespace(second);
    EXPECT_EQ("root/b", str(context.getCurrentNamespace()));
    context.setCurrentProtocolName("http://h:5988");
    EXPECT_EQ("http://h:5988", str(context.getCurrentProtocolName()));
    WXNSmrPtr<IWexaInstanceName> system = nameOf("QUMO_ObjectManager");
    context.setCurrentSystem(system);
    EXPECT_TRUE(context.getCurrentSystem() == system);
    WXNSmrPtr<WexaProviderInfo> provider = providerIn("interop");
    context.setCurrentProvider(provider);
    EXPECT_TRUE(context.getCurrentProvider() == provider);
}

TEST(SPContextTest, InstanceManagerMissingThrowsInsteadOfCrashing)
{
    FreshContext context;
    EXPECT_THROW(context.getInstanceManager(), qumo::pf::Exception);
}

TEST(SPContextTest, GetInstanceIsOneContext)
{
    SPContext* first = SPContext::GetInstance();
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(first, SPContext::GetInstance());
}

}  // namespace
