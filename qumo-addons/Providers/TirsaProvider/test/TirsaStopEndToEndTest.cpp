// A stop of the real server while a provider's own thread (no request)
// raises indications through the bridge: the stop has it end that work,
// the batch on its way finished, and keeps all it raised before
// indications are disabled; after the restart the listener has every one,
// each once but for the delivery on its way at the stop. In process and
// out of process.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "TirsaIndicationSupport.h"

namespace {

using namespace tirsae2e;

// The count of the provider's last "raised <n>" line; -1 without one.
long raisedInBackground(const QumoRun& run)
{
    long n = -1;
    for (const std::string& line : run.pidLines())
        if (line.compare(0, 7, "raised ") == 0)
            n = std::stol(line.substr(7));
    return n;
}

class TirsaStopEndToEnd : public ::testing::TestWithParam<Serving> {};

TEST_P(TirsaStopEndToEnd, WhatTheProvidersOwnThreadRaisedThroughTheStopArrivesAfterTheRestartOnce)
{
    Options options;
    options.serving = GetParam();
    QumoRun run(options);
    ASSERT_TRUE(run.started) << run.diagnostics();
    const Interop interop(run);
    Listener listener;
    ASSERT_TRUE(listener.ready);
    const Reply filter = interop.filter("bg-alerts", "SELECT * FROM TIRSA_AlertIndication", OOPP_NS);
    ASSERT_EQ(0, errorCode(filter)) << filter.body << run.diagnostics();
    const Reply destination = interop.destination("bg-listener", listener.url());
    ASSERT_EQ(0, errorCode(destination)) << destination.body;
    const Reply made = interop.subscribe(filter, destination);
    ASSERT_EQ(0, errorCode(made)) << made.body << run.diagnostics();

    const Reply started =
        run.extrinsic(OOPP_NS, "TEST_OoppItem.Id=\"item0\"", instanceName("TEST_OoppItem", {{"Id", "item0"}}),
                      "RaiseInBackground",
                      param("Batch", "uint32", "20") + param("Identifier", "string", "bg") +
                          param("Milliseconds", "uint32", "2"));
    ASSERT_EQ(0, errorCode(started)) << started.body << run.diagnostics();
    // Under way: three batches at least have reached the listener.
    ASSERT_GE(listener.received(60, 120, 0).size(), 60u) << run.diagnostics();
    ASSERT_EQ(4, run.stop()) << run.diagnostics();

    const long raised = raisedInBackground(run);
    ASSERT_GE(raised, 60) << run.diagnostics();
    const std::string stopped = run.serverLog();
    EXPECT_TRUE(contains(stopped, "The providers' background work has stopped.")) << stopped.substr(0, 20000);
    EXPECT_FALSE(contains(stopped, "were disabled and were not delivered")) << stopped.substr(0, 20000);
    EXPECT_FALSE(contains(stopped, "received while indications are disabled")) << stopped.substr(0, 20000);

    // What was on its way at the stop waits in the store for the start.
    ASSERT_TRUE(run.start()) << run.diagnostics();
    const std::vector<std::string> bodies = listener.received(static_cast<size_t>(raised), 240, 2);
    std::map<std::string, int> seen;
    for (const std::string& body : bodies)
        ++seen[exported(body, "IndicationIdentifier")];
    std::vector<std::string> missing;
    std::vector<std::string> twice;
    for (long i = 1; i <= raised; ++i) {
        const std::string id = "bg-" + std::to_string(i);
        const auto found = seen.find(id);
        if (found == seen.end())
            missing.push_back(id);
        else if (found->second > 1)
            twice.push_back(id);
    }
    EXPECT_EQ(std::vector<std::string>(), missing) << raised << " raised\n" << run.diagnostics();
    // The one delivery on its way at the stop may come again, under its
    // own identifier; no other does.
    EXPECT_LE(twice.size(), 1u) << ::testing::PrintToString(twice);
    EXPECT_EQ(static_cast<size_t>(raised) + twice.size(), bodies.size());
    EXPECT_EQ(0, errorCode(interop.remove(made))) << run.diagnostics();
}

INSTANTIATE_TEST_SUITE_P(Serving, TirsaStopEndToEnd, ::testing::Values(Serving::InProcess, Serving::OutOfProcess),
                         [](const ::testing::TestParamInfo<Serving>& info) {
                             return info.param == Serving::InProcess ? "InProcess" : "OutOfProcess";
                         });

}  // namespace
