// The server object's provider selection and requestor access checks
// (qumo::IQumoServer) over the real provider manager and the test security
// plug-in: the refusal of classes without a loaded provider, the choice of
// one provider, the association-provider policy, namespace and class
// look-ups, resource names, the authentication switches, the leaf-class
// rule and what a missing token means.
#include <gtest/gtest.h>

#include "CIMOMException.h"
#include "IWexaClass.h"
#include "LocalEnumerateInstancesOperation.h"
#include "OhTestSupport.h"

namespace {

using namespace ohtest;

class QumoServerRulesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(w.failure.empty()) << w.failure;
        w.reset();
    }
    void TearDown() override
    {
        QumoConfigManager* settings = QumoConfigManager::getInstance();
        settings->setBool("QUMO", "AuthorizeLeafClass", true);
        settings->setBool("Security", "NonCIMRequest_AuthenticationEnabled", true);
    }

    static std::string namesOf(const qumo::IQumoServer::ProviderList& list)
    {
        if (list.IsNull())
            return "null";
        std::string joined;
        WXNValSlistIterator<WXNSmrPtr<WexaProviderInfo> > it(*list);
        while (it())
            joined += (joined.empty() ? "" : ",") + text(it.key()->getName());
        return joined;
    }
    WXNSmrPtr<IWexaOperation> operationOn(const char* className,
                                          WXNSmrPtr<qumo::security::ISecurityToken> who)
    {
        WXNSmrPtr<IWexaOperation> op(new qumo::LocalEnumerateInstancesOperation(
            NS, className, who, 0, true, false, WXNSmrPtr<WXNValSlist<WXNString> >()));
        return op;
    }

    World& w = world();
    qumo::IQumoServer& server = w.server;
    ServerLog log;
};

TEST_F(QumoServerRulesTest, SelectionAnswersAClassWithALoadedProviderOrRefusesIt)
{
    EXPECT_EQ("OhAlpha,OhBeta,OhGamma,OhDelta", namesOf(server._selectProviders(NS, "Oh_Thing")));
    EXPECT_EQ("OhAlpha,OhBeta,OhGamma,OhDelta",
              namesOf(server._selectProviders(operationOn("oh_thing", token()))));
    struct Case {
        const char* nameSpace;
        const char* className;
        int code;
        const char* where;
        const char* message;
    } cases[] = {
        {NS, "Oh_Unloaded", 1, "CIMOM",
         "All providers that service the class Oh_Unloaded could not be loaded by the CIMOM. "},
        {"root/none", "Oh_Thing", 3, "WexaProviderPluginManager",
         "The NameSpace root/none is not recognized"},
        {NS, "Oh_Missing", 5, "WexaProviderPluginManager",
         "The Class Oh_Missing is not recognized in the namespace root/oh"},
    };
    for (const Case& c : cases) {
        try {
            server._selectProviders(c.nameSpace, c.className);
            ADD_FAILURE() << c.className << " must be refused";
        } catch (const WexaBaseException& e) {
            EXPECT_EQ(c.code, e.getCode()) << c.className;
            EXPECT_EQ(c.where, text(e.getWhere())) << c.className;
            EXPECT_EQ(c.message, text(e.getMessage())) << c.className;
        }
    }
}

TEST_F(QumoServerRulesTest, OneProviderIsTheSecondOfSeveral)
{
    EXPECT_EQ(&w.beta, server._selectProvider(NS, "Oh_Thing"));
    EXPECT_EQ(&w.beta, server._selectProvider(NS, "Oh_Pair"));
    EXPECT_EQ(&w.alpha, server._selectProvider(NS, "Oh_Child"));
    try {
        server._selectProvider(NS, "Oh_Unloaded");
        ADD_FAILURE() << "an unloaded provider must be refused";
    } catch (const CIMOMException& e) {
        EXPECT_EQ(1, e.getCode());
        EXPECT_EQ("The Provider OhUnloaded could not be loaded by the CIMOM. ",
                  text(e.getMessage()));
    }
}

TEST_F(QumoServerRulesTest, TheAssociationPolicyCombinesTheTwoClassesProviders)
{
    struct Case {
        const char* policy;
        const char* className;
        const char* assocClass;
        const char* providers;
    } cases[] = {
        {"", "Oh_Thing", "", "OhAlpha,OhBeta,OhGamma,OhDelta"},
        {"", "Oh_Thing", "Oh_Link", "OhAssoc"},
        {"anything", "Oh_Bridged", "Oh_Link", "OhAssoc,TirsaProviderOh"},
        {"CIM", "Oh_Thing", "Oh_Link", "OhAlpha,OhBeta,OhGamma,OhDelta"},
        {"cim", "Oh_Bridged", "Oh_Link", "TirsaProviderOh"},
        {"LimitedLegacy", "Oh_Thing", "Oh_Link", "OhAssoc"},
        {"limitedlegacy", "Oh_Bridged", "Oh_Link", "OhAssoc,TirsaProviderOh"},
    };
    for (const Case& c : cases) {
        QumoConfigManager::getInstance()->setString("QUMO", "SelectProviderPolicy", c.policy);
        EXPECT_EQ(c.providers, namesOf(server._selectProviders(NS, c.className, c.assocClass)))
            << c.policy << " " << c.className << "/" << c.assocClass;
    }
}

TEST_F(QumoServerRulesTest, NamespaceClassAndProviderLookUps)
{
    EXPECT_TRUE(server.isValidNameSpace("ROOT/OH"));
    EXPECT_FALSE(server.isValidNameSpace("root/none"));
    EXPECT_TRUE(server.classExists(NS, "oh_thing"));
    EXPECT_FALSE(server.classExists(NS, "Oh_Missing"));
    EXPECT_FALSE(server.classExists("root/none", "Oh_Thing"));
    ASSERT_FALSE(server.getClass(NS, "Oh_Child").IsNull());
    EXPECT_EQ("Oh_Child", text(server.getClass(NS, "Oh_Child")->getName()));
    EXPECT_THROW(server.getClass(NS, "Oh_Missing"), CIMOMException);
    EXPECT_FALSE(server.getRepository().IsNull());
    EXPECT_EQ(&w.gamma, server.findProvider("any/namespace", "OhGamma"));
    EXPECT_EQ(nullptr, server.findProvider(NS, "OhNobody"));
    EXPECT_EQ("OhAlpha,OhBeta,OhGamma,OhDelta", namesOf(server.getProviders(path("Oh_Thing", "1"))));
    EXPECT_EQ(&w.alpha, server.getProvider(path("Oh_Thing", "1")));
}

TEST_F(QumoServerRulesTest, TheProviderOfAnInstanceIsTheFirstThatHasIt)
{
    w.gamma.instances = {instance("Oh_Thing", "t1")};
    w.delta.instances = {instance("Oh_Thing", "t1")};
    WXNSmrPtr<IWexaOperation> op = operationOn("Oh_Thing", token());
    EXPECT_EQ(&w.gamma, server._selectProviderFromInstanceName(NS, path("Oh_Thing", "t1"), op));
    EXPECT_TRUE(w.delta.callLog().empty());
    EXPECT_EQ(w.gamma.transactionsStarted(), w.gamma.transactionsEnded());
    EXPECT_EQ(nullptr, server._selectProviderFromInstanceName(NS, path("Oh_Thing", "none"), op));
    EXPECT_EQ(&w.alpha, server._selectProviderFromInstanceName(NS, path("Oh_Child", "c"), op));
    EXPECT_EQ(nullptr, server._selectProviderFromInstanceName(NS, WXNSmrPtr<IWexaInstanceName>(), op));
    EXPECT_TRUE(log.has("Null instance name, no providers returned.")) << log.all();
}

TEST_F(QumoServerRulesTest, AccessChecksNameTheResourceAndHonourTheSwitches)
{
    EXPECT_TRUE(server.checkRequestorAccess("METHOD", NS, "A_Service", "StopService", token(), true));
    EXPECT_TRUE(server.checkRequestorAccess("class", NS, "A_Service", "StopService", token(), true));
    EXPECT_EQ((std::vector<std::string>{"root/oh|A_Service.StopService|METHOD",
                                        "root/oh|A_Service|class"}),
              w.authenticator.asked());

    w.authenticator.deny("A_Service.StopService");
    EXPECT_FALSE(server.checkRequestorAccess("method", NS, "A_Service", "StopService", token(), true));
    EXPECT_TRUE(server.checkRequestorAccess("class", NS, "A_Service", "StopService", token(), true));

    // No token: refused and logged once.
    w.reset();
    EXPECT_FALSE(server.checkRequestorAccess("class", NS, "Oh_Thing", "Get",
                                             WXNSmrPtr<qumo::security::ISecurityToken>(), true));
    EXPECT_EQ(1u, log.count("Null security token. Access denied.")) << log.all();
    EXPECT_TRUE(w.authenticator.asked().empty());

    // A security exception refuses.
    w.authenticator.throwSecurityExceptions(true);
    EXPECT_FALSE(server.checkRequestorAccess("class", NS, "Oh_Thing", "Get", token(), true));
    w.authenticator.throwSecurityExceptions(false);

    // With the CIM switch off every CIM check answers true, even without a
    // token; web checks follow their own switch.
    QumoConfigManager* settings = QumoConfigManager::getInstance();
    settings->setBool("Security", "CIMRequest_AuthenticationEnabled", false);
    w.authenticator.deny("Oh_Thing");
    WXNSmrPtr<qumo::security::ISecurityToken> none;
    WXNSmrPtr<IWexaOperation> op = operationOn("Oh_Thing", none);
    EXPECT_TRUE(server.checkRequestorAccess("class", NS, "Oh_Thing", "Get", none, true));
    EXPECT_TRUE(server.checkRequestorAccess(path("Oh_Thing", "1"), none, op, true));
    EXPECT_FALSE(server.checkRequestorAccess("class", NS, "Oh_Thing", "Get", token(), false));
    settings->setBool("Security", "NonCIMRequest_AuthenticationEnabled", false);
    EXPECT_TRUE(server.checkRequestorAccess("class", NS, "Oh_Thing", "Get", none, false));
}

TEST_F(QumoServerRulesTest, InstanceAccessIsTheAuthenticatorsWithTheSameRules)
{
    w.authenticator.deny("Oh_Secret");
    WXNSmrPtr<IWexaOperation> op = operationOn("Oh_Thing", token());
    EXPECT_TRUE(server.checkRequestorAccess(path("Oh_Thing", "1"), token(), op, true));
    EXPECT_FALSE(server.checkRequestorAccess(path("Oh_Secret", "1"), token(), op, true));
    EXPECT_FALSE(server.checkRequestorAccess(path("Oh_Thing", "1"),
                                             WXNSmrPtr<qumo::security::ISecurityToken>(), op, true));
}

TEST_F(QumoServerRulesTest, AuthorizeChecksEveryLeafClassUntilTheFirstRefusal)
{
    QumoConfigManager* settings = QumoConfigManager::getInstance();
    WXNSmrPtr<IWexaOperation> op = operationOn("Oh_Base", token());
    EXPECT_TRUE(server.authorize("class", op, true));
    std::vector<std::string> asked = w.authenticator.asked();
    std::sort(asked.begin(), asked.end());
    EXPECT_EQ((std::vector<std::string>{"root/oh|Oh_Child|class", "root/oh|Oh_Secret|class"}),
              asked);

    w.reset();
    w.authenticator.deny("Oh_Secret");
    EXPECT_FALSE(server.authorize("class", op, true));
    asked = w.authenticator.asked();
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ("root/oh|Oh_Secret|class", asked.back()) << "nothing is asked after a refusal";

    // Without the rule only the class itself is checked.
    w.reset();
    w.authenticator.deny("Oh_Secret");
    settings->setBool("QUMO", "AuthorizeLeafClass", false);
    EXPECT_TRUE(server.authorize("class", op, true));
    EXPECT_EQ(std::vector<std::string>{"root/oh|Oh_Base|class"}, w.authenticator.asked());
}

}  // namespace
