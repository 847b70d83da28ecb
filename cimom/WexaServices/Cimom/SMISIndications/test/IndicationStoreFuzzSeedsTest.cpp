// The seeds of the indication store's fuzz targets as unit inputs: the
// seeds in the tree are what the writer writes today, each instance reads
// back as it was written, and each line's files give their whole answer
// (what a start finds, what is handed out, what is logged), breaking none
// of the rules the targets check.
#include <gtest/gtest.h>

#include <dirent.h>
#include <stdlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../fuzz/StoreFuzz.h"
#include "../../../WexaUtilities/test/wxn_shared_data.h"

namespace {

typedef std::vector<std::string> Lines;

std::string seedFolder(const char* name)
{
    const std::string file = __FILE__;
    return file.substr(0, file.rfind('/')) + "/../fuzz/" + name;
}

Lines namesIn(const std::string& folder)
{
    Lines names;
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.')
                names.push_back(e->d_name);
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

const uint8_t* bytesOf(const std::string& s)
{
    return reinterpret_cast<const uint8_t*>(s.data());
}

TEST(IndicationStoreFuzzSeeds, TheSeedsInTheTreeAreWhatTheWriterWrites)
{
    wxn_test::ScratchDir scratch;
    const struct {
        const char* folder;
        storefuzz::Seeds seeds;
    } sets[] = {{"codec_seeds", storefuzz::codecSeeds(false)},
                {"store_seeds", storefuzz::storeSeeds(scratch.path(), false)}};
    for (const auto& set : sets) {
        const std::string folder = seedFolder(set.folder);
        Lines names;
        for (const auto& seed : set.seeds) {
            names.push_back(seed.first);
            const std::string kept = wxn_test::readFile(folder + "/" + seed.first);
            EXPECT_EQ(storefuzz::hex(seed.second), storefuzz::hex(kept))
                << seed.first << ": write the seeds again with indication_store_seeds "
                << seedFolder("");
        }
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, namesIn(folder));
    }
}

TEST(IndicationStoreFuzzSeeds, EachInstanceReadsBackAsItWasWritten)
{
    for (const auto& seed : storefuzz::codecSeedObjects(false)) {
        const std::string bytes = wxn_test::readFile(seedFolder("codec_seeds") + "/" + seed.first);
        const storefuzz::Answer a = storefuzz::readObject(bytesOf(bytes), bytes.size());
        EXPECT_EQ(Lines{}, a.faults) << seed.first;
        const std::string size = std::to_string(bytes.size());
        EXPECT_EQ((Lines{"read " + size + " of " + size + " bytes", storefuzz::describe(seed.second)}),
                  a.lines)
            << seed.first;
    }
}

// An instance whose keys embed instances keyed by instances in turn, as
// damage may make of a record: what reading and describing it holds of
// the heap is bounded by its size, as the codec's fuzz target asks of
// every input, and it reads back as it was written.
TEST(IndicationStoreFuzzSeeds, InstancesKeyedByEmbeddedOnesHoldNoMoreThanTheirSizeBounds)
{
    const char* build = getenv("QUMO_BUILD_DIR");
    ASSERT_NE(nullptr, build);
    const std::string input = std::string(build) + "/source/../shared/testdata/fuzz/delivery-codec-heap-426b";
    if (!wxntest::needSharedData(input))
        return;
    const std::string bytes = wxn_test::readFile(input);
    ASSERT_EQ(426u, bytes.size());
    const storefuzz::HeapUse heap(bytes.size());
    size_t held = 0;
    bool within = false;
    const storefuzz::Answer a = storefuzz::readObject(bytesOf(bytes), bytes.size(), [&](const storefuzz::Object&) {
        held = heap.held();
        within = heap.within();
    });
    EXPECT_EQ(Lines{}, a.faults);
    ASSERT_EQ(2u, a.lines.size()) << ::testing::PrintToString(a.lines);
    // The record ends before the input does.
    EXPECT_EQ("read 421 of 426 bytes", a.lines[0]);
    EXPECT_TRUE(within) << held << " bytes of heap";
}

// The deliveries of a segment the seeds hold, by their numbers (1 to 5),
// and those of the intact segment after it.
Lines numbered(std::vector<int> numbers, bool intact)
{
    const char* const shown[] = {
        "CIM_InstCreation VANTOR:QUMO.7 from root/vantor to listener-1 for alerts *",
        "CIM_AlertIndication VANTOR:ALERT.2 from root/src to listener-1 for volumes *",
        ("CIM_AlertIndication VANTOR:ALERT.3 from root/vantor to listener-1 for alerts "
         "IndicationIdentifier,PerceivedSeverity"),
        "CIM_AlertIndication VANTOR:ALERT.4 from root/src to listener-1 for volumes *",
        "CIM_AlertIndication VANTOR:ALERT.5 from root/vantor to listener-1 for alerts *",
    };
    Lines out;
    for (int n : numbers)
        out.push_back(shown[n - 1]);
    if (intact) {
        out.push_back("CIM_AlertIndication VANTOR:ALERT.900 from root/src to listener-1 for volumes "
                      "IndicationIdentifier,PerceivedSeverity");
        out.push_back("CIM_AlertIndication VANTOR:ALERT.901 from root/vantor to listener-1 for alerts *");
        out.push_back("CIM_AlertIndication VANTOR:ALERT.902 from root/src to listener-1 for volumes *");
    }
    return out;
}

Lines answer(Lines head, const Lines& deliveries, size_t unreadable, const Lines& logged = {})
{
    head.insert(head.end(), deliveries.begin(), deliveries.end());
    head.push_back("unreadable " + std::to_string(unreadable));
    head.insert(head.end(), logged.begin(), logged.end());
    return head;
}

TEST(IndicationStoreFuzzSeeds, EachLinesFilesGiveTheirWholeAnswer)
{
    const std::string segment = "Indication store: <dir>/line-1/0000010000000000";
    const std::vector<std::pair<std::string, Lines> > expected = {
        {"whole", answer({"restored 8"}, numbered({1, 2, 3, 4, 5}, true), 0)},
        // A damaged record costs only itself: the next whole one is read on.
        {"a_damaged_record_among_whole_ones",
         answer({"restored 4"}, numbered({1, 2, 4, 5}, false), 0,
                {segment + ".seg is damaged at byte 3759: 489 bytes are skipped, what follows them is read"})},
        // Two taken before: three wait, one is taken, and two after a restart.
        {"taken_in_part_then_restart",
         answer({"restored 3", "after the restart 2"}, numbered({3, 4, 5}, false), 0)},
        {"cut_in_its_last_record",
         answer({"restored 7"}, numbered({1, 2, 3, 4}, true), 0,
                {segment + ".seg is damaged at byte 4683: 435 bytes are skipped"})},
        {"not_a_segment",
         answer({"restored 3"}, numbered({}, true), 0,
                {segment + ".seg is damaged: it is no segment; nothing of it is delivered"})},
        // Whole frames that do not read cost only their own deliveries: the
        // third, or those for the subscription whose record is damaged.
        {"a_delivery_that_does_not_read", answer({"restored 5"}, numbered({1, 2, 4, 5}, false), 1)},
        {"a_subscription_that_does_not_read", answer({"restored 5"}, numbered({2, 4}, false), 3)},
        {"a_record_of_no_known_kind",
         answer({"restored 7"}, numbered({1, 3, 4, 5}, true), 0,
                {segment + ".seg holds 1 record of no kind it knows; skipped"})},
        // A progress file that is no count, or one past the segment's end,
        // delivers the segment again from its first.
        {"a_damaged_position",
         answer({"restored 5"}, numbered({1, 2, 3, 4, 5}, false), 0,
                {segment + ".pos is damaged; the 5 deliveries of its segment are delivered from the first"})},
        {"a_position_past_the_end",
         answer({"restored 5"}, numbered({1, 2, 3, 4, 5}, false), 0,
                {segment + ".pos is damaged; the 5 deliveries of its segment are delivered from the first"})},
    };
    wxn_test::ScratchDir scratch;
    Lines names;
    for (const auto& seed : expected) {
        names.push_back(seed.first);
        const std::string bytes = wxn_test::readFile(seedFolder("store_seeds") + "/" + seed.first);
        const storefuzz::Answer a = storefuzz::readStore(bytesOf(bytes), bytes.size(), scratch.path());
        EXPECT_EQ(Lines{}, a.faults) << seed.first;
        EXPECT_EQ(seed.second, a.lines) << seed.first;
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, namesIn(seedFolder("store_seeds")));
}

}  // namespace
