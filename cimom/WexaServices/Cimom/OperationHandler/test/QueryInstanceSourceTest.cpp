// What the providers of a class learn of the query that gathers its
// instances: the text and language reach them in the transaction record
// when a query fetches through QueryInstanceSource, directly or from
// ExecQuery, and a plain EnumerateInstances carries none.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "LocalEnumerateInstancesOperation.h"
#include "PulledTestSupport.h"
#include "QueryInstanceSource.h"

using namespace pulledtest;
using ohtest::text;
using ohtest::world;

namespace {

class QueryInstanceSourceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ("", world().failure);
        world().reset();
    }

    // The distinct "language|text" of every transaction that any provider
    // started.
    std::set<std::string> seenByProviders()
    {
        std::set<std::string> seen;
        for (ohtest::TestProvider* p : w.providers())
            for (const std::string& q : p->clientQueries())
                seen.insert(q);
        return seen;
    }

    ohtest::World& w = world();
    ohtest::ServerLog log;
};

enum Road { SOURCE, PLAIN, EXEC_QUERY };

// Returns the delivered ids and fails the test on a status.
std::string fetch(Road road, const char* className, const char* language, const char* query)
{
    const WXNQL_InstanceSource::PropertyList all;
    if (road == SOURCE) {
        QueryInstanceSource source(world().server, *world().handler, user("ann"));
        WXNQL_InstanceSource::InstanceList got =
            source.enumerateInstances(ohtest::NS, className, all, query, language);
        std::vector<WXNSmrPtr<IWexaObject> > items;
        WXNValSlistIterator<WXNSmrPtr<IWexaObject> > it(*got);
        while (it())
            items.push_back(it.key());
        return ohtest::sorted(ohtest::idsOf(items));
    }
    WXNSmrPtr<WexaOperationBase> op;
    if (road == PLAIN) {
        WXNSmrPtr<qumo::LocalEnumerateInstancesOperation> e(
            new qumo::LocalEnumerateInstancesOperation(ohtest::NS, className, user("ann"), 0, true,
                                                       false, all));
        WXNSmrPtr<IWexaEnumerateInstancesOperation> typed;
        CopySmrPtr(typed, e);
        world().handler->handleEnumerateInstances(typed);
        CopySmrPtr(op, e);
    } else {
        WXNSmrPtr<ExecQueryOp> q(new ExecQueryOp());
        q->setNameSpace(ohtest::NS);
        q->setAuthorization(user("ann"));
        q->setFilterQueryLanguage(language);
        q->setFilterQuery(query);
        WXNSmrPtr<IExecQueryOperation> typed;
        ForceCopySmrPtr(typed, q);
        world().handler->handleExecQuery(typed);
        CopySmrPtr(op, q);
    }
    WXNSmrPtr<IWexaMultiResponseOperation<WXNSmrPtr<IWexaObject> > > stream;
    ForceCopySmrPtr(stream, op);
    const std::string ids = ohtest::sorted(ohtest::idsOf(ohtest::drain(stream).items));
    EXPECT_EQ(0, statusOf(*op)) << query << ": " << messageOf(*op);
    return ids;
}

}  // namespace

TEST_F(QueryInstanceSourceTest, ProvidersSeeTheQueryThatGathersTheirClass)
{
    const std::string thingQuery = "SELECT * FROM Oh_Thing WHERE Id = 'a2'";
    const std::string joinQuery = "SELECT * FROM Oh_Thing, Oh_Other";
    // OhBeta serves both Oh_Thing and Oh_Other; the others Oh_Thing alone.
    const struct {
        Road road;
        const char* className;  // for SOURCE and PLAIN
        const char* language;
        std::string query;
        const char* ids;
        int betaCalls;
    } cases[] = {
        {SOURCE, "Oh_Thing", "DMTF:CQL", thingQuery, "a1,a2", 1},
        {SOURCE, "Oh_Other", "WQL", "select * from Oh_Other", "", 1},
        // No query: the record carries none, as for any enumeration.
        {SOURCE, "Oh_Thing", "", "", "a1,a2", 1},
        {PLAIN, "Oh_Thing", "", "", "a1,a2", 1},
        // ExecQuery hands its own statement to every class it gathers.
        {EXEC_QUERY, "", "CQL", thingQuery, "a2", 1},
        {EXEC_QUERY, "", "WQL", joinQuery, "a1,a2", 2},
    };
    for (const auto& c : cases) {
        w.reset();
        w.alpha.instances = {ohtest::instance("Oh_Thing", "a1"),
                             ohtest::instance("Oh_Thing", "a2")};
        EXPECT_EQ(c.ids, fetch(c.road, c.className, c.language, c.query.c_str())) << c.query;
        const std::set<std::string> expected = {std::string(c.language) + "|" + c.query};
        EXPECT_EQ(expected, seenByProviders()) << c.road << " " << c.query;
        EXPECT_EQ(c.betaCalls, static_cast<int>(w.beta.clientQueries().size())) << c.query;
    }
}
