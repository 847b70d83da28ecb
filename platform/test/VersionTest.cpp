// Version records: formatting, the version list and the printed lines.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "dv_si_version.h"
#include "misc/si_time_internal.h"

namespace {

class VersionEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        // Normally done by the layer's start-up; each call is idempotent.
        ASSERT_EQ(0, si_version_lock_init());
        ASSERT_EQ(0, dv_si_version_component_init());
    }
};
testing::Environment *const version_env =
    testing::AddGlobalTestEnvironment(new VersionEnvironment);

dv_version_info_t record(const char *version, const char *bv, int build, const char *date,
                         const char *copyright, const char *comment)
{
    dv_version_info_t vi;
    memset(&vi, 0, sizeof vi);
    vi.major_version = 2;
    vi.minor_version = 1;
    vi.buildnum = build;
    vi.component = "Comp";
    vi.version = version;
    vi.builddate = date;
    vi.vendor = "Vendor";
    vi.copyright = copyright;
    vi.homeurl = "http://home/";
    vi.BV = bv;
    vi.comment = comment;
    vi.sccs = "@(#)+Comp";
    return vi;
}

dv_version_info_t banner_only(const char *sccs)
{
    dv_version_info_t vi;
    memset(&vi, 0, sizeof vi);
    vi.major_version = -1;
    vi.sccs = sccs;
    return vi;
}

std::string formatted(dv_version_info_t *vi, int show_component)
{
    char *text = dv_si_format_version(vi, show_component, nullptr, 0);
    if (text == nullptr)
        return "<null>";
    std::string s = text;
    free(text);
    return s;
}

TEST(FormatVersionTest, FullRecords)
{
    dv_version_info_t full = record("V2.1", "D", 77, "01-Jan-2020 10:00:00", "C", "X");
    EXPECT_EQ("V2.1/D/64(77), 01-Jan-2020 10:00:00 C - X", formatted(&full, 0));
    EXPECT_EQ("Comp: V2.1/D/64(77), 01-Jan-2020 10:00:00 C - X", formatted(&full, 1));

    dv_version_info_t plain = record("V1", "", 3, "d", "c", "");
    EXPECT_EQ("V1/64(3), d c", formatted(&plain, 0));
    EXPECT_EQ("Comp: V1/64(3), d c", formatted(&plain, 7));

    dv_version_info_t negative = record("V", "B", -5, "d", "c", "note");
    EXPECT_EQ("V/B/64(-5), d c - note", formatted(&negative, 0));
}

TEST(FormatVersionTest, BannerOnlyRecords)
{
    struct Case {
        const char *sccs;
        const char *expected;
    } cases[] = {
        {"@(#)+abc\n", "abc\n"},
        {"@(#)abc", "abc"},
        {"@(#)", "@(#)"},
        {"@(#)+", ""},
        {"plain banner", "plain banner"},
        {"", ""},
    };
    for (const Case &c : cases) {
        dv_version_info_t vi = banner_only(c.sccs);
        EXPECT_EQ(c.expected, formatted(&vi, 1)) << "banner [" << c.sccs << "]";
    }
    dv_version_info_t none = banner_only(nullptr);
    EXPECT_EQ("<null>", formatted(&none, 0));
    EXPECT_EQ(nullptr, dv_si_format_version(nullptr, 0, nullptr, 0));
}

TEST(FormatVersionTest, CallersBufferMustHoldNeededSize)
{
    dv_version_info_t full = record("V2.1", "D", 77, "01-Jan-2020 10:00:00", "C", "X");
    // Lengths of version, date, copyright, BV and comment, plus 48.
    const size_t need = 4 + 20 + 1 + 1 + 1 + 48;
    char buf[128];
    memset(buf, 'Z', sizeof buf);
    EXPECT_EQ(nullptr, dv_si_format_version(&full, 0, buf, need - 1));
    for (size_t i = 0; i < sizeof buf; ++i)
        ASSERT_EQ('Z', buf[i]) << "byte " << i;
    EXPECT_EQ(buf, dv_si_format_version(&full, 0, buf, need));
    EXPECT_STREQ("V2.1/D/64(77), 01-Jan-2020 10:00:00 C - X", buf);

    // The component and ": " add its length plus 2.
    EXPECT_EQ(nullptr, dv_si_format_version(&full, 1, buf, need + 5));
    EXPECT_EQ(buf, dv_si_format_version(&full, 1, buf, need + 6));

    // A banner-only record needs its whole banner's length plus 1.
    dv_version_info_t vi = banner_only("@(#)+abc");
    EXPECT_EQ(nullptr, dv_si_format_version(&vi, 0, buf, 8));
    EXPECT_EQ(buf, dv_si_format_version(&vi, 0, buf, 9));
    EXPECT_STREQ("abc", buf);
}

TEST(PlatformVersionTest, OwnRecord)
{
    ASSERT_NE(nullptr, dv_platform_version);
    const dv_version_info_t *vi = dv_platform_version;
    EXPECT_STREQ("Foundation", vi->component);
    EXPECT_STREQ("D", vi->BV);
    EXPECT_STREQ("INTERNAL BUILD", vi->comment);
    ASSERT_NE(nullptr, vi->builddate);
    EXPECT_TRUE(std::regex_match(vi->builddate,
                                 std::regex("[0-9]{2}-[A-Z][a-z]{2}-[0-9]{4} [0-9:]{8}")))
        << vi->builddate;
    ASSERT_NE(nullptr, vi->sccs);
    EXPECT_EQ(0, strncmp(vi->sccs, "@(#)", 4)) << vi->sccs;
    EXPECT_GE(vi->major_version, 0);
}

TEST(PlatformVersionTest, SuiteLine)
{
    char *platform = dv_si_format_version(dv_platform_version, 0, nullptr, 0);
    ASSERT_NE(nullptr, platform);
    const std::string line = std::string("Foundation ") + platform + "\n";
    free(platform);

    const char *previous = dv_si_get_suite_versions();
    dv_si_set_suite_versions(nullptr);
    char *text = dv_si_format_suite_versions();
    ASSERT_NE(nullptr, text);
    EXPECT_EQ(line, text);
    free(text);

    static const char suite[] = "Suite A 1.0\nSuite B 2.0\n";
    EXPECT_EQ(suite, dv_si_set_suite_versions(suite));
    EXPECT_EQ(suite, dv_si_get_suite_versions());
    text = dv_si_format_suite_versions();
    ASSERT_NE(nullptr, text);
    EXPECT_EQ(std::string(suite) + line, text);
    free(text);
    dv_si_set_suite_versions(previous);
}

TEST(PlatformVersionTest, PrintedLines)
{
    char *suite = dv_si_format_suite_versions();
    ASSERT_NE(nullptr, suite);
    testing::internal::CaptureStdout();
    si_print_main_version("/opt/app/bin/server");
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(std::string("server:\n") + suite, out);
    free(suite);

    const dv_version_info_t *vi = dv_platform_version;
    char expected[64];
    snprintf(expected, sizeof expected, "00%02d%02d%02d00%06d000000\n", vi->major_version,
             vi->minor_version, vi->patch_version, vi->buildnum);
    testing::internal::CaptureStdout();
    si_print_normalised_version();
    out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(expected, out);
    EXPECT_EQ(23u, out.size());
}

std::vector<const dv_version_info_t *> version_list()
{
    std::vector<const dv_version_info_t *> out;
    for (const dv_version_info_t *vi = dv_platform_version; vi != nullptr; vi = vi->next)
        out.push_back(vi);
    return out;
}

TEST(VersionListTest, AddAndRemove)
{
    dv_version_info_t first = record("F", "", 1, "d", "c", "");
    dv_version_info_t second = record("S", "", 2, "d", "c", "");
    dv_version_info_t stranger = record("X", "", 3, "d", "c", "");
    first.next = &stranger; // cleared when added

    ASSERT_EQ(1u, version_list().size());
    EXPECT_EQ(0, dv_si_add_version_info(&first));
    EXPECT_EQ(0, dv_si_add_version_info(&second));
    EXPECT_EQ((std::vector<const dv_version_info_t *>{dv_platform_version, &first, &second}),
              version_list());

    dv_si_remove_version_info(&stranger);
    dv_si_remove_version_info(nullptr);
    EXPECT_EQ(3u, version_list().size());

    dv_si_remove_version_info(&first);
    EXPECT_EQ((std::vector<const dv_version_info_t *>{dv_platform_version, &second}),
              version_list());
    dv_si_remove_version_info(&second);
    EXPECT_EQ((std::vector<const dv_version_info_t *>{dv_platform_version}), version_list());
}

TEST(VersionListTest, ConcurrentChangesKeepTheList)
{
    const int THREADS = 8;
    std::vector<dv_version_info_t> records(THREADS * 4);
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t) {
        threads.emplace_back([&records, t] {
            for (int round = 0; round < 200; ++round) {
                for (int i = 0; i < 4; ++i)
                    dv_si_add_version_info(&records[t * 4 + i]);
                for (int i = 0; i < 4; ++i)
                    dv_si_remove_version_info(&records[t * 4 + i]);
            }
        });
    }
    for (std::thread &th : threads)
        th.join();
    EXPECT_EQ((std::vector<const dv_version_info_t *>{dv_platform_version}), version_list());
}

} // namespace
