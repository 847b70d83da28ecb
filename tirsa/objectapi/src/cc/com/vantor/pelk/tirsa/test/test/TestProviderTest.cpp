// The test provider library loaded through the real registry: its
// sessions, transaction and life-cycle handlers as the probe sees them.
#include "ProviderSupport.h"

#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/MetaSession.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/Transaction.h"

namespace tirsatest::provider {
namespace {

TEST(TestProvider, ServesItsClassesTransactionsAndHandlers)
{
    TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    {
        api::SessionRef session = api::Session::getSession(
            "i1", providerSettings("i1", dir.file("c1"), {{"count", "5"}}));
        ASSERT_TRUE(session);
        KeepLoaded loaded;
        Probe& p = loaded.probe();
        EXPECT_EQ(1, p.managersMade.load());
        EXPECT_EQ(1, p.sessionsStarted.load());
        EXPECT_EQ("i1:p1", session->getConfigSessionId());
        EXPECT_EQ("i1", session->getConfigInstanceId());
        const api::ClassDef& disk = providerClass(session, "TST_Disk");
        api::Session::InstanceIteratorRef all = session->getInstances(disk, api::PropertySet::EMPTY);
        EXPECT_EQ(5u, drain(*all));
        all = nullptr;

        p.clearEvents();
        api::Transaction::TransactionRef txn =
            session->getTransaction(api::Transaction::Argument(api::Transaction::Flag_None));
        ASSERT_TRUE(txn);
        EXPECT_TRUE(txn->start());
        EXPECT_EQ(txn.get(), session
                                 ->getTransaction(api::Transaction::Argument(api::Transaction::Flag_Get))
                                 .get())
            << "the started transaction is the thread's current one";
        EXPECT_TRUE(txn->end());
        txn.clear();

        api::MetaSession::Startup::runAll();
        EXPECT_EQ(1, p.startupRuns.load());
        // The handlers run before any session goes; this one is still held.
        api::Session::releaseSessions(true);
        EXPECT_EQ(1, p.shutdownRuns.load());
        EXPECT_EQ(0, p.sessionsDestroyed.load());
        session.clear();
        EXPECT_EQ(1, p.sessionsDestroyed.load());
        EXPECT_EQ((std::vector<std::string>{"start2", "end2", "startup i1", "shutdown i1"}),
                  p.eventLog());
    }
}

}  // namespace
}  // namespace tirsatest::provider
