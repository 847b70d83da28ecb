// Retry options at their limits: a CIM_IndicationService instance asking
// for no retries gets exactly one attempt, and a retry interval beyond 32
// bits is capped (with one warning, read once per process) rather than
// wrapped into a short one. With one attempt each, the verdict on the
// listener's status line is cheap to try in many forms.
#include <gtest/gtest.h>

#include "CIMIndicationDeliveryService.h"
#include "IndicationDeliveryTestSupport.h"

using namespace cxadelivery;
using cimxmlpa::CIMIndicationDeliveryService;

namespace {

World* world()
{
    // 2^32 + 5 seconds would narrow to 5.
    static World* w = new World({indicationService("only", 0, 4294967301LL)});
    return w;
}

}  // namespace

TEST(IndicationRetryLimits, NoRetriesAndAnIntervalCappedBeforeNarrowing)
{
    ASSERT_EQ("", world()->failure);
    EXPECT_EQ(1u, matching(world()->firstDeliveryLog(),
                           "CIMIndicationDeliveryService::setupDeliveryRetryOptions|2|Requested "
                           "indication retry delivery timeout of 4294967301 is being reduced to "
                           "4294967 because of implementation limits")
                      .size());
    optest::recordServerLog()->take();
    resetListener("500", "Internal Server Error");
    Listener listener;
    ASSERT_GT(listener.port, 0);
    DeliveryContext context(*world());
    CIMIndicationDeliveryService service(context);
    const std::string target = "127.0.0.1:" + std::to_string(listener.port) + "/limits";
    for (int round = 0; round < 2; ++round) {
        EXPECT_FALSE(service.deliverIndication("interop", indication(),
                                               destination(target.c_str()),
                                               CIMIndicationDeliveryService::PropertyList()))
            << round;
        EXPECT_EQ(1u, listenerState().take().size()) << round;
        // The options were read once, before.
        EXPECT_TRUE(logTexts("CIMIndicationDeliveryService::setupDeliveryRetryOptions").empty())
            << round;
    }
}

TEST(IndicationRetryLimits, OnlyAStatusLineHolding200OKCounts)
{
    ASSERT_EQ("", world()->failure);
    world()->firstDeliveryLog();
    Listener listener;
    ASSERT_GT(listener.port, 0);
    DeliveryContext context(*world());
    CIMIndicationDeliveryService service(context);
    const std::string target = "127.0.0.1:" + std::to_string(listener.port) + "/status";
    const struct Case {
        const char* status;
        const char* reason;
        bool delivered;
    } cases[] = {
        {"200", "OK", true},
        {"200", "ok", true},
        {"200", "Okay", true},
        {"200", "Fine", false},
        {"204", "No Content", false},
        {"202", "Accepted", false},
        {"500", "Internal Server Error", false},
    };
    for (const Case& c : cases) {
        resetListener(c.status, c.reason);
        EXPECT_EQ(c.delivered,
                  service.deliverIndication("interop", indication(), destination(target.c_str()),
                                            CIMIndicationDeliveryService::PropertyList()))
            << c.status << " " << c.reason;
        EXPECT_EQ(1u, listenerState().take().size()) << c.status << " " << c.reason;
    }
}
