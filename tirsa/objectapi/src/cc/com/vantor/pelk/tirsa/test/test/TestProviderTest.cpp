// The test provider library loaded through the real registry.
#include "ProviderSupport.h"

#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"

namespace tirsatest::provider {
namespace {

TEST(TestProvider, LoadsAndServesItsClasses)
{
    TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    {
        api::SessionRef session =
            api::Session::getSession("i1", providerSettings("i1", dir.file("c1"), {{"count", "5"}}));
        ASSERT_TRUE(session);
        Probe& p = probe();
        EXPECT_EQ(1, p.sessionsStarted.load());
        EXPECT_EQ("i1:p1", session->getConfigSessionId());
        EXPECT_EQ("i1", session->getConfigInstanceId());
        const api::ClassDef& disk = providerClass(session, "TST_Disk");
        api::Session::InstanceIteratorRef all = session->getInstances(disk, api::PropertySet::EMPTY);
        EXPECT_EQ(5u, drain(*all));
    }
    api::Session::releaseSessions(false);
}

}  // namespace
}  // namespace tirsatest::provider
