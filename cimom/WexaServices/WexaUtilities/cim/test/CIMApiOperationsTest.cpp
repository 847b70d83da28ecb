// The client's operations on the network road (no provider manager in this
// process, so every target goes over CIM-XML): the request each operation
// hands to the exchange, read back with the server's own reader; the
// target, credentials, time-out and TLS flag it hands along; what comes
// back; the writing operations refused towards a remote target; the
// observer registrations in process and over the network.
#include <gtest/gtest.h>

#include "CIMApiTestSupport.h"
#include "CWXNCIMException.h"
#include "CWexaActualParameter.h"
#include "CWexaClientIndicationManager.h"
#include "CWexaInstanceName.h"
#include "CWexaObject.h"
#include "CWexaProperty.h"
#include "CWexaSubscriptionFilter.h"
#include "CWexaType.h"
#include "CWexaValue.h"
#include "IWexaSubscriber.h"
#include "IWexaTransaction.h"
#include "QumoConfigManager.h"
#include "WXNBoundsException.h"
#include "WXNCIMParamValue.h"
#include "WXNNetException.h"
#include "WXNNetUtil.h"
#include "WexaProviderAuthorization.h"
#include "WexaTransactionInfo.h"

namespace {

using cimapitest::Exchange;
using cimapitest::ReadRequest;
using cimapitest::RecordingApi;
using cimapitest::str;

typedef WXNSmrPtr<WXNValSlist<WXNString> > Names;
typedef WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaProperty> > > Keys;

const char* const NS = "root/cxtest";
// Needs escaping in every position it is written.
const char* const ODD = "a<b&\"c";

WXNSmrPtr<IWexaInstanceName> widget(const char* id)
{
    Keys keys(new WXNValSlist<WXNSmrPtr<IWexaProperty> >);
    keys->append(WXNSmrPtr<IWexaProperty>(
        new CWexaProperty("Id", WXNSmrPtr<IWexaValue>(new CWexaValue(WXNString(id))), true)));
    return WXNSmrPtr<IWexaInstanceName>(
        new CWexaInstanceName("CX_Widget", keys, WXNSmrPtr<IWexaNameSpacePath>()));
}

Names names(std::initializer_list<const char*> list)
{
    Names n(new WXNValSlist<WXNString>);
    for (const char* s : list)
        n->append(WXNString(s));
    return n;
}

WXNSmrPtr<IWexaObject> object(const char* id)
{
    WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaProperty> > > properties(
        new WXNValSlist<WXNSmrPtr<IWexaProperty> >);
    properties->append(WXNSmrPtr<IWexaProperty>(
        new CWexaProperty("Id", WXNSmrPtr<IWexaValue>(new CWexaValue(WXNString(id))), true)));
    return WXNSmrPtr<IWexaObject>(new CWexaObject(NS, "CX_Widget", "", properties));
}

std::string keyOfReference(const ReadRequest& read, const char* parameter)
{
    WXNSmrPtr<WXNCIMParamValue> p = read.call->getParameterByName(parameter);
    if (p.IsNull() || p->getValue().IsNull() || p->getValue()->getReference().IsNull())
        return "<no reference>";
    WXNSmrPtr<IWexaInstanceName> name = p->getValue()->getReference();
    return str(name->getClassname()) + "." + str(name->getKeyPropertyAt(0)->getName()) + "=" +
           str(name->getKeyPropertyAt(0)->getValue()->getAsString());
}

std::vector<std::string> arrayOf(const ReadRequest& read, const char* parameter)
{
    std::vector<std::string> out;
    WXNSmrPtr<WXNCIMParamValue> p = read.call->getParameterByName(parameter);
    if (p.IsNull() || p->getValue().IsNull() || p->getValue()->getArray().IsNull())
        return {"<no array>"};
    WXNValSlistIterator<WXNSmrPtr<IWexaValue> > it(*p->getValue()->getArray());
    while (it())
        out.push_back(str(it.key()->getAsString()));
    return out;
}

size_t occurrences(const std::string& text, const std::string& sought)
{
    size_t count = 0;
    for (size_t at = text.find(sought); at != std::string::npos; at = text.find(sought, at + 1))
        ++count;
    return count;
}

class Subscriber : public IWexaSubscriber {
public:
    bool notify(WXNSmrPtr<IWexaIndication>) override { return true; }
};

TEST(CIMApiOperations, IntrinsicRequestsCarryWhatTheOperationWasAsked)
{
    struct Case {
        const char* name;
        std::function<void(RecordingApi&)> run;
        const char* method;
        const char* target;  // key of the reference parameter named by targetParameter
        const char* targetParameter;
        std::vector<std::pair<const char*, const char*> > values;  // parameter -> text
        std::vector<std::string> propertyList;                     // {"<absent>"}: none sent
        std::vector<std::string> absent;                           // texts the request lacks
    };
    const std::string oddKey = std::string("CX_Widget.Id=") + ODD;
    const Case cases[] = {
        {"enumerate, no filter",
         [](RecordingApi& api) {
             api.enumerateInstances(NS, ODD, Names(), 1234, nullptr, nullptr, nullptr,
                                    WXNSmrPtr<WexaTransactionInfo>());
         },
         "enumerateInstances",
         nullptr,
         nullptr,
         {{"ClassName", ODD}},
         {"<absent>"},
         {"PROPERTYLIST"}},
        {"enumerate, empty filter",
         [](RecordingApi& api) {
             api.enumerateInstances(NS, "CX_Widget", names({}), 1234, nullptr, nullptr, nullptr,
                                    WXNSmrPtr<WexaTransactionInfo>());
         },
         "enumerateInstances",
         nullptr,
         nullptr,
         {{"ClassName", "CX_Widget"}},
         {},
         {}},
        {"enumerate, filter",
         [](RecordingApi& api) {
             api.enumerateInstances(NS, "CX_Widget", names({"Name", ODD}), 1234, nullptr, nullptr,
                                    nullptr, WXNSmrPtr<WexaTransactionInfo>());
         },
         "enumerateInstances",
         nullptr,
         nullptr,
         {},
         {"Name", ODD},
         {}},
        {"get, filter",
         [](RecordingApi& api) {
             api.getInstance(NS, widget(ODD), names({"Size"}), 1234, nullptr, nullptr, nullptr);
         },
         "getInstance",
         ODD,
         "InstanceName",
         {},
         {"Size"},
         {}},
        {"get, no filter",
         [](RecordingApi& api) {
             api.getInstance(NS, widget("w1"), Names(), 1234, nullptr, nullptr, nullptr);
         },
         "getInstance",
         "w1",
         "InstanceName",
         {},
         {"<absent>"},
         {"PROPERTYLIST"}},
        {"references, result class",
         [](RecordingApi& api) {
             api.references(NS, widget(ODD), "CX_WidgetGadget", 1234, nullptr, nullptr, nullptr);
         },
         "references",
         ODD,
         "ObjectName",
         {{"ResultClass", "CX_WidgetGadget"}},
         {"<absent>"},
         {}},
        {"references, no result class",
         [](RecordingApi& api) {
             api.references(NS, widget("w1"), "", 1234, nullptr, nullptr, nullptr);
         },
         "references",
         "w1",
         "ObjectName",
         {},
         {"<absent>"},
         {"ResultClass"}},
        {"associators, every filter",
         [](RecordingApi& api) {
             api.associators(NS, widget("w1"), "CX_WidgetGadget", "CX_Gadget", "widget", ODD, false,
                             names({"Kind"}), 1234, "", "", "");
         },
         "associators",
         "w1",
         "ObjectName",
         {{"AssocClass", "CX_WidgetGadget"},
          {"ResultClass", "CX_Gadget"},
          {"Role", "widget"},
          {"ResultRole", ODD}},
         {"Kind"},
         {}},
        {"associators, no filter",
         [](RecordingApi& api) {
             api.associators(NS, widget("w1"), "", "", Names(), 1234, "", "", "");
         },
         "associators",
         "w1",
         "ObjectName",
         {},
         {"<absent>"},
         {"AssocClass", "ResultClass", "Role", "PROPERTYLIST"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingApi api("127.0.0.1", "5988");
        c.run(api);
        ASSERT_EQ(1u, api.exchanges.size());
        const Exchange& e = api.exchanges[0];
        EXPECT_TRUE(e.intrinsic);
        EXPECT_EQ("http://127.0.0.1:5988", e.serverName);
        EXPECT_EQ(1234, e.timeout);
        EXPECT_EQ("127.0.0.1", e.location);
        EXPECT_EQ(NS, e.nameSpace);
        EXPECT_FALSE(e.secure);
        ReadRequest read(e.request);
        ASSERT_TRUE(read.message->isWellFormed()) << e.request;
        ASSERT_FALSE(read.call.IsNull()) << e.request;
        EXPECT_TRUE(read.call->isIntrinsic());
        EXPECT_TRUE(read.call->isFailOverToPeer()) << "intrinsic calls carry no FAILOVERTOPEER";
        EXPECT_EQ(c.method, str(read.call->getMethodName()));
        EXPECT_EQ(NS, str(read.call->getNameSpace()));
        if (c.target != nullptr) {
            EXPECT_EQ(std::string("CX_Widget.Id=") + c.target,
                      keyOfReference(read, c.targetParameter))
                << e.request;
        }
        for (const auto& v : c.values)
            EXPECT_EQ(v.second, read.value(v.first)) << v.first << " in " << e.request;
        if (c.propertyList == std::vector<std::string>{"<absent>"})
            EXPECT_EQ("<absent>", read.value("PropertyList")) << e.request;
        else
            EXPECT_EQ(c.propertyList, arrayOf(read, "PropertyList")) << e.request;
        for (const std::string& text : c.absent)
            EXPECT_EQ(std::string::npos, e.request.find(text)) << text << " in " << e.request;
        EXPECT_EQ("", cimapitest::dtdVerdict(e.request));
    }
}

TEST(CIMApiOperations, TargetCredentialsAndTlsComeFromTheCallOrTheClient)
{
    struct Case {
        const char* name;
        const char* clientDigest;
        bool clientSecure;
        const char* address;
        const char* port;
        const char* digest;
        int secureArg;  // -1: the form without a TLS flag
        std::string serverName;
        bool secure;
    };
    const Case cases[] = {
        {"client's own", "", false, nullptr, nullptr, nullptr, -1, "http://127.0.0.1:5988", false},
        {"client's digest and TLS", "own", true, nullptr, nullptr, nullptr, -1,
         "http://127.0.0.1:5988 own", true},
        {"empty texts keep the client's", "own", false, "", "", "", -1, "http://127.0.0.1:5988 own",
         false},
        {"call overrides all three", "own", false, "192.0.2.7", "15989", "theirs", -1,
         "http://192.0.2.7:15989 theirs", false},
        {"TLS flag of the call", "", false, nullptr, nullptr, nullptr, 1, "http://127.0.0.1:5988",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingApi api("127.0.0.1", "5988", c.clientSecure, c.clientDigest);
        if (c.secureArg < 0)
            api.references(NS, widget("w1"), "", 10, c.address, c.port, c.digest);
        else
            api.references(NS, widget("w1"), "", c.secureArg == 1, 10, c.address, c.port, c.digest);
        ASSERT_EQ(1u, api.exchanges.size());
        EXPECT_EQ(c.serverName, api.exchanges[0].serverName);
        EXPECT_EQ(c.secure, api.exchanges[0].secure);
        EXPECT_EQ(c.address != nullptr && *c.address ? c.address : "127.0.0.1",
                  api.exchanges[0].location);
    }
}

TEST(CIMApiOperations, GetInstanceAnswersTheFirstInstanceOrNull)
{
    RecordingApi api("127.0.0.1", "5988");
    EXPECT_TRUE(api.getInstance(NS, widget("w1"), Names(), 10, nullptr, nullptr, nullptr).IsNull())
        << "no usable answer";

    api.objects = CIMApi::ObjectList(new WXNValSlist<WXNSmrPtr<IWexaObject> >);
    api.objects->append(object("first"));
    api.objects->append(object("second"));
    WXNSmrPtr<IWexaObject> got =
        api.getInstance(NS, widget("w1"), Names(), 10, nullptr, nullptr, nullptr);
    ASSERT_FALSE(got.IsNull());
    EXPECT_EQ("first", str(got->getPropertyByName("Id", true)->getValue()->getAsString()));

    api.objects->clear();
    EXPECT_THROW(api.getInstance(NS, widget("w1"), Names(), 10, nullptr, nullptr, nullptr),
                 WXNBoundsException);
}

TEST(CIMApiOperations, MethodCallRequestAndDescriptor)
{
    typedef CIMApi::ParameterList Parameters;
    auto parameter = [](const char* name, WXNSmrPtr<IWexaValue> value) {
        return WXNSmrPtr<IWexaActualParameter>(new CWexaActualParameter(name, value));
    };
    Parameters in(new WXNValSlist<WXNSmrPtr<IWexaActualParameter> >);
    in->append(parameter("NewSize", WXNSmrPtr<IWexaValue>(new CWexaValue(7u, CWexaType::uint32))));
    in->append(parameter("instancename", WXNSmrPtr<IWexaValue>(new CWexaValue(widget("other")))));
    in->append(parameter("NoValue", WXNSmrPtr<IWexaValue>()));
    in->append(parameter("Note", WXNSmrPtr<IWexaValue>(new CWexaValue(WXNString(ODD)))));

    WXNSmrPtr<WexaTransactionInfo> record(
        new WexaTransactionInfo(WXNSmrPtr<WexaProviderAuthorization>(
                                    new WexaProviderAuthorization("callerdigest", "alice", "")),
                                "CX_Widget", "Resize", 0, "192.0.2.9", "", "", "", ""));
    struct Transaction : IWexaTransaction {
        WXNSmrPtr<WexaTransactionInfo> info;
        WXNSmrPtr<WexaTransactionInfo> getTransactionInfo() override { return info; }
    };
    WXNSmrPtr<Transaction> concrete(new Transaction);
    concrete->info = record;
    WXNSmrPtr<IWexaTransaction> transaction;
    CopySmrPtr(transaction, concrete);

    struct Case {
        const char* name;
        const char* clientDigest;
        std::function<void(RecordingApi&, Parameters&)> run;
        std::string serverName;
        std::string nameSpace;
        bool failOverToPeer;
    };
    const Case cases[] = {
        {"full form, no transaction, may fail over", "secret",
         [&](RecordingApi& api, Parameters& out) {
             api.executeMethod(NS, widget(ODD), "Resize", in, out, false, 5, nullptr, nullptr,
                               nullptr, true, WXNSmrPtr<IWexaTransaction>(), false, false, false,
                               false);
         },
         "http://127.0.0.1:5988 secret  ", NS, true},
        {"no digest, must not fail over", "",
         [&](RecordingApi& api, Parameters& out) {
             api.executeMethod(NS, widget(ODD), "Resize", in, out, 5, nullptr, nullptr, nullptr,
                               false, WXNSmrPtr<IWexaTransaction>(), false, false, false, false);
         },
         "http://127.0.0.1:5988  ", NS, false},
        {"transaction's user name", "secret",
         [&](RecordingApi& api, Parameters& out) {
             api.executeMethod(widget(ODD), "Resize", in, out, 5, nullptr, nullptr, nullptr, true,
                               transaction, false, false, false, false);
         },
         "http://127.0.0.1:5988 secret alice", "root/vantor/qumo", true},
        {"transaction form: the caller's digest", "secret",
         [&](RecordingApi& api, Parameters& out) {
             api.executeMethod(NS, widget(ODD), "Resize", in, out, transaction, 5, "", "", true,
                               false, false, false);
         },
         "http://127.0.0.1:5988 callerdigest alice", NS, true},
        {"transaction form without namespace", "",
         [&](RecordingApi& api, Parameters& out) {
             api.executeMethod(widget(ODD), "Resize", in, out, transaction, 5, "192.0.2.7", "15988",
                               false, false, false, false);
         },
         "http://192.0.2.7:15988 callerdigest alice", "root/vantor/qumo", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingApi api("127.0.0.1", "5988", c.clientDigest);
        api.value = WXNSmrPtr<IWexaValue>(new CWexaValue(3u, CWexaType::uint32));
        Parameters out(new WXNValSlist<WXNSmrPtr<IWexaActualParameter> >);
        try {
            c.run(api, out);
        } catch (const WexaBaseException& e) {
            FAIL() << str(e.getMessage());
        }
        ASSERT_EQ(1u, api.exchanges.size());
        const Exchange& e = api.exchanges[0];
        EXPECT_FALSE(e.intrinsic);
        EXPECT_EQ(c.serverName, e.serverName);
        EXPECT_EQ(120000, e.timeout) << "method calls allow four default time-outs";
        EXPECT_EQ(c.nameSpace, e.nameSpace);
        ReadRequest read(e.request);
        ASSERT_TRUE(read.message->isWellFormed()) << e.request;
        ASSERT_FALSE(read.call.IsNull()) << e.request;
        EXPECT_FALSE(read.call->isIntrinsic());
        EXPECT_EQ("Resize", str(read.call->getMethodName()));
        EXPECT_EQ(c.nameSpace, str(read.call->getNameSpace()));
        EXPECT_EQ(c.failOverToPeer, read.call->isFailOverToPeer()) << e.request;
        EXPECT_EQ(std::string("CX_Widget.Id=") + ODD, keyOfReference(read, "ObjectName"))
            << e.request;
        // The target once, in the LOCALINSTANCEPATH; a parameter of the
        // caller's named instanceName is a parameter like any other.
        EXPECT_EQ(1u, occurrences(e.request, "<LOCALINSTANCEPATH>")) << e.request;
        EXPECT_EQ("CX_Widget.Id=other", keyOfReference(read, "instancename")) << e.request;
        EXPECT_NE(std::string::npos,
                  e.request.find("<PARAMVALUE NAME=\"instancename\" PARAMTYPE=\"reference\">"))
            << e.request;
        EXPECT_EQ("<absent>", read.value("NoValue"));
        EXPECT_EQ("7", read.value("NewSize"));
        EXPECT_EQ(ODD, read.value("Note"));
        EXPECT_NE(std::string::npos, e.request.find("PARAMTYPE=\"uint32\"")) << e.request;
        // FAILOVERTOPEER is this system's own addition to the DTD.
        if (c.failOverToPeer) {
            EXPECT_EQ("", cimapitest::dtdVerdict(e.request));
        }
    }

    // Without a record handed over, a network failure reaches the caller
    // as the exchange threw it.
    RecordingApi api("127.0.0.1", "5988");
    api.fail = [] { throw WXNNetException("refused", 111); };
    Parameters out;
    try {
        api.executeMethod(NS, widget("w1"), "Resize", in, out, 5, nullptr, nullptr, nullptr, true,
                          WXNSmrPtr<IWexaTransaction>(), false, false, false, false);
        FAIL() << "the network failure must propagate";
    } catch (const WXNNetException& e) {
        EXPECT_EQ(111, e.GetErrorCode());
    }
}

TEST(CIMApiOperations, WritingOperationsAreRefusedTowardsRemoteTargets)
{
    RecordingApi api("192.0.2.1", "5988");
    const std::function<void()> calls[] = {
        [&] { api.createInstance(NS, object("n"), nullptr, nullptr, nullptr); },
        [&] { api.modifyInstance(NS, object("n"), Names(), 10, nullptr, nullptr, nullptr); },
        [&] { api.deleteInstance(NS, widget("n"), 10, nullptr, nullptr, nullptr); },
        // A local address without a provider manager is no better.
        [&] { api.deleteInstance(NS, widget("n"), 10, "127.0.0.1", nullptr, nullptr); },
    };
    int index = 0;
    for (const auto& call : calls) {
        SCOPED_TRACE(index++);
        try {
            call();
            ADD_FAILURE() << "nothing was changed; the caller must hear so";
        } catch (const CWXNCIMException& e) {
            EXPECT_EQ(7, e.getCode());
        }
    }
    EXPECT_TRUE(
        api.enumerateInstanceNames(NS, "CX_Widget", 10, nullptr, nullptr, nullptr).IsNull());
    EXPECT_TRUE(api.exchanges.empty()) << "nothing is sent";
}

TEST(CIMApiOperations, ObserversInProcessUseTheClientIndicationManager)
{
    CWexaClientIndicationManager* manager =
        dynamic_cast<CWexaClientIndicationManager*>(getClientIndicationManager());
    ASSERT_TRUE(manager != nullptr);
    RecordingApi api("192.0.2.1", "5988");
    WXNSmrPtr<IWexaSubscriber> subscriber(new Subscriber);
    WXNSmrPtr<IWexaSubscriptionFilter> filter(new CWexaSubscriptionFilter);
    WXNSmrPtr<IWexaInstanceName> cls(
        new CWexaInstanceName("CX_Gadget", Keys(), WXNSmrPtr<IWexaNameSpacePath>()));

    // Without an instance path a change subscription has nothing to be
    // keyed by: refused, nothing kept.
    EXPECT_FALSE(api.registerObserver(subscriber, IWexaIndication::IndicationChange, filter));
    EXPECT_TRUE(
        api.registerObserver(subscriber, "CX_Gadget", IWexaIndication::IndicationCreation, filter));
    EXPECT_EQ(1u, manager->countSubscriptions(cls, subscriber, true));
    // Creation without a path is keyed by the creation path.
    EXPECT_TRUE(api.registerObserver(subscriber, IWexaIndication::IndicationCreation, filter));
    WXNSmrPtr<IWexaInstanceName> creation(new CWexaInstanceName(
        "ObjectCreationIndicationInstance", Keys(new WXNValSlist<WXNSmrPtr<IWexaProperty> >),
        WXNSmrPtr<IWexaNameSpacePath>()));
    EXPECT_EQ(1u, manager->countSubscriptions(creation, subscriber, false));
    EXPECT_TRUE(api.deregisterObserver(subscriber, IWexaIndication::IndicationCreation, filter));
    EXPECT_TRUE(api.deregisterObserver(subscriber, "CX_Gadget", IWexaIndication::IndicationCreation,
                                       filter));
    EXPECT_EQ(0u, manager->countSubscriptions(creation, subscriber, false));
    EXPECT_EQ(0u, manager->countSubscriptions(cls, subscriber, true));
    EXPECT_FALSE(api.deregisterObserver(subscriber, IWexaIndication::IndicationChange, filter));
    EXPECT_FALSE(api.deregisterObserver(subscriber, "CX_Gadget", IWexaIndication::IndicationCreation,
                                        filter))
        << "nothing left to withdraw";
    EXPECT_TRUE(api.exchanges.empty());
}

TEST(CIMApiOperations, NetworkObserverRequests)
{
    CIMApi::setPortInfo(WXNSmrPtr<qumo::PortInfo>(
        new cimapitest::FixedPortInfo({{15988, false}, {15989, true}, {25989, true}})));
    QumoConfigManager::getInstance()->setString("Digests", "internalDigest", "internal-one");
    WXNSmrPtr<IWexaSubscriptionFilter> filter(new CWexaSubscriptionFilter);
    filter->addFilter("Size");
    filter->addFilter("Name");

    struct Case {
        const char* name;
        bool registerFlag;
        const char* address;
        const char* port;
        const char* digest;
        bool classBased;
        bool withFilter;
        std::string serverName;
        bool secure;
        std::string listener;  // "" : this machine's first address
    };
    const Case cases[] = {
        {"own TLS port, internal digest", true, nullptr, nullptr, nullptr, false, true,
         "http://127.0.0.1:15989 internal-one", true, "127.0.0.1"},
        {"given port keeps the client's TLS flag", false, "127.0.0.1", "15988", "given", true,
         false, "http://127.0.0.1:15988 given", false, "127.0.0.1"},
        {"remote target gets no internal digest", true, "192.0.2.4", "5989", "", false, false,
         "http://192.0.2.4:5989", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingApi api("127.0.0.1", "5988");
        WXNString type("Change");
        if (c.registerFlag)
            api.registerNetworkObserver(
                widget(ODD), type, c.withFilter ? filter : WXNSmrPtr<IWexaSubscriptionFilter>(), 42,
                777, c.address, c.port, c.digest, c.classBased);
        else
            api.deregisterNetworkObserver(
                widget(ODD), type, c.withFilter ? filter : WXNSmrPtr<IWexaSubscriptionFilter>(), 42,
                777, c.address, c.port, c.digest, c.classBased);
        ASSERT_EQ(1u, api.exchanges.size());
        const Exchange& e = api.exchanges[0];
        EXPECT_EQ(c.serverName, e.serverName);
        EXPECT_EQ(c.secure, e.secure);
        EXPECT_EQ(777, e.timeout);
        EXPECT_EQ("root/vantor/wexaline", e.nameSpace);
        ReadRequest read(e.request);
        ASSERT_TRUE(read.message->isWellFormed()) << e.request;
        ASSERT_FALSE(read.call.IsNull());
        EXPECT_EQ(c.registerFlag ? "registerobserver" : "deregisterobserver",
                  str(read.call->getMethodName()));
        EXPECT_EQ("root/vantor/wexaline", str(read.call->getNameSpace()));
        EXPECT_EQ("CX_Widget", read.value("CLASSNAME"));
        if (!c.listener.empty())
            EXPECT_EQ(c.listener, read.value("IPADDRESS"));
        else
            EXPECT_EQ(str(WXNNetUtil::getLocalHostIP(0, 0)), read.value("IPADDRESS"));
        EXPECT_EQ("0", read.value("PORTNUMBER")) << "this process runs no listener";
        EXPECT_EQ("42", read.value("CLIENTSESSIONID"));
        const WXNString secret = getClientIndicationManager()->getSessionSecret();
        ASSERT_EQ(64u, secret.length()) << "32 random bytes in hexadecimal";
        EXPECT_EQ(str(secret), read.value("CLIENTSESSIONSECRET"));
        EXPECT_EQ("Change", read.value("INDICATIONTYPE"));
        if (c.withFilter)
            EXPECT_EQ((std::vector<std::string>{"Size", "Name"}),
                      arrayOf(read, "INDICATIONFILTER"));
        else
            EXPECT_EQ("<absent>", read.value("INDICATIONFILTER"));
        if (c.classBased)
            EXPECT_EQ("<absent>", read.value("OBJECTNAME"));
        else
            EXPECT_EQ(std::string("CX_Widget.Id=") + ODD, keyOfReference(read, "OBJECTNAME"))
                << e.request;
    }
}

}  // namespace
