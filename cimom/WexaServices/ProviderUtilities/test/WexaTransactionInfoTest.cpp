// Transaction records, caller authorization and audit records: where each
// getter takes its answer from, what adoptValuesFrom copies, and the
// watchdog timer that a record arms, re-arms and cancels.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "CWexaProperty.h"
#include "CWexaValue.h"
#include "IWexaClientQueryOperation.h"
#include "ShutdownScheduler.h"
#include "WexaTransactionAuditInfo.h"
#include "WexaTransactionInfo.h"
#include "WxnTransactionFakes.h"
#include "../../WexaUtilities/test/wxn_child_process.h"

namespace {

std::string str(const WXNString& s)
{
    return s.isNull() ? std::string() : std::string(s.data(), s.length());
}

typedef WXNSmrPtr<WexaTransactionInfo> Record;

Record fromValues(const char* className, const char* method, int timeout,
                  WXNSmrPtr<WexaProviderAuthorization> auth = WXNSmrPtr<WexaProviderAuthorization>())
{
    return Record(new WexaTransactionInfo(auth, className, method, timeout, "10.0.0.9", "10.0.0.1",
                                          "5988", "SELECT * FROM CIM_Foo", "WQL"));
}

struct OperationFixture {
    OperationFixture()
        : fake(new FakeOperation("CIM_Disk", "GetInstance")), op(fake), token(new FakeToken),
          tokenPtr(token)
    {
    }
    FakeOperation* fake;
    WXNSmrPtr<IWexaOperation> op;
    FakeToken* token;
    WXNSmrPtr<qumo::security::ISecurityToken> tokenPtr;
};

TEST(WxnTransactionInfo, RecordFromOperationAsksTheOperation)
{
    OperationFixture f;
    f.fake->clientInfo = new FakeClientInfo("192.168.1.7", "192.168.1.1", "5989");
    Record r(new WexaTransactionInfo(f.op, -1));

    EXPECT_EQ(f.op.Get(), r->getOperation().Get());
    EXPECT_EQ("CIM_Disk", str(r->getObjectClass()));
    EXPECT_EQ("GetInstance", str(r->getMethodName()));
    EXPECT_EQ("192.168.1.7", str(r->getIPAddress()));
    EXPECT_EQ("192.168.1.1", str(r->getLocalIPAddress()));
    EXPECT_EQ("5989", str(r->getLocalPort()));
    EXPECT_EQ("", str(r->getClientQueryString()));
    EXPECT_EQ("", str(r->getClientQueryLanguage()));

    // The class and method follow the operation, not a first answer.
    f.fake->className = "CIM_Volume";
    f.fake->operationName = "ModifyInstance";
    EXPECT_EQ("CIM_Volume", str(r->getObjectClass()));
    EXPECT_EQ("ModifyInstance", str(r->getMethodName()));
}

TEST(WxnTransactionInfo, OperationWithoutClientInfoGivesEmptyAddresses)
{
    OperationFixture f;
    Record r(new WexaTransactionInfo(f.op, -1));
    EXPECT_EQ("", str(r->getIPAddress()));
    EXPECT_EQ("", str(r->getLocalIPAddress()));
    EXPECT_EQ("", str(r->getLocalPort()));
}

// An operation run for a client's query.
class FakeQueryOperation : public FakeOperation, public IWexaClientQueryOperation {
public:
    FakeQueryOperation(const char* text, const char* language)
        : FakeOperation("CIM_Disk", "EnumerateInstances"), text(text), language(language)
    {
    }
    const WXNString& getClientQueryString() const override { return text; }
    const WXNString& getClientQueryLanguage() const override { return language; }

    WXNString text;
    WXNString language;
};

TEST(WxnTransactionInfo, RecordFromOperationCarriesItsClientQuery)
{
    const struct {
        const char* text;
        const char* language;
    } cases[] = {
        {"SELECT * FROM CIM_Disk WHERE Size > 5", "DMTF:CQL"},
        {"select Name from CIM_Disk", "WQL"},
        {"", ""},
    };
    for (const auto& c : cases) {
        WXNSmrPtr<IWexaOperation> op(new FakeQueryOperation(c.text, c.language));
        Record r(new WexaTransactionInfo(op, -1));
        EXPECT_EQ(c.text, str(r->getClientQueryString())) << c.text;
        EXPECT_EQ(c.language, str(r->getClientQueryLanguage())) << c.text;
        EXPECT_EQ("CIM_Disk", str(r->getObjectClass())) << c.text;

        // A provider's own record that adopts the call's record keeps the
        // call's query, and its own when the call had none.
        Record own = fromValues("CIM_Disk", "EnumerateInstances", -1);
        own->adoptValuesFrom(r.Get());
        EXPECT_EQ(*c.text ? c.text : "SELECT * FROM CIM_Foo", str(own->getClientQueryString()));
        EXPECT_EQ(*c.language ? c.language : "WQL", str(own->getClientQueryLanguage()));
    }
}

TEST(WxnTransactionInfo, RecordFromValuesAnswersItsValues)
{
    WXNSmrPtr<WexaProviderAuthorization> auth(new WexaProviderAuthorization("d1", "alice", "pw"));
    Record r = fromValues("CIM_Foo", "Bar", -1, auth);
    EXPECT_TRUE(r->getOperation().IsNull());
    EXPECT_EQ(auth.Get(), r->getProviderAuthorization().Get());
    EXPECT_EQ(auth.Get(), r->getProviderAuthorization().Get());
    EXPECT_EQ("CIM_Foo", str(r->getObjectClass()));
    EXPECT_EQ("Bar", str(r->getMethodName()));
    EXPECT_EQ("10.0.0.9", str(r->getIPAddress()));
    EXPECT_EQ("10.0.0.1", str(r->getLocalIPAddress()));
    EXPECT_EQ("5988", str(r->getLocalPort()));
    EXPECT_EQ("SELECT * FROM CIM_Foo", str(r->getClientQueryString()));
    EXPECT_EQ("WQL", str(r->getClientQueryLanguage()));

    EXPECT_TRUE(fromValues("CIM_Foo", "Bar", -1)->getProviderAuthorization().IsNull());
}

TEST(WxnTransactionInfo, AuthorizationFromOperationIsNewOnEveryCall)
{
    OperationFixture f;
    f.token->attributes["username"] = "bob";
    f.fake->token = f.tokenPtr;
    Record r(new WexaTransactionInfo(f.op, -1));

    WXNSmrPtr<WexaProviderAuthorization> first = r->getProviderAuthorization();
    WXNSmrPtr<WexaProviderAuthorization> second = r->getProviderAuthorization();
    ASSERT_FALSE(first.IsNull());
    ASSERT_FALSE(second.IsNull());
    EXPECT_NE(first.Get(), second.Get());
    EXPECT_EQ(f.tokenPtr.Get(), first->getSecurityToken().Get());
    EXPECT_EQ("bob", str(first->getUsername()));

    // The operation's current token, not the one it had before.
    WXNSmrPtr<qumo::security::ISecurityToken> other(new FakeToken);
    f.fake->token = other;
    EXPECT_EQ(other.Get(), r->getProviderAuthorization()->getSecurityToken().Get());
    f.fake->token = WXNSmrPtr<qumo::security::ISecurityToken>();
    WXNSmrPtr<WexaProviderAuthorization> none = r->getProviderAuthorization();
    ASSERT_FALSE(none.IsNull());
    EXPECT_TRUE(none->getSecurityToken().IsNull());
    EXPECT_EQ("", str(none->getUsername()));
}

TEST(WxnTransactionInfo, DataStreamIsKeptNotOwned)
{
    Record r = fromValues("CIM_Foo", "Bar", -1);
    EXPECT_EQ(nullptr, r->getDataStream());
    std::ostringstream out;
    r->setDataStream(&out);
    EXPECT_EQ(&out, r->getDataStream());
    *r->getDataStream() << "x";
    r = Record();
    EXPECT_EQ("x", out.str());
}

TEST(WxnTransactionInfo, AdoptValuesTakesOnlyWhatIsSetInTheSource)
{
    OperationFixture f;
    WXNSmrPtr<WexaProviderAuthorization> auth(new WexaProviderAuthorization("d", "u", "p"));
    Record target = fromValues("CIM_Target", "Keep", -1, auth);

    // Nothing set in the source: nothing changes.
    Record empty(new WexaTransactionInfo(WXNSmrPtr<WexaProviderAuthorization>(), "", "", -1, "",
                                         "", "", "", ""));
    target->adoptValuesFrom(empty.Get());
    target->adoptValuesFrom(nullptr);
    EXPECT_EQ("CIM_Target", str(target->getObjectClass()));
    EXPECT_EQ("Keep", str(target->getMethodName()));
    EXPECT_EQ("10.0.0.9", str(target->getIPAddress()));
    EXPECT_EQ("SELECT * FROM CIM_Foo", str(target->getClientQueryString()));
    EXPECT_EQ("WQL", str(target->getClientQueryLanguage()));
    EXPECT_EQ(auth.Get(), target->getProviderAuthorization().Get());
    EXPECT_TRUE(target->getOperation().IsNull());

    // Set fields are taken; the local address and port never are.
    WXNSmrPtr<WexaProviderAuthorization> auth2(new WexaProviderAuthorization("d2", "u2", "p2"));
    Record source(new WexaTransactionInfo(auth2, "CIM_Source", "Take", -1, "172.16.0.5",
                                          "172.16.0.1", "15988", "q2", "CQL"));
    target->adoptValuesFrom(source.Get());
    EXPECT_EQ("CIM_Source", str(target->getObjectClass()));
    EXPECT_EQ("Take", str(target->getMethodName()));
    EXPECT_EQ("172.16.0.5", str(target->getIPAddress()));
    EXPECT_EQ("10.0.0.1", str(target->getLocalIPAddress()));
    EXPECT_EQ("5988", str(target->getLocalPort()));
    EXPECT_EQ("q2", str(target->getClientQueryString()));
    EXPECT_EQ("CQL", str(target->getClientQueryLanguage()));
    EXPECT_EQ(auth2.Get(), target->getProviderAuthorization().Get());

    // An operation is taken too, and from then on answers.
    Record withOp(new WexaTransactionInfo(f.op, -1));
    target->adoptValuesFrom(withOp.Get());
    EXPECT_EQ(f.op.Get(), target->getOperation().Get());
    EXPECT_EQ("CIM_Disk", str(target->getObjectClass()));
}

TEST(WxnTransactionInfo, TimeoutIsArmedByConstructionAndCancelledByRelease)
{
    OperationFixture f;
    TimerCounter timers;

    { Record r = fromValues("CIM_Foo", "Bar", -1); }
    { Record r(new WexaTransactionInfo(f.op, -1)); }
    EXPECT_EQ(0u, timers.armedSince()) << "time-out -1 arms nothing";

    Record a = fromValues("CIM_Foo", "Bar", 600);
    EXPECT_EQ(1u, timers.armedSince()) << "record from values";
    Record b(new WexaTransactionInfo(f.op, 600));
    EXPECT_EQ(1u, timers.armedSince()) << "record from an operation";

    a->restartTimer(0);
    EXPECT_EQ(1u, timers.armedSince()) << "restart with 0 re-arms";
    a->restartTimer(1200);
    EXPECT_EQ(1u, timers.armedSince()) << "restart with a new time-out";
    a->restartTimer(-1);
    EXPECT_EQ(0u, timers.armedSince()) << "restart with -1";
    a->restartTimer(0);
    EXPECT_EQ(0u, timers.armedSince()) << "restart with 0 without a time-out";
    a->restartTimer(900);
    EXPECT_EQ(1u, timers.armedSince()) << "restart with a time-out after -1";

    // A copied time-out arms nothing.
    Record c = fromValues("CIM_Foo", "Bar", -1);
    c->adoptValuesFrom(a.Get());
    EXPECT_EQ(0u, timers.armedSince()) << "adoptValuesFrom";
    a->restartTimer(-1);
    b->restartTimer(-1);
}

// The watchdog ends the process for the record still alive, named
// class:method; released and stopped records do not fire.
class WxnTransactionWatchdog : public ::testing::Test {
protected:
    std::string run(const char* mode, int* status)
    {
        wxn_test::ChildResult c = wxn_test::runChild(
            {wxn_test::helperProgram("wxn_transaction_helper"), dir.path(), mode}, dir.path(),
            {{"DV_HOME", ""}}, 60);
        *status = c.status;
        return wxn_test::readFile(dir.path() + "/cimomlog.txt") + c.err;
    }

    static std::string expiry(const char* name)
    {
        return std::string(name) + " timed out, the process will shutdown with exit code 9";
    }

    wxn_test::ScratchDir dir;
};

TEST_F(WxnTransactionWatchdog, RecordFromValuesFiresUnderClassColonMethod)
{
    int status = -1;
    std::string log = run("values", &status);
    EXPECT_EQ(9, status) << log;
    EXPECT_NE(std::string::npos, log.find(expiry("CIM_Foo:Bar"))) << log;
    EXPECT_EQ(std::string::npos, log.find("CIM_Gone")) << log;
    EXPECT_EQ(std::string::npos, log.find("CIM_Stopped")) << log;
}

TEST_F(WxnTransactionWatchdog, RecordFromOperationFiresUnderClassColonOperation)
{
    int status = -1;
    std::string log = run("operation", &status);
    EXPECT_EQ(9, status) << log;
    EXPECT_NE(std::string::npos, log.find(expiry("CIM_Disk:EnumerateInstances"))) << log;
}

TEST(WxnProviderAuthorization, TextsAreAnsweredAsGiven)
{
    WexaProviderAuthorization empty;
    EXPECT_EQ("", str(empty.getDigest()));
    EXPECT_EQ("", str(empty.getUsername()));
    EXPECT_EQ("", str(empty.getPassword()));
    EXPECT_TRUE(empty.getSecurityToken().IsNull());

    WexaProviderAuthorization texts("digest-1", "carol", "secret");
    EXPECT_EQ("digest-1", str(texts.getDigest()));
    EXPECT_EQ("carol", str(texts.getUsername()));
    EXPECT_EQ("secret", str(texts.getPassword()));
    EXPECT_TRUE(texts.getSecurityToken().IsNull());
}

TEST(WxnProviderAuthorization, TokenIsAskedUntilItAnswers)
{
    FakeToken* token = new FakeToken;
    WXNSmrPtr<qumo::security::ISecurityToken> tokenPtr(token);
    token->attributes["digest"] = "dg";
    token->attributes["username"] = "dave";
    WexaProviderAuthorization auth(tokenPtr);
    EXPECT_EQ(tokenPtr.Get(), auth.getSecurityToken().Get());

    struct Case {
        const char* attribute;
        const WXNString& (WexaProviderAuthorization::*get)();
        const char* expected;
        int askedAfterTwoCalls;
    } cases[] = {
        {"digest", &WexaProviderAuthorization::getDigest, "dg", 1},
        {"username", &WexaProviderAuthorization::getUsername, "dave", 1},
        // Unknown to the token: empty, and asked again next time.
        {"password", &WexaProviderAuthorization::getPassword, "", 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, str((auth.*c.get)())) << c.attribute;
        EXPECT_EQ(c.expected, str((auth.*c.get)())) << c.attribute;
        EXPECT_EQ(c.askedAfterTwoCalls, token->asked[c.attribute]) << c.attribute;
    }

    // Once answered, the copy stands even if the token changes its mind.
    token->attributes["username"] = "eve";
    EXPECT_EQ("dave", str(auth.getUsername()));
    token->attributes["password"] = "late";
    EXPECT_EQ("late", str(auth.getPassword()));
}

TEST(WxnTransactionAuditInfo, TextAndPropertyRecords)
{
    WexaTransactionAuditInfo texts("CIM_Disk.Name=\"d1\"", "Format", "");
    EXPECT_EQ("CIM_Disk.Name=\"d1\"", str(texts.getAuditObject()));
    EXPECT_EQ("Format", str(texts.getAuditOperation()));
    EXPECT_EQ("", str(texts.getAuditDescription()));
    EXPECT_EQ("", str(texts.getAuditResult()));
    EXPECT_TRUE(texts.getAuditProperties().IsNull());
    EXPECT_FALSE(texts.isNonNativeTransaction());
    texts.setAuditResult("Success");
    texts.setAuditDescription("quick format");
    texts.setAuditObject("d2");
    texts.setAuditOperation("Erase");
    EXPECT_EQ("Success", str(texts.getAuditResult()));
    EXPECT_EQ("quick format", str(texts.getAuditDescription()));
    EXPECT_EQ("d2", str(texts.getAuditObject()));
    EXPECT_EQ("Erase", str(texts.getAuditOperation()));

    WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaProperty> > > one(new WXNValSlist<WXNSmrPtr<IWexaProperty> >);
    one->append(WXNSmrPtr<IWexaProperty>(
        new CWexaProperty("User", WXNSmrPtr<IWexaValue>(new CWexaValue(WXNString("frank"))), false)));
    WexaTransactionAuditInfo::AuditPropertyLists lists(
        new WXNValSlist<WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaProperty> > > >);
    lists->append(one);
    WexaTransactionAuditInfo props(lists);
    EXPECT_TRUE(props.isNonNativeTransaction());
    EXPECT_EQ(lists.Get(), props.getAuditProperties().Get());
    EXPECT_EQ("", str(props.getAuditObject()));
    EXPECT_EQ("", str(props.getAuditOperation()));
    EXPECT_EQ("", str(props.getAuditResult()));
}

}  // namespace
