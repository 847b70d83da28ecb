// The numbers of the identifiers the server gives: counted up by one in a
// run, never given twice across runs, a run that ends without a word (a
// kill -9) and a clock that went back included; the file of their mark
// never followed through a link.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "IndicationIdentifiers.h"
#include "SmisTestSupport.h"

namespace {

using namespace smistest;

uint64_t clockMicros()
{
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                     std::chrono::system_clock::now().time_since_epoch())
                                     .count());
}

std::vector<std::string> told;

qumo::IndicationIdentifiers::Log record()
{
    return [](const WXNString& text, WexaTraceLog::Severity) { told.push_back(str(text)); };
}

TEST(IndicationIdentifiers, ARunCountsUpFromTheClockAndTheNextStartsPastAllItReserved)
{
    wxn_test::ScratchDir scratch;
    const std::string file = scratch.path() + "/identifiers";
    told.clear();
    const uint64_t start = clockMicros();
    std::vector<uint64_t> first;
    // Left without a word, as a kill -9 leaves it: the next run reads the
    // file this one wrote before its first number.
    qumo::IndicationIdentifiers* killed = new qumo::IndicationIdentifiers(file, record());
    for (int i = 0; i < 1000; ++i)
        first.push_back(killed->next());
    EXPECT_GE(first.front(), start);
    for (size_t i = 1; i < first.size(); ++i)
        EXPECT_EQ(first[i - 1] + 1, first[i]);
    qumo::IndicationIdentifiers next(file, record());
    EXPECT_GE(next.next(), first.front() + qumo::IndicationIdentifiers::RANGE);
    delete killed;
    EXPECT_EQ(std::vector<std::string>(), told);
}

TEST(IndicationIdentifiers, AClockThatWentBackStillStartsPastTheMark)
{
    wxn_test::ScratchDir scratch;
    const std::string file = scratch.path() + "/identifiers";
    const uint64_t ahead = clockMicros() + (uint64_t(1) << 40);
    std::ofstream(file) << std::to_string(ahead) << "\n";
    told.clear();
    qumo::IndicationIdentifiers ids(file, record());
    EXPECT_EQ(ahead, ids.next());
    EXPECT_EQ(ahead + 1, ids.next());
    // The range it took is on disk before its first number.
    std::string mark;
    std::getline(std::ifstream(file), mark);
    EXPECT_EQ(ahead + qumo::IndicationIdentifiers::RANGE, std::stoull(mark));
    EXPECT_EQ(std::vector<std::string>(), told);
}

// A link, or a mark that does not read, is told once: the numbers follow
// the clock alone, and what the link pointed to stays as it was.
TEST(IndicationIdentifiers, AFileThatIsALinkOrDamagedIsToldAndTheClockServes)
{
    wxn_test::ScratchDir scratch;
    const std::string file = scratch.path() + "/identifiers";
    const std::string outside = scratch.path() + "/outside";
    std::ofstream(outside) << "keep\n";
    ASSERT_EQ(0, symlink(outside.c_str(), file.c_str()));
    told.clear();
    const uint64_t start = clockMicros();
    {
        qumo::IndicationIdentifiers ids(file, record());
        const uint64_t a = ids.next();
        EXPECT_GE(a, start);
        EXPECT_EQ(a + 1, ids.next());
    }
    EXPECT_EQ("keep\n", wxn_test::readFile(outside));
    ASSERT_EQ(1u, told.size());
    EXPECT_EQ(0u, told[0].find("Indication store: cannot open " + file + ": ")) << told[0];
    EXPECT_NE(std::string::npos, told[0].find("the identifiers the server gives follow the clock alone")) << told[0];

    ASSERT_EQ(0, unlink(file.c_str()));
    std::ofstream(file) << "not a number\n";
    told.clear();
    qumo::IndicationIdentifiers damaged(file, record());
    EXPECT_GE(damaged.next(), start);
    EXPECT_EQ((std::vector<std::string>{"Indication store: " + file +
                                        " is damaged; the identifiers the server gives start from the clock"}),
              told);
}

// Through the manager: an indication without an identifier gets one of the
// form a listener reads, "VANTOR:QUMO." and a number, and a manager started
// after another on the same store gives numbers past all of the first's.
TEST(IndicationIdentifiers, TheManagersNumbersNeverRepeatAcrossRestarts)
{
    wxn_test::ScratchDir scratch;
    const std::string dir = scratch.path() + "/indications";
    const WXNSmrPtr<IWexaObject> bare = Builder("root/src", "Test_Alert");
    const auto number = [](const std::string& id) {
        EXPECT_EQ(0u, id.find("VANTOR:QUMO.")) << id;
        EXPECT_EQ(std::string::npos, id.find_first_not_of("0123456789", 12)) << id;
        return std::stoull(id.substr(12));
    };
    uint64_t last = 0;
    for (int run = 0; run < 3; ++run) {
        TestManager m(2, 2);
        m.storeDirectory = dir;
        const uint64_t first = number(valueOf(m.normalizeIndication(bare), "IndicationIdentifier"));
        EXPECT_GT(first, last) << run;
        last = number(valueOf(m.normalizeIndication(bare), "IndicationIdentifier"));
        EXPECT_EQ(first + 1, last) << run;
    }
    struct stat st;
    ASSERT_EQ(0, lstat((dir + "/identifiers").c_str(), &st));
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(0600u, st.st_mode & 0777);
}

}  // namespace
