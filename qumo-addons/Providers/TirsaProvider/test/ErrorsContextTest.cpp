// The request record, the server transaction, provider scopes and their
// end step (audit record and collected CIM errors), over a real
// object-layer session whose transactions are current per thread.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CWexaBaseObject.h"
#include "CWexaInstanceName.h"
#include "ErrorsTestSupport.h"
#include "support/FixtureClasses.h"
#include "support/FixtureInstance.h"
#include "support/FixtureSession.h"
#include "IWexaProperty.h"
#include "IWexaProvider.h"
#include "IWexaValue.h"
#include "QumoClientInfo.h"
#include "WexaAssociatorNamesOperationBase.h"
#include "WexaAssociatorsOperationBase.h"
#include "WexaGetInstanceOperationBase.h"
#include "WexaReferenceNamesOperationBase.h"
#include "WexaReferencesOperationBase.h"
#include "WxnTransactionFakes.h"
#include "com/vantor/pelk/bexl/type/SecurityContext.h"
#include "com/vantor/pelk/tirsa/api/Property.h"
#include "com/vantor/pelk/tirsa/api/meta/PropertyDef.h"
#include "translator/Exception.h"
#include "translator/Operation.h"
#include "translator/Transaction.h"

namespace {

namespace api = com::vantor::pelk::tirsa::api;
namespace bexl = com::vantor::pelk::bexl;
namespace tr = qumo::provider::tirsa::translator;
using errtest::str;

// ---- an object-layer session that opens request transactions

class RequestTxn : public api::Transaction {
public:
    static const uint32_t KEY;
    RequestTxn(const api::SessionRef& session, const Argument& argument)
        : api::Transaction(session, argument), flag(argument.getFlag())
    {
    }
    uint32_t key() const override { return KEY; }
    std::string name() const override { return "request"; }
    const int flag;

protected:
    void start2() override {}
    void end2() override {}
};

const uint32_t RequestTxn::KEY = api::Transaction::ContextManager::allocateKey();

class RequestSession : public tirsatest::FixtureSession {
public:
    explicit RequestSession(bool refuse = false)
        : tirsatest::FixtureSession({&errorClass()}, "request:test"), refuseCreate(refuse)
    {
    }

    api::Transaction::ContextManager::TransactionRef getTransaction(
        const api::Transaction::Argument& argument) const override
    {
        if ((argument.getFlag() & api::Transaction::Flag_Get) != 0)
            return api::Transaction::ContextManager::get(RequestTxn::KEY);
        if ((argument.getFlag() & api::Transaction::Flag_Create) == 0)
            return api::Transaction::TransactionRef();
        if (refuseCreate)
            throw api::Exception(0, api::ERROR_CLASS_RESOURCE_EXHAUSTED, api::ERROR_FAMILY_FAILED,
                                 api::ERROR_FLAG_TRANSIENT, 0, "no transactions left");
        return api::Transaction::TransactionRef(
            new RequestTxn(api::SessionRef(const_cast<RequestSession*>(this)), argument));
    }

    static const api::ClassDef& errorClass()
    {
        static const tirsatest::FixtureClass c(
            "root/x:CIM_Error", nullptr,
            {{"Message", api::Type::TYPE_STRING, false, false, nullptr},
             {"CIMStatusCode", api::Type::TYPE_UINT32, false, false, nullptr}});
        return c.def();
    }

protected:
    ~RequestSession() override {}

private:
    const bool refuseCreate;
};

class TestProvider : public IWexaProvider {
public:
    WXNValue deregisterObserver(WXNInstanceName, WXNSmrPtr<IWexaSubscriber>,
                                IWexaIndication::IndicationType, WXNSmrPtr<IWexaSubscriptionFilter>,
                                WXNTransaction) override
    {
        return WXNValue();
    }
    ~TestProvider() override {}
};

// ---- reading records

std::string valueText(const api::Value& v)
{
    if (!v.isAssigned())
        return "null";
    switch (v.getType().getType()) {
    case api::Type::TYPE_BOOLEAN:
        return v.getBoolean() ? "true" : "false";
    case api::Type::TYPE_STRING:
        return "'" + v.getString() + "'";
    default:
        break;
    }
    if (v.getType().isArray()) {
        std::string out = "[";
        for (const api::Value& e : v.getArray())
            out += (out.size() > 1 ? "," : "") + valueText(e);
        return out + "]";
    }
    return "?";
}

std::vector<std::string> record(const api::PropertySet& properties)
{
    std::vector<std::string> out;
    for (CI_AutoPtr_U<api::ConstPropertyIterator> it = properties.getAll(); it->hasNext();) {
        const api::Property& p = it->next();
        out.push_back(p.getName() + "=" + std::to_string(p.getValue().getType().getType()) + ":" +
                      valueText(p.getValue()));
    }
    return out;
}

std::vector<std::string> requestRecord(const api::Transaction::Argument& argument)
{
    return record(argument.getRequestOperation()->getProperties());
}

WXNSmrPtr<WexaTransactionInfo> storedInfo(const WXNSmrPtr<qumo::security::ISecurityToken>& token)
{
    return WXNSmrPtr<WexaTransactionInfo>(new WexaTransactionInfo(
        WXNSmrPtr<WexaProviderAuthorization>(new WexaProviderAuthorization(token)), "TEST_Disk",
        "GetInstance", 30, "10.1.1.1", "127.0.0.1", "5988", "", ""));
}

template <class Base>
class Concrete : public Base {
public:
    Concrete() : Base(nullptr, 0u) {}
    bool isValid() const override { return true; }
    void writeResponse(WXNGenericHTTPOStream&) override {}
};

class ConcreteGet : public WexaGetInstanceOperationBase {
public:
    ConcreteGet() : WexaGetInstanceOperationBase(nullptr) {}
    bool isValid() const override { return true; }
    void writeResponse(WXNGenericHTTPOStream&) override {}
};

WXNSmrPtr<IQumoClientInfo> client(WXNSmrPtr<WXNValSlist<WXNString> > roles)
{
    return WXNSmrPtr<IQumoClientInfo>(new QumoClientInfo("127.0.0.1", "5989", "10.2.2.2", "41000",
                                                         true, false, "alice", roles, nullptr,
                                                         nullptr));
}

WXNSmrPtr<WXNValSlist<WXNString> > roles(std::vector<const char*> names)
{
    WXNSmrPtr<WXNValSlist<WXNString> > list(new WXNValSlist<WXNString>());
    for (const char* n : names)
        list->append(WXNString(n));
    return list;
}

const std::vector<std::string> kCaller = {
    "RequesterIPAddress=65:'10.2.2.2'", "LocalIPAddress=65:'127.0.0.1'", "LocalPort=65:'5989'",
    "isPPP=80:true", "isLoopback=80:false", "UserName=65:'alice'"};

std::vector<std::string> join(std::vector<std::vector<std::string> > parts)
{
    std::vector<std::string> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// ---- the request record

TEST(ErrorsContextTest, RequestRecord)
{
    const WXNSmrPtr<IWexaInstanceName> source(new CWexaInstanceName(
        "TEST_Disk", WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaProperty> > >(), WXNSmrPtr<IWexaNameSpacePath>()));
    const std::string sourceText = str(source->toString());

    auto assoc = [&](bool withSource, bool withClient) {
        Concrete<WexaAssociatorsOperationBase>* op = new Concrete<WexaAssociatorsOperationBase>();
        WXNSmrPtr<IWexaOperation> ref(op);
        op->setClassName("TEST_Disk");
        if (withSource)
            op->setSourceInstance(source);
        op->setResultClass("TEST_Group");
        op->setAssociationClass("TEST_Member");
        op->setRole("Member");
        op->setResultRole("Group");
        if (withClient)
            op->setClientInfo(client(roles({"administrator", "monitor"})));
        return ref;
    };
    auto assocNames = [&]() {
        Concrete<WexaAssociatorNamesOperationBase>* op = new Concrete<WexaAssociatorNamesOperationBase>();
        WXNSmrPtr<IWexaOperation> ref(op);
        op->setClassName("TEST_Disk");
        op->setResultClass("TEST_Group");
        return ref;
    };
    auto refs = [&](bool names, const char* rename, WXNSmrPtr<WXNValSlist<WXNString> > r) {
        WXNSmrPtr<IWexaOperation> ref;
        if (names) {
            auto* op = new Concrete<WexaReferenceNamesOperationBase>();
            ref = WXNSmrPtr<IWexaOperation>(op);
            op->setSourceInstance(source);
            op->setResultClass("TEST_Member");
            op->setRole("Member");
            op->setClientInfo(client(r));
            if (rename != nullptr)
                op->setOperationName(rename);
        } else {
            auto* op = new Concrete<WexaReferencesOperationBase>();
            ref = WXNSmrPtr<IWexaOperation>(op);
            op->setSourceInstance(source);
            op->setResultClass("TEST_Member");
            op->setRole("Member");
            op->setClientInfo(client(r));
        }
        return ref;
    };
    auto get = [&](const char* rename, bool withClient) {
        ConcreteGet* op = new ConcreteGet();
        WXNSmrPtr<IWexaOperation> ref(op);
        op->setClassName("TEST_Disk");
        if (rename != nullptr)
            op->setOperationName(rename);
        if (withClient)
            op->setClientInfo(client(roles({})));
        return ref;
    };
    auto fromOp = [](const WXNSmrPtr<IWexaOperation>& op) {
        return WXNSmrPtr<WexaTransactionInfo>(new WexaTransactionInfo(op, -1));
    };
    const std::vector<std::string> noClient = {"RequesterIPAddress=65:''", "LocalIPAddress=65:''",
                                               "LocalPort=65:''"};

    struct Case {
        const char* name;
        WXNSmrPtr<WexaTransactionInfo> info;
        std::vector<std::string> expected;
    } cases[] = {
        {"stored values only", storedInfo(WXNSmrPtr<qumo::security::ISecurityToken>()),
         {"MethodName=65:'GetInstance'", "ObjectClass=65:'TEST_Disk'",
          "RequesterIPAddress=65:'10.1.1.1'", "LocalIPAddress=65:'127.0.0.1'",
          "LocalPort=65:'5988'"}},
        {"operation without client", fromOp(get(nullptr, false)),
         join({{"MethodName=65:'GetInstance'", "ObjectClass=65:'TEST_Disk'"}, noClient})},
        {"client with no roles", fromOp(get(nullptr, true)),
         join({{"MethodName=65:'GetInstance'", "ObjectClass=65:'TEST_Disk'"}, kCaller,
               {"UserRoles=193:null"}})},
        {"associators", fromOp(assoc(true, true)),
         join({{"MethodName=65:'Associators'", "ObjectClass=65:'TEST_Disk'"}, kCaller,
               {"UserRoles=193:['administrator','monitor']", "ResultClass=65:'TEST_Group'",
                "Role=65:'Member'", "ResultRole=65:'Group'", "AssociationClass=65:'TEST_Member'",
                "SourceInstance=65:'" + sourceText + "'"}})},
        {"associator names without source", fromOp(assocNames()),
         join({{"MethodName=65:'AssociatorNames'", "ObjectClass=65:'TEST_Disk'"}, noClient,
               {"ResultClass=65:'TEST_Group'", "Role=65:''", "ResultRole=65:''",
                "AssociationClass=65:''", "SourceInstance=65:''"}})},
        {"references, null roles", fromOp(refs(false, nullptr, WXNSmrPtr<WXNValSlist<WXNString> >())),
         join({{"MethodName=65:'References'", "ObjectClass=65:''"}, kCaller,
               {"UserRoles=193:null", "ResultClass=65:'TEST_Member'", "Role=65:'Member'",
                "SourceInstance=65:'" + sourceText + "'"}})},
        {"reference names", fromOp(refs(true, nullptr, roles({"x"}))),
         join({{"MethodName=65:'ReferenceNames'", "ObjectClass=65:''"}, kCaller,
               {"UserRoles=193:['x']", "ResultClass=65:'TEST_Member'", "Role=65:'Member'",
                "SourceInstance=65:'" + sourceText + "'"}})},
        {"method name in another case", fromOp(refs(true, "referenceNames", roles({"x"}))),
         join({{"MethodName=65:'referenceNames'", "ObjectClass=65:''"}, kCaller,
               {"UserRoles=193:['x']"}})},
        {"associators name on another operation", fromOp(get("Associators", false)),
         join({{"MethodName=65:'Associators'", "ObjectClass=65:'TEST_Disk'"}, noClient})},
    };
    for (const Case& c : cases) {
        const api::Transaction::Argument argument = tr::C::Operation::n2f(c.info);
        EXPECT_EQ(132, argument.getFlag()) << c.name;
        EXPECT_EQ(c.expected, requestRecord(argument)) << c.name;
    }
}

// ---- the server transaction

api::Transaction::TransactionRef current(uint32_t key)
{
    return api::Transaction::ContextManager::get(key);
}

TEST(ErrorsContextTest, ServerTransactionHoldsTwoObjectLayerTransactions)
{
    const api::SessionRef session(new RequestSession());
    WXNSmrPtr<qumo::security::ISecurityToken> token(new FakeToken());
    const WXNSmrPtr<WexaTransactionInfo> info = storedInfo(token);
    TimerCounter timers;
    api::Transaction::TransactionRef bridge, request;
    {
        tr::N::Session::D txn(session, info);
        EXPECT_EQ(0u, timers.armedSince());
        bridge = current(api::Transaction::KEY);
        request = current(RequestTxn::KEY);
        ASSERT_TRUE(bridge && request);
        EXPECT_EQ("TirsaProvider", bridge->name());
        EXPECT_EQ(api::Transaction::Flag_CalledByClient, bridge->getFlag());
        EXPECT_EQ(132, dynamic_cast<RequestTxn&>(*request).flag);
        EXPECT_EQ(api::Transaction::State_Started, bridge->getState());
        EXPECT_EQ(api::Transaction::State_Started, request->getState());
        EXPECT_EQ(token.Get(), txn.getToken().Get());

        // A private copy: the caller's values, not the caller's record.
        EXPECT_TRUE(txn.getTransactionInfo() == txn.getTransactionOperation());
        EXPECT_FALSE(txn.getTransactionInfo() == info);
        EXPECT_EQ("TEST_Disk", str(txn.getTransactionInfo()->getObjectClass()));
        EXPECT_EQ("GetInstance", str(txn.getTransactionInfo()->getMethodName()));
        EXPECT_EQ("10.1.1.1", str(txn.getTransactionInfo()->getIPAddress()));
        EXPECT_TRUE(txn.getAuditInfo().IsNull());

        txn.end();
        EXPECT_EQ(api::Transaction::State_Ended, request->getState());
        EXPECT_EQ(api::Transaction::State_Started, bridge->getState());
        txn.end();
        EXPECT_EQ(api::Transaction::State_Ended, request->getState());
        EXPECT_TRUE(current(api::Transaction::KEY) == bridge);
    }
    EXPECT_EQ(api::Transaction::State_Ended, bridge->getState());
    EXPECT_FALSE(current(api::Transaction::KEY));
    EXPECT_FALSE(current(RequestTxn::KEY));
}

TEST(ErrorsContextTest, ServerTransactionReusesTheThreadsBridgeTransaction)
{
    const api::SessionRef session(new RequestSession());
    api::Transaction::TransactionRef outer(new tr::F::Transaction::D(session));
    api::Transaction::Auto outerGuard(outer);
    {
        tr::N::Session::D txn(session, storedInfo(WXNSmrPtr<qumo::security::ISecurityToken>()));
        EXPECT_TRUE(current(api::Transaction::KEY) == outer);
        EXPECT_TRUE(tr::N::getTransaction(session) == outer);
    }
    EXPECT_EQ(api::Transaction::State_Started, outer->getState());
    EXPECT_TRUE(current(api::Transaction::KEY) == outer);
}

TEST(ErrorsContextTest, ServerTransactionNeedsAnAuthorization)
{
    const api::SessionRef session(new RequestSession());
    const WXNSmrPtr<WexaTransactionInfo> info(new WexaTransactionInfo(
        WXNSmrPtr<WexaProviderAuthorization>(), "TEST_Disk", "GetInstance", -1, "", "", "", "", ""));
    EXPECT_THROW(tr::N::Session::D(session, info), WexaBaseException);
    EXPECT_FALSE(current(api::Transaction::KEY));
    EXPECT_FALSE(current(RequestTxn::KEY));
}

// A session that cannot open the request's transaction: no server
// transaction, and the bridge transaction opened for it is ended again.
TEST(ErrorsContextTest, ServerTransactionFailsWithItsSession)
{
    const api::SessionRef session(new RequestSession(true));
    try {
        tr::N::Session::D txn(session, storedInfo(WXNSmrPtr<qumo::security::ISecurityToken>()));
        ADD_FAILURE() << "made";
    } catch (const api::Exception& e) {
        EXPECT_EQ("no transactions left", std::string(e.detail()));
    }
    EXPECT_FALSE(current(api::Transaction::KEY));
    EXPECT_FALSE(current(RequestTxn::KEY));
}

// ---- provider scopes

std::string containerError()
{
    try {
        tr::F::Context::Provider::Container::D::current();
    } catch (const api::Exception& e) {
        return std::to_string(e.location()) + " " + std::to_string(e.family()) + " " + e.detail();
    }
    return "none";
}

class ForeignTransaction : public IWexaTransaction {};

TEST(ErrorsContextTest, ProviderScope)
{
    using tr::F::Context::Provider::Container::D;
    const api::SessionRef session(new RequestSession());
    WXNSmrPtr<qumo::security::ISecurityToken> token(new FakeToken());
    const WXNSmrPtr<IWexaTransaction> txn(new tr::N::Session::D(session, storedInfo(token)));
    TestProvider provider, inner;

    EXPECT_EQ("265 1 E: Cannot find current provider context", containerError());
    {
        tr::F::Context::Provider::Scope::Activate scope(txn, provider);
        EXPECT_TRUE(scope.active());
        const bexl::mem::ConstRcoRef<D> container = D::current();
        EXPECT_EQ(&provider, container->getProvider());
        EXPECT_TRUE(container->getSession() == txn);
        EXPECT_EQ(static_cast<const void*>(token.Get()), container->get());
        {
            // A call back into the plug-in keeps the outer caller's context.
            const WXNSmrPtr<IWexaTransaction> other(new ForeignTransaction());
            tr::F::Context::Provider::Scope::Activate nested(other, inner);
            EXPECT_FALSE(nested.active());
            EXPECT_TRUE(D::current() == container);
            EXPECT_EQ(&provider, D::current()->getProvider());
        }
        EXPECT_TRUE(D::current() == container);
    }
    EXPECT_EQ("265 1 E: Cannot find current provider context", containerError());
    EXPECT_EQ(nullptr, bexl::type::SecurityContext::current().get());

    {
        // Another kind of transaction carries no token.
        const WXNSmrPtr<IWexaTransaction> other(new ForeignTransaction());
        tr::F::Context::Provider::Scope::Activate scope(other, provider);
        EXPECT_TRUE(scope.active());
        EXPECT_EQ(nullptr, D::current()->get());
        EXPECT_TRUE(D::current()->getSession() == other);
    }
    {
        tr::F::Context::Security::Scope::Activate scope(txn, true);
        EXPECT_TRUE(scope.active());
        EXPECT_EQ("281 1 E: Cannot find current provider derived container", containerError());
    }
    {
        bexl::type::SecurityContextScope bare;
        EXPECT_EQ("272 1 E: Cannot find current provider container", containerError());
    }
}

// ---- the end step

api::Transaction::ConstOperationRef responseRecord(const char* name, const char* value)
{
    static const api::meta::PropertyDef def("Changed", api::Type::TYPE_STRING, nullptr, nullptr,
                                            nullptr, api::Value());
    static const api::meta::PropertyDef who("By", api::Type::TYPE_STRING, nullptr, nullptr,
                                            nullptr, api::Value());
    api::Transaction::Operation* made = new api::Transaction::Operation();
    made->add(api::Property(def, api::Value(std::string(name), api::Type::TYPE_STRING)));
    made->add(api::Property(who, api::Value(std::string(value), api::Type::TYPE_STRING)));
    return api::Transaction::ConstOperationRef(made);
}

std::vector<std::vector<std::string> > auditLists(const WXNSmrPtr<IWexaTransaction>& txn)
{
    std::vector<std::vector<std::string> > out;
    const WXNSmrPtr<WexaTransactionAuditInfo> audit = txn->getAuditInfo();
    if (audit.IsNull())
        return {{"no record"}};
    if (!audit->isNonNativeTransaction() || !audit->getAuditObject().isNull() ||
        !audit->getAuditOperation().isNull() || !audit->getAuditDescription().isNull() ||
        !audit->getAuditResult().isNull())
        return {{"not a property record"}};
    const WexaTransactionAuditInfo::AuditPropertyLists lists = audit->getAuditProperties();
    for (size_t i = 0; i < lists->entries(); ++i) {
        std::vector<std::string> props;
        const auto& list = lists->at(i);
        for (size_t j = 0; j < list->entries(); ++j)
            props.push_back(str(list->at(j)->getName()) + "=" +
                            str(list->at(j)->getValue()->getAsString()));
        out.push_back(props);
    }
    return out;
}

TEST(ErrorsContextTest, EndStepAttachesTheAuditRecord)
{
    const api::SessionRef session(new RequestSession());
    TestProvider provider;
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*> > records;
        std::vector<std::vector<std::string> > expected;
    } cases[] = {
        {"nothing recorded", {}, {}},
        {"two records",
         {{"Label", "alice"}, {"Size", "bob"}},
         {{"Changed=Label", "By=alice"}, {"Changed=Size", "By=bob"}}},
    };
    for (const Case& c : cases) {
        const WXNSmrPtr<IWexaTransaction> txn(
            new tr::N::Session::D(session, storedInfo(WXNSmrPtr<qumo::security::ISecurityToken>())));
        {
            tr::F::Context::Provider::Scope::Activate scope(txn, provider);
            for (const auto& r : c.records)
                current(RequestTxn::KEY)->addResponseOperation(responseRecord(r.first, r.second));
            tr::F::Context::Provider::Scope::Deactivate(txn, session).steps();
        }
        EXPECT_EQ(c.expected, auditLists(txn)) << c.name;
    }

    // A session that hands out no transaction: still a record, with no lists.
    const api::SessionRef plain = tirsatest::FixtureSession::empty();
    const WXNSmrPtr<IWexaTransaction> bare(
        new tr::N::Session::D(plain, storedInfo(WXNSmrPtr<qumo::security::ISecurityToken>())));
    {
        tr::F::Context::Provider::Scope::Activate scope(bare, provider);
        tr::F::Context::Provider::Scope::Deactivate(bare, plain).steps();
    }
    EXPECT_EQ((std::vector<std::vector<std::string> >{}), auditLists(bare));

    // Only the bridge's own server transaction gets a record.
    const WXNSmrPtr<IWexaTransaction> other(new ForeignTransaction());
    tr::F::Context::Provider::Scope::Deactivate(other, session).steps();
    EXPECT_TRUE(other->getAuditInfo().IsNull());
}

// Collected CIM errors become the operation's error: a MultiException with
// its instances, reaching the server through the operation guard.
TEST(ErrorsContextTest, EndStepRaisesCollectedErrors)
{
    errtest::serverLog().take();
    RequestSession* raw = new RequestSession();
    const api::SessionRef session(raw);
    TestProvider provider;
    const WXNSmrPtr<IWexaTransaction> txn(
        new tr::N::Session::D(session, storedInfo(WXNSmrPtr<qumo::security::ISecurityToken>())));
    std::string what;
    try {
        tr::C::Exception::operationGuard("modifyInstance", [&] {
            tr::F::Context::Provider::Scope::Activate scope(txn, provider);
            api::Transaction::TransactionRef bridge = current(api::Transaction::KEY);
            for (const char* message : {"disk 1 is busy", "disk 2 is busy"})
                bridge->errorManager().add(tirsatest::makeInstance(
                    *raw, RequestSession::errorClass(),
                    {{"Message", api::Value(std::string(message), api::Type::TYPE_STRING)}}));
            bridge->errorManager().set(api::ERROR_FAMILY_INVALID_PARAMETER, "two disks busy");
            current(RequestTxn::KEY)->addResponseOperation(responseRecord("Label", "alice"));
            try {
                tr::F::Context::Provider::Scope::Deactivate(txn, session).steps();
            } catch (const api::MultiException& e) {
                what = e.what();
                EXPECT_EQ(2u, e.getInstances().size());
                // Raised once: the manager is empty again.
                EXPECT_TRUE(bridge->errorManager().get().empty());
                throw;
            }
        });
        ADD_FAILURE() << "no error raised";
    } catch (const WexaBaseException& e) {
        EXPECT_EQ(4, e.getCode());
        // The client reads the reason; the codes go to the log.
        EXPECT_EQ("Invalid parameter: two disks busy", str(e.getMessage()));
        ASSERT_FALSE(e.getInstances().IsNull());
        ASSERT_EQ(2u, e.getInstances()->entries());
        std::vector<std::string> messages;
        for (size_t i = 0; i < 2; ++i) {
            const WXNSmrPtr<IWexaObject>& error = e.getInstances()->at(i);
            messages.push_back(str(error->getClassName()) + ":" +
                               str(error->getPropertyByName("Message", true)->getValue()->getAsString()));
        }
        EXPECT_EQ((std::vector<std::string>{"CIM_Error:disk 1 is busy", "CIM_Error:disk 2 is busy"}),
                  messages);
    }
    EXPECT_EQ("F:ERROR_FAMILY_INVALID_PARAMETER two disks busy", what);
    // The audit record went first.
    EXPECT_EQ((std::vector<std::vector<std::string> >{{"Changed=Label", "By=alice"}}), auditLists(txn));
    EXPECT_EQ(std::vector<std::string>{"TirsaProvider|2|" + what}, errtest::serverLog().take());
}

}  // namespace
