// scripts/bench-simarray's subscribed line on this build: the shipped
// configuration with authentication on, one listener subscribed to the
// creations and modifications of the simulated array, and one call that
// makes 10,000 volumes, which raises 30,000 indications. The listener must
// hear every one of them, once and in the order raised (the script checks
// each), with its subscriptions left in place; the server's sanitizers
// report nothing.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <iostream>
#include <string>

#include "IndicationTestSupport.h"
#include "QumoServerTestSupport.h"

namespace {

TEST(SmisBenchSubscribed, TheListenerHearsEveryIndicationOfTheCreationOfTenThousandVolumes)
{
    // The script leaves the source folder: the build's path must be whole.
    char* real = realpath(servertest::buildDir().c_str(), nullptr);
    ASSERT_NE(nullptr, real);
    const std::string build = real;
    free(real);
    const std::string source = build + "/source";
    wxn_test::ScratchDir scratch;
    const wxn_test::ChildResult bench = wxn_test::runChild(
        {"/bin/bash", source + "/scripts/bench-simarray"}, scratch.path(),
        {{"QUMO_BENCH_NO_BUILD", "1"},
         {"QUMO_BENCH_BUILD_DIR", build},
         {"QUMO_BENCH_ONLY", "subscribed"},
         {"QUMO_BENCH_MODES", "inprocess"},
         {"QUMO_BENCH_CHECK", "1"}},
        1500);
    // The figures and the delivery log's lines, for the record.
    std::cout << bench.out;
    EXPECT_EQ(0, bench.status) << bench.out << bench.err;
    EXPECT_TRUE(servertest::contains(bench.out, "indications received at the listener 30000 of 30000"))
        << bench.out << bench.err;
    EXPECT_FALSE(servertest::contains(bench.out, "given up")) << bench.out;
    EXPECT_FALSE(servertest::contains(bench.out, "not kept")) << bench.out;
}

}  // namespace
