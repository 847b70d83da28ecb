// The per-request context counts a request out exactly as often as it was
// counted in, whichever path the request takes, and forwards the rest.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "OperationTestSupport.h"
#include "RequestRegistration.h"

namespace {

using qumo::pa::common::RequestRegistration;

// Counts requests in progress and remembers the lowest count seen.
class CountingContext : public optest::FakeContext {
public:
    void registerRequest() override { ++inProgress; }
    void deRegisterRequest() override
    {
        --inProgress;
        if (inProgress < lowest)
            lowest = inProgress;
    }
    bool isMatchForInternalOrSystemDigest(const WXNString* credentials,
                                          const WXNString& peerAddress) override
    {
        return credentials != nullptr && *credentials == "Digest" && peerAddress == "127.0.0.1";
    }

    int inProgress = 0;
    int lowest = 0;
};

TEST(RequestRegistrationTest, CountsOutWhatIsLeftOnEveryPath)
{
    struct Case {
        const char* name;
        std::function<void(RequestRegistration&)> run;
        int whileInScope;
    };
    const Case cases[] = {
        {"never counted in", [](RequestRegistration&) {}, 0},
        {"counted in once", [](RequestRegistration& r) { r.registerRequest(); }, 1},
        {"counted in twice", [](RequestRegistration& r) { r.registerRequest(); r.registerRequest(); },
         2},
        // The shared input counts out a request it turns away.
        {"turned away",
         [](RequestRegistration& r) {
             r.registerRequest();
             r.deRegisterRequest();
         },
         0},
        {"released early",
         [](RequestRegistration& r) {
             r.registerRequest();
             r.release();
             r.release();
         },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CountingContext server;
        {
            RequestRegistration registration(server);
            c.run(registration);
            EXPECT_EQ(c.whileInScope, server.inProgress);
        }
        EXPECT_EQ(0, server.inProgress);
        EXPECT_EQ(0, server.lowest);
    }
}

TEST(RequestRegistrationTest, CountsOutWhenTheRequestThrows)
{
    CountingContext server;
    EXPECT_THROW(
        {
            RequestRegistration registration(server);
            registration.registerRequest();
            throw std::runtime_error("broken request");
        },
        std::runtime_error);
    EXPECT_EQ(0, server.inProgress);
}

TEST(RequestRegistrationTest, ForwardsToTheServer)
{
    CountingContext server;
    server.state = IWexaOperationHandlerContext::SHUTTING_DOWN;
    RequestRegistration registration(server);
    EXPECT_EQ(IWexaOperationHandlerContext::SHUTTING_DOWN, registration.getCurrentState());
    EXPECT_EQ(&server.handler, &registration.getOperationHandler());
    EXPECT_EQ(WXNString("CommunicationLog/"), registration.getLogDirectory());
    const WXNString digest("Digest");
    EXPECT_TRUE(registration.isMatchForInternalOrSystemDigest(&digest, "127.0.0.1"));
    EXPECT_FALSE(registration.isMatchForInternalOrSystemDigest(&digest, "192.0.2.1"));
    EXPECT_FALSE(registration.isMatchForInternalOrSystemDigest(nullptr, "127.0.0.1"));
}

}  // namespace
