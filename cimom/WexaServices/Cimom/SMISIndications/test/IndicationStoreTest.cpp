// The indication store on its own: instances read back as they were
// written, deliveries kept in order across segments and ahead of the rest,
// the bound of disk refused whole, what waits outliving the store's
// process, and damaged segments read up to their damage.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "../fuzz/StoreFuzz.h"
#include "DeliveryCodec.h"
#include "IndicationStore.h"
#include "SmisTestSupport.h"

namespace {

using namespace smistest;
typedef qumo::IndicationStore::Delivery Delivery;

using storefuzz::describe;
using storefuzz::describePath;
using storefuzz::richIndication;

TEST(IndicationStoreCodec, AnInstanceReadsBackAsItWasWrittenAndNoPartOfItIsTaken)
{
    const WXNSmrPtr<IWexaObject> indication = richIndication();
    std::string bytes;
    qumo::DeliveryCodec::putObject(bytes, indication);
    qumo::DeliveryCodec::Reader reader(bytes.data(), bytes.size());
    WXNSmrPtr<IWexaObject> back;
    ASSERT_TRUE(reader.object(back));
    EXPECT_TRUE(reader.atEnd());
    EXPECT_EQ(describe(indication), describe(back));
    // The embedded volume's path, with its reference to the pool, is whole.
    EXPECT_EQ(describePath(indication->getPropertyByName("SourceInstance", true)
                               ->getValue()->getObject()->getInstanceName()),
              describePath(back->getPropertyByName("SourceInstance", true)
                               ->getValue()->getObject()->getInstanceName()));
    // Every part of the bytes is refused, never taken for a whole object.
    for (size_t size = 0; size < bytes.size(); ++size) {
        qumo::DeliveryCodec::Reader part(bytes.data(), size);
        WXNSmrPtr<IWexaObject> none;
        EXPECT_FALSE(part.object(none)) << "the first " << size << " bytes";
    }
}

// Bytes the writer never writes for any instance, each a small change to
// what it wrote (a number past its type's width, a name in another form,
// a type that is not the one the value reads back as, a name twice): the
// reader refuses them all, and none throws.
TEST(IndicationStoreCodec, BytesTheWriterNeverWritesAreRefused)
{
    using storefuzz::Builder;
    using storefuzz::Value;
    const WXNSmrPtr<IWexaObject> pool = Builder("root/src", "Test_Pool").key("Id", storefuzz::u16(1));
    const WXNSmrPtr<IWexaObject> sample =
        Builder("root/src", "Test_Thing")
            .key("K1", storefuzz::text("k"))
            .set("Num", storefuzz::u16(7))
            .set("Neg", Value(new CWexaValue(static_cast<char>(-1), CWexaType::sint8)))
            .set("Real", Value(new CWexaValue(1.5f, CWexaType::real32)))
            .set("Txt", "abc")
            .set("Nil", "")
            .set("Odd", Value(new CWexaValue(WXNString("t"), WXNSmrPtr<IWexaType>(new CWexaType(
                                                                "odd", true, false, false, false, false)))))
            .set("Ids", storefuzz::arrayOf({storefuzz::text("x"), Value()}, "string"))
            .set("A1", storefuzz::u16(1))
            .set("A2", storefuzz::u16(2))
            .set("K2", storefuzz::u16(3))
            .set("Emb", Value(new CWexaValue(pool)))
            .set("Ref", storefuzz::referenceTo(pool));
    const std::string written = storefuzz::encoded(sample);
    // Where the content of the value of the property named so begins.
    const auto contentOf = [&](const std::string& property, const std::string& type) {
        const size_t at = written.find(property);
        return written.find(type, at) + type.size() + 2;
    };
    const auto changed = [&](size_t at, size_t count, const std::string& with) {
        return std::string(written).replace(at, count, with);
    };
    const std::string u64of7 = written.substr(contentOf("Num", "uint16"), 8);
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"a uint16 past its width", changed(contentOf("Num", "uint16") + 2, 1, std::string(1, '\1'))},
        {"a sint8 not sign-extended", changed(contentOf("Neg", "sint8") + 1, 7, std::string(7, '\0'))},
        {"a real32 with bits past its width",
         changed(contentOf("Real", "real32") + 4, 1, std::string(1, '\1'))},
        {"a NUL inside a text", changed(written.find("abc") + 1, 1, std::string(1, '\0'))},
        {"a NUL inside a class name", changed(written.find("Test_Thing") + 4, 1, std::string(1, '\0'))},
        {"an empty text written as there",
         changed(contentOf("Nil", "string"), 1, std::string("\1\0\0\0\0", 5))},
        {"a namespace in another form", changed(written.find("root/src"), 8, "/oot/src")},
        {"a type in other letters", changed(written.find("uint16", written.find("Num")), 6, "UINT16")},
        {"an embedded instance typed as another class",
         changed(written.find("Test_Pool", written.find("Emb")), 9, "Test_Pooh")},
        {"a reference typed as another class",
         changed(written.find("Test_Pool", written.find("Ref")), 9, "Test_Pooh")},
        {"a reference that is there but holds no path",
         written.substr(0, contentOf("Ref", "Test_Pool")) + std::string(1, '\0')},
        {"a text of a type no text reads as",
         changed(written.find("odd") + 4, 1, std::string("\1\1\1\0\0\0t", 7))},
        {"a key array with an element missing", changed(written.find("Ids") + 3, 1, std::string(1, '\1'))},
        {"a property twice", changed(written.find("A2"), 2, "A1")},
        {"a property without a name", changed(written.find("A2") - 5, 7, std::string(1, '\0'))},
        {"a property beside a key of its name", changed(written.find("K2"), 2, "k1")},
    };
    // The offsets find what they are meant to.
    ASSERT_EQ(std::string("\7\0\0\0\0\0\0\0", 8), u64of7);
    WXNSmrPtr<IWexaObject> back;
    qumo::DeliveryCodec::Reader whole(written.data(), written.size());
    ASSERT_TRUE(whole.object(back) && whole.atEnd());
    for (const auto& c : cases) {
        qumo::DeliveryCodec::Reader reader(c.bytes.data(), c.bytes.size());
        WXNSmrPtr<IWexaObject> object;
        bool read = true;
        EXPECT_NO_THROW(read = reader.object(object)) << c.name;
        EXPECT_FALSE(read) << c.name << ":\n" << describe(object);
    }
}

class IndicationStoreTest : public ::testing::Test {
protected:
    ServerLog log;
    wxn_test::ScratchDir scratch;
    std::string dir = scratch.path() + "/work/indications";

    static qumo::IndicationStore::Log logTo()
    {
        return [](const WXNString& text, WexaTraceLog::Severity severity) {
            WXNLog::log("store", text, severity, WexaTraceLog::WEXA_DEBUG_HIGH, 0, WXNLog::CIMOMLOG);
        };
    }
    // n deliveries to one destination, numbered from first on, each with a
    // text of size bytes.
    static std::vector<Delivery> deliveries(int first, int n, size_t size = 10)
    {
        const WXNSmrPtr<IWexaObject> destination =
            Builder("interop", "CIM_ListenerDestinationCIMXML", "d1").set("Destination", "http://l/");
        std::vector<Delivery> out;
        for (int i = first; i < first + n; ++i) {
            // Two subscriptions, so that a segment refers to several objects.
            const WXNSmrPtr<IWexaObject> subscription =
                Builder("interop", "CIM_IndicationSubscription", i % 2 ? "s1" : "s2");
            const WXNSmrPtr<IWexaObject> indication = Builder("root/src", "Test_Alert")
                                                          .set("Seq", std::to_string(i).c_str())
                                                          .set("Pad", std::string(size, 'x').c_str());
            WXNSmrPtr<WXNValSlist<WXNString> > properties;
            if (i % 3 == 0) {
                properties = new WXNValSlist<WXNString>;
                properties->append("Seq");
            }
            out.push_back(Delivery(new qumo::DeliveryInfo(i % 2 ? "root/src" : "root/other", indication,
                                                          destination, subscription, properties)));
        }
        return out;
    }
    // What the deliveries carry, one line each.
    static std::vector<std::string> shown(const std::vector<Delivery>& all)
    {
        std::vector<std::string> out;
        for (const Delivery& d : all) {
            std::string props = d->getPropertyList().IsNull() ? "*" : "";
            for (uint64_t i = 0; !d->getPropertyList().IsNull() && i < d->getPropertyList()->entries(); ++i)
                props += str(d->getPropertyList()->at(i));
            out.push_back(valueOf(d->getIndication(), "Seq") + " " + str(d->getOriginatingNamespace()) +
                          " " + valueOf(d->getSubscription(), "Name") + " " +
                          valueOf(d->getDestination(), "Destination") + " " + props + " " +
                          std::to_string(valueOf(d->getIndication(), "Pad").size()));
        }
        return out;
    }
    // The entries under folder with their modes, as "path mode".
    static std::vector<std::string> files(const std::string& folder, const std::string& prefix = "")
    {
        std::vector<std::string> out;
        DIR* d = opendir(folder.c_str());
        if (d == nullptr)
            return out;
        while (dirent* e = readdir(d)) {
            const std::string name = e->d_name;
            if (name == "." || name == "..")
                continue;
            struct stat st;
            if (lstat((folder + "/" + name).c_str(), &st) != 0)
                continue;
            char mode[8];
            snprintf(mode, sizeof mode, "%o", static_cast<unsigned>(st.st_mode & 0777));
            out.push_back(prefix + name + " " + mode);
            if (S_ISDIR(st.st_mode)) {
                const std::vector<std::string> inner = files(folder + "/" + name, prefix + name + "/");
                out.insert(out.end(), inner.begin(), inner.end());
            }
        }
        closedir(d);
        std::sort(out.begin(), out.end());
        return out;
    }
    // What the folder holds but the intake's folder and the committed
    // turn, which stay.
    static std::vector<std::string> lines(const std::string& folder)
    {
        std::vector<std::string> out;
        for (const std::string& f : files(folder))
            if (f != "committed 600" && f != "intake 700")
                out.push_back(f);
        return out;
    }
    static void writeBytes(const std::string& path, const std::string& data)
    {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << data;
    }
};

TEST_F(IndicationStoreTest, KeepsTheOrderAcrossSegmentsAndReadsOnFromWhatWasRead)
{
    qumo::IndicationStore store(dir, 1u << 30, logTo());
    EXPECT_TRUE(store.open().empty());
    ASSERT_TRUE(store.usable());
    // Past a segment's size, in several appends.
    const size_t pad = 100000;
    const int perAppend = 10;
    const int appends = static_cast<int>(3 * qumo::IndicationStore::SEGMENT_BYTES / (pad * perAppend)) + 2;
    std::vector<Delivery> all;
    for (int a = 0; a < appends; ++a) {
        const std::vector<Delivery> some = deliveries(100 + a * perAppend, perAppend, pad);
        ASSERT_TRUE(store.append("line-a", some)) << a;
        all.insert(all.end(), some.begin(), some.end());
    }
    EXPECT_EQ(all.size(), store.waiting("line-a"));
    size_t segments = 0;
    for (const std::string& f : files(dir + "/line-1"))
        segments += f.find(".seg") != std::string::npos;
    EXPECT_GE(segments, 3u);
    // Read in part (a bound of bytes gives the first alone), done in part:
    // what was read and not done is not read again.
    size_t unreadable = 0;
    std::vector<Delivery> taken = store.read("line-a", 5, 1, unreadable);
    ASSERT_EQ(1u, taken.size());
    const std::vector<Delivery> more = store.read("line-a", 4, UINT64_MAX, unreadable);
    taken.insert(taken.end(), more.begin(), more.end());
    store.ack("line-a", 3);
    EXPECT_EQ(all.size() - 3, store.waiting("line-a"));
    EXPECT_EQ(all.size() - 5, store.unread("line-a"));
    // Another line keeps its own.
    ASSERT_TRUE(store.append("line-b", deliveries(7, 1)));
    for (std::vector<Delivery> next; !(next = store.take("line-a", 7, unreadable)).empty();)
        taken.insert(taken.end(), next.begin(), next.end());
    store.ack("line-a", 2);
    EXPECT_EQ(shown(all), shown(taken));
    EXPECT_EQ(0u, unreadable);
    EXPECT_EQ(0u, store.waiting("line-a"));
    EXPECT_EQ((std::vector<std::string>{"7 root/src s1 http://l/ * 10"}),
              shown(store.take("line-b", 10, unreadable)));
    // Nothing is left on disk once everything is done but the intake's
    // folder and the committed turn.
    EXPECT_EQ(0u, store.bytes());
    EXPECT_EQ((std::vector<std::string>{"committed 600", "intake 700"}), files(dir));
}

TEST_F(IndicationStoreTest, WhatWouldPassTheBoundIsRefusedWholeAndNothingIsKeptWithoutADirectory)
{
    qumo::IndicationStore store(dir, 20000, logTo());
    store.open();
    ASSERT_TRUE(store.append("l", deliveries(1, 2, 5000)));
    const uint64_t used = store.bytes();
    EXPECT_FALSE(store.append("l", deliveries(3, 3, 5000)));
    EXPECT_EQ(used, store.bytes());
    EXPECT_EQ(2u, store.waiting("l"));
    EXPECT_FALSE(store.append("other", deliveries(3, 3, 5000)));
    EXPECT_NE(0, access((dir + "/line-2").c_str(), F_OK));
    ASSERT_TRUE(store.append("l", deliveries(3, 1, 5000)));
    size_t unreadable = 0;
    EXPECT_EQ((std::vector<std::string>{"1 root/src s1 http://l/ * 5000", "2 root/other s2 http://l/ * 5000",
                                        "3 root/src s1 http://l/ Seq 5000"}),
              shown(store.take("l", 10, unreadable)));

    qumo::IndicationStore none("", 1u << 30, logTo());
    EXPECT_TRUE(none.open().empty());
    EXPECT_FALSE(none.usable());
    EXPECT_FALSE(none.append("l", deliveries(1, 1)));
}

// The store's lines of deliveries given up, for the line named.
std::vector<std::string> givenUp(const ServerLog& log, const std::string& line)
{
    std::vector<std::string> out;
    for (const std::string& text : log.texts("store"))
        if (text.find("are given up") != std::string::npos &&
            text.find("deliveries to " + line + " are") != std::string::npos)
            out.push_back(text);
    return out;
}

// Appends one delivery at a time, numbered from first on, until the store
// refuses one: those kept.
std::vector<Delivery> fill(qumo::IndicationStore& store, const WXNString& line, int first,
                           const std::function<std::vector<Delivery>(int)>& one)
{
    std::vector<Delivery> kept;
    for (int i = first; store.append(line, one(i)); ++i)
        kept.push_back(one(i).front());
    return kept;
}

// Each line has its share of the bound: one whose listener fails, past
// its share, gives up its newest deliveries so that a line within its
// share keeps its own, and cannot take them back; the intake keeps its
// sixteenth; what the failing line kept first stays, in order.
TEST_F(IndicationStoreTest, AFailingLinePastItsShareGivesUpItsNewestForALineWithinIts)
{
    const uint64_t bound = 400000;
    qumo::IndicationStore store(dir, bound, logTo());
    store.open();
    const uint64_t forLines = bound - bound / 8;
    const auto one = [](int i) { return deliveries(i, 1, 8000); };
    // Alone, the failing line takes what the lines may have.
    const std::vector<Delivery> dead = fill(store, "dead", 0, one);
    store.setFailing("dead", true);
    EXPECT_LE(store.bytes(), forLines);
    EXPECT_GT(store.bytes() + 9000, forLines);
    ASSERT_GT(dead.size(), 20u);
    // The other line, within its half, makes room of the failing line's
    // newest; the failing line, past its half now, keeps no more.
    std::vector<Delivery> live;
    for (int i = 0; i < 15; ++i) {
        ASSERT_TRUE(store.append("live", one(1000 + i))) << i;
        live.push_back(one(1000 + i).front());
    }
    EXPECT_FALSE(store.append("dead", one(999)));
    EXPECT_LE(store.bytesOf("live"), forLines / 2);
    EXPECT_LE(store.bytes(), forLines);
    EXPECT_TRUE(log.has("are given up, the newest of a line past its share of " + std::to_string(forLines / 2) +
                        " bytes, to keep those of another"));
    // The intake takes its eighth, and no more.
    EXPECT_FALSE(fill(store, qumo::IndicationStore::INTAKE, 2000, one).empty());
    EXPECT_LE(store.bytesOf(qumo::IndicationStore::INTAKE), bound / 8);
    EXPECT_GT(store.bytesOf(qumo::IndicationStore::INTAKE) + 9000, bound / 8);
    EXPECT_LE(store.bytes(), bound);
    size_t unreadable = 0;
    EXPECT_EQ(shown(live), shown(store.take("live", 100, unreadable)));
    const std::vector<Delivery> kept = store.take("dead", 1000, unreadable);
    ASSERT_LT(kept.size(), dead.size());
    EXPECT_EQ(shown(std::vector<Delivery>(dead.begin(), dead.begin() + kept.size())), shown(kept));
    EXPECT_EQ(0u, unreadable);
}

// Two lines that fill the store in turns each hold their share, however
// much the intake holds of its eighth.
TEST_F(IndicationStoreTest, EachLineHoldsItsShareWhateverTheIntakeHolds)
{
    const uint64_t bound = 1600000;
    qumo::IndicationStore store(dir, bound, logTo());
    store.open();
    const uint64_t share = (bound - bound / 8) / 2;
    const auto one = [](int i) { return deliveries(i, 1, 8000); };
    ASSERT_FALSE(fill(store, qumo::IndicationStore::INTAKE, 0, one).empty());
    EXPECT_GT(store.bytesOf(qumo::IndicationStore::INTAKE) + 9000, bound / 8);
    bool a = true;
    bool b = true;
    for (int i = 0; a || b; ++i) {
        a = a && store.append("a", one(1000 + i));
        b = b && store.append("b", one(2000 + i));
    }
    EXPECT_GT(store.bytesOf("a") + 9000, share) << store.bytesOf("a");
    EXPECT_GT(store.bytesOf("b") + 9000, share) << store.bytesOf("b");
    EXPECT_LE(store.bytes(), bound);
    EXPECT_EQ(std::vector<std::string>{}, log.texts("store"));
}

// A line read again and again without its deliveries being done (a
// listener that never answers, whose line is read at each attempt) holds
// no more read than the reader's bound, and a line within its share still
// gets room from that line's newest segments, which were not read.
TEST_F(IndicationStoreTest, ALineReadAgainAndAgainHoldsNoMoreThanTheBoundAndGivesUpItsNewest)
{
    const uint64_t bound = 1600000;
    qumo::IndicationStore store(dir, bound, logTo());
    store.open();
    const auto one = [](int i) { return deliveries(i, 1, 8000); };
    const std::vector<Delivery> dead = fill(store, "dead", 0, one);
    ASSERT_GT(dead.size(), 150u);
    store.setFailing("dead", true);
    std::vector<Delivery> read;
    const uint64_t held = 100000;
    for (int attempt = 0; attempt < 20; ++attempt) {
        size_t unreadable = 0;
        const std::vector<Delivery> more = store.read("dead", 10000, held, unreadable);
        read.insert(read.end(), more.begin(), more.end());
        EXPECT_EQ(0u, unreadable);
    }
    // Of a little more than 8 KB each: the bound's worth, with the one that
    // passed it.
    EXPECT_LE(read.size(), held / 8000 + 1);
    EXPECT_GE(read.size(), held / 8200);
    EXPECT_EQ(shown(std::vector<Delivery>(dead.begin(), dead.begin() + static_cast<std::ptrdiff_t>(read.size()))),
              shown(read));
    const std::vector<Delivery> live = fill(store, "live", 1000, one);
    EXPECT_GT(store.bytesOf("live") + 9000, (bound - bound / 8) / 2);
    EXPECT_FALSE(givenUp(log, "dead").empty());
    size_t unreadable = 0;
    EXPECT_EQ(shown(live), shown(store.take("live", 1000, unreadable)));
    // What was read stays first; more is read once half of it is done,
    // up to the bound again.
    store.ack("dead", 3);
    EXPECT_TRUE(store.read("dead", 10000, held, unreadable).empty());
    store.ack("dead", read.size() / 2 + 1 - 3);
    const std::vector<Delivery> next = store.read("dead", 10000, held, unreadable);
    ASSERT_EQ(read.size() / 2 + 1, next.size());
    EXPECT_EQ(shown(std::vector<Delivery>(dead.begin() + static_cast<std::ptrdiff_t>(read.size()),
                                          dead.begin() + static_cast<std::ptrdiff_t>(read.size() + next.size()))),
              shown(next));
}

// A line that took room from another goes no further past its share into
// what that giving freed beyond its need: the giver claims the rest of its
// share, and keeps it without taking it back from the line that took it,
// which gives up nothing of its own.
TEST_F(IndicationStoreTest, RoomGivenUpForALineIsNotTakenBackAndForth)
{
    const uint64_t bound = 1600000;
    qumo::IndicationStore store(dir, bound, logTo());
    store.open();
    const uint64_t share = (bound - bound / 8) / 2;
    const auto one = [](int i) { return deliveries(i, 1, 8000); };
    const std::vector<Delivery> dead = fill(store, "dead", 0, one);
    store.setFailing("dead", true);
    // The live line fills its share from the dead line's newest, and no
    // more: what is left of the last segment given up is the dead line's.
    std::vector<Delivery> live = fill(store, "live", 1000, one);
    EXPECT_LE(store.bytesOf("live"), share);
    EXPECT_GT(store.bytesOf("live") + 9000, share);
    ASSERT_FALSE(givenUp(log, "dead").empty());
    EXPECT_LT(store.bytesOf("dead"), share);
    // The dead line takes what is left of its share, and the live one
    // keeps all of its own.
    const std::vector<Delivery> more = fill(store, "dead", 500, one);
    EXPECT_FALSE(more.empty());
    EXPECT_LE(store.bytesOf("dead"), share);
    EXPECT_EQ(std::vector<std::string>{}, givenUp(log, "live"));
    size_t unreadable = 0;
    EXPECT_EQ(shown(live), shown(store.take("live", 1000, unreadable)));
}

// The intake across a crash: what was committed is done; the lines lose
// what a crash left of turns past the committed one, and the intake still
// holds those indications, to be matched again; the next turns follow the
// last one found.
TEST_F(IndicationStoreTest, ACrashLeavesTheTurnsPastTheCommittedOneToTheIntakeAlone)
{
    const auto raised = [](uint64_t first, uint64_t n) {
        std::vector<Delivery> out;
        for (uint64_t t = first; t < first + n; ++t)
            out.push_back(Delivery(new qumo::DeliveryInfo(
                "root/src", Builder("root/src", "Test_Alert").set("Seq", std::to_string(t).c_str()),
                WXNSmrPtr<IWexaObject>(), WXNSmrPtr<IWexaObject>(), qumo::DeliveryInfo::PropertyList(), t)));
        return out;
    };
    // The deliveries of turns first on, one each.
    const auto matched = [](uint64_t first, uint64_t n) {
        std::vector<Delivery> out;
        uint64_t turn = first;
        for (const Delivery& d : deliveries(static_cast<int>(first), static_cast<int>(n)))
            out.push_back(Delivery(new qumo::DeliveryInfo(d->getOriginatingNamespace(), d->getIndication(),
                                                          d->getDestination(), d->getSubscription(),
                                                          d->getPropertyList(), turn++)));
        return out;
    };
    {
        qumo::IndicationStore store(dir, 1u << 30, logTo());
        store.open();
        ASSERT_TRUE(store.append(qumo::IndicationStore::INTAKE, raised(1, 5)));
        size_t unreadable = 0;
        ASSERT_EQ(3u, store.read(qumo::IndicationStore::INTAKE, 3, UINT64_MAX, unreadable).size());
        // Turns 1 and 2 matched and committed, 3 matched and kept in its
        // line when the process ends.
        ASSERT_TRUE(store.append("l", matched(1, 2)));
        store.sync();
        store.commit(2);
        store.ack(qumo::IndicationStore::INTAKE, 2);
        ASSERT_TRUE(store.append("l", matched(3, 1)));
        // A delivery of a turn not committed is not read.
        EXPECT_EQ((std::vector<std::string>{"1 root/src s1 http://l/ * 10", "2 root/other s2 http://l/ * 10"}),
                  shown(store.read("l", 10, UINT64_MAX, unreadable)));
    }
    qumo::IndicationStore store(dir, 1u << 30, logTo());
    const std::vector<std::pair<WXNString, uint64_t> > left = store.open();
    ASSERT_EQ(1u, left.size());
    EXPECT_EQ(2u, left[0].second);
    EXPECT_EQ(2u, store.committed());
    EXPECT_EQ(5u, store.lastTurn());
    EXPECT_EQ(3u, store.waiting(qumo::IndicationStore::INTAKE));
    size_t unreadable = 0;
    std::vector<std::string> again;
    for (const Delivery& d : store.read(qumo::IndicationStore::INTAKE, 10, UINT64_MAX, unreadable))
        again.push_back(valueOf(d->getIndication(), "Seq") + " " + std::to_string(d->getTurn()));
    EXPECT_EQ((std::vector<std::string>{"3 3", "4 4", "5 5"}), again);
    EXPECT_EQ((std::vector<std::string>{"1 root/src s1 http://l/ * 10", "2 root/other s2 http://l/ * 10"}),
              shown(store.take("l", 10, unreadable)));
    EXPECT_EQ(0u, unreadable);
}

TEST_F(IndicationStoreTest, WhatWaitsOutlivesTheStoreAndNothingComesTwice)
{
    std::vector<Delivery> all = deliveries(1, 10);
    size_t unreadable = 0;
    std::vector<Delivery> taken;
    {
        qumo::IndicationStore store(dir, 1u << 30, logTo());
        store.open();
        ASSERT_TRUE(store.append("the line", std::vector<Delivery>(all.begin(), all.begin() + 6)));
        ASSERT_TRUE(store.append("the line", std::vector<Delivery>(all.begin() + 6, all.end())));
        taken = store.take("the line", 4, unreadable);
    }
    // Owner-only, in a folder of the line's own that names it.
    EXPECT_EQ((std::vector<std::string>{"committed 600", "intake 700", "line-1 700",
                                        "line-1/0000010000000000.pos 600", "line-1/0000010000000000.seg 600",
                                        "line-1/key 600"}),
              files(dir));
    struct stat st;
    ASSERT_EQ(0, stat(dir.c_str(), &st));
    EXPECT_EQ(0700u, st.st_mode & 0777);
    EXPECT_EQ("the line", wxn_test::readFile(dir + "/line-1/key"));

    qumo::IndicationStore again(dir, 1u << 30, logTo());
    const std::vector<std::pair<WXNString, uint64_t> > left = again.open();
    ASSERT_EQ(1u, left.size());
    EXPECT_EQ("the line", str(left[0].first));
    EXPECT_EQ(6u, left[0].second);
    EXPECT_TRUE(again.open().empty());
    // What comes after a restart goes behind what waited.
    ASSERT_TRUE(again.append("the line", deliveries(11, 1)));
    std::vector<Delivery> rest = again.take("the line", 100, unreadable);
    taken.insert(taken.end(), rest.begin(), rest.end());
    all.push_back(deliveries(11, 1).front());
    EXPECT_EQ(shown(all), shown(taken));
    EXPECT_EQ(0u, unreadable);
    EXPECT_TRUE(lines(dir).empty());
}

// A damaged record costs only itself: the store reads on from the next
// record whose frame and checksum hold, at the start and after it; a
// segment cut in its last record is cut back to its last whole one.
TEST_F(IndicationStoreTest, ADamagedRecordCostsOnlyItselfAndTheNextWholeOneIsReadOn)
{
    const struct {
        const char* name;
        // Applied to the segment file of five deliveries.
        void (*damage)(const std::string& path);
        std::vector<int> kept;
        std::string logged;
    } cases[] = {
        {"cut in its last record",
         [](const std::string& path) {
             struct stat st;
             ASSERT_EQ(0, stat(path.c_str(), &st));
             ASSERT_EQ(0, truncate(path.c_str(), st.st_size - 3));
         },
         {1, 2, 3, 4}, "bytes are skipped"},
        {"a byte changed in its third delivery",
         [](const std::string& path) {
             std::string data = wxn_test::readFile(path);
             size_t at = 0;
             for (int seen = 0; seen < 3 && at != std::string::npos; ++seen)
                 at = data.find("Seq", seen == 0 ? 0 : at + 1);
             ASSERT_NE(std::string::npos, at);
             data[at] ^= 0x20;
             writeBytes(path, data);
         },
         {1, 2, 4, 5}, "bytes are skipped, what follows them is read"},
        {"its second frame's length changed",
         [](const std::string& path) {
             std::string data = wxn_test::readFile(path);
             data[storefuzz::payloadAt(data, 'E', 1) - 8 + 2] = 0x7f;
             writeBytes(path, data);
         },
         {1, 3, 4, 5}, "bytes are skipped, what follows them is read"},
        {"not a segment",
         [](const std::string& path) { writeBytes(path, "something else entirely"); },
         {}, "is damaged: it is no segment; nothing of it is delivered"},
    };
    for (const auto& c : cases) {
        wxn_test::ScratchDir here;
        const std::string d = here.path() + "/indications";
        {
            qumo::IndicationStore store(d, 1u << 30, logTo());
            store.open();
            ASSERT_TRUE(store.append("l", deliveries(1, 5)));
        }
        c.damage(d + "/line-1/0000010000000000.seg");
        log.clear();
        qumo::IndicationStore store(d, 1u << 30, logTo());
        const std::vector<std::pair<WXNString, uint64_t> > left = store.open();
        EXPECT_EQ(c.kept.size(), left.empty() ? 0u : left[0].second) << c.name;
        EXPECT_TRUE(log.has(c.logged)) << c.name;
        EXPECT_EQ(WexaTraceLog::WEXA_ERROR, log.severityOf("is damaged")) << c.name;
        size_t unreadable = 0;
        std::vector<std::string> expected;
        for (int n : c.kept)
            expected.push_back(shown(deliveries(n, 1)).front());
        EXPECT_EQ(expected, shown(store.take("l", 10, unreadable))) << c.name;
        EXPECT_EQ(0u, unreadable) << c.name;
        // What was damaged stays out, after another start too.
        ASSERT_TRUE(store.append("l", deliveries(6, 1))) << c.name;
        EXPECT_EQ((std::vector<std::string>{"6 root/other s2 http://l/ Seq 10"}),
                  shown(store.take("l", 10, unreadable)))
            << c.name;
    }
}

// What the store finds in its directory is never read or written through
// a link: a planted link is removed with a line naming it, and what it
// pointed to stays as it was; an entry of another kind than the store
// keeps there (a folder or a pipe for a file, a file for a line's folder)
// is refused with a line naming it, and nothing waits on it.
TEST_F(IndicationStoreTest, NoLinkIsFollowedAndAnEntryOfAnotherKindIsRefused)
{
    const std::string seg = "0000010000000000";
    const struct {
        const char* name;
        // Plants the entry in the line's folder d of a store of five
        // deliveries, two of them taken (so that a progress file is due).
        void (*plant)(const std::string& d, const std::string& outside);
        const char* entry;
        std::vector<int> delivered;
        const char* logged;
    } cases[] = {
        {"the progress file a link to a file outside",
         [](const std::string& d, const std::string& outside) {
             ASSERT_EQ(0, symlink(outside.c_str(), (d + "/line-1/0000010000000000.pos").c_str()));
         },
         "line-1/0000010000000000.pos", {1, 2, 3, 4, 5}, "is a symbolic link, which the store never makes: removed"},
        {"the segment a link to a segment outside",
         [](const std::string& d, const std::string& outside) {
             ASSERT_EQ(0, rename((d + "/line-1/0000010000000000.seg").c_str(), outside.c_str()));
             ASSERT_EQ(0, symlink(outside.c_str(), (d + "/line-1/0000010000000000.seg").c_str()));
         },
         "line-1/0000010000000000.seg", {}, "is a symbolic link, which the store never makes: removed"},
        {"the key a link",
         [](const std::string& d, const std::string& outside) {
             ASSERT_EQ(0, unlink((d + "/line-1/key").c_str()));
             ASSERT_EQ(0, symlink(outside.c_str(), (d + "/line-1/key").c_str()));
         },
         "line-1/key", {}, "is a symbolic link, which the store never makes: removed"},
        {"the segment a pipe",
         [](const std::string& d, const std::string&) {
             ASSERT_EQ(0, unlink((d + "/line-1/0000010000000000.seg").c_str()));
             ASSERT_EQ(0, mkfifo((d + "/line-1/0000010000000000.seg").c_str(), 0600));
         },
         "line-1/0000010000000000.seg", {}, "is not a regular file: refused, left as it is"},
        {"the progress file a folder",
         [](const std::string& d, const std::string&) {
             ASSERT_EQ(0, mkdir((d + "/line-1/0000010000000000.pos").c_str(), 0700));
         },
         "line-1/0000010000000000.pos", {1, 2, 3, 4, 5}, "is not a regular file: refused, left as it is"},
        {"a line's folder a file",
         [](const std::string& d, const std::string&) {
             std::ofstream(d + "/line-7") << "not a folder";
         },
         "line-7", {1, 2, 3, 4, 5}, "is not a directory: refused, left as it is"},
    };
    for (const auto& c : cases) {
        wxn_test::ScratchDir here;
        const std::string d = here.path() + "/indications";
        const std::string outside = here.path() + "/outside";
        std::ofstream(outside) << "the server must not write here\n";
        size_t unreadable = 0;
        {
            qumo::IndicationStore store(d, 1u << 30, logTo());
            store.open();
            ASSERT_TRUE(store.append("l", deliveries(1, 5)));
            // Read, not done: nothing of the line is taken yet.
            ASSERT_EQ(2u, store.read("l", 2, UINT64_MAX, unreadable).size());
        }
        c.plant(d, outside);
        const std::string before = wxn_test::readFile(outside);
        log.clear();
        qumo::IndicationStore store(d, 1u << 30, logTo());
        store.open();
        EXPECT_TRUE(log.has(std::string("Indication store: ") + d + "/" + c.entry + " " + c.logged))
            << c.name << "\n" << ::testing::PrintToString(log.texts("store"));
        std::vector<std::string> expected;
        for (int n : c.delivered)
            expected.push_back(shown(deliveries(n, 1)).front());
        // Taken in parts, so that progress is written past the first.
        std::vector<Delivery> got = store.take("l", 2, unreadable);
        const std::vector<Delivery> rest = store.take("l", 10, unreadable);
        got.insert(got.end(), rest.begin(), rest.end());
        EXPECT_EQ(expected, shown(got)) << c.name;
        EXPECT_EQ(before, wxn_test::readFile(outside)) << c.name;
        struct stat st;
        EXPECT_EQ(0, lstat(outside.c_str(), &st)) << c.name;
    }
}

// A store whose committed turn is a link is not used at all: what it
// pointed to stays as it was, and the line says so.
TEST_F(IndicationStoreTest, ACommittedTurnThatIsALinkLeavesTheStoreUnused)
{
    const std::string outside = scratch.path() + "/outside";
    std::ofstream(outside) << "keep\n";
    {
        qumo::IndicationStore store(dir, 1u << 30, logTo());
        store.open();
        ASSERT_TRUE(store.append("l", deliveries(1, 2)));
    }
    ASSERT_EQ(0, unlink((dir + "/committed").c_str()));
    ASSERT_EQ(0, symlink(outside.c_str(), (dir + "/committed").c_str()));
    log.clear();
    qumo::IndicationStore store(dir, 1u << 30, logTo());
    EXPECT_TRUE(store.open().empty());
    EXPECT_FALSE(store.usable());
    EXPECT_TRUE(log.has("Indication store: " + dir + "/committed is a symbolic link, which the store never "
                        "makes: removed, not followed"));
    store.commit(7);
    EXPECT_EQ("keep\n", wxn_test::readFile(outside));
}

// Past damage the next whole frame is found at any byte, however large it
// is; garbage that could start frames at every turn costs no more
// checksums than the budget, after which the rest is given up.
TEST(IndicationStoreResync, TheNextWholeFrameIsFoundWithinTheBudgetAndGarbageCostsNoMore)
{
    std::string frame;
    const std::string payload = "E" + std::string(100000, 'p');
    qumo::DeliveryCodec::putU32(frame, static_cast<uint32_t>(payload.size()));
    qumo::DeliveryCodec::putU32(frame, qumo::IndicationStore::checksum(payload.data(), payload.size()));
    frame += payload;
    const std::string data = std::string(3, '\x05') + frame;
    uint64_t budget = qumo::IndicationStore::RESYNC_BYTES;
    EXPECT_EQ(3u, qumo::IndicationStore::nextWholeFrame(data, 0, data.size(), budget));
    EXPECT_EQ(qumo::IndicationStore::RESYNC_BYTES - payload.size(), budget);

    // A frame head of a delivery every 12 bytes, its checksum wrong: each
    // costs its checksum. Bytes that could start no record cost none.
    std::string garbage;
    while (garbage.size() < (std::size_t(3) << 20)) {
        qumo::DeliveryCodec::putU32(garbage, 1000);
        qumo::DeliveryCodec::putU32(garbage, 0xdeadbeef);
        garbage += "EEEE";
    }
    for (const std::size_t at : {std::size_t(0), std::size_t(1), std::size_t(2)}) {
        uint64_t spent = 5000;
        EXPECT_EQ(garbage.size(), qumo::IndicationStore::nextWholeFrame(garbage, at, garbage.size(), spent));
        EXPECT_EQ(0u, spent);
    }
    budget = qumo::IndicationStore::RESYNC_BYTES;
    EXPECT_EQ(garbage.size(), qumo::IndicationStore::nextWholeFrame(garbage, 0, garbage.size(), budget));
    EXPECT_EQ(0u, budget);
    // A whole frame behind the garbage is found while the budget lasts.
    const std::string behind = garbage.substr(0, 8000) + frame;
    budget = qumo::IndicationStore::RESYNC_BYTES;
    EXPECT_EQ(8000u, qumo::IndicationStore::nextWholeFrame(behind, 0, behind.size(), budget));
}

// Damage that leaves a segment's frames whole (a record changed and its
// checksum with it, by another hand) costs only what it touches: a
// delivery that does not read, the deliveries of an instance record that
// does not read, a record of no known kind (skipped and logged); a
// progress file that is no count, or counts past a segment read to its
// end, is logged and the segment delivered again from its first.
TEST_F(IndicationStoreTest, DamageInsideWholeFramesCostsOnlyWhatItTouches)
{
    const std::string segment = "line-1/0000010000000000";
    const struct {
        const char* name;
        // Applied to the segment of deliveries 1 to 5 (the instances it
        // refers to: the destination, s1, then s2 after the first).
        void (*damage)(std::string& data);
        const char* position;
        std::vector<int> delivered;
        size_t unreadable;
        std::vector<std::string> logged;
    } cases[] = {
        {"a delivery that refers to no instance",
         [](std::string& data) { data[storefuzz::payloadAt(data, 'E', 2) + 9] = 99; }, nullptr, {1, 2, 4, 5},
         1, {}},
        {"an instance record that does not read",
         [](std::string& data) { data[storefuzz::payloadAt(data, 'O', 1) + 5] = 5; }, nullptr, {2, 4}, 3, {}},
        {"a record of no known kind",
         [](std::string& data) { data[storefuzz::payloadAt(data, 'E', 1)] = 'X'; }, nullptr, {1, 3, 4, 5}, 0,
         {"Indication store: <dir>/" + segment + ".seg holds 1 record of no kind it knows; skipped"}},
        {"a progress file that counts what was taken", [](std::string&) {}, "2\n", {3, 4, 5}, 0, {}},
        {"a progress file that is no count", [](std::string&) {}, "2x\n", {1, 2, 3, 4, 5}, 0,
         {"Indication store: <dir>/" + segment +
          ".pos is damaged; the 5 deliveries of its segment are delivered from the first"}},
        {"a progress file past the segment's end", [](std::string&) {}, "6\n", {1, 2, 3, 4, 5}, 0,
         {"Indication store: <dir>/" + segment +
          ".pos is damaged; the 5 deliveries of its segment are delivered from the first"}},
    };
    for (const auto& c : cases) {
        wxn_test::ScratchDir here;
        const std::string d = here.path() + "/indications";
        {
            qumo::IndicationStore store(d, 1u << 30, logTo());
            store.open();
            ASSERT_TRUE(store.append("l", deliveries(1, 5))) << c.name;
        }
        std::string data = wxn_test::readFile(d + "/" + segment + ".seg");
        c.damage(data);
        storefuzz::wholeFrames(data, true);
        writeBytes(d + "/" + segment + ".seg", data);
        if (c.position != nullptr)
            writeBytes(d + "/" + segment + ".pos", c.position);
        log.clear();
        qumo::IndicationStore store(d, 1u << 30, logTo());
        store.open();
        size_t unreadable = 0;
        std::vector<std::string> expected;
        for (int n : c.delivered)
            expected.push_back(shown(deliveries(n, 1)).front());
        EXPECT_EQ(expected, shown(store.take("l", 10, unreadable))) << c.name;
        EXPECT_EQ(c.unreadable, unreadable) << c.name;
        std::vector<std::string> logged;
        for (std::string line : log.texts("store")) {
            line.replace(line.find(d), d.size(), "<dir>");
            logged.push_back(line);
        }
        EXPECT_EQ(c.logged, logged) << c.name;
        EXPECT_TRUE(lines(d).empty()) << c.name;
    }
}

// A segment whose file cannot be read when a take comes to it (here a
// folder in its place; a failing disk or a process out of descriptors
// answers so too) is logged, never taken for damage: the take ends there
// and the segment stays whole, to be delivered once it reads again, at its
// first read and when what was appended since is read.
TEST_F(IndicationStoreTest, ASegmentThatCannotBeReadAtATakeStaysForALaterOne)
{
    const struct {
        const char* name;
        // Taken, then appended, before the file is taken away.
        int takenBefore;
        int appendedAfter;
        // Of deliveries 1 to 5, those the take without the file answers.
        std::vector<int> whileUnread;
    } cases[] = {
        {"at its first read", 0, 0, {}},
        {"reading what was appended since", 2, 2, {3}},
    };
    for (const auto& c : cases) {
        wxn_test::ScratchDir here;
        const std::string d = here.path() + "/indications";
        const std::string segment = d + "/line-1/0000010000000000.seg";
        qumo::IndicationStore store(d, 1u << 30, logTo());
        store.open();
        ASSERT_TRUE(store.append("l", deliveries(1, 5 - c.appendedAfter))) << c.name;
        size_t unreadable = 0;
        std::vector<Delivery> taken = store.take("l", c.takenBefore, unreadable);
        ASSERT_TRUE(store.append("l", deliveries(6 - c.appendedAfter, c.appendedAfter))) << c.name;
        const uint64_t bytes = store.bytes();
        ASSERT_EQ(0, rename(segment.c_str(), (here.path() + "/kept").c_str())) << c.name;
        ASSERT_EQ(0, mkdir(segment.c_str(), 0700)) << c.name;
        log.clear();
        std::vector<std::string> expected;
        for (int n : c.whileUnread)
            expected.push_back(shown(deliveries(n, 1)).front());
        const std::vector<Delivery> unread = store.take("l", 10, unreadable);
        EXPECT_EQ(expected, shown(unread)) << c.name;
        EXPECT_EQ((std::vector<std::string>{"Indication store: cannot read " + segment + ": Is a directory"}),
                  log.texts("store"))
            << c.name;
        EXPECT_EQ(5u - c.takenBefore - unread.size(), store.waiting("l")) << c.name;
        EXPECT_EQ(bytes, store.bytes()) << c.name;
        taken.insert(taken.end(), unread.begin(), unread.end());
        ASSERT_EQ(0, rmdir(segment.c_str())) << c.name;
        ASSERT_EQ(0, rename((here.path() + "/kept").c_str(), segment.c_str())) << c.name;
        const std::vector<Delivery> rest = store.take("l", 10, unreadable);
        taken.insert(taken.end(), rest.begin(), rest.end());
        EXPECT_EQ(shown(deliveries(1, 5)), shown(taken)) << c.name;
        EXPECT_EQ(0u, unreadable) << c.name;
        EXPECT_TRUE(lines(d).empty()) << c.name;
    }
}

// A segment that cannot be read when the store starts (here a folder in
// its place; a failing disk answers so too) is logged and left with the
// key that names its destination: a later start delivers it once it reads
// again, whether the line held nothing else or its other segments were
// all taken meanwhile.
TEST_F(IndicationStoreTest, ASegmentThatCannotBeReadStaysWithItsKey)
{
    const std::string first = dir + "/line-1/0000010000000000.seg";
    const std::string later = dir + "/line-1/0000010000000005.seg";
    {
        qumo::IndicationStore store(dir, 1u << 30, logTo());
        store.open();
        ASSERT_TRUE(store.append("l", deliveries(1, 3)));
    }
    ASSERT_EQ(0, rename(first.c_str(), (scratch.path() + "/kept").c_str()));
    ASSERT_EQ(0, mkdir(first.c_str(), 0700));
    {
        qumo::IndicationStore store(dir, 1u << 30, logTo());
        EXPECT_TRUE(store.open().empty());
        EXPECT_TRUE(log.has("Indication store: " + first + " is not a regular file: refused, left as it is"));
    }
    ASSERT_EQ(0, rmdir(first.c_str()));
    ASSERT_EQ(0, rename((scratch.path() + "/kept").c_str(), first.c_str()));
    // Readable again, beside one that is not, it is delivered.
    ASSERT_EQ(0, mkdir(later.c_str(), 0700));
    {
        qumo::IndicationStore store(dir, 1u << 30, logTo());
        const std::vector<std::pair<WXNString, uint64_t> > left = store.open();
        ASSERT_EQ(1u, left.size());
        EXPECT_EQ(3u, left[0].second);
        size_t unreadable = 0;
        EXPECT_EQ(shown(deliveries(1, 3)), shown(store.take("l", 10, unreadable)));
    }
    EXPECT_EQ((std::vector<std::string>{"committed 600", "intake 700", "line-1 700",
                                        "line-1/0000010000000005.seg 700", "line-1/key 600"}),
              files(dir));
}

}  // namespace
