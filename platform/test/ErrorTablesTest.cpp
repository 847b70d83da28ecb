// Error numbers: layout, facility names, registration, lookups both ways,
// the layer's own tables and the flags forced through the environment.
#include <errno.h>
#include <sched.h>
#include <stdlib.h>
#include <string.h>

#include <atomic>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "core_test_util.h"
#include "dv_si_error.h"
#include "dv_si_thread.h"
#include "misc/si_error_internal.h"

namespace {

struct Info {
    dv_bool_t known;
    std::string table, name, text;
    dv_err_flags_t flags;
};

Info info(dv_err_t n)
{
    const char *table = nullptr, *name = nullptr, *text = nullptr;
    dv_err_flags_t flags = 1234;
    Info r;
    r.known = dv_si_get_error_info(n, &table, &name, &text, &flags);
    r.table = table != nullptr ? table : "<null>";
    r.name = name != nullptr ? name : "<null>";
    r.text = text != nullptr ? text : "<null>";
    r.flags = flags;
    return r;
}

std::string table_name(dv_err_t n)
{
    char buf[DV_ERR_TABLE_NAME_LEN];
    memset(buf, 'x', sizeof buf);
    return dv_si_error_table_name(n, buf);
}

TEST(ErrorLayout, FacilityNamesFromNumbers)
{
    struct {
        dv_err_t number;
        const char *facility;
    } cases[] = {
        {0x00439305, "DNS"},
        {0x00007600, "A1"},
        {0x000076FF, "A1"},
        {DV_ERRBASE_RTLD + 4, "RTLD"},
        {DV_ERRBASE_CRPT, "CRPT"},
        {0, ""},
        {2, ""},
        {0x00100100, "????"},            // groups 0,1,0,1: a hole between two
        {0x04000000, "????"},            // "A" followed by empty groups
        {(dv_err_t)0xFFFFFF00, "____"},  // negative number, four underscores
        {DV_ERR_FACILITY('z', '0', '9', '_'), "z09_"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(table_name(c.number), c.facility) << std::hex << c.number;
}

TEST(ErrorLayout, MacrosPackAndSplit)
{
    EXPECT_EQ(DV_ERR_FACILITY(0, 'D', 'N', 'S'), 0x00439300);
    EXPECT_EQ(DV_ERR_FACILITY(0, 0, 'A', '1'), 0x00007600);
    EXPECT_EQ(DV_ERR_FACILITY('M', 'I', 'S', 'C'), DV_ERRBASE_MISC);
    const dv_err_t neg = (dv_err_t)0xFFFFFF05;
    EXPECT_EQ(DV_ERR_INDEX(neg), 5u);
    EXPECT_EQ(DV_ERR_BASE(neg), (dv_err_t)0xFFFFFF00);
    EXPECT_EQ(DV_ERR_MAKE(DV_ERRBASE_DNS, 3), SI_ENO_RECOVERY);
    EXPECT_EQ(MISC_ENOERRNUMBER, (dv_err_t)0x3494C305);
}

TEST(ErrorLookup, SuccessReadsAsOk)
{
    Info i = info(0);
    EXPECT_TRUE(i.known);
    EXPECT_EQ(i.text, "Normal successful completion");
    EXPECT_EQ(i.table, "<OK>");
    EXPECT_EQ(i.name, "<OK>");
    EXPECT_STREQ(dv_si_strerror(0), "Normal successful completion");
    EXPECT_STREQ(dv_si_error_name(0), "<OK>");
}

TEST(ErrorLookup, SystemNumbers)
{
    struct {
        dv_err_t number;
        const char *name;
    } cases[] = {
        {ENOENT, "ENOENT"},   {EAGAIN, "EAGAIN"},   {EDEADLK, "EDEADLK"},
        {95, "EOPNOTSUPP"},   {EPERM, "EPERM"},     {ECANCELED, "ECANCELED"},
        {512, "ERESTARTSYS"}, {530, "EWOULDBLOCKIO"}, {41, "???"},
        {58, "???"},          {126, "???"},
    };
    for (const auto &c : cases) {
        Info i = info(c.number);
        EXPECT_TRUE(i.known) << c.number;
        // Kernel-internal numbers above 255 carry facility bits: 512 reads "B".
        EXPECT_EQ(i.table, c.number < 256 ? "<SYS>" : c.number < 768 ? table_name(c.number) : "?")
            << c.number;
        EXPECT_EQ(i.name, c.name) << c.number;
        EXPECT_EQ(i.text, strerror(c.number)) << c.number;
    }
}

TEST(ErrorLookup, AliasesLookUpToTheirNumber)
{
    struct {
        const char *name;
        dv_err_t number;
    } cases[] = {
        {"EAGAIN", 11},      {"EWOULDBLOCK", 11}, {"EDEADLK", 35},
        {"EDEADLOCK", 35},   {"EOPNOTSUPP", 95},  {"ENOTSUP", 95},
        {"ERESTARTSYS", 512}, {"EJUKEBOX", 528},  {"ECANCELED", 125},
        {"SI_ELOADERR", SI_ELOADERR},             {"MISC_NORMAL", MISC_NORMAL},
        {"SI_EAI_SYSTEM", SI_EAI_SYSTEM},         {"SGNL_EOTHER_SIG", SGNL_EOTHER_SIG},
    };
    for (const auto &c : cases)
        EXPECT_EQ(dv_si_error_number(c.name), c.number) << c.name;
}

TEST(ErrorLookup, UnknownNamesAndNumbers)
{
    EXPECT_EQ(dv_si_error_number("NO_SUCH_ERROR_NAME"), MISC_ENOERRNUMBER);
    EXPECT_EQ(dv_si_error_number("eagain"), MISC_ENOERRNUMBER);  // case matters
    EXPECT_EQ(dv_si_error_number(nullptr), MISC_ENOERRNUMBER);

    Info beyond = info(DV_ERRBASE_DNS + 200);
    EXPECT_FALSE(beyond.known);
    EXPECT_EQ(beyond.text, "DNS Error 200");
    EXPECT_EQ(beyond.name, "???");
    EXPECT_EQ(beyond.table, "DNS");
    EXPECT_EQ(beyond.flags, 0u);

    Info unregistered = info(DV_ERR_FACILITY(0, 'X', 'Y', 'Z') + 7);
    EXPECT_FALSE(unregistered.known);
    EXPECT_EQ(unregistered.text, "XYZ Error 7");

    EXPECT_EQ(table_name(512), "B");
    EXPECT_STREQ(dv_si_strerror(-1), "Error -1");
    EXPECT_STREQ(dv_si_error_name(-1), "???");
}

// Every table of the layer: each entry named and found by its name, and the
// first index past the end unknown.
TEST(ErrorTables, EveryPlatformTableIsComplete)
{
    ASSERT_EQ(_dv_STAT_error_table_init(), 0);  // no registrar: on request only
    ASSERT_EQ(_dv_A1_error_table_init(), 0);
    struct {
        const char *facility;
        dv_err_t base;
        unsigned count;
        const char *first, *last;
    } tables[] = {
        {"RTLD", DV_ERRBASE_RTLD, 5, "SI_EBADPATH", "SI_EUNLOADERR"},
        {"DNS", DV_ERRBASE_DNS, 28, "SI_EADDRFORMAT", "SI_EAI_SYSTEM"},
        {"PIPE", DV_ERRBASE_PIPE, 9, "PIPE_ENOENVPIPEDIR", "PIPE_EPIPE_LISTENING"},
        {"MISC", DV_ERRBASE_MISC, 23, "MISC_ENOVERSION", "MISC_NORMAL"},
        {"JVMI", DV_ERRBASE_JVMI, 5, "JVMI_ENOCREATE", "JVMI_EXCEPTION"},
        {"SGNL", DV_ERRBASE_SGNL, 21, "SGNL_ESIG0", "SGNL_EOTHER_SIG"},
        {"MAIN", DV_ERRBASE_MAIN, 36, "MAIN_EBADINIT", "MAIN_EUSINGVAL"},
        {"STAT", DV_ERRBASE_STAT, 2, "STAT_EOS", "STAT_EKSTATOPEN"},
        {"BNUM", DV_ERRBASE_BNUM, 2, "SI_DIVIDE_BY_ZERO", "SI_INVALID_BIGNUM"},
        {"CRPT", DV_ERRBASE_CRPT, 16, "CRYPTO_EINTERNAL", "CRYPTO_HMAC_IN_HASH"},
        {"A1", DV_ERRBASE_A1, 7, "EVLOG_GENERIC", "EVLOG_SERVER_ATTACH_ERROR"},
    };
    for (const auto &t : tables) {
        SCOPED_TRACE(t.facility);
        EXPECT_EQ(table_name(t.base), t.facility);
        EXPECT_EQ(info(t.base).name, t.first);
        EXPECT_EQ(info(t.base + t.count - 1).name, t.last);
        for (unsigned i = 0; i < t.count; ++i) {
            Info e = info(t.base + i);
            if (t.base == DV_ERRBASE_A1 && i == 4) {
                // A1 has no entry 4.
                EXPECT_FALSE(e.known);
                EXPECT_EQ(e.text, "A1 Error 4");
                continue;
            }
            EXPECT_TRUE(e.known) << i;
            EXPECT_EQ(e.table, t.facility) << i;
            EXPECT_EQ(dv_si_error_number(e.name.c_str()), t.base + (dv_err_t)i) << e.name;
        }
        Info past = info(t.base + t.count);
        EXPECT_FALSE(past.known);
        EXPECT_EQ(past.text, std::string(t.facility) + " Error " + std::to_string(t.count));
    }
}

// The system's texts are reproduced exactly, oddities included.
TEST(ErrorTables, TextsAreExact)
{
    struct {
        dv_err_t number;
        const char *text;
    } cases[] = {
        {CRYPTO_AES_ENCRYPT_FAILED, "AES ecnryption failed"},
        {SGNL_ESIGXFSZ, "Received signal SIGEXFZ:  Exceeded file size limit"},
        {SGNL_ESIGPIPE, "Received signal SIG:  Write on a pipe with no one to read it"},
        {SGNL_ESIGHUP, "Received signal SIGHUP: Hangup"},
        {MISC_ENOLOADZEDAVU, "Couldn't load clsapi:  %s (%s)"},
        {MISC_EBADDV_FORCE_VAR, "The value (%.40s) of %s is not a valid pattern; ignoring it"},
        {CRYPTO_INVALID_DIRECTION,
         "Trying to use an interface ,\nnot intended for the direction specified in the context"},
        {SI_ECANTRESNOMEM, "Can't resolve hostname \"%.100s\" with %u bytes, giving up on it"},
        {SI_DNS_INTERNAL, "Internal error: bad parameter passed to dns implemention function"},
        {MAIN_EBADENV, " defined, but with illegal value; ignored -- "},
        {PIPE_EPIPEBADDIR, "Couldn't access named pipe base directory "},
        {THREAD_EDEFAULTBIGGER, "DV_STACK_MIN value of %d bytes is less then default of %d; ignored"},
        {EVLOG_GENERIC, "%1"},
        {STAT_EKSTATOPEN, "Unable to obtain operating system statistics."},
        {MISC_AYB, "All your base are belong to us!"},
    };
    _dv_STAT_error_table_init();
    _dv_A1_error_table_init();
    for (const auto &c : cases)
        EXPECT_STREQ(dv_si_strerror(c.number), c.text) << std::hex << c.number;
}

TEST(ErrorTables, SystemNameTable)
{
    ASSERT_EQ(si_error_system_name_count, 139u);
    std::set<std::string> names;
    std::set<dv_err_t> numbers;
    for (unsigned i = 0; i < si_error_system_name_count; ++i) {
        const si_error_pair &p = si_error_system_names[i];
        EXPECT_TRUE(names.insert(p.name).second) << "duplicate " << p.name;
        numbers.insert(p.number);
        EXPECT_EQ(dv_si_error_number(p.name), p.number) << p.name;
    }
    for (dv_err_t n = 1; n <= 125; ++n)
        EXPECT_EQ(numbers.count(n), (n == 41 || n == 58) ? 0u : 1u) << n;
    EXPECT_STREQ(si_error_system_names[0].name, "ERESTARTSYS");
    EXPECT_STREQ(si_error_system_names[12].name, "EWOULDBLOCKIO");
    EXPECT_STREQ(si_error_system_names[13].name, "EPERM");
    EXPECT_STREQ(si_error_system_names[138].name, "ECANCELED");
}

class Registration : public ::testing::Test {
protected:
    // A facility of its own per test, so that tests stay independent.
    static dv_err_t facility(char c) { return DV_ERR_FACILITY('Q', 'T', 'S', c); }
};

TEST_F(Registration, BadArguments)
{
    static const char *const msgs[] = {"one"};
    EXPECT_EQ(dv_si_error_messages(msgs, nullptr, 0x00439301, 1), EINVAL);
    EXPECT_EQ(dv_si_error_messages(msgs, nullptr, 0, 1), EINVAL);
    EXPECT_EQ(dv_si_error_messages(nullptr, nullptr, facility('a'), 1), EFAULT);
    EXPECT_EQ(dv_si_error_messages(msgs, nullptr, facility('a'), DV_ERR_TABLE_MAX + 1), EINVAL);
    // Nothing registered: the facility is still free.
    EXPECT_FALSE(info(facility('a')).known);
    EXPECT_EQ(dv_si_error_messages(nullptr, nullptr, facility('a'), 0), 0);
    EXPECT_EQ(dv_si_error_messages(msgs, nullptr, facility('a'), 1), 0);
    EXPECT_EQ(info(facility('a')).text, "one");
}

TEST_F(Registration, FirstTableOfAFacilityWins)
{
    static const char *const first_msgs[] = {"first zero", "first one"};
    static const char *const first_names[] = {"QTSB_ZERO", nullptr};
    static const char *const second_msgs[] = {"second zero", "second one", "second two"};
    static const char *const second_names[] = {"QTSB_OTHER", "QTSB_ONE", "QTSB_TWO"};
    const dv_err_t base = facility('b');
    ASSERT_EQ(dv_si_error_messages(first_msgs, first_names, base, 2), 0);
    ASSERT_EQ(dv_si_error_messages(second_msgs, second_names, base, 3), 0);
    EXPECT_EQ(info(base).text, "first zero");
    EXPECT_EQ(info(base + 1).text, "first one");
    EXPECT_EQ(info(base + 1).name, "???");  // unnamed entry
    EXPECT_FALSE(info(base + 2).known);
    EXPECT_EQ(dv_si_error_number("QTSB_ZERO"), base);
    EXPECT_EQ(dv_si_error_number("QTSB_TWO"), MISC_ENOERRNUMBER);
}

TEST_F(Registration, ExistingNameKeepsItsNumber)
{
    static const char *const msgs[] = {"shadow"};
    static const char *const names[] = {"SI_ELOADERR"};
    ASSERT_EQ(dv_si_error_messages(msgs, names, facility('c'), 1), 0);
    EXPECT_EQ(dv_si_error_number("SI_ELOADERR"), SI_ELOADERR);
    EXPECT_EQ(info(facility('c')).name, "SI_ELOADERR");
}

// Flags are computed from the environment when a table is registered.
TEST_F(Registration, ForcedFlagsFromEnvironment)
{
    static const char *const msgs[] = {"w", "t", "s", "none", "all"};
    static const char *const names[] = {"QTSD_WARN", "QTSD_TRACE", "QTSD_SPECIAL", "QTSD_NONE",
                                        "QTSD_ALL"};
    setenv("DV_FORCE_WARNING", "QTSD_WARN|QTSD_ALL", 1);
    setenv("DV_FORCE_TRACE", "*TRACE|*ALL", 1);
    setenv("DV_SPECIAL_TRACE", "QTSD_S*|QTSD_A*", 1);
    dv_err_t rc = dv_si_error_messages(msgs, names, facility('d'), 5);
    unsetenv("DV_FORCE_WARNING");
    unsetenv("DV_FORCE_TRACE");
    unsetenv("DV_SPECIAL_TRACE");
    ASSERT_EQ(rc, 0);
    const dv_err_flags_t expected[] = {SI_ERR_FORCE_WARN, SI_ERR_FORCE_TRACE, SI_ERR_SPECIAL_TRACE,
                                       0, 7};
    for (unsigned i = 0; i < 5; ++i)
        EXPECT_EQ(info(facility('d') + i).flags, expected[i]) << names[i];

    setenv("DV_FORCE_TABLE_TRACE", "QTSe", 1);
    setenv("DV_FORCE_TABLE_WARNING", "[bad", 1);  // does not compile: contributes nothing
    rc = dv_si_error_messages(msgs, names, facility('e'), 5);
    unsetenv("DV_FORCE_TABLE_TRACE");
    unsetenv("DV_FORCE_TABLE_WARNING");
    ASSERT_EQ(rc, 0);
    for (unsigned i = 0; i < 5; ++i)
        EXPECT_EQ(info(facility('e') + i).flags, SI_ERR_FORCE_TRACE) << i;
}

// Flags of the layer's own tables and of the system names are fixed at
// start-up, so they are seen from a process started with the variables set.
TEST(ForcedFlags, AtStartup)
{
    using core_test::run;
    using core_test::value_of;
    const std::string probe = core_test::build_path("bin/dv_core_start_probe");
    auto r = run({probe, "flags", "0x49430403", "0x49430400", "2", "13", "0x00439300"},
                 {{"DV_FORCE_TRACE", "SI_ELOAD*"},
                  {"DV_FORCE_TABLE_WARNING", "RTLD"},
                  {"DV_SPECIAL_TRACE", "ENOENT"},
                  {"DV_FORCE_WARNING", "[bad"}},
                 {"DV_FORCE_TABLE_TRACE"});
    ASSERT_TRUE(r.exited_ok()) << r.err;
    EXPECT_EQ(value_of(r.out, "0x49430403"), "3");  // table warning + name trace
    EXPECT_EQ(value_of(r.out, "0x49430400"), "1");  // table warning only
    EXPECT_EQ(value_of(r.out, "2"), "4");           // ENOENT: special trace
    EXPECT_EQ(value_of(r.out, "13"), "0");
    EXPECT_EQ(value_of(r.out, "0x00439300"), "0");
    // A bad per-name pattern is reported once, at level 3.
    const std::string bad = "The value ([bad) of DV_FORCE_WARNING is not a valid pattern; ignoring it";
    size_t at = r.err.find(bad);
    ASSERT_NE(at, std::string::npos) << r.err;
    EXPECT_EQ(r.err.find(bad, at + 1), std::string::npos) << r.err;

    // A bad table pattern is reported once too, however many tables follow.
    r = run({probe, "flags", "0x49430403"}, {{"DV_FORCE_TABLE_TRACE", "[x"}},
            {"DV_FORCE_TRACE", "DV_FORCE_TABLE_WARNING", "DV_SPECIAL_TRACE", "DV_FORCE_WARNING"});
    ASSERT_TRUE(r.exited_ok()) << r.err;
    EXPECT_EQ(value_of(r.out, "0x49430403"), "0");
    const std::string badTable = "The value ([x) of DV_FORCE_TABLE_TRACE is not a valid pattern";
    at = r.err.find(badTable);
    ASSERT_NE(at, std::string::npos) << r.err;
    EXPECT_EQ(r.err.find(badTable, at + 1), std::string::npos) << r.err;
}

// Generated texts live in a per-thread buffer: another thread's lookups
// never change them.
struct BufferRun {
    dv_err_t base;
    std::atomic<int> *done;
    std::atomic<int> *failures;
};

void *lookup_loop(void *arg)
{
    auto *run = static_cast<BufferRun *>(arg);
    char facility[DV_ERR_TABLE_NAME_LEN];
    dv_si_error_table_name(run->base, facility);
    for (int i = 0; i < 2000; ++i) {
        const unsigned index = (unsigned)(i % 200) + 50;
        const char *text = dv_si_strerror(run->base + (dv_err_t)index);
        const std::string expected = std::string(facility) + " Error " + std::to_string(index);
        sched_yield();
        if (expected != text)
            ++*run->failures;
    }
    ++*run->done;
    dv_si_thread_exit(nullptr);
}

TEST(ErrorLookup, PerThreadBuffersAreIndependent)
{
    std::atomic<int> done{0}, failures{0};
    BufferRun runs[] = {{DV_ERR_FACILITY(0, 'T', 'H', 'A'), &done, &failures},
                        {DV_ERR_FACILITY(0, 'T', 'H', 'B'), &done, &failures},
                        {DV_ERR_FACILITY(0, 'T', 'H', 'C'), &done, &failures}};
    for (auto &r : runs) {
        si_thread_t t;
        ASSERT_EQ(dv_si_thread_create(&t, nullptr, lookup_loop, &r), 0);
    }
    si_timespec_t limit = {60, 0};
    ASSERT_EQ(dv_si_thread_waitexit(&limit), 0);
    EXPECT_EQ(done.load(), 3);
    EXPECT_EQ(failures.load(), 0);
}

} // namespace
