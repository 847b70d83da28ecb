// Session references: counts, the release of idle sessions they trigger and
// its debug record. A program of its own: it points the default logger at
// a file of its own.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "com/vantor/pelk/bexl/log/Write.h"
#include "com/vantor/pelk/tirsa/api/Session.h"
#include "com/vantor/pelk/tirsa/api/SessionRef.h"
#include "support/ExpectFailure.h"
#include "support/FixtureSession.h"

namespace {

namespace api = com::vantor::pelk::tirsa::api;
namespace bl = com::vantor::pelk::bexl::log;

const char* const RELEASED = "Session.releaseSessions returned true at\n";

// The default logger writing DEBUG records into a file of the test's own.
class SessionRefTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char templ[] = "/tmp/sessionrefXXXXXX";
        const int fd = ::mkstemp(templ);
        ASSERT_GE(fd, 0);
        ::close(fd);
        path = templ;
        bl::Write& logger = bl::default_write_instance();
        logger.setPath(path);
        logger.setOutputMask(bl::Mask_SEVERITY);
        logger.setSeverity(bl::Severity_DEBUG);
    }
    void TearDown() override
    {
        bl::default_write_instance().setSeverity(bl::Severity_NOTICE);
        bl::default_write_instance().setStream("STDERR");
        ::unlink(path.c_str());
    }
    // Times the release record was written since the last call.
    std::size_t releases()
    {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        const std::string all = text.str();
        std::size_t n = 0;
        for (std::size_t at = all.find(RELEASED); at != std::string::npos;
             at = all.find(RELEASED, at + 1))
            ++n;
        const std::size_t fresh = n - seen;
        seen = n;
        return fresh;
    }

    std::string path;
    std::size_t seen = 0;
};

TEST_F(SessionRefTest, CopiesCountAndTheLastClientReferenceReleasesIdleSessions)
{
    api::Session* s = new tirsatest::FixtureSession({});
    api::SessionRef manager(s);  // stands for the provider's own manager
    EXPECT_EQ(1u, s->refCount(true));
    {
        api::SessionRef client(manager);
        EXPECT_EQ(2u, s->refCount(true));
        {
            api::ConstSessionRef second(client);
            api::SessionRef third(client);
            EXPECT_EQ(4u, s->refCount(true));
        }
        // Three or more outside references were left: no release.
        EXPECT_EQ(2u, s->refCount(true));
        EXPECT_EQ(0u, releases());
    }
    EXPECT_EQ(1u, s->refCount(true));
    EXPECT_EQ(1u, releases());

    api::SessionRef again(manager);
    again.clear();
    EXPECT_FALSE(again);
    EXPECT_TRUE(!again);
    EXPECT_EQ(1u, releases());
    again.clear();  // unbound: nothing
    EXPECT_EQ(0u, releases());
}

TEST_F(SessionRefTest, AssignReleaseAndSelfAssign)
{
    api::Session* s = new tirsatest::FixtureSession({});
    api::SessionRef a(s);
    api::SessionRef extra(a);
    const api::SessionRef& same = a;
    a = same;
    EXPECT_EQ(s, a.get());
    EXPECT_EQ(2u, s->refCount(true));

    api::SessionRef b;
    b.assign(a);
    EXPECT_EQ(3u, s->refCount(true));
    api::Session* taken = b.release();
    EXPECT_EQ(s, taken);
    EXPECT_EQ(nullptr, b.get());
    EXPECT_EQ(3u, s->refCount(true));
    releases();
    { api::SessionRef gone(std::move(b)); }
    EXPECT_EQ(3u, s->refCount(true));
    EXPECT_EQ(0u, releases());
    taken->releaseRef();
    EXPECT_EQ(2u, s->refCount(true));
}

TEST_F(SessionRefTest, UnboundReferences)
{
    const api::SessionRef none;
    const api::ConstSessionRef const_none;
    EXPECT_EQ(nullptr, none.get());
    EXPECT_TRUE(!none);
    const tirsatest::Failure nil{true, 0, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_LOGICAL, 0,
                                 "Attempt to dereference nil Session reference."};
    tirsatest::expectFailure([&] { none->instanceName(); }, nil, "->");
    tirsatest::expectFailure([&] { (*none).instanceName(); }, nil, "*");
    tirsatest::expectFailure([&] { const_none->instanceName(); }, nil, "const ->");
    tirsatest::expectFailure([] { api::throwNullSessionRefException(); },
                             {true, 0, api::ERROR_CLASS_SOFTWARE,
                              api::ERROR_FAMILY_INVALID_PARAMETER, 0,
                              "Unable to operate on nil Session reference."});
    EXPECT_EQ(0u, releases());
}

}  // namespace
