// Subscription activation: query validation, indication class lists, and
// offering a subscription to the providers of the source namespace with the
// creating caller's token, refusing and undoing as a whole.
#include <gtest/gtest.h>

#include "CWexaInstanceName.h"
#include "ISecurityToken.h"
#include "SmisTestSupport.h"

namespace {

using namespace smistest;
typedef SubscriptionProvider SP;

const SP::Answer OK = {0, SP::ANSWER};
const SP::Answer UNSUPPORTED = {7, SP::ANSWER};

WXNSmrPtr<IWexaInstanceName> subscriptionPath()
{
    WXNSmrPtr<IWexaObject> s = Builder("interop", "CIM_IndicationSubscription", "s1");
    return s->getInstanceName();
}

class FakeToken : public qumo::security::ISecurityToken {
public:
    bool getAttributeByName(WXNString const&, WXNString&) override { return false; }
    WXNString toString() const override { return "reader"; }
};

class SmisActivation : public ::testing::Test {
protected:
    InstalledRepository repository;
    ServerLog log;
    TestManager manager{2, 10};
};

TEST_F(SmisActivation, ValidateQueryAcceptsTheThreeLanguagesInAnyCase)
{
    struct Case {
        const char* language;
        const char* query;
        QUERY_VALIDATE expected;
    } cases[] = {
        {"DMTF:CQL", "SELECT * FROM CIM_AlertIndication", QUERY_VALIDATE_SUCCESS},
        {"cql", "SELECT * FROM CIM_AlertIndication", QUERY_VALIDATE_SUCCESS},
        {"WQL", "SELECT Description FROM Test_Alert WHERE PerceivedSeverity = 3",
         QUERY_VALIDATE_SUCCESS},
        {"dmtf:cql", "SELECT * FROM Test_Other", QUERY_VALIDATE_SUCCESS},
        {"XPath", "SELECT * FROM CIM_AlertIndication", QUERY_UNSUPPORTED_LANGUAGE},
        {"CQL", "SELECT * FROM No_Such_Class", QUERY_INVALID_QUERY},
        {"CQL", "SELECT FROM WHERE", QUERY_INVALID_QUERY},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, manager.validateQuery(c.language, c.query, "interop", "root/src"))
            << c.language << " " << c.query;
        // Without a source namespace the filter's own one resolves the classes.
        EXPECT_EQ(c.expected, manager.validateQuery(c.language, c.query, "root/src", ""))
            << c.language << " " << c.query;
    }
}

TEST_F(SmisActivation, ClassListsNameTheFromClassThenAllItsSubclasses)
{
    struct Case {
        const char* query;
        std::vector<std::string> classes;
    } cases[] = {
        {"SELECT * FROM CIM_AlertIndication",
         {"CIM_AlertIndication", "Test_Alert", "Test_SubAlert"}},
        {"SELECT * FROM CIM_Indication",
         {"CIM_Indication", "CIM_AlertIndication", "Test_Other", "Test_Alert", "Test_SubAlert"}},
        {"SELECT * FROM Test_SubAlert", {"Test_SubAlert"}},
    };
    for (const Case& c : cases) {
        WXNSmrPtr<IQueryStatement> query;
        EXPECT_EQ(c.classes, namesOf(manager.buildClassListFromFilter(filter("f", c.query), query)))
            << c.query;
        EXPECT_FALSE(query.IsNull());
    }
    WXNSmrPtr<IQueryStatement> query;
    EXPECT_TRUE(manager.buildClassListFromFilter(WXNSmrPtr<IWexaObject>(), query).IsNull());
    EXPECT_TRUE(query.IsNull());
    EXPECT_TRUE(manager.buildClassListFromFilter(filter("bad", "SELECT * FROM Nothing"), query)
                    .IsNull());
    EXPECT_FALSE(query.IsNull());  // the statement is handed back all the same
    EXPECT_TRUE(log.has("Filter 'bad' contains invalid query"));
}

TEST_F(SmisActivation, DescendantsComeLevelByLevelSubtreeBySubtree)
{
    Repository* classes = new Repository;
    classes->add("ns", "A");
    classes->add("ns", "B", "A");
    classes->add("ns", "C", "A");
    classes->add("ns", "D", "B");
    InstalledRepository own(classes);
    EXPECT_EQ((std::vector<std::string>{"B", "C", "D"}),
              namesOf(manager.getDescendants(manager.getClass("ns", "A"))));
    EXPECT_TRUE(manager.getDescendants(manager.getClass("ns", "D")).IsNull());
    EXPECT_TRUE(manager.getClass("elsewhere", "A").IsNull());
    EXPECT_TRUE(log.has("Caught CIMOMException from wexaRepository->getClass.  Error Code: 3; "
                        "Msg: Invalid namespace"));
}

// How each provider answers, what subscribe returns, which calls each got.
TEST_F(SmisActivation, SubscribeRefusesAndUndoesAsAWhole)
{
    const SP::Answer FAIL = {1, SP::ANSWER};
    const SP::Answer DENIED = {5, SP::THROW_WEXA};
    const SP::Answer BROKEN = {0, SP::THROW_OTHER};
    struct Case {
        const char* name;
        SP::Answer first[2];   // authorize, activate of the first provider
        SP::Answer second[2];  // of the second
        bool result;
        std::vector<std::string> firstCalls, secondCalls;
        std::vector<std::string> errors;
    } cases[] = {
        {"both activate", {OK, OK}, {UNSUPPORTED, UNSUPPORTED}, true,
         {"authorize", "activate"}, {"authorize", "activate"}, {}},
        {"second refuses authorization", {OK, OK}, {DENIED, OK}, false,
         {"authorize"}, {"authorize"}, {"P2 failed authorization"}},
        {"first fails activation, second is never offered", {OK, FAIL}, {OK, OK}, false,
         {"authorize", "activate"}, {"authorize"},
         {"P1 failed authorization after passing activation"}},
        {"second throws in activation, first is undone", {OK, OK}, {OK, BROKEN}, false,
         {"authorize", "activate", "deactivate"}, {"authorize", "activate"},
         {"P2 threw unexpected exception during activation",
          "P2 failed authorization after passing activation"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SP first(c.first[0], c.first[1], OK);
        SP second(c.second[0], c.second[1], OK);
        manager.providers = {{"P1", &first}, {"P2", &second}};
        log.clear();
        EXPECT_EQ(c.result, manager.subscribe(subscriptionPath(),
                                              filter("f1", "SELECT * FROM CIM_AlertIndication"),
                                              qumo::ISMISSubscriptionManager::SecurityToken()));
        EXPECT_EQ(c.firstCalls, first.calls);
        EXPECT_EQ(c.secondCalls, second.calls);
        std::vector<std::string> errors;
        for (const Line& line : log.lines())
            if (line.severity == qumo::log::ILogDestination::LOGSEV_ERROR)
                errors.push_back(line.text);
        EXPECT_EQ(c.errors, errors);
        EXPECT_EQ(std::string("Activation of filter 'f1' ") + (c.result ? "succeeded" : "failed"),
                  log.texts("subscribe").back());
    }
}

TEST_F(SmisActivation, EveryProviderCallCarriesTheCallersToken)
{
    SP provider(OK, OK, OK);
    manager.providers = {{"P", &provider}};
    qumo::ISMISSubscriptionManager::SecurityToken token(new FakeToken);
    WXNSmrPtr<IWexaObject> f = filter("f", "SELECT * FROM Test_Alert");
    ASSERT_TRUE(manager.subscribe(subscriptionPath(), f, token));
    ASSERT_TRUE(manager.unsubscribe(subscriptionPath(), f, token));
    EXPECT_EQ((std::vector<std::string>{"authorize", "activate", "deactivate"}), provider.calls);
    EXPECT_EQ((std::vector<const void*>(3, token.Get())), provider.tokens);
    EXPECT_EQ((std::vector<std::string>{"Test_Alert", "Test_SubAlert"}),
              namesOf(provider.lastClasses));
    ASSERT_FALSE(provider.lastQuery.IsNull());
    EXPECT_EQ("SELECT * FROM Test_Alert", str(provider.lastQuery->getQuery()));
}

TEST_F(SmisActivation, TheSourceNamespaceChoosesTheProviders)
{
    struct Case {
        const char* sourceNamespace;  // null: no such property
        const char* providerNamespace;
        bool offered;
    } cases[] = {
        {" root/src\n", "root/src", true},
        {"\troot/src ", "root/src", true},
        {nullptr, "interop", true},  // the filter's own namespace
        {"", "interop", true},
        {"root/src", "root/other", false},
    };
    for (const Case& c : cases) {
        SP provider(OK, OK, OK);
        manager.providers = {{"P", &provider}};
        manager.providerNamespace = c.providerNamespace;
        WXNSmrPtr<IWexaObject> f =
            filter("f", "SELECT * FROM CIM_AlertIndication", c.sourceNamespace);
        EXPECT_TRUE(manager.subscribe(subscriptionPath(), f,
                                      qumo::ISMISSubscriptionManager::SecurityToken()));
        EXPECT_EQ(c.offered, !provider.calls.empty())
            << (c.sourceNamespace ? c.sourceNamespace : "(none)");
    }
}

TEST_F(SmisActivation, InvalidFiltersAreNeverOffered)
{
    SP provider(OK, OK, OK);
    manager.providers = {{"P", &provider}};
    const qumo::ISMISSubscriptionManager::SecurityToken none;
    EXPECT_FALSE(manager.subscribe(subscriptionPath(), filter("bad", "SELECT * FROM Nothing"), none));
    EXPECT_FALSE(manager.subscribe(subscriptionPath(),
                                   filter("lang", "SELECT * FROM Test_Alert", "root/src", "XPath"),
                                   none));
    EXPECT_TRUE(provider.calls.empty());
    EXPECT_FALSE(manager.subscribe(WXNSmrPtr<IWexaInstanceName>(), filter("f", "SELECT * FROM Test_Alert"), none));
    EXPECT_FALSE(manager.subscribe(subscriptionPath(), WXNSmrPtr<IWexaObject>(), none));
    EXPECT_FALSE(manager.unsubscribe(subscriptionPath(), WXNSmrPtr<IWexaObject>(), none));
    EXPECT_TRUE(provider.calls.empty());
    EXPECT_TRUE(log.has("Received NULL argument(s)"));
    EXPECT_TRUE(log.has("Activation of filter '' failed"));
}

TEST_F(SmisActivation, UnsubscribeReportsAFailedDeactivation)
{
    SP good(OK, OK, UNSUPPORTED);
    SP bad(OK, OK, {2, SP::THROW_WEXA});
    const qumo::ISMISSubscriptionManager::SecurityToken none;
    WXNSmrPtr<IWexaObject> f = filter("f9", "SELECT * FROM CIM_AlertIndication");
    manager.providers = {{"Good", &good}};
    EXPECT_TRUE(manager.unsubscribe(subscriptionPath(), f, none));
    manager.providers = {{"Bad", &bad}, {"Good", &good}};
    EXPECT_FALSE(manager.unsubscribe(subscriptionPath(), f, none));
    EXPECT_EQ(2u, good.calls.size());  // every provider is asked all the same
    EXPECT_TRUE(log.has("Bad failed to deactivate subscription"));
    EXPECT_EQ("Filter 'f9' deactivated", log.texts("unsubscribe").back());
}

TEST_F(SmisActivation, CollectionsConcatenateTheirMembersWithoutAStatement)
{
    SP provider(OK, OK, OK);
    manager.providers = {{"P", &provider}};
    manager.providerNamespace = "interop";
    manager.members = {filter("m1", "SELECT * FROM Test_Alert"),
                       filter("m2", "SELECT * FROM Test_Other"),
                       filter("m3", "SELECT * FROM Nothing")};
    WXNSmrPtr<IWexaObject> collection = Builder("interop", "VANTOR_FilterCollection", "c1");
    ASSERT_TRUE(manager.subscribe(subscriptionPath(), collection,
                                  qumo::ISMISSubscriptionManager::SecurityToken()));
    EXPECT_EQ((std::vector<std::string>{"Test_Alert", "Test_SubAlert", "Test_Other"}),
              namesOf(provider.lastClasses));
    EXPECT_TRUE(provider.lastQuery.IsNull());
    EXPECT_EQ((std::vector<std::string>{"m1", "m2", "m3"}).size(),
              manager.getInstanceNamesFromCollection(collection->getInstanceName(), "interop")
                  ->entries());

    manager.members.clear();
    EXPECT_TRUE(namesOf(manager.buildClassListFromCollection(collection)).empty());
    EXPECT_TRUE(log.has("Unable to Find any Filters for Collecton "));
    manager.failMembers = true;
    log.clear();
    EXPECT_TRUE(namesOf(manager.buildClassListFromCollection(collection)).empty());
    EXPECT_TRUE(log.has("Caught CWXNCIMException from CIMApi.associators on "
                        "CIM_MemberOfCollection.  Error Code: 6; Msg: gone"));
}

}  // namespace
