// Pulled enumerations through the handler with real provider plug-ins:
// batches, ends of sequence, closes, the opener's identity, the session
// limit, time-outs and caching, the filter map and the local operation's
// recorded status.
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <type_traits>

#include "IWexaAssociators.h"
#include "PulledEnumerationSessionManager.h"
#include "PulledTestSupport.h"
#include "WXNCIMStatus.h"
#include "WXNLog.h"

using namespace pulledtest;
using ohtest::world;

namespace {

class PulledEnumerationTest : public PulledTest {
protected:
    // Instances a1 ... aN of Oh_Thing from the first provider.
    static void things(size_t n)
    {
        for (size_t i = 1; i <= n; ++i)
            world().alpha.instances.push_back(ohtest::instance("Oh_Thing", "a" + std::to_string(i)));
    }
    WXNSmrPtr<qumo::security::ISecurityToken> ann = user("ann");
};

WXNSmrPtr<IWexaProperty> label(const char* value)
{
    return WXNSmrPtr<IWexaProperty>(new CWexaProperty(
        "Label", value ? WXNSmrPtr<IWexaValue>(new CWexaValue(WXNString(value))) : WXNSmrPtr<IWexaValue>(),
        false));
}

// An OpenEnumerateInstances or PullInstancesWithPath that asks for the
// count of the whole enumeration.
Batch openCounted(unsigned int max, const WXNSmrPtr<qumo::security::ISecurityToken>& token,
                  WXNSmrPtr<WXNValMap<WXNString, WXNString> > filter = WXNSmrPtr<WXNValMap<WXNString, WXNString> >())
{
    WXNSmrPtr<Op<OpenEnumerateInstancesOperationBase> > op(new Op<OpenEnumerateInstancesOperationBase>());
    setCommon(*op, "Oh_Thing", token);
    op->setMaxObjectCount(max);
    op->setFilterMap(filter);
    op->setTotalCountAsked(true);
    WXNSmrPtr<IOpenEnumerateInstancesOperation> typed;
    ForceCopySmrPtr(typed, op);
    world().handler->handleOpenEnumerateInstances(typed);
    return batchOf<Op<OpenEnumerateInstancesOperationBase>, WXNSmrPtr<IWexaObject> >(op);
}

Batch pullCounted(const std::string& context, unsigned int max,
                  const WXNSmrPtr<qumo::security::ISecurityToken>& token)
{
    WXNSmrPtr<Op<PullInstancesWithPathOperationBase> > op(new Op<PullInstancesWithPathOperationBase>());
    op->setNameSpace(ohtest::NS);
    op->setAuthorization(token);
    op->setEnumerationContext(context.c_str());
    op->setMaxObjectCount(max);
    op->setTotalCountAsked(true);
    WXNSmrPtr<IPullInstancesWithPathOperation> typed;
    ForceCopySmrPtr(typed, op);
    world().handler->handlePullInstancesWithPath(typed);
    return batchOf<Op<PullInstancesWithPathOperationBase>, WXNSmrPtr<IWexaObject> >(op);
}

}  // namespace

TEST_F(PulledEnumerationTest, OpensPullsInBatchesAndRemovesTheSessionAtItsEnd)
{
    things(5);
    Batch open = openInstances("Oh_Thing", 2, ann);
    ASSERT_EQ(0, open.status) << open.message;
    EXPECT_EQ("a1,a2", open.ids);
    EXPECT_FALSE(open.endOfSequence);
    EXPECT_EQ(36u, open.context.size());

    Batch second = pullWithPath(open.context, 2, ann);
    EXPECT_EQ(0, second.status) << second.message;
    EXPECT_EQ("a3,a4", second.ids);
    EXPECT_FALSE(second.endOfSequence);

    Batch last = pullWithPath(open.context, 2, ann);
    EXPECT_EQ("a5", last.ids);
    EXPECT_TRUE(last.endOfSequence);

    // The end of the sequence removed the session.
    Batch after = pullWithPath(open.context, 2, ann);
    EXPECT_EQ(CIM_ERR_INVALID_ENUMERATION_CONTEXT, after.status);
    EXPECT_EQ("Context Not Found : " + open.context, after.message);
    EXPECT_EQ(CIM_ERR_INVALID_ENUMERATION_CONTEXT, close(open.context, ann).first);
    EXPECT_TRUE(world().alpha.callLog().size() == 1u);
}

TEST_F(PulledEnumerationTest, SeveralProvidersAndPathsAndZeroCounts)
{
    world().alpha.instances.push_back(ohtest::instance("Oh_Thing", "a1"));
    world().beta.instances.push_back(ohtest::instance("Oh_Thing", "b1"));
    world().gamma.instances.push_back(ohtest::instance("Oh_Thing", "c1"));
    Batch open = openPaths("Oh_Thing", 0, ann);
    ASSERT_EQ(0, open.status) << open.message;
    EXPECT_EQ("", open.ids) << "MaxObjectCount 0 delivers nothing";
    EXPECT_FALSE(open.endOfSequence);
    Batch rest = pullPaths(open.context, 10, ann);
    EXPECT_EQ("a1,b1,c1", ohtest::sorted(rest.ids));
    EXPECT_TRUE(rest.endOfSequence);

    // Two opens, two different contexts.
    Batch one = openPaths("Oh_Thing", 0, ann);
    Batch two = openPaths("Oh_Thing", 0, ann);
    EXPECT_NE(one.context, two.context);
    EXPECT_EQ(0, close(one.context, ann).first);
    EXPECT_EQ(0, close(two.context, ann).first);
}

TEST_F(PulledEnumerationTest, AFirstBatchThatEndsTheSequenceRemovesTheSessionAtTheOpen)
{
    things(2);
    {
        Setting limit("MaxPulledEnumSessions", 1);
        for (int round = 0; round < 3; ++round) {
            Batch open = openInstances("Oh_Thing", 5, ann, 30);
            ASSERT_EQ(0, open.status) << "round " << round << ": " << open.message;
            EXPECT_EQ("a1,a2", open.ids);
            EXPECT_TRUE(open.endOfSequence);
            // Gone and uncounted: the limit of one lets the next round open.
            EXPECT_EQ(CIM_ERR_INVALID_ENUMERATION_CONTEXT, pullWithPath(open.context, 1, ann).status);
        }
    }
    // An empty enumeration ends at the open too.
    world().alpha.instances.clear();
    Batch empty = openInstances("Oh_Thing", 1, ann);
    EXPECT_EQ("", empty.ids);
    EXPECT_TRUE(empty.endOfSequence);
    EXPECT_EQ(CIM_ERR_INVALID_ENUMERATION_CONTEXT, close(empty.context, ann).first);
}

TEST_F(PulledEnumerationTest, OnlyTheOpenerMayPullOrClose)
{
    things(3);
    Batch open = openInstances("Oh_Thing", 1, ann);
    ASSERT_EQ(0, open.status);
    const struct {
        const char* what;
        WXNSmrPtr<qumo::security::ISecurityToken> token;
    } strangers[] = {{"another user", user("bob")},
                     {"no token", WXNSmrPtr<qumo::security::ISecurityToken>()},
                     {"a token without a user name", ohtest::token("ann")}};
    for (const auto& s : strangers) {
        Batch b = pullWithPath(open.context, 1, s.token);
        EXPECT_EQ(CIM_ERR_INVALID_ENUMERATION_CONTEXT, b.status) << s.what;
        EXPECT_EQ("Context Not Found : " + open.context, b.message) << s.what;
        EXPECT_EQ("", b.ids) << s.what;
        std::pair<int, std::string> c = close(open.context, s.token);
        EXPECT_EQ(CIM_ERR_INVALID_ENUMERATION_CONTEXT, c.first) << s.what;
        EXPECT_EQ("Context Not Found : " + open.context, c.second) << s.what;
    }
    // Another token object of the same user is the same principal.
    Batch mine = pullWithPath(open.context, 1, user("ann"));
    EXPECT_EQ(0, mine.status) << mine.message;
    EXPECT_EQ("a2", mine.ids);
    EXPECT_EQ(0, close(open.context, ann).first);
    EXPECT_EQ(CIM_ERR_INVALID_ENUMERATION_CONTEXT, close(open.context, ann).first);
    EXPECT_EQ(CIM_ERR_INVALID_ENUMERATION_CONTEXT, close("never-issued", ann).first);
}

TEST_F(PulledEnumerationTest, APullOfTheWrongKindIsRefused)
{
    things(3);
    Batch instances = openInstances("Oh_Thing", 1, ann);
    Batch paths = openPaths("Oh_Thing", 1, ann);
    const struct {
        const char* what;
        Batch result;
        std::string message;
    } cases[] = {
        {"PullInstances on instances", pullInstances(instances.context, 1, ann),
         "Cannot use PullInstances with enumeration context " + instances.context},
        {"PullInstancePaths on instances", pullPaths(instances.context, 1, ann),
         "Cannot use PulledInstancePaths with enumeration context " + instances.context},
        {"PullInstancesWithPath on paths", pullWithPath(paths.context, 1, ann),
         "Cannot use PulledInstancesWithPath with enumeration context " + paths.context},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CIM_ERR_INVALID_ENUMERATION_CONTEXT, c.result.status) << c.what;
        EXPECT_EQ(c.message, c.result.message) << c.what;
    }
    // The refused pulls left both sessions usable.
    EXPECT_EQ("a2", pullWithPath(instances.context, 1, ann).ids);
    EXPECT_EQ("a2", pullPaths(paths.context, 1, ann).ids);
    EXPECT_EQ(0, close(instances.context, ann).first);
    EXPECT_EQ(0, close(paths.context, ann).first);
}

TEST_F(PulledEnumerationTest, TheSessionLimitRefusesFurtherOpensUntilOneCloses)
{
    things(3);
    Setting limit("MaxPulledEnumSessions", 2);
    Batch one = openInstances("Oh_Thing", 1, ann);
    Batch two = openInstances("Oh_Thing", 1, ann);
    ASSERT_EQ(0, one.status);
    ASSERT_EQ(0, two.status);
    Batch three = openInstances("Oh_Thing", 1, ann);
    EXPECT_EQ(CIM_ERR_SERVER_LIMITS_EXCEEDED, three.status);
    EXPECT_EQ("Server limit exceeded. Cannot open any more sessions", three.message);
    EXPECT_EQ("", three.context);
    EXPECT_EQ(0, close(one.context, ann).first);
    Batch four = openInstances("Oh_Thing", 1, ann);
    EXPECT_EQ(0, four.status) << four.message;
    EXPECT_EQ(0, close(two.context, ann).first);
    EXPECT_EQ(0, close(four.context, ann).first);
}

TEST_F(PulledEnumerationTest, ASessionTimesOutAndTheThreadStops)
{
    things(3);
    Batch open = openInstances("Oh_Thing", 1, ann, 1);
    ASSERT_EQ(0, open.status);
    // No time-out of its own and no configured default: never times out.
    Batch kept = openInstances("Oh_Thing", 1, ann);
    // A client's time-out 0 would keep its session for ever: refused.
    Batch zero = openInstances("Oh_Thing", 1, ann, 0);
    EXPECT_EQ(CIM_ERR_INVALID_OPERATION_TIMEOUT, zero.status);
    EXPECT_EQ("Operation timeout 0 not supported", zero.message);
    EXPECT_EQ("", zero.context);
    const std::string timedOut = "Removing session " + open.context + " because of a timeout";
    EXPECT_TRUE(eventually([&] { return log.has(timedOut); })) << log.all();
    EXPECT_EQ(CIM_ERR_INVALID_ENUMERATION_CONTEXT, pullWithPath(open.context, 1, ann).status);
    EXPECT_TRUE(eventually([&] { return log.has("Terminating PulledEnumeration Timeout thread"); }))
        << log.all();
    EXPECT_EQ("a2", pullWithPath(kept.context, 1, ann).ids);
    EXPECT_EQ(0, close(kept.context, ann).first);
    // The next counted open starts a new thread.
    const size_t started = log.count("Starting PulledEnumeration Timeout thread");
    Batch again = openInstances("Oh_Thing", 1, ann, 60);
    EXPECT_TRUE(eventually([&] {
        return log.count("Starting PulledEnumeration Timeout thread") == started + 1;
    })) << log.all();
    EXPECT_EQ(0, close(again.context, ann).first);

    // An open without a time-out takes the configured default.
    Setting fallback("DefaultPulledEnumOperationTimeout", 1);
    Batch defaulted = openInstances("Oh_Thing", 1, ann);
    ASSERT_EQ(0, defaulted.status);
    EXPECT_TRUE(eventually([&] {
        return log.has("Removing session " + defaulted.context + " because of a timeout");
    })) << log.all();
}

TEST_F(PulledEnumerationTest, CachingMovesTheRestIntoMemoryInOrder)
{
    things(7);
    Setting block("PullOpsMaxProviderBlockTimeout", 1);
    Batch open = openInstances("Oh_Thing", 2, ann);
    ASSERT_EQ(0, open.status);
    EXPECT_TRUE(eventually([&] { return log.has("Caching started for session " + open.context); }))
        << log.all();
    Batch rest = pullWithPath(open.context, 10, ann);
    EXPECT_EQ("a3,a4,a5,a6,a7", rest.ids);
    EXPECT_TRUE(rest.endOfSequence);
}

TEST_F(PulledEnumerationTest, ACloseOrPullDuringAPullIsRefused)
{
    // The provider delivers two results, then keeps the enumeration open.
    things(2);
    world().alpha.mode = ohtest::TestProvider::HANG;
    Batch open = openInstances("Oh_Thing", 1, ann);
    ASSERT_EQ(0, open.status);
    ASSERT_TRUE(world().alpha.waitUntilHanging());
    // This pull takes the second result and waits for the provider's end,
    // holding the session: once its result has arrived, it holds it.
    WXNSmrPtr<Op<PullInstancesWithPathOperationBase> > pullOp(new Op<PullInstancesWithPathOperationBase>());
    pullOp->setAuthorization(ann);
    pullOp->setEnumerationContext(open.context.c_str());
    pullOp->setMaxObjectCount(2);
    WXNSmrPtr<IPullInstancesWithPathOperation> typed;
    ForceCopySmrPtr(typed, pullOp);
    std::future<void> waiting = std::async(std::launch::async, [typed] {
        world().handler->handlePullInstancesWithPath(typed);
    });
    std::future<bool> delivered = std::async(std::launch::async, [pullOp] { return pullOp->hasNext(); });
    ASSERT_EQ(std::future_status::ready, delivered.wait_for(std::chrono::seconds(30)));
    ASSERT_TRUE(delivered.get());

    std::pair<int, std::string> refused = close(open.context, ann);
    EXPECT_EQ(CIM_ERR_PULL_CANNOT_BE_ABANDONED, refused.first);
    EXPECT_EQ("Pull operation in progress for enumeration context " + open.context, refused.second);
    Batch second = pullWithPath(open.context, 1, ann);
    EXPECT_EQ(CIM_ERR_FAILED, second.status);
    EXPECT_EQ("Another Pull operation is in progress", second.message);

    world().alpha.release();
    ASSERT_EQ(std::future_status::ready, waiting.wait_for(std::chrono::seconds(30)));
    waiting.get();
    Batch done = batchOf<Op<PullInstancesWithPathOperationBase>, WXNSmrPtr<IWexaObject> >(pullOp);
    EXPECT_EQ("a2", done.ids);
    EXPECT_TRUE(done.endOfSequence);
}

TEST_F(PulledEnumerationTest, TheFilterMapPassesOnlyMatchingValues)
{
    // A property without a value never matches; an instance without the
    // property passes.
    world().alpha.instances = {ohtest::instance("Oh_Thing", "a1", {label("disk1")}),
                               ohtest::instance("Oh_Thing", "a2", {label("Disk1")}),
                               ohtest::instance("Oh_Thing", "a3", {label(nullptr)}),
                               ohtest::instance("Oh_Thing", "a4"),
                               ohtest::instance("Oh_Thing", "a5", {label("disk1")})};
    WXNSmrPtr<WXNValMap<WXNString, WXNString> > filter(
        new WXNValMap<WXNString, WXNString>(hashKeyWXNString, 16));
    filter->insert("Label", "disk1");
    Batch open = openInstances("Oh_Thing", 2, ann, 4294967295u, filter);
    ASSERT_EQ(0, open.status) << open.message;
    EXPECT_EQ("a1,a4", open.ids);
    Batch rest = pullWithPath(open.context, 5, ann);
    EXPECT_EQ("a5", rest.ids);
    EXPECT_TRUE(rest.endOfSequence);
}

TEST_F(PulledEnumerationTest, TheLocalOperationsStatusIsReportedAfterTheOpenAndOnEachPull)
{
    // A provider that fails after two results: the open delivers them and
    // leaves the sequence open; every pull then reports the failure.
    things(4);
    world().alpha.mode = ohtest::TestProvider::THROW_WEXA;
    world().alpha.failAfter = 2;
    world().alpha.failCode = CIM_ERR_NOT_FOUND;
    Batch open = openInstances("Oh_Thing", 5, ann);
    ASSERT_EQ(0, open.status) << open.message;
    EXPECT_EQ("a1,a2", open.ids);
    EXPECT_FALSE(open.endOfSequence);
    for (int i = 0; i < 2; ++i) {
        Batch b = pullWithPath(open.context, 5, ann);
        EXPECT_EQ(CIM_ERR_NOT_FOUND, b.status) << "pull " << i;
        EXPECT_EQ("provider failed", b.message) << "pull " << i;
        EXPECT_EQ("", b.ids);
    }
    EXPECT_EQ(0, close(open.context, ann).first);

    // A failure before any result fails the open itself, which keeps no session.
    world().reset();
    things(2);
    world().alpha.mode = ohtest::TestProvider::THROW_WEXA;
    world().alpha.failAfter = 0;
    Setting limit("MaxPulledEnumSessions", 1);
    for (int round = 0; round < 2; ++round) {
        Batch failed = openInstances("Oh_Thing", 5, ann, 30);
        EXPECT_EQ(6, failed.status) << "round " << round;
        EXPECT_EQ("", failed.context);
    }
}

TEST_F(PulledEnumerationTest, OpenValidationOrderAndDefaults)
{
    things(1);
    const struct {
        const char* what;
        const char* className;
        bool deny;
        int status;
        std::string message;
    } cases[] = {
        {"unknown class", "Oh_Missing", false, CIM_ERR_INVALID_CLASS, "Invalid class Oh_Missing"},
        {"class denied", "Oh_Thing", true, CIM_ERR_ACCESS_DENIED, "Access denied"},
    };
    for (const auto& c : cases) {
        world().reset();
        if (c.deny)
            world().authenticator.deny(c.className);
        Batch b = openInstances(c.className, 1, ann);
        EXPECT_EQ(c.status, b.status) << c.what;
        EXPECT_EQ(c.message, b.message) << c.what;
        EXPECT_EQ("", b.context) << c.what;
    }
    // ContinueOnError is refused; an invalid namespace wins over it.
    const struct {
        const char* nameSpace;
        int status;
    } order[] = {{"root/nowhere", CIM_ERR_INVALID_NAMESPACE},
                 {ohtest::NS, CIM_ERR_CONTINUATION_ON_ERROR_NOT_SUPPORTED}};
    for (const auto& o : order) {
        world().reset();
        WXNSmrPtr<Op<OpenEnumerateInstancesOperationBase> > op(
            new Op<OpenEnumerateInstancesOperationBase>());
        setCommon(*op, "Oh_Thing", ann);
        op->setNameSpace(o.nameSpace);
        op->setContinueOnError(true);
        WXNSmrPtr<IOpenEnumerateInstancesOperation> typed;
        ForceCopySmrPtr(typed, op);
        world().handler->handleOpenEnumerateInstances(typed);
        EXPECT_EQ(o.status, statusOf(*op)) << o.nameSpace;
    }
}

// An association Open of one instance, through the association Oh_Link
// (its association class for associators, its result class for
// references); its first batch of up to five.
template <class Base, class Interface, class T>
Batch openAssociation(void (CQumoOperationHandler::*handle)(const WXNSmrPtr<Interface>&), const char* source,
                      const WXNSmrPtr<qumo::security::ISecurityToken>& token)
{
    WXNSmrPtr<Op<Base> > op(new Op<Base>());
    setCommon(*op, "Oh_Thing", token);
    op->setSourceInstance(ohtest::path("Oh_Thing", source));
    if constexpr (std::is_base_of<IWexaAssociators, Base>::value)
        op->setAssociationClass("Oh_Link");
    else
        op->setResultClass("Oh_Link");
    op->setMaxObjectCount(5);
    WXNSmrPtr<Interface> typed;
    ForceCopySmrPtr(typed, op);
    (world().handler->*handle)(typed);
    return batchOf<Op<Base>, T>(op);
}

// The association Opens look their source up only where they would end
// empty, before that end is answered: with results the source is not
// looked for, held or not; without, a source held ends the sequence and
// one nothing holds is NOT_FOUND naming it.
TEST_F(PulledEnumerationTest, AnAssociationOpenLooksItsSourceUpOnlyToEndEmpty)
{
    const struct {
        const char* what;
        std::function<Batch(const char*)> open;
        const char* results;
    } operations[] = {
        {"OpenAssociatorInstances",
         [&](const char* source) {
             return openAssociation<OpenAssociatorInstancesOperationBase, IOpenAssociatorInstancesOperation,
                                    WXNSmrPtr<IWexaValue> >(&CQumoOperationHandler::handleOpenAssociatorInstances,
                                                            source, ann);
         },
         "e1,e2"},
        {"OpenAssociatorInstancePaths",
         [&](const char* source) {
             return openAssociation<OpenAssociatorInstancePathsOperationBase, IOpenAssociatorInstancePathsOperation,
                                    WXNSmrPtr<IWexaInstanceName> >(
                 &CQumoOperationHandler::handleOpenAssociatorInstancePaths, source, ann);
         },
         "o1,o2"},
        {"OpenReferenceInstances",
         [&](const char* source) {
             return openAssociation<OpenReferenceInstancesOperationBase, IOpenReferenceInstancesOperation,
                                    WXNSmrPtr<IWexaValue> >(&CQumoOperationHandler::handleOpenReferenceInstances,
                                                            source, ann);
         },
         "l1,l2"},
        {"OpenReferenceInstancePaths",
         [&](const char* source) {
             return openAssociation<OpenReferenceInstancePathsOperationBase, IOpenReferenceInstancePathsOperation,
                                    WXNSmrPtr<IWexaInstanceName> >(
                 &CQumoOperationHandler::handleOpenReferenceInstancePaths, source, ann);
         },
         "l1,l2"},
    };
    const struct {
        const char* what;
        const char* source;  // gamma holds t1
        bool results;
        int status;
        const char* message;
        bool lookedUp;
    } cases[] = {
        {"results, source held", "t1", true, 0, "", false},
        {"results, source held nowhere", "nowhere", true, 0, "", false},
        {"empty, source held", "t1", false, 0, "", true},
        {"empty, source held nowhere", "nowhere", false, CIM_ERR_NOT_FOUND, "Not found: Oh_Thing.Id=\"nowhere\"",
         true},
    };
    for (const auto& o : operations) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(o.what) + ", " + c.what);
            w.reset();
            w.gamma.named = {ohtest::instance("Oh_Thing", "t1")};
            if (c.results) {
                w.assoc.values = {WXNSmrPtr<IWexaValue>(new CWexaValue(ohtest::instance("Oh_Other", "e1"))),
                                  WXNSmrPtr<IWexaValue>(new CWexaValue(ohtest::instance("Oh_Other", "e2")))};
                w.assoc.names = {ohtest::path("Oh_Other", "o1"), ohtest::path("Oh_Other", "o2")};
                w.assoc.references_ = {ohtest::instance("Oh_Link", "l1"), ohtest::instance("Oh_Link", "l2")};
            }
            const Batch b = o.open(c.source);
            EXPECT_EQ(c.status, b.status) << b.message;
            EXPECT_EQ(c.message, b.message);
            EXPECT_EQ(c.results ? o.results : "", b.ids);
            // A refused Open opens no session.
            EXPECT_EQ(c.status == 0, b.endOfSequence);
            if (c.status != 0)
                EXPECT_EQ("", b.context);
            // Looked for as GetInstance looks: the class's providers in turn.
            const std::string lookUp = std::string("getInstance ") + c.source;
            bool lookedUp = false;
            for (ohtest::TestProvider* p : {&w.alpha, &w.beta, &w.gamma, &w.delta}) {
                const std::vector<std::string> calls = p->callLog();
                lookedUp = lookedUp || std::find(calls.begin(), calls.end(), lookUp) != calls.end();
            }
            EXPECT_EQ(c.lookedUp, lookedUp);
        }
    }
}

TEST_F(PulledEnumerationTest, ReferenceOpensArePulledWithTheOpensOptions)
{
    w.gamma.named = {ohtest::instance("Oh_Thing", "t1")};
    w.assoc.references_ = {ohtest::instance("Oh_Link", "l1"), ohtest::instance("Oh_Link", "l2"),
                           ohtest::instance("Oh_Link", "l3")};
    WXNSmrPtr<WXNValSlist<WXNString> > properties(new WXNValSlist<WXNString>());
    properties->append("Left");
    auto open = [&](const WXNSmrPtr<IWexaInstanceName>& source) {
        WXNSmrPtr<Op<OpenReferenceInstancesOperationBase> > op(new Op<OpenReferenceInstancesOperationBase>());
        setCommon(*op, "Oh_Thing", ann);
        op->setSourceInstance(source);
        op->setResultClass("Oh_Link");
        op->setRole("Left");
        op->setClassOrigin(true);
        op->setPropertyList(properties);
        op->setMaxObjectCount(1);
        WXNSmrPtr<IOpenReferenceInstancesOperation> typed;
        ForceCopySmrPtr(typed, op);
        w.handler->handleOpenReferenceInstances(typed);
        return batchOf<Op<OpenReferenceInstancesOperationBase>, WXNSmrPtr<IWexaValue> >(op);
    };
    Batch first = open(ohtest::path("Oh_Thing", "t1"));
    ASSERT_EQ(0, first.status) << first.message;
    EXPECT_EQ("l1", first.ids);
    EXPECT_FALSE(first.endOfSequence);
    EXPECT_EQ(CIM_ERR_INVALID_ENUMERATION_CONTEXT, pullPaths(first.context, 5, ann).status);

    WXNSmrPtr<Op<PullInstancesWithPathOperationBase> > pullOp(new Op<PullInstancesWithPathOperationBase>());
    pullOp->setAuthorization(ann);
    pullOp->setEnumerationContext(first.context.c_str());
    pullOp->setMaxObjectCount(5);
    WXNSmrPtr<IPullInstancesWithPathOperation> typed;
    ForceCopySmrPtr(typed, pullOp);
    w.handler->handlePullInstancesWithPath(typed);
    Batch rest = batchOf<Op<PullInstancesWithPathOperationBase>, WXNSmrPtr<IWexaObject> >(pullOp);
    EXPECT_EQ("l2,l3", rest.ids);
    EXPECT_TRUE(rest.endOfSequence);
    EXPECT_TRUE(pullOp->getPropertyList() == properties) << "the open's property list";
    EXPECT_TRUE(pullOp->getClassOrigin());

    // A class source answers with classes, which hold no instance to pull.
    Batch classes = open(ohtest::classPathOf("Oh_Thing"));
    EXPECT_EQ(0, classes.status) << classes.message;
    if (!classes.endOfSequence) {
        Batch pulled = pullWithPath(classes.context, 5, ann);
        EXPECT_EQ("", pulled.ids);
        EXPECT_TRUE(pulled.endOfSequence);
    }
}

TEST_F(PulledEnumerationTest, AManagerStopsItsTimeOutThreadWhenItGoes)
{
    things(3);
    std::future<void> gone = std::async(std::launch::async, [this] {
        PulledEnumerationSessionManager manager;
        WXNSmrPtr<Op<OpenEnumerateInstancesOperationBase> > op(new Op<OpenEnumerateInstancesOperationBase>());
        setCommon(*op, "Oh_Thing", ann);
        WXNSmrPtr<IWexaOperation> base;
        ForceCopySmrPtr(base, op);
        WXNSmrPtr<qumo::IMultiResponse<WXNSmrPtr<IWexaObject> > > writer = op->getResponse();
        op->allowComplete();
        bool endOfSequence = false;
        manager.openObjects(*w.handler, base, IWexaOperation::ENUMERATE_INSTANCES, 1, 600,
                            endOfSequence, writer);
        EXPECT_EQ(1u, manager.getOpenSessionCount());
        eventually([this] { return log.has("Starting PulledEnumeration Timeout thread"); });
        // The destructor waits for the thread and drains the session.
    });
    ASSERT_EQ(std::future_status::ready, gone.wait_for(std::chrono::seconds(30)));
    gone.get();
}

// The process ends right after the server's stop of the time-out thread:
// the thread's last line must be written by then, not after it.
TEST_F(PulledEnumerationTest, AStoppedTimeOutThreadHasWrittenItsLastLine)
{
    struct Held {
        std::mutex mutex;
        std::condition_variable changed;
        bool stopped = false;
        bool started = false;
        bool lastLineDone = false;
        bool lastLineAfterStop = false;
    };
    // Holds the thread's last line until the stop has returned, for at most
    // a bound: a stop that waits for the thread cannot return meanwhile.
    struct Holding : qumo::log::ILogDestination {
        std::shared_ptr<Held> held;
        void log(const char*, Severity, uint32_t, const char* msg) override
        {
            const std::string text(msg != nullptr ? msg : "");
            std::unique_lock<std::mutex> lock(held->mutex);
            if (text == "Starting PulledEnumeration Timeout thread")
                held->started = true;
            if (text != "Terminating PulledEnumeration Timeout thread")
                return;
            held->changed.wait_for(lock, std::chrono::milliseconds(500),
                                   [this] { return held->stopped; });
            held->lastLineAfterStop = held->stopped;
            held->lastLineDone = true;
            held->changed.notify_all();
        }
        Severity getSeverity() const override { return LOGSEV_TRACE; }
        void setSeverity(Severity) override {}
    };
    things(3);
    std::shared_ptr<Held> held = std::make_shared<Held>();
    Holding* destination = new Holding();
    destination->held = held;
    WXNLog::close(WXNLog::CIMOMLOG);
    WXNLog::Initialize(WXNLog::CIMOMLOG, destination, "cimomlog.txt");

    std::unique_ptr<PulledEnumerationSessionManager> manager(new PulledEnumerationSessionManager());
    WXNSmrPtr<Op<OpenEnumerateInstancesOperationBase> > op(new Op<OpenEnumerateInstancesOperationBase>());
    setCommon(*op, "Oh_Thing", ann);
    WXNSmrPtr<IWexaOperation> base;
    ForceCopySmrPtr(base, op);
    WXNSmrPtr<qumo::IMultiResponse<WXNSmrPtr<IWexaObject> > > writer = op->getResponse();
    op->allowComplete();
    bool endOfSequence = false;
    // The first batch ends the sequence: nothing is left to drain (and log)
    // when the manager goes.
    manager->openObjects(*w.handler, base, IWexaOperation::ENUMERATE_INSTANCES, 10, 600,
                         endOfSequence, writer);
    EXPECT_TRUE(endOfSequence);
    EXPECT_EQ(0u, manager->getOpenSessionCount());
    ASSERT_TRUE(eventually([&] {
        std::lock_guard<std::mutex> lock(held->mutex);
        return held->started;
    }));
    manager.reset();
    std::unique_lock<std::mutex> lock(held->mutex);
    held->stopped = true;
    held->changed.notify_all();
    held->changed.wait(lock, [&] { return held->lastLineDone; });
    EXPECT_FALSE(held->lastLineAfterStop);
}

// A count asked for is every result the enumeration gives, delivered or
// still to come, whatever the batches; a request that does not ask gets
// none; a recorded failure leaves it unknown.
TEST_F(PulledEnumerationTest, AnAskedCountIsEveryResultTheEnumerationGives)
{
    things(7);
    Batch open = openCounted(2, ann);
    ASSERT_EQ(0, open.status) << open.message;
    EXPECT_EQ("a1,a2", open.ids);
    EXPECT_FALSE(open.endOfSequence);
    EXPECT_EQ(7, open.total);
    Batch next = pullCounted(open.context, 3, ann);
    EXPECT_EQ("a3,a4,a5", next.ids);
    EXPECT_EQ(7, next.total);
    Batch last = pullWithPath(open.context, 5, ann);
    EXPECT_EQ("a6,a7", last.ids);
    EXPECT_TRUE(last.endOfSequence);
    EXPECT_EQ(-1, last.total);

    // Nothing delivered at the open; nothing at all.
    Batch none = openCounted(0, ann);
    EXPECT_EQ("", none.ids);
    EXPECT_EQ(7, none.total);
    EXPECT_EQ(0, close(none.context, ann).first);
    Batch unasked = openInstances("Oh_Thing", 2, ann);
    EXPECT_EQ(-1, unasked.total);
    EXPECT_EQ(0, close(unasked.context, ann).first);
    // Paths, from every provider.
    world().beta.instances.push_back(ohtest::instance("Oh_Thing", "b1"));
    WXNSmrPtr<Op<OpenEnumerateInstancePathsOperationBase> > paths(new Op<OpenEnumerateInstancePathsOperationBase>());
    setCommon(*paths, "Oh_Thing", ann);
    paths->setMaxObjectCount(1);
    paths->setTotalCountAsked(true);
    WXNSmrPtr<IOpenEnumerateInstancePathsOperation> typedPaths;
    ForceCopySmrPtr(typedPaths, paths);
    world().handler->handleOpenEnumerateInstancePaths(typedPaths);
    Batch pathsOpen = batchOf<Op<OpenEnumerateInstancePathsOperationBase>, WXNSmrPtr<IWexaInstanceName> >(paths);
    ASSERT_EQ(0, pathsOpen.status) << pathsOpen.message;
    EXPECT_EQ(8, pathsOpen.total);
    EXPECT_EQ(0, close(pathsOpen.context, ann).first);
    world().beta.instances.clear();
    world().alpha.instances.clear();
    Batch empty = openCounted(5, ann);
    EXPECT_TRUE(empty.endOfSequence);
    EXPECT_EQ(0, empty.total);

    // Only what the filter map passes counts.
    world().alpha.instances = {ohtest::instance("Oh_Thing", "a1", {label("disk1")}),
                               ohtest::instance("Oh_Thing", "a2", {label("Disk1")}),
                               ohtest::instance("Oh_Thing", "a3", {label(nullptr)}),
                               ohtest::instance("Oh_Thing", "a4"),
                               ohtest::instance("Oh_Thing", "a5", {label("disk1")})};
    WXNSmrPtr<WXNValMap<WXNString, WXNString> > filter(new WXNValMap<WXNString, WXNString>(hashKeyWXNString, 16));
    filter->insert("Label", "disk1");
    Batch filtered = openCounted(1, ann, filter);
    EXPECT_EQ("a1", filtered.ids);
    EXPECT_EQ(3, filtered.total);
    EXPECT_EQ(3, pullCounted(filtered.context, 1, ann).total);
    EXPECT_EQ(0, close(filtered.context, ann).first);

    // A provider that fails after two results.
    world().reset();
    things(4);
    world().alpha.mode = ohtest::TestProvider::THROW_WEXA;
    world().alpha.failAfter = 2;
    Batch failing = openCounted(1, ann);
    ASSERT_EQ(0, failing.status) << failing.message;
    EXPECT_EQ("a1", failing.ids);
    EXPECT_EQ(-1, failing.total);
    EXPECT_EQ(0, close(failing.context, ann).first);
}

namespace {

// Every batch of a session pulled until its end, the Open's first.
std::string pulledToTheEnd(const Batch& open, unsigned int max,
                           const WXNSmrPtr<qumo::security::ISecurityToken>& token)
{
    EXPECT_EQ(0, open.status) << open.message;
    std::string ids = open.ids;
    bool end = open.endOfSequence;
    for (int pulls = 0; !end && pulls < 100; ++pulls) {
        Batch next = pullWithPath(open.context, max, token);
        EXPECT_EQ(0, next.status) << next.message;
        if (next.status != 0)
            break;
        if (!next.ids.empty())
            ids += (ids.empty() ? "" : ",") + next.ids;
        end = next.endOfSequence;
    }
    EXPECT_TRUE(end);
    return ids;
}

WXNSmrPtr<IWexaObject> sharing(const WXNSmrPtr<IWexaNameSpacePath>& path, const char* className,
                               const char* id)
{
    WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaProperty> > > keys(
        new WXNValSlist<WXNSmrPtr<IWexaProperty> >());
    keys->append(textProperty("Id", id, true));
    return WXNSmrPtr<IWexaObject>(new CWexaObject(path, className, "", keys));
}

}  // namespace

// A session whose provider gives two classes, one refused, across several
// pulls: the refused class's instances are left out of every batch however
// they follow one another, also when they share one namespace path with
// those let through, and a class refused in one namespace only is refused
// there alone.
TEST_F(PulledEnumerationTest, ARefusedClassStaysRefusedInEveryBatchOfASession)
{
    const WXNSmrPtr<IWexaNameSpacePath> shared(new CWexaNameSpacePath("", ohtest::NS));
    const WXNSmrPtr<IWexaNameSpacePath> other(new CWexaNameSpacePath("", "root/ohother"));
    w.authenticator.deny("Oh_Secret");
    w.authenticator.denyIn("root/ohother", "Oh_Thing");
    w.alpha.instances = {
        sharing(shared, "Oh_Thing", "t1"),  sharing(shared, "Oh_Secret", "s1"),
        sharing(shared, "Oh_Secret", "s2"), sharing(shared, "Oh_Thing", "t2"),
        sharing(shared, "Oh_Thing", "t3"),  sharing(other, "Oh_Thing", "o1"),
        sharing(shared, "Oh_Thing", "t4"),  sharing(other, "Oh_Secret", "o2"),
        sharing(shared, "Oh_Secret", "s3"), ohtest::instance("Oh_Secret", "s4"),
        ohtest::instance("Oh_Thing", "t5"), sharing(shared, "Oh_Thing", "t6"),
        sharing(other, "Oh_Thing", "o3"),   sharing(shared, "Oh_Secret", "s5"),
    };
    const std::string denied = "Denied user access to class: Oh_Secret";
    const size_t deniedBefore = log.count(denied);
    EXPECT_EQ("t1,t2,t3,t4,t5,t6", pulledToTheEnd(openInstances("Oh_Thing", 1, ann), 2, ann));
    EXPECT_EQ(6u, log.count(denied) - deniedBefore) << log.all();
    EXPECT_EQ(2u, log.count("Denied user access to class: Oh_Thing")) << log.all();
}

// Access is decided afresh for every session: a change of the rules
// between two sessions holds from the next one on, both ways.
TEST_F(PulledEnumerationTest, EachSessionDecidesAccessUnderTheRulesOfItsOpen)
{
    const WXNSmrPtr<IWexaNameSpacePath> shared(new CWexaNameSpacePath("", ohtest::NS));
    const std::vector<WXNSmrPtr<IWexaObject> > mixed = {
        sharing(shared, "Oh_Thing", "t1"), sharing(shared, "Oh_Secret", "s1"),
        sharing(shared, "Oh_Thing", "t2"), sharing(shared, "Oh_Secret", "s2"),
        sharing(shared, "Oh_Thing", "t3"),
    };
    struct Round {
        bool secretRefused;
        const char* expected;
    } rounds[] = {
        {false, "t1,s1,t2,s2,t3"},
        {true, "t1,t2,t3"},
        {false, "t1,s1,t2,s2,t3"},
    };
    for (const Round& r : rounds) {
        w.reset();
        if (r.secretRefused)
            w.authenticator.deny("Oh_Secret");
        w.alpha.instances = mixed;
        EXPECT_EQ(r.expected, pulledToTheEnd(openInstances("Oh_Thing", 2, ann), 2, ann))
            << "refused: " << r.secretRefused;
    }
}

// A close while the providers still have most of their results to give
// ends the session at once for its client, lets the providers finish (their
// transaction ends) and gives what they still made to nobody.
TEST_F(PulledEnumerationTest, ACloseBeforeTheEndLetsTheProvidersFinish)
{
    things(3000);
    Batch open = openInstances("Oh_Thing", 1, ann);
    ASSERT_EQ(0, open.status) << open.message;
    EXPECT_EQ("a1", open.ids);
    EXPECT_FALSE(open.endOfSequence);
    EXPECT_EQ(0, close(open.context, ann).first);
    EXPECT_TRUE(eventually([&] {
        return w.alpha.transactionsStarted() == 1 && w.alpha.transactionsEnded() == 1;
    }));
    Batch after = pullWithPath(open.context, 5, ann);
    EXPECT_EQ(CIM_ERR_INVALID_ENUMERATION_CONTEXT, after.status);
    EXPECT_EQ(CIM_ERR_INVALID_ENUMERATION_CONTEXT, close(open.context, ann).first);
    // The provider is free for the next session, which gives everything.
    Batch again = openInstances("Oh_Thing", 3000, ann);
    ASSERT_EQ(0, again.status) << again.message;
    EXPECT_TRUE(again.endOfSequence);
    EXPECT_EQ(3000u, static_cast<size_t>(std::count(again.ids.begin(), again.ids.end(), ',') + 1));
    EXPECT_EQ("a1,a2,a3", again.ids.substr(0, 8));
    EXPECT_EQ(",a3000", again.ids.substr(again.ids.size() - 6));
}
