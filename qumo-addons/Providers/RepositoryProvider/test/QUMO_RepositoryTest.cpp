#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "CIMOMException.h"
#include "CWexaActualParameter.h"
#include "Context.h"
#include "Exception.h"
#include "IQumoClientInfo.h"
#include "IQumoServer.h"
#include "IWexaOperation.h"
#include "IWexaOperationContext.h"
#include "MessageTable.h"
#include "QUMO_Repository.h"
#include "RepositoryProvider.h"
#include "RepositoryFileNames.h"
#include "RepositoryTestSupport.h"
#include "WXNCIMStatus.h"
#include "WexaTransactionInfo.h"

#include "WexaProviderArgument.h"
extern "C" qumo::IProvider* getWexaRepositoryProvider(WexaProviderArgument*);

using namespace repotest;

namespace {

// Refuses when told to and records every question.
class GateServer : public qumo::IQumoServer {
public:
    bool checkRequestorAccess(const WXNString& authType, const WXNString& nameSpace,
                              const WXNString& className, const WXNString& opName,
                              const SecurityToken&, bool) const override
    {
        asked.push_back(str(authType) + " " + str(nameSpace) + ":" + str(className) + "." +
                        str(opName));
        return allow;
    }
    mutable std::vector<std::string> asked;
    bool allow = false;
};

class ServedContext : public TestContext {
public:
    qumo::IQumoServer& getQumoServer() const override { return server; }
    mutable GateServer server;
};

// A client request as the operation handler records it.
class ClientOperation : public IWexaOperation {
public:
    WXNString getNameSpace() const override { return "root/vantor/qumo"; }
    WXNString getClassName() const override { return "QUMO_Repository"; }
    void setErrorCode(int) override {}
    void setErrorContext(const WexaBaseException&) override {}
    WXNSmrPtr<qumo::security::ISecurityToken> getAuthorization() const override
    {
        return WXNSmrPtr<qumo::security::ISecurityToken>();
    }
    WXNSmrPtr<IWexaOperationContext> getContext() const override
    {
        return WXNSmrPtr<IWexaOperationContext>();
    }
    void setContext(WXNSmrPtr<IWexaOperationContext>) override {}
    WXNString getOperationName() const override { return "InvokeMethod"; }
    WXNSmrPtr<IQumoClientInfo> getClientInfo() const override
    {
        return WXNSmrPtr<IQumoClientInfo>();
    }
    void signalProcessCompletion() override {}
    bool waitForProcessCompletion(unsigned int) override { return true; }
    int getProviderTimeout() const override { return 0; }
};

// The provider of the process, wired to a context with a gate server.
struct Fixture {
    Fixture() : context(new ServedContext()), provider(*RepositoryProvider::getInstance())
    {
        served = static_cast<ServedContext*>(context.Get());
        provider.setProviderContext(context);
    }
    WXNSmrPtr<qumo::IProviderContext> context;
    ServedContext* served;
    RepositoryProvider& provider;
};

WXNParameterList params(std::initializer_list<std::pair<const char*, WXNValue> > list)
{
    WXNParameterList in(new WXNValSlist<WXNParameter>());
    for (const std::pair<const char*, WXNValue>& p : list)
        in->append(WXNParameter(new CWexaActualParameter(WXNString(p.first), p.second)));
    return in;
}

WXNValue ref(const WXNInstanceName& name) { return WXNValue(new CWexaValue(name)); }
WXNValue obj(const WXNObject& o) { return WXNValue(new CWexaValue(o)); }
WXNValue text(const char* s) { return WXNValue(new CWexaValue(WXNString(s))); }

std::string outNames(const WXNParameterList& out)
{
    std::string names;
    for (uint64_t i = 0; !out.IsNull() && i < out->entries(); ++i)
        names += str(out->at(i)->getName()) + ";";
    return names;
}

}  // namespace

TEST(QUMO_Repository, ProviderEntryStartupAndRequests)
{
    ScratchBase base;
    Fixture f;
    {
        serialtest::ServerLogRecorder log;
        qumo::IProvider* first = getWexaRepositoryProvider(nullptr);
        EXPECT_EQ(first, getWexaRepositoryProvider(nullptr));
        EXPECT_EQ(static_cast<qumo::IProvider*>(&f.provider), first);
        int entries = 0;
        for (const serialtest::LoggedLine& line : log.lines)
            entries += line.text == "getWexaRepositoryProvider() Called!" ? 1 : 0;
        EXPECT_EQ(2, entries);
    }
    EXPECT_EQ("RepositoryProvider", str(f.provider.getProviderName()));
    WXNString version("unchanged");
    EXPECT_TRUE(f.provider.getVersion(version));
    EXPECT_EQ("unchanged", str(version));

    f.provider.startup();
    WXNSmrPtr<WXNValSlist<WXNProperty> > keys(new WXNValSlist<WXNProperty>());
    keys->append(WXNProperty(new CWexaProperty("serviceID", text("QUMO Repository Provider"), true)));
    WXNInstanceName path(new CWexaInstanceName(
        "QUMO_Repository", keys,
        WXNSmrPtr<IWexaNameSpacePath>(new CWexaNameSpacePath("advertised.example", "root/vantor/qumo"))));
    WXNTransaction txn = f.provider.startTransaction(WXNSmrPtr<WexaTransactionInfo>());
    WXNObject found = f.provider.getInstance("root/vantor/qumo", path, txn);
    ASSERT_FALSE(found.IsNull());
    EXPECT_EQ("QUMO Repository Provider",
              str(found->getPropertyByName("serviceID")->getValue()->getAsString()));

    // Through the framework's InvokeMethod path, any letter case.
    WXNParameterList out(new WXNValSlist<WXNParameter>());
    ASSERT_EQ(0u, f.provider
                      .executeMethod("root/vantor/qumo", path, "ADDINSTANCE",
                                     params({{"inst", obj(item("CIM_Base", "a"))}}), out, txn)
                      ->getAsUInt());
    out = WXNParameterList(new WXNValSlist<WXNParameter>());
    ASSERT_EQ(0u, f.provider
                      .executeMethod("root/vantor/qumo", path, "hasinstance",
                                     params({{"instanceName", ref(nameOf("CIM_Base", "a"))}}),
                                     out, txn)
                      ->getAsUInt());
    ASSERT_EQ("result;", outNames(out));
    EXPECT_TRUE(out->at(0)->getValue()->getAsBool());
    EXPECT_TRUE(exists(base.reposDir()));
}

TEST(QUMO_Repository, Methods)
{
    ScratchBase base;
    Fixture f;
    QUMO_Repository repository(f.provider.getInstanceManager());
    WXNTransaction none;
    WXNObject a = item("CIM_Base", "a", "one");

    struct Case {
        const char* what;
        const char* method;
        WXNParameterList in;
        uint32_t code;
        const char* outs;
    } cases[] = {
        {"add", "addInstance", params({{"inst", obj(a)}}), 0, ""},
        {"add again", "AddInstance", params({{"inst", obj(a)}}), 1, ""},
        {"add sub", "addInstance", params({{"inst", obj(item("CIM_Sub", "b"))}}), 0, ""},
        {"add null", "addInstance", params({{"inst", WXNValue()}}), 2, ""},
        {"has", "hasInstance", params({{"instanceName", ref(nameOf("CIM_Base", "a"))}}), 0,
         "result;"},
        {"has null", "hasInstance", params({{"instanceName", WXNValue()}}), 1, ""},
        {"get", "getInstance", params({{"instanceName", ref(nameOf("CIM_Base", "a"))}}), 0,
         "result;"},
        {"get missing", "getInstance", params({{"instanceName", ref(nameOf("CIM_Base", "x"))}}), 1,
         ""},
        {"list", "getInstances",
         params({{"namespaceName", text("root/test")}, {"className", text("CIM_Base")}}), 0,
         "results;"},
        {"list unknown class", "getInstances",
         params({{"namespaceName", text("root/test")}, {"className", text("CIM_Nothing")}}), 1,
         ""},
        {"list null", "getInstances",
         params({{"namespaceName", WXNValue()}, {"className", text("CIM_Base")}}), 2, ""},
        {"replace", "replaceInstance", params({{"inst", obj(item("CIM_Base", "a", "two"))}}), 0,
         ""},
        {"replace missing", "replaceInstance", params({{"inst", obj(item("CIM_Base", "x"))}}), 1,
         ""},
        {"remove", "removeInstance", params({{"instanceName", ref(nameOf("CIM_Sub", "b"))}}), 0,
         ""},
        {"remove missing", "removeInstance",
         params({{"instanceName", ref(nameOf("CIM_Sub", "b"))}}), 1, ""},
        {"purge", "dontUseThisPurge", params({}), 0, ""},
        {"revert", "dontUseThisRevert", params({}), 0, ""},
    };
    for (Case& c : cases) {
        WXNParameterList out(new WXNValSlist<WXNParameter>());
        WXNValue rc = repository.executeMethod(c.method, c.in, out, none);
        ASSERT_FALSE(rc.IsNull()) << c.what;
        EXPECT_EQ(c.code, rc->getAsUInt()) << c.what;
        EXPECT_EQ(c.outs, outNames(out)) << c.what;
    }

    // After purge and revert the replaced instance is back from its file.
    WXNParameterList out(new WXNValSlist<WXNParameter>());
    repository.executeMethod("getInstance", params({{"instanceName", ref(nameOf("CIM_Base", "a"))}}),
                             out, none);
    ASSERT_EQ("result;", outNames(out));
    EXPECT_EQ("two", payloadOf(out->at(0)->getValue()->getObject()));

    // The list parameter: an array of embedded instances, one per listed object.
    out = WXNParameterList(new WXNValSlist<WXNParameter>());
    repository.executeMethod(
        "getInstances", params({{"namespaceName", text("root/test")}, {"className", text("CIM_Base")}}),
        out, none);
    ASSERT_EQ("results;", outNames(out));
    WXNValue results = out->at(0)->getValue();
    EXPECT_TRUE(results->getType()->isArray());
    EXPECT_TRUE(results->getType()->isObject());
    EXPECT_FALSE(results->getType()->isReference());
    ASSERT_EQ(1u, results->getArray()->entries());
    EXPECT_EQ("CIM_Base", str(results->getArray()->at(0)->getObject()->getClassName()));

    out = WXNParameterList(new WXNValSlist<WXNParameter>());
    repository.executeMethod(
        "getInstances", params({{"namespaceName", text("root/test")}, {"className", text("CIM_Other")}}),
        out, none);
    ASSERT_EQ("results;", outNames(out));
    EXPECT_EQ(0u, out->at(0)->getValue()->getArray()->entries());

    // Unknown methods answer nothing; missing parameters raise the framework's error.
    out = WXNParameterList(new WXNValSlist<WXNParameter>());
    EXPECT_TRUE(repository.executeMethod("noSuchMethod", params({}), out, none).IsNull());
    EXPECT_EQ(0u, out->entries());
    try {
        repository.executeMethod("hasInstance", params({}), out, none);
        ADD_FAILURE() << "no exception";
    } catch (const qumo::pf::Exception& e) {
        EXPECT_EQ(qumo::pf::MessageTable::E_PFPROVIDER_CODE_MISSING_PARAMETER, e.getCode());
    }

    // A second repository on the same directory sees what the first stored.
    QUMO_Repository restarted(f.provider.getInstanceManager());
    out = WXNParameterList(new WXNValSlist<WXNParameter>());
    EXPECT_EQ(0u, restarted
                      .executeMethod("hasInstance",
                                     params({{"instanceName", ref(nameOf("CIM_Base", "a"))}}),
                                     out, none)
                      ->getAsUInt());
}

TEST(QUMO_Repository, PropertiesAndUpdate)
{
    ScratchBase base;
    Fixture f;
    QUMO_Repository repository(f.provider.getInstanceManager());
    EXPECT_EQ("QUMO_Repository", str(repository.getClassName()));
    EXPECT_EQ("QUMO_Repository", str(repository.getBaseClasses()));
    EXPECT_EQ("QUMO_Repository", str(repository.getKey()));
    EXPECT_EQ(1u, repository.getNumberOfProperties(true));
    WXNProperty id = repository.getPropertyByName("SERVICEID");
    ASSERT_FALSE(id.IsNull());
    EXPECT_TRUE(id->isKey());
    EXPECT_EQ("QUMO Repository Provider", str(id->getValue()->getAsString()));
    EXPECT_TRUE(repository.getPropertyByName("Other").IsNull());
    EXPECT_TRUE(repository.getPropertyAt(1).IsNull());
    EXPECT_FALSE(repository == repository);

    {
        serialtest::ServerLogRecorder log;
        repository.update(nullptr);
        ASSERT_EQ(1u, log.lines.size());
        EXPECT_EQ("update() called with NULL context argument", log.lines[0].text);
    }
    qumo::pf::Context context;
    context.setCurrentTimeStamp();
    repository.updateInstance(&context);
    EXPECT_EQ(static_cast<time_t>(context.getCurrentTimeStamp()), repository.getUpdateStamp());
    EXPECT_EQ("", str(repository.serviceID()));
}

TEST(QUMO_Repository, OnlyTheServerAndAuthorizedClientsReachTheStore)
{
    ScratchBase base;
    Fixture f;
    QUMO_Repository repository(f.provider.getInstanceManager());
    WXNTransaction inProcess = f.provider.startTransaction(WXNSmrPtr<WexaTransactionInfo>(
        new WexaTransactionInfo(WXNSmrPtr<WexaProviderAuthorization>(), "QUMO_Repository",
                                "addInstance", 0, "", "", "", "", "")));
    WXNTransaction client = f.provider.startTransaction(WXNSmrPtr<WexaTransactionInfo>(
        new WexaTransactionInfo(WXNSmrPtr<IWexaOperation>(new ClientOperation()), 0)));

    struct Case {
        const char* what;
        WXNTransaction txn;
        bool allow;
        bool denied;
        std::vector<std::string> asked;
    } cases[] = {
        {"in process", inProcess, false, false, {}},
        {"client refused", client, false, true,
         {"method root/vantor/qumo:QUMO_Repository.addInstance"}},
        {"client allowed", client, true, false,
         {"method root/vantor/qumo:QUMO_Repository.addInstance"}},
    };
    int id = 0;
    for (Case& c : cases) {
        f.served->server.allow = c.allow;
        f.served->server.asked.clear();
        std::string key = "k" + std::to_string(++id);
        WXNParameterList out(new WXNValSlist<WXNParameter>());
        try {
            WXNValue rc = repository.executeMethod(
                "addInstance", params({{"inst", obj(item("CIM_Base", key.c_str()))}}), out, c.txn);
            EXPECT_FALSE(c.denied) << c.what;
            EXPECT_EQ(0u, rc->getAsUInt()) << c.what;
        } catch (const CIMOMException& e) {
            EXPECT_TRUE(c.denied) << c.what;
            EXPECT_EQ(CIM_ERR_ACCESS_DENIED, e.getCode()) << c.what;
        }
        EXPECT_EQ(c.asked, f.served->server.asked) << c.what;
        EXPECT_EQ(!c.denied, exists(base.reposDir() + "/" +
                                    qumo::repository::keyToFileName(qumo::repository::instanceNameToKey(
                                        nameOf("CIM_Base", key.c_str())))))
            << c.what;
    }

    // The maintenance methods are gated the same way.
    f.served->server.allow = false;
    WXNParameterList out(new WXNValSlist<WXNParameter>());
    for (const char* method : {"dontUseThisPurge", "dontUseThisDelete", "dontUseThisRevert"})
        EXPECT_THROW(repository.executeMethod(method, params({}), out, client), CIMOMException)
            << method;
    EXPECT_FALSE(filesIn(base.reposDir()).empty());
}
