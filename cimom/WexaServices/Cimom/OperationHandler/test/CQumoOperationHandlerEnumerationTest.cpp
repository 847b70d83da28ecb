// EnumerateInstances and EnumerateInstanceNames through the handler, with
// real provider plug-ins: several providers answering at once, access
// filtering of results, validation errors with their statuses, providers
// that fail, hang or answer nothing, and a reader that stops reading.
#include <gtest/gtest.h>

#include "CWexaNameSpacePath.h"
#include "LocalEnumerateInstanceNamesOperation.h"
#include "LocalEnumerateInstancesOperation.h"
#include "OhTestSupport.h"

namespace {

using namespace ohtest;

typedef WXNSmrPtr<WXNValSlist<WXNString> > PropertyList;

WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaProperty> > > keyList(const std::string& id)
{
    WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaProperty> > > keys(
        new WXNValSlist<WXNSmrPtr<IWexaProperty> >());
    keys->append(textProperty("Id", id.c_str(), true));
    return keys;
}

// Other implementations of the object and the namespace path: the
// collectors read them through the interface only.
class OtherObject : public CWexaObject {
public:
    OtherObject(WXNSmrPtr<IWexaNameSpacePath> nameSpacePath, const char* className,
                const std::string& id)
        : CWexaObject(nameSpacePath, className, "", keyList(id))
    {
    }
};

class OtherPath : public CWexaNameSpacePath {
public:
    explicit OtherPath(const char* nameSpace) : CWexaNameSpacePath("", nameSpace) {}
};

class EnumerationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(w.failure.empty()) << w.failure;
        w.reset();
    }

    WXNSmrPtr<qumo::LocalEnumerateInstancesOperation> instancesOp(
        const char* className, const PropertyList& list = PropertyList(),
        const char* nameSpace = NS, WXNSmrPtr<qumo::security::ISecurityToken> who = token())
    {
        return WXNSmrPtr<qumo::LocalEnumerateInstancesOperation>(
            new qumo::LocalEnumerateInstancesOperation(nameSpace, className, who, 0, true, false,
                                                        list));
    }
    WXNSmrPtr<qumo::LocalEnumerateInstanceNamesOperation> namesOp(const char* className)
    {
        return WXNSmrPtr<qumo::LocalEnumerateInstanceNamesOperation>(
            new qumo::LocalEnumerateInstanceNamesOperation(NS, className, token(), 0));
    }
    // Hands the operation to the handler call and reads its whole stream.
    template <class T, class Typed, class Op>
    Drained<T> run(const WXNSmrPtr<Op>& op,
                   void (IWexaOperationHandler::*handle)(const WXNSmrPtr<Typed>&))
    {
        WXNSmrPtr<Typed> typed;
        ForceCopySmrPtr(typed, op);
        (w.handler->*handle)(typed);
        WXNSmrPtr<IWexaMultiResponseOperation<T> > stream;
        ForceCopySmrPtr(stream, op);
        return drain(stream);
    }
    template <class Op>
    Drained<WXNSmrPtr<IWexaObject> > enumerate(const WXNSmrPtr<Op>& op)
    {
        return run<WXNSmrPtr<IWexaObject> >(op, &IWexaOperationHandler::handleEnumerateInstances);
    }
    Drained<WXNSmrPtr<IWexaInstanceName> > enumerateNames(
        const WXNSmrPtr<qumo::LocalEnumerateInstanceNamesOperation>& op)
    {
        return run<WXNSmrPtr<IWexaInstanceName> >(
            op, &IWexaOperationHandler::handleEnumerateInstanceNames);
    }
    int providerCalls()
    {
        size_t n = 0;
        for (TestProvider* p : w.providers())
            n += p->callLog().size();
        return static_cast<int>(n);
    }

    World& w = world();
    ServerLog log;
};

TEST_F(EnumerationTest, SeveralProvidersAnswerOneEnumerationEachInItsOwnTransaction)
{
    w.alpha.instances = {instance("Oh_Thing", "a1"), instance("Oh_Thing", "a2"),
                         instance("Oh_Thing", "a3")};
    w.beta.instances = {instance("Oh_Thing", "b1"), instance("Oh_Thing", "b2")};
    w.delta.instances = {instance("Oh_Thing", "d1")};
    // Two providers holding the same instance both deliver it.
    w.gamma.instances = {instance("Oh_Thing", "b1")};

    auto op = instancesOp("Oh_Thing");
    Drained<WXNSmrPtr<IWexaObject> > result = enumerate(op);

    EXPECT_TRUE(result.completed);
    EXPECT_EQ("a1,a2,a3,b1,b1,b2,d1", sorted(idsOf(result.items)));
    EXPECT_EQ(0, op->getErrorCode());
    for (TestProvider* p : {&w.alpha, &w.beta, &w.gamma, &w.delta}) {
        EXPECT_EQ(std::vector<std::string>{"enumerateInstances Oh_Thing"}, p->callLog()) << p->name;
        EXPECT_EQ(1, p->transactionsStarted()) << p->name;
        EXPECT_EQ(1, p->transactionsEnded()) << p->name;
        EXPECT_TRUE(log.has("Calling provider " + p->name + " for operation EnumerateInstances"))
            << log.all();
    }
    EXPECT_EQ(4u, log.count("Consumed end of data marker for provider ")) << log.all();
    EXPECT_TRUE(log.has("handleEnumerateInstances : OperationHandler execution completed"));

    // Each provider's own results keep their order.
    std::string alphaOrder;
    for (const WXNSmrPtr<IWexaObject>& i : result.items) {
        std::string id = idOf(i->getInstanceName());
        if (id[0] == 'a')
            alphaOrder += id;
    }
    EXPECT_EQ("a1a2a3", alphaOrder);
}

TEST_F(EnumerationTest, InstanceNamesComeFromEveryProviderToo)
{
    w.alpha.instances = {instance("Oh_Thing", "a1")};
    w.gamma.instances = {instance("Oh_Thing", "g1"), instance("Oh_Thing", "g2")};
    auto op = namesOp("Oh_Thing");
    Drained<WXNSmrPtr<IWexaInstanceName> > result = enumerateNames(op);
    EXPECT_EQ("a1,g1,g2", sorted(idsOf(result.items)));
    EXPECT_EQ(0, op->getErrorCode());
    EXPECT_EQ(std::vector<std::string>{"enumerateInstanceNames Oh_Thing"}, w.gamma.callLog());
    EXPECT_TRUE(log.has("handleEnumerateInstanceNames : OperationHandler execution completed"));
}

TEST_F(EnumerationTest, ProvidersWithNothingGiveAnEmptyCompleteAnswer)
{
    auto op = instancesOp("Oh_Thing");
    Drained<WXNSmrPtr<IWexaObject> > result = enumerate(op);
    EXPECT_TRUE(result.completed);
    EXPECT_TRUE(result.items.empty());
    EXPECT_EQ(0, op->getErrorCode());
}

TEST_F(EnumerationTest, ThePropertyListReachesEveryProviderAsGiven)
{
    PropertyList empty(new WXNValSlist<WXNString>());
    PropertyList some(new WXNValSlist<WXNString>());
    some->append("Id");
    for (const PropertyList& list : {PropertyList(), empty, some}) {
        w.reset();
        enumerate(instancesOp("Oh_Thing", list));
        for (TestProvider* p : {&w.alpha, &w.delta}) {
            ASSERT_EQ(1u, p->propertyLists.size()) << p->name;
            EXPECT_EQ(list.IsNull(), p->propertyLists[0].IsNull()) << p->name;
            if (!list.IsNull()) {
                EXPECT_EQ(list->entries(), p->propertyLists[0]->entries()) << p->name;
            }
        }
    }
}

TEST_F(EnumerationTest, ResultsTheCallerMayNotSeeAreLeftOut)
{
    w.authenticator.deny("Oh_Secret");
    w.alpha.instances = {instance("Oh_Thing", "a1"), instance("Oh_Secret", "s1"),
                         instance("Oh_Thing", "a2")};
    auto op = instancesOp("Oh_Thing");
    Drained<WXNSmrPtr<IWexaObject> > result = enumerate(op);
    EXPECT_EQ("a1,a2", idsOf(result.items));
    EXPECT_EQ(0, op->getErrorCode());
    EXPECT_TRUE(log.has("Denied user access to class: Oh_Secret")) << log.all();

    w.reset();
    w.authenticator.deny("Oh_Secret");
    w.beta.instances = {instance("Oh_Secret", "s2"), instance("Oh_Thing", "b1")};
    auto names = namesOp("Oh_Thing");
    EXPECT_EQ("b1", idsOf(enumerateNames(names).items));
    EXPECT_EQ(0, names->getErrorCode());
}

// A provider's instances of one class in one namespace cost one access
// question; a refused class and the same class in another namespace are
// asked apart. The answers, and a log line for each dropped item, are as
// if every item were asked.
TEST_F(EnumerationTest, AccessIsAskedOncePerClassAndNamespaceOfAProvider)
{
    const int rounds = 25;
    std::string expected;
    std::vector<WXNSmrPtr<IWexaObject> > mixed;
    for (int i = 0; i < rounds; ++i) {
        const std::string id = std::to_string(i);
        WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaProperty> > > keys(
            new WXNValSlist<WXNSmrPtr<IWexaProperty> >());
        keys->append(textProperty("Id", ("o" + id).c_str(), true));
        mixed.push_back(instance("Oh_Thing", "t" + id));
        mixed.push_back(instance("Oh_Secret", "s" + id));
        mixed.push_back(
            WXNSmrPtr<IWexaObject>(new CWexaObject("root/ohother", "Oh_Thing", "", keys)));
        expected += (expected.empty() ? "t" : ",t") + id + ",o" + id;
    }
    struct Case {
        const char* what;
        std::function<std::string()> run;
    } cases[] = {
        {"instances", [&] { return idsOf(enumerate(instancesOp("Oh_Thing")).items); }},
        {"names", [&] { return idsOf(enumerateNames(namesOp("Oh_Thing")).items); }},
    };
    for (const Case& c : cases) {
        w.reset();
        w.authenticator.deny("Oh_Secret");
        w.alpha.instances = mixed;
        const std::string denied = "Denied user access to class: Oh_Secret";
        const size_t deniedBefore = log.count(denied);
        EXPECT_EQ(expected, c.run()) << c.what;
        std::vector<std::string> pathQuestions;
        for (const std::string& q : w.authenticator.asked())
            if (q.compare(0, 5, "path|") == 0)
                pathQuestions.push_back(q);
        EXPECT_EQ(3u, pathQuestions.size()) << c.what;
        EXPECT_EQ(static_cast<size_t>(rounds), log.count(denied) - deniedBefore) << c.what;
    }
}

// However an instance and its namespace path are implemented, one class in
// one namespace is one access question: the object model's own objects
// and other implementations are keyed alike.
TEST_F(EnumerationTest, AccessDecisionsAreSharedByEveryKindOfObject)
{
    auto plainPath = [] { return WXNSmrPtr<IWexaNameSpacePath>(new CWexaNameSpacePath("", NS)); };
    auto otherPath = [] { return WXNSmrPtr<IWexaNameSpacePath>(new OtherPath(NS)); };
    auto other = [](WXNSmrPtr<IWexaNameSpacePath> p, const char* cls, const char* id) {
        return WXNSmrPtr<IWexaObject>(new OtherObject(p, cls, id));
    };
    w.authenticator.deny("Oh_Secret");
    w.alpha.instances = {
        instance("Oh_Thing", "a1"),
        other(plainPath(), "Oh_Thing", "a2"),
        other(otherPath(), "Oh_Thing", "a3"),
        WXNSmrPtr<IWexaObject>(new CWexaObject(otherPath(), "Oh_Thing", "", keyList("x"))),
        other(otherPath(), "Oh_Secret", "s1"),
        instance("Oh_Secret", "s2"),
        // Another namespace, however it is read, is asked apart.
        other(WXNSmrPtr<IWexaNameSpacePath>(new OtherPath("root/ohother")), "Oh_Thing", "o1"),
        WXNSmrPtr<IWexaObject>(new CWexaObject("root/ohother", "Oh_Thing", "", keyList("o2"))),
    };
    const std::string denied = "Denied user access to class: Oh_Secret";
    const size_t deniedBefore = log.count(denied);
    EXPECT_EQ("a1,a2,a3,x,o1,o2", idsOf(enumerate(instancesOp("Oh_Thing")).items));
    std::vector<std::string> pathQuestions;
    for (const std::string& q : w.authenticator.asked())
        if (q.compare(0, 5, "path|") == 0)
            pathQuestions.push_back(q);
    EXPECT_EQ(3u, pathQuestions.size());
    EXPECT_EQ(2u, log.count(denied) - deniedBefore) << log.all();
}

TEST_F(EnumerationTest, InvalidRequestsStopBeforeAnyProviderWithTheirStatus)
{
    struct Case {
        const char* what;
        const char* nameSpace;
        const char* className;
        const char* denied;
        bool withToken;
        int code;
        const char* message;
    } cases[] = {
        {"unknown namespace", "root/nowhere", "Oh_Thing", "", true, 3,
         "Invalid namespace root/nowhere"},
        {"unknown class", NS, "Oh_Missing", "", true, 5,
         "Oh_Missing is not a valid className for namespace root/oh"},
        {"empty class", NS, "", "", true, 5, " is not a valid className for namespace root/oh"},
        {"class refused", NS, "Oh_Thing", "Oh_Thing", true, 2, "Access denied"},
        {"no token", NS, "Oh_Thing", "", false, 2, "Access denied"},
        {"no provider loaded", NS, "Oh_Unloaded", "", true, 1,
         "All providers that service the class Oh_Unloaded could not be loaded by the CIMOM. "},
    };
    for (const Case& c : cases) {
        w.reset();
        w.alpha.instances = {instance("Oh_Thing", "a1")};
        if (*c.denied)
            w.authenticator.deny(c.denied);
        WXNSmrPtr<qumo::security::ISecurityToken> who;
        if (c.withToken)
            who = token();
        auto op = instancesOp(c.className, PropertyList(), c.nameSpace, who);
        Drained<WXNSmrPtr<IWexaObject> > result = enumerate(op);
        EXPECT_TRUE(result.items.empty()) << c.what;
        EXPECT_EQ(c.code, op->getErrorCode()) << c.what;
        ASSERT_FALSE(op->getErrorContext().IsNull()) << c.what;
        EXPECT_EQ(c.message, text(op->getErrorContext()->getMessage())) << c.what;
        EXPECT_EQ(0, providerCalls()) << c.what;
    }
    EXPECT_EQ(6u, log.count("handleEnumerateInstances : OperationHandler execution completed"));
}

TEST_F(EnumerationTest, AFailingProviderRecordsItsStatusAndTheOthersStillEnd)
{
    struct Case {
        const char* what;
        TestProvider::Mode mode;
        size_t failAfter;
        int code;           // visible status
        const char* items;  // what the reader received
        int recorded;       // status of the stored error context, 0 for none
    } cases[] = {
        {"system exception before any result", TestProvider::THROW_WEXA, 0, 6, "", 6},
        {"foreign exception", TestProvider::THROW_OTHER, 0, 1, "", 1},
        {"transaction cannot start", TestProvider::FAIL_START, 0, 1, "", 1},
        // Results accepted before the failure stay, and the stream goes on.
        {"system exception after results", TestProvider::THROW_WEXA, 2, 0, "a1,a2", 6},
    };
    // Oh_Child has this one provider: a status recorded before any entry
    // (results and the other providers' end markers alike) stops the stream.
    for (const Case& c : cases) {
        w.reset();
        w.alpha.instances = {instance("Oh_Child", "a1"), instance("Oh_Child", "a2"),
                             instance("Oh_Child", "a3")};
        w.alpha.mode = c.mode;
        w.alpha.failAfter = c.failAfter;
        auto op = instancesOp("Oh_Child");
        Drained<WXNSmrPtr<IWexaObject> > result = enumerate(op);
        EXPECT_TRUE(result.completed) << c.what;
        EXPECT_EQ(c.items, idsOf(result.items)) << c.what;
        EXPECT_EQ(c.code, op->getErrorCode()) << c.what;
        ASSERT_FALSE(op->getErrorContext().IsNull()) << c.what;
        EXPECT_EQ(c.recorded, op->getErrorContext()->getCode()) << c.what;
        EXPECT_EQ(w.alpha.transactionsStarted(), w.alpha.transactionsEnded()) << c.what;
    }
    EXPECT_TRUE(log.has("MultiResponseClosureFunc Unknown exception")) << log.all();
}

TEST_F(EnumerationTest, TwoFailingProvidersKeepTheFirstStatus)
{
    w.alpha.mode = TestProvider::THROW_WEXA;
    w.alpha.failCode = 6;
    w.beta.mode = TestProvider::THROW_WEXA;
    w.beta.failCode = 7;
    auto op = instancesOp("Oh_Pair");
    Drained<WXNSmrPtr<IWexaObject> > result = enumerate(op);
    EXPECT_TRUE(result.items.empty());
    const int code = op->getErrorCode();
    EXPECT_TRUE(code == 6 || code == 7) << code;

    // The first status stops the stream, so the other provider's task may
    // not even have started yet; it still runs, and ends its transaction.
    // Waiting here also keeps it from running into the next test.
    auto bothEnded = [&] {
        for (TestProvider* p : {&w.alpha, &w.beta})
            if (p->callLog().size() != 1 || p->transactionsStarted() != 1 ||
                p->transactionsEnded() != 1)
                return false;
        return true;
    };
    for (int i = 0; i < 30000 && !bothEnded(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(bothEnded());
}

TEST_F(EnumerationTest, AHangingProviderHoldsBackOnlyTheEndOfTheStream)
{
    // No watchdog for this run: the hang is ended by the test.
    QumoConfigManager::getInstance()->setSint32("QUMO", "CimTransactionTimeout", -1);
    w.alpha.instances = {instance("Oh_Thing", "a1")};
    w.alpha.mode = TestProvider::HANG;
    w.beta.instances = {instance("Oh_Thing", "b1")};
    auto op = instancesOp("Oh_Thing");
    WXNSmrPtr<IWexaEnumerateInstancesOperation> typed;
    ForceCopySmrPtr(typed, op);
    w.handler->handleEnumerateInstances(typed);
    ASSERT_TRUE(w.alpha.waitUntilHanging());

    std::mutex m;
    std::vector<std::string> seen;
    std::atomic<bool> done(false);
    std::thread reader([&] {
        while (op->hasNext()) {
            std::string id = idOf(op->next()->getInstanceName());
            std::lock_guard<std::mutex> lock(m);
            seen.push_back(id);
        }
        done = true;
    });
    auto readAll = [&] {
        std::lock_guard<std::mutex> lock(m);
        return seen.size() == 2;
    };
    for (int i = 0; i < 30000 && !readAll(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(readAll()) << "the other provider's result and the hanging one's arrive";
    EXPECT_FALSE(done.load()) << "the stream cannot end while a provider hangs";
    EXPECT_EQ(0, w.alpha.transactionsEnded());

    w.alpha.release();
    for (int i = 0; i < 30000 && !done.load(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(done.load());
    reader.join();
    op->signalProcessCompletion();
    EXPECT_EQ(0, op->getErrorCode());
    EXPECT_EQ(1, w.alpha.transactionsEnded());
}

TEST_F(EnumerationTest, AReaderThatStopsReadingCostsOnlyTheMarkerWait)
{
    // The marker wait is this long; the provider transactions, and their
    // watchdog, already ended before it.
    QumoConfigManager::getInstance()->setSint32("QUMO", "CimTransactionTimeout", 1);
    w.alpha.instances = {instance("Oh_Thing", "a1")};
    w.beta.instances = {instance("Oh_Thing", "b1")};
    auto op = instancesOp("Oh_Thing");
    WXNSmrPtr<IWexaEnumerateInstancesOperation> typed;
    ForceCopySmrPtr(typed, op);
    w.handler->handleEnumerateInstances(typed);
    for (int i = 0; i < 30000 && log.count("timed out on marker consumption") < 4; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(4u, log.count("timed out on marker consumption")) << log.all();
    for (TestProvider* p : w.providers())
        EXPECT_EQ(p->transactionsStarted(), p->transactionsEnded()) << p->name;

    // What was produced is still there for a reader that comes back.
    WXNSmrPtr<IWexaMultiResponseOperation<WXNSmrPtr<IWexaObject> > > stream;
    ForceCopySmrPtr(stream, op);
    EXPECT_EQ("a1,b1", sorted(idsOf(drain(stream).items)));
}

TEST_F(EnumerationTest, AReaderThatGivesUpLetsTheProvidersFinishAtOnce)
{
    w.alpha.instances = {instance("Oh_Thing", "a1"), instance("Oh_Thing", "a2")};
    auto op = instancesOp("Oh_Thing");
    op->signalProcessCompletion();
    WXNSmrPtr<IWexaEnumerateInstancesOperation> typed;
    ForceCopySmrPtr(typed, op);
    w.handler->handleEnumerateInstances(typed);
    for (int i = 0; i < 30000 && log.count("Consumed end of data marker") < 4; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(4u, log.count("Consumed end of data marker")) << log.all();
    EXPECT_EQ(0u, log.count("timed out on marker consumption"));
}

}  // namespace
