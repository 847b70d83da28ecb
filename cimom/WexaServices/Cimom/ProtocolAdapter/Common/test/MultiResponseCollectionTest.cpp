// The multi-response collection and its writer: results and markers from
// several writer threads reach one reader in each writer's order, bounded
// and unbounded; with a bound the writers never get further ahead of the
// reader than the bound, also across pauses of the reader; an error before the first entry stops the collection, one
// after it is hidden, also when the two race; a reader that gives up early
// releases every writer, also one waiting for room; the single-thread rules
// of completion, errors, markers, unread entries and the writer's
// registration.
#include <gtest/gtest.h>

#include <sched.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "CollectionTestSupport.h"
#include "MultiResponseCollection.h"
#include "MultiResponseWriter.h"
#include "ProducerWait.h"
#include "StillProducer.h"
#include "WXNString.h"
#include "WexaBaseException.h"

namespace {

typedef qumo::MultiResponseCollection<WXNString> Collection;
typedef WXNSmrPtr<Collection> CollectionPtr;
typedef qumo::MultiResponseWriter<WXNString> Writer;
typedef WXNSmrPtr<Writer> WriterPtr;

const char* const NoWriters = "Addition of elements not permitted if no writers are registered.";
const char* const ErrorSeen =
    "An error has occurred with this collection; no further input can be accepted.";
const char* const ReaderGone =
    "The reader has given up this collection; no further input can be accepted.";

std::string str(const WXNString& s) { return s.isNull() ? std::string() : std::string(s.data()); }

WXNString item(int writer, int seq) { return WXNString::itoa(writer * 1000000L + seq, 10); }

WriterPtr writerOver(const CollectionPtr& collection) { return WriterPtr(new Writer(collection)); }

WXNSmrPtr<qumo::IMarker> asMarker(actest::SignalMarker* marker)
{
    return WXNSmrPtr<qumo::IMarker>(marker);
}

// A marker the test can still look at after the collection let it go.
struct HeldMarker {
    HeldMarker() : raw(new actest::SignalMarker), held(raw) {}
    int runs() const { return raw->runs.load(); }
    actest::SignalMarker* raw;
    WXNSmrPtr<qumo::IMarker> held;
};

// The end-of-stream marker of one writer: records how many of that writer's
// items the reader had taken when it ran.
class EndMarker : public actest::SignalMarker {
public:
    explicit EndMarker(const std::atomic<int>& taken) : takenWhenRun(-1), _taken(taken) {}
    void process() const override
    {
        takenWhenRun = _taken.load();
        actest::SignalMarker::process();
    }
    mutable std::atomic<int> takenWhenRun;

private:
    const std::atomic<int>& _taken;
};

// A marker that tells when the collection let go of it.
class TrackedMarker : public qumo::IMarker {
public:
    explicit TrackedMarker(bool& destroyed) : _destroyed(destroyed) {}
    ~TrackedMarker() override { _destroyed = true; }
    bool isMarker() const override { return true; }
    void process() const override {}

private:
    bool& _destroyed;
};

struct Traffic {
    const char* name;
    uint32_t bounds;
    int writers;
    int itemsEach;
    // Writer 0 records a status after its first item: hidden from the reader.
    bool errorAfterFirst;
};

TEST(MultiResponseCollection, SeveralWritersOneReaderKeepEachWritersOrderAndMarkers)
{
    const Traffic runs[] = {
        {"unbounded", 0, 4, 3000, false},
        {"bound 1", 1, 4, 600, false},
        {"bound 7", 7, 3, 1500, false},
        {"unbounded, status after the first item", 0, 4, 1000, true},
        {"bound 3, status after the first item", 3, 4, 500, true},
    };
    for (const Traffic& run : runs) {
        SCOPED_TRACE(run.name);
        actest::Watchdog watchdog(run.name);
        CollectionPtr collection = Collection::newCollection(run.bounds, -1);
        std::vector<std::atomic<int> > taken(run.writers);
        std::vector<WXNSmrPtr<qumo::IMarker> > markers;
        std::vector<EndMarker*> ends;
        std::vector<WriterPtr> writers;
        for (int w = 0; w < run.writers; ++w) {
            taken[w] = 0;
            ends.push_back(new EndMarker(taken[w]));
            markers.push_back(WXNSmrPtr<qumo::IMarker>(ends.back()));
            writers.push_back(writerOver(collection));
        }
        collection->allowComplete();

        std::vector<std::future<bool> > producers;
        for (int w = 0; w < run.writers; ++w) {
            producers.push_back(std::async(std::launch::async, [&, w] {
                for (int i = 0; i < run.itemsEach; ++i) {
                    if (!writers[w]->add(item(w, i), true))
                        return false;
                    if (run.errorAfterFirst && w == 0 && i == 0)
                        writers[w]->setErrorCode(9);
                }
                // As a provider thread does: wait until the reader has taken
                // everything before closing.
                writers[w]->add(markers[w], true);
                const bool ran = ends[w]->ranInTime();
                writers[w]->Close();
                return ran;
            }));
        }

        ASSERT_EQ(0, collection->waitForResponse());
        std::vector<int> next(run.writers, 0);
        int total = 0;
        while (collection->hasNext()) {
            const int value = atoi(collection->next().data());
            const int w = value / 1000000;
            ASSERT_TRUE(w >= 0 && w < run.writers) << value;
            ASSERT_EQ(next[w], value % 1000000) << "writer " << w << " out of order";
            ++next[w];
            ++taken[w];
            ++total;
        }
        for (int w = 0; w < run.writers; ++w) {
            ASSERT_TRUE(actest::readyInTime(producers[w])) << "writer " << w;
            EXPECT_TRUE(producers[w].get()) << "writer " << w;
            EXPECT_EQ(1, ends[w]->runs.load()) << "writer " << w;
            EXPECT_EQ(run.itemsEach, ends[w]->takenWhenRun.load())
                << "writer " << w << ": its marker ran before its items were read";
        }
        EXPECT_EQ(run.writers * run.itemsEach, total);
        EXPECT_TRUE(collection->isComplete());
        EXPECT_EQ(0, collection->getErrorCode());
        collection->signalConsumerDone();
    }
}

// With a bound, the producers together never get more than that many
// results ahead of the reader, whether the reader keeps up or pauses long
// enough for them to sleep; nothing is lost or reordered on the way.
TEST(MultiResponseCollection, ABoundKeepsProducersThatFarAheadOfTheReader)
{
    const struct {
        const char* name;
        uint32_t bounds;
        int writers;
        // The reader pauses after every this many items (0: never).
        int pauseEvery;
    } runs[] = {
        {"bound 1, one writer", 1, 1, 0},
        {"bound 3, four writers", 3, 4, 0},
        {"bound 3, four writers, a reader that pauses", 3, 4, 150},
        {"bound 2, one writer, a reader that pauses", 2, 1, 40},
    };
    const int itemsEach = 600;
    for (const auto& run : runs) {
        SCOPED_TRACE(run.name);
        actest::Watchdog watchdog(run.name);
        CollectionPtr collection = Collection::newCollection(run.bounds, -1);
        std::vector<WriterPtr> writers;
        for (int w = 0; w < run.writers; ++w)
            writers.push_back(writerOver(collection));
        collection->allowComplete();
        // Results whose add has returned.
        std::atomic<int> added(0);
        std::vector<std::future<bool> > producers;
        for (int w = 0; w < run.writers; ++w) {
            producers.push_back(std::async(std::launch::async, [&, w] {
                for (int i = 0; i < itemsEach; ++i) {
                    if (!writers[w]->add(item(w, i), true))
                        return false;
                    ++added;
                }
                writers[w]->Close();
                return true;
            }));
        }
        ASSERT_EQ(0, collection->waitForResponse());
        std::vector<int> next(run.writers, 0);
        int read = 0;
        int mostAhead = 0;
        while (collection->hasNext()) {
            // Each result read gave its room back; every accepted one not
            // yet read still holds its own.
            const int ahead = added.load() - read;
            mostAhead = std::max(mostAhead, ahead);
            ASSERT_LE(ahead, static_cast<int>(run.bounds)) << "after " << read << " read";
            const int value = atoi(collection->next().data());
            const int w = value / 1000000;
            ASSERT_TRUE(w >= 0 && w < run.writers) << value;
            ASSERT_EQ(next[w], value % 1000000) << "writer " << w << " out of order";
            ++next[w];
            ++read;
            if (run.pauseEvery != 0 && read % run.pauseEvery == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        for (int w = 0; w < run.writers; ++w) {
            ASSERT_TRUE(actest::readyInTime(producers[w])) << "writer " << w;
            EXPECT_TRUE(producers[w].get()) << "writer " << w;
        }
        EXPECT_EQ(run.writers * itemsEach, read);
        if (run.pauseEvery != 0) {
            EXPECT_EQ(static_cast<int>(run.bounds), mostAhead) << "the producers never filled it";
        }
        collection->signalConsumerDone();
    }
}

// Room the reader grants beyond the bound lets the producers run exactly
// that far ahead until the reader has taken as many results; granted room
// it did not use is withdrawn, and a marker takes no room of its own. Each
// count is read once the producer sleeps waiting for room.
TEST(MultiResponseCollection, RoomGrantedAheadIsUsedOnceAndWithdrawn)
{
    actest::Watchdog watchdog("room granted ahead");
    CollectionPtr collection = Collection::newCollection(3, -1);
    WriterPtr writer = writerOver(collection);
    WriterPtr markers = writerOver(collection);
    collection->allowComplete();
    // Room granted and withdrawn before any producer came.
    collection->allowAhead(100);
    collection->endAhead();
    int read = 0;
    auto readSome = [&](int n) {
        for (int i = 0; i < n; ++i) {
            ASSERT_TRUE(collection->hasNext());
            ASSERT_EQ(read, atoi(collection->next().data()));
            ++read;
        }
    };
    {
        actest::StillProducer producer([&](int i) { return writer->add(item(0, i), true); }, 40,
                                       [&] { writer->Close(); });
        EXPECT_EQ(3, producer.acceptedWhenStill()) << "the bound, after room withdrawn unused";
        collection->allowAhead(5);
        EXPECT_EQ(8, producer.acceptedWhenStill()) << "bound and grant";
        readSome(5);
        EXPECT_EQ(8, producer.acceptedWhenStill()) << "the granted results were read";
        collection->endAhead();
        readSome(1);
        EXPECT_EQ(9, producer.acceptedWhenStill()) << "the bound again";
        // Granted, half used, withdrawn while the producer had filled it.
        collection->allowAhead(4);
        EXPECT_EQ(13, producer.acceptedWhenStill());
        readSome(2);
        collection->endAhead();
        readSome(2);
        EXPECT_EQ(13, producer.acceptedWhenStill()) << "three wait once the withdrawal is paid";
        readSome(3);
        EXPECT_EQ(16, producer.acceptedWhenStill());
        // Queued behind the three waiting results.
        markers->add(WXNSmrPtr<qumo::IMarker>(new actest::SignalMarker), true);
        readSome(3);
        EXPECT_EQ(19, producer.acceptedWhenStill());
        ASSERT_TRUE(collection->hasNext());  // runs the marker
        EXPECT_EQ(19, producer.acceptedWhenStill()) << "a marker gave room";
        markers->Close();
        readSome(24);
        EXPECT_FALSE(collection->hasNext());
        EXPECT_EQ(40, producer.acceptedWhenStill());
    }
}

// A producer's thread hears of its waits for room only: adds that find room
// tell it nothing, an add that waits tells it once it starts and once it
// goes on.
TEST(MultiResponseCollection, AProducerHearsOnlyOfItsWaitsForRoom)
{
    actest::Watchdog watchdog("producer waits");
    struct Listener : qumo::ProducerWait::Listener {
        void waiting() override { ++waits; }
        void resumed() override { ++resumes; }
        std::atomic<int> waits{0};
        std::atomic<int> resumes{0};
    } listener;
    CollectionPtr collection = Collection::newCollection(3, -1);
    WriterPtr writer = writerOver(collection);
    collection->allowComplete();
    {
        actest::StillProducer producer(
            [&](int i) {
                qumo::ProducerWait::Scope scope(listener);
                return writer->add(item(0, i), true);
            },
            4, [&] { writer->Close(); });
        EXPECT_EQ(3, producer.acceptedWhenStill());
        EXPECT_EQ(1, listener.waits.load()) << "the fourth add waits";
        EXPECT_EQ(0, listener.resumes.load());
        ASSERT_TRUE(collection->hasNext());
        EXPECT_EQ("0", str(collection->next()));
        EXPECT_EQ(4, producer.acceptedWhenStill());
    }
    EXPECT_EQ(1, listener.waits.load());
    EXPECT_EQ(1, listener.resumes.load());
    // Without a scope nobody is told.
    qumo::ProducerWait::Notice unheard;
    EXPECT_EQ(1, listener.waits.load());
    collection->signalConsumerDone();
}

// A reader whose producer runs on its own processor sleeps rather than
// spinning: the results arrive whole and in order, and the reader's set of
// processors is left as it was.
TEST(MultiResponseCollection, AReaderSharingItsProducersProcessorYieldsToIt)
{
    cpu_set_t original;
    ASSERT_EQ(0, sched_getaffinity(0, sizeof original, &original));
    std::vector<int> cpus;
    for (int cpu = 0; cpu < CPU_SETSIZE && cpus.size() < 2; ++cpu)
        if (CPU_ISSET(cpu, &original))
            cpus.push_back(cpu);
    if (cpus.size() < 2)
        GTEST_SKIP() << "one processor only";
    cpu_set_t first, both;
    CPU_ZERO(&first);
    CPU_SET(cpus[0], &first);
    both = first;
    CPU_SET(cpus[1], &both);
    actest::Watchdog watchdog("shared processor");
    // The other tests of the program run as before, whatever happens here.
    struct Restore {
        ~Restore() { sched_setaffinity(0, sizeof mask, &mask); }
        cpu_set_t mask;
    } restore{original};
    // Both start on the first processor; the producer stays there.
    ASSERT_EQ(0, sched_setaffinity(0, sizeof first, &first));
    ASSERT_EQ(0, sched_setaffinity(0, sizeof both, &both));
    const int count = 3000;
    CollectionPtr collection = Collection::newCollection(3, -1);
    WriterPtr writer = writerOver(collection);
    collection->allowComplete();
    std::future<bool> producer = std::async(std::launch::async, [&] {
        if (sched_setaffinity(0, sizeof first, &first) != 0)
            return false;
        for (int i = 0; i < count; ++i)
            if (!writer->add(item(0, i), true))
                return false;
        writer->Close();
        return true;
    });
    ASSERT_EQ(0, collection->waitForResponse());
    int read = 0;
    while (collection->hasNext()) {
        ASSERT_EQ(read, atoi(collection->next().data()));
        ++read;
    }
    ASSERT_TRUE(actest::readyInTime(producer));
    EXPECT_TRUE(producer.get());
    EXPECT_EQ(count, read);
    cpu_set_t after;
    ASSERT_EQ(0, sched_getaffinity(0, sizeof after, &after));
    EXPECT_TRUE(CPU_EQUAL(&after, &both));
}

TEST(MultiResponseCollection, AReaderThatGivesUpEarlyReleasesEveryWriter)
{
    const struct {
        const char* name;
        uint32_t bounds;
    } runs[] = {{"unbounded", 0}, {"bound 1", 1}, {"bound 4", 4}};
    for (const auto& run : runs) {
        SCOPED_TRACE(run.name);
        actest::Watchdog watchdog(run.name);
        const int writerCount = 4;
        const int itemsEach = 2000;
        CollectionPtr collection = Collection::newCollection(run.bounds, -1);
        std::vector<WriterPtr> writers;
        std::vector<actest::SignalMarker*> ends;
        for (int w = 0; w < writerCount; ++w) {
            writers.push_back(writerOver(collection));
            ends.push_back(new actest::SignalMarker);
        }
        collection->allowComplete();
        std::vector<WXNSmrPtr<qumo::IMarker> > markers;
        for (actest::SignalMarker* end : ends)
            markers.push_back(asMarker(end));

        // Each producer reports how its adds ended: "" when all were taken or
        // dropped, else the refusal's message.
        std::vector<std::future<std::string> > producers;
        for (int w = 0; w < writerCount; ++w) {
            producers.push_back(std::async(std::launch::async, [&, w] {
                std::string outcome;
                try {
                    for (int i = 0; i < itemsEach; ++i)
                        writers[w]->add(item(w, i), true);
                } catch (const WexaBaseException& e) {
                    outcome = str(e.getMessage());
                    if (e.getCode() != 0)
                        outcome += " (code " + std::to_string(e.getCode()) + ")";
                }
                writers[w]->add(markers[w], true);
                const bool ran = ends[w]->ranInTime();
                writers[w]->Close();
                return ran ? outcome : std::string("end marker never ran");
            }));
        }

        for (int i = 0; i < 5; ++i) {
            ASSERT_TRUE(collection->hasNext());
            collection->next();
        }
        collection->signalConsumerDone();

        for (int w = 0; w < writerCount; ++w) {
            ASSERT_TRUE(actest::readyInTime(producers[w])) << "writer " << w << " still blocked";
            const std::string outcome = producers[w].get();
            if (run.bounds == 0)
                EXPECT_EQ("", outcome) << "writer " << w;
            else
                EXPECT_TRUE(outcome.empty() || outcome == ReaderGone) << "writer " << w << ": "
                                                                      << outcome;
            EXPECT_EQ(1, ends[w]->runs.load()) << "writer " << w;
        }
        EXPECT_TRUE(collection->add(item(9, 9), true)) << "input after the end is dropped";
    }
}

// The first entry and a status arrive together: either the entry is taken
// and the status hidden, or the status stops the collection and the entry
// is refused; never both, never neither.
TEST(MultiResponseCollection, AStatusRacingTheFirstEntryEitherStopsItOrIsHidden)
{
    actest::Watchdog watchdog("a status racing the first entry");
    for (uint32_t bounds : {0u, 2u}) {
        for (int round = 0; round < 200; ++round) {
            CollectionPtr collection = Collection::newCollection(bounds, -1);
            WriterPtr writer = writerOver(collection);
            collection->allowComplete();
            std::atomic<bool> go(false);
            bool accepted = false;
            std::thread producer([&] {
                while (!go.load())
                    std::this_thread::yield();
                accepted = writer->add("CIM_A", false);
            });
            std::thread status([&] {
                while (!go.load())
                    std::this_thread::yield();
                writer->setErrorCode(4);
            });
            go = true;
            producer.join();
            status.join();
            const bool second = writer->add("CIM_B", false);
            writer->Close();
            const std::string where = "bound " + std::to_string(bounds) + ", round " +
                                      std::to_string(round) +
                                      (accepted ? ": entry taken" : ": entry refused");
            ASSERT_EQ(accepted ? 0 : 4, collection->getErrorCode()) << where;
            ASSERT_EQ(accepted, second) << where << ": a hidden status refuses nothing";
            ASSERT_TRUE(collection->isComplete()) << where;
            ASSERT_EQ(accepted, collection->hasNext()) << where;
            if (accepted) {
                EXPECT_EQ("CIM_A", str(collection->next())) << where;
                EXPECT_EQ("CIM_B", str(collection->next())) << where;
                EXPECT_FALSE(collection->hasNext()) << where;
            }
        }
    }
}

// A producer blocked on a full bounded collection is released, and its item
// refused, once the collection can no longer take it.
TEST(MultiResponseCollection, AProducerWaitingForRoomIsReleasedWhenInputEnds)
{
    const struct {
        const char* name;
        std::function<void(const CollectionPtr&, const WriterPtr&)> end;
        // Empty: being dropped before the wait started is also right.
        const char* refusal;
        bool orDropped;
    } cases[] = {
        {"the reader gives up",
         [](const CollectionPtr& c, const WriterPtr&) { c->signalConsumerDone(); }, ReaderGone,
         true},
        {"the last writer closes", [](const CollectionPtr&, const WriterPtr& w) { w->Close(); },
         NoWriters, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        actest::Watchdog watchdog(c.name);
        CollectionPtr collection = Collection::newCollection(1, -1);
        WriterPtr writer = writerOver(collection);
        collection->allowComplete();
        ASSERT_TRUE(writer->add("CIM_A", true));
        std::promise<void> started;
        std::future<std::string> blocked = std::async(std::launch::async, [&] {
            started.set_value();
            try {
                return std::string(collection->add("CIM_B", true) ? "dropped" : "false");
            } catch (const WexaBaseException& e) {
                return str(e.getMessage());
            }
        });
        started.get_future().wait();
        // Only makes the waiting path likely; either order must end well.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        c.end(collection, writer);
        ASSERT_TRUE(actest::readyInTime(blocked)) << "the producer stayed blocked";
        const std::string outcome = blocked.get();
        EXPECT_TRUE(outcome == c.refusal || (c.orDropped && outcome == "dropped")) << outcome;
    }
}

TEST(MultiResponseCollection, SingleThreadRules)
{
    const struct {
        const char* name;
        std::function<void(const char*)> check;
    } cases[] = {
        {"no writer ever: complete at once",
         [](const char* name) {
             CollectionPtr c = Collection::newCollection(0, -1);
             EXPECT_FALSE(c->isComplete()) << name << ": the own hold keeps it open";
             c->allowComplete();
             EXPECT_TRUE(c->isComplete()) << name;
             EXPECT_FALSE(c->hasNext()) << name;
             EXPECT_EQ(0, c->waitForResponse()) << name;
         }},
        {"a second allowComplete throws and changes nothing",
         [](const char* name) {
             CollectionPtr c = Collection::newCollection(0, -1);
             WriterPtr w = writerOver(c);
             c->allowComplete();
             try {
                 c->allowComplete();
                 ADD_FAILURE() << name;
             } catch (const WexaBaseException& e) {
                 EXPECT_EQ("MultiResponseCollection::allowComplete", str(e.getWhere())) << name;
                 EXPECT_EQ("allowComplete() may only be called once.", str(e.getMessage()))
                     << name;
             }
             EXPECT_FALSE(c->isComplete()) << name << ": the writer is still registered";
             EXPECT_TRUE(w->add("CIM_A", true)) << name;
         }},
        {"a writer after completion fails",
         [](const char* name) {
             CollectionPtr c = Collection::newCollection(0, -1);
             writerOver(c)->Close();
             c->allowComplete();
             try {
                 writerOver(c);
                 ADD_FAILURE() << name;
             } catch (const WexaBaseException& e) {
                 EXPECT_EQ("MultiResponseCollection::registerWriter", str(e.getWhere())) << name;
                 EXPECT_EQ("Writers may be registered only while collection is incomplete.",
                           str(e.getMessage()))
                     << name;
             }
             try {
                 c->unregisterWriter();
                 ADD_FAILURE() << name;
             } catch (const WexaBaseException& e) {
                 EXPECT_EQ("MultiResponseCollection::unregisterWriter", str(e.getWhere())) << name;
             }
         }},
        {"statuses: 0 ignored, the first wins, before any entry it stops the collection",
         [](const char* name) {
             CollectionPtr c = Collection::newCollection(0, -1);
             WriterPtr w = writerOver(c);
             c->allowComplete();
             w->setErrorCode(0);
             EXPECT_EQ(0, c->getErrorCode()) << name;
             EXPECT_FALSE(c->isComplete()) << name;
             w->setErrorCode(7);
             w->setErrorCode(3);
             EXPECT_EQ(7, c->getErrorCode()) << name;
             EXPECT_TRUE(c->isComplete()) << name;
             EXPECT_EQ(7, c->waitForResponse()) << name << ": no wait";
             EXPECT_FALSE(c->hasNext()) << name;
             EXPECT_FALSE(w->add("CIM_A", false)) << name;
             HeldMarker marker;
             EXPECT_FALSE(w->add(marker.held, false)) << name;
             EXPECT_EQ(0, marker.runs()) << name << ": a refused marker is not run";
             try {
                 w->add("CIM_A", true);
                 ADD_FAILURE() << name;
             } catch (const WexaBaseException& e) {
                 EXPECT_EQ(7, e.getCode()) << name;
                 EXPECT_EQ("MultiResponseCollection::add", str(e.getWhere())) << name;
                 EXPECT_EQ(ErrorSeen, str(e.getMessage())) << name;
             }
         }},
        {"a status after one marker is hidden",
         [](const char* name) {
             CollectionPtr c = Collection::newCollection(0, -1);
             WriterPtr w = writerOver(c);
             c->allowComplete();
             HeldMarker marker;
             EXPECT_TRUE(w->add(marker.held, true)) << name;
             w->setErrorCode(5);
             EXPECT_EQ(0, c->getErrorCode()) << name;
             EXPECT_FALSE(c->isComplete()) << name;
             EXPECT_TRUE(w->add("CIM_A", true)) << name;
             w->Close();
             EXPECT_EQ(0, c->waitForResponse()) << name;
             ASSERT_TRUE(c->hasNext()) << name;
             EXPECT_EQ(1, marker.runs()) << name << ": run on its way to the front";
             EXPECT_EQ("CIM_A", str(c->next())) << name;
             EXPECT_FALSE(c->hasNext()) << name;
         }},
        {"after the reader gives up: queued markers run, items dropped, input dropped",
         [](const char* name) {
             CollectionPtr c = Collection::newCollection(2, -1);
             WriterPtr w = writerOver(c);
             c->allowComplete();
             HeldMarker queued;
             EXPECT_TRUE(w->add("CIM_A", true)) << name;
             EXPECT_TRUE(w->add(queued.held, true)) << name;
             EXPECT_TRUE(w->add("CIM_B", true)) << name;
             c->signalConsumerDone();
             EXPECT_EQ(1, queued.runs()) << name;
             EXPECT_TRUE(w->add("CIM_C", false)) << name << ": no room, yet dropped at once";
             HeldMarker late;
             EXPECT_TRUE(w->add(late.held, true)) << name;
             EXPECT_EQ(1, late.runs()) << name << ": run at once";
             w->Close();
             EXPECT_FALSE(c->hasNext()) << name;
         }},
        {"results handed straight count as accepted until input ends",
         [](const char* name) {
             for (uint32_t bounds : {0u, 2u}) {
                 CollectionPtr c = Collection::newCollection(bounds, -1);
                 WriterPtr w = writerOver(c);
                 c->allowComplete();
                 EXPECT_TRUE(c->acceptDelivered()) << name << " bound " << bounds;
                 w->setErrorCode(5);
                 EXPECT_EQ(0, c->getErrorCode()) << name << ": hidden by the first";
                 EXPECT_TRUE(c->acceptDelivered()) << name << " bound " << bounds;
                 EXPECT_TRUE(c->acceptDelivered()) << name << " bound " << bounds;
                 w->Close();
                 EXPECT_TRUE(c->isComplete()) << name;
                 EXPECT_FALSE(c->acceptDelivered()) << name << ": complete, bound " << bounds;
                 EXPECT_FALSE(c->hasNext()) << name << ": nothing was queued";
                 EXPECT_EQ(0, c->getErrorCode()) << name;
             }
         }},
        {"no result is handed straight once the reader gave up, or after an early status",
         [](const char* name) {
             CollectionPtr done = Collection::newCollection(0, -1);
             WriterPtr w = writerOver(done);
             done->allowComplete();
             EXPECT_TRUE(done->acceptDelivered()) << name;
             done->signalConsumerDone();
             EXPECT_FALSE(done->acceptDelivered()) << name << ": the reader gave up";
             CollectionPtr failed = Collection::newCollection(0, -1);
             WriterPtr v = writerOver(failed);
             failed->allowComplete();
             v->setErrorCode(7);
             EXPECT_FALSE(failed->acceptDelivered()) << name << ": a status came first";
             EXPECT_EQ(7, failed->getErrorCode()) << name;
         }},
        {"next on an empty queue",
         [](const char* name) {
             for (uint32_t bounds : {0u, 2u}) {
                 CollectionPtr c = Collection::newCollection(bounds, -1);
                 c->allowComplete();
                 try {
                     c->next();
                     ADD_FAILURE() << name << " bound " << bounds;
                 } catch (const WexaBaseException& e) {
                     EXPECT_EQ("MultiResponseCollection::next", str(e.getWhere())) << name;
                     EXPECT_EQ("no more items.", str(e.getMessage())) << name;
                 }
             }
         }},
        {"a bound limits items only",
         [](const char* name) {
             CollectionPtr c = Collection::newCollection(1, -1);
             WriterPtr w = writerOver(c);
             c->allowComplete();
             EXPECT_TRUE(w->add("CIM_A", true)) << name;
             HeldMarker marker;
             EXPECT_TRUE(w->add(marker.held, true)) << name << ": no room needed";
             EXPECT_EQ("CIM_A", str(c->next())) << name;
             EXPECT_TRUE(w->add("CIM_B", true)) << name;
             w->Close();
             ASSERT_TRUE(c->hasNext()) << name;
             EXPECT_EQ(1, marker.runs()) << name;
             EXPECT_EQ("CIM_B", str(c->next())) << name;
             EXPECT_FALSE(c->hasNext()) << name;
         }},
        {"only markers left after completion: run, and no more results",
         [](const char* name) {
             CollectionPtr c = Collection::newCollection(0, -1);
             WriterPtr w = writerOver(c);
             c->allowComplete();
             HeldMarker first;
             HeldMarker second;
             EXPECT_TRUE(w->add(first.held, true)) << name;
             EXPECT_TRUE(w->add(second.held, true)) << name;
             w->Close();
             EXPECT_FALSE(c->hasNext()) << name;
             EXPECT_EQ(1, first.runs()) << name;
             EXPECT_EQ(1, second.runs()) << name;
         }},
        {"next with a marker at the front fails and removes nothing",
         [](const char* name) {
             CollectionPtr c = Collection::newCollection(0, -1);
             WriterPtr w = writerOver(c);
             c->allowComplete();
             HeldMarker marker;
             EXPECT_TRUE(w->add(marker.held, true)) << name;
             EXPECT_TRUE(w->add("CIM_A", true)) << name;
             try {
                 c->next();
                 ADD_FAILURE() << name;
             } catch (const WexaBaseException& e) {
                 EXPECT_EQ("operator->() : Attempt to dereference a NULL pointer",
                           str(e.getMessage()))
                     << name;
             }
             EXPECT_EQ(0, marker.runs()) << name;
             ASSERT_TRUE(c->hasNext()) << name;
             EXPECT_EQ("CIM_A", str(c->next())) << name;
         }},
        {"entries never read go with the collection",
         [](const char* name) {
             for (uint32_t bounds : {0u, 1000u}) {
                 bool destroyed = false;
                 {
                     CollectionPtr c = Collection::newCollection(bounds, -1);
                     WriterPtr w = writerOver(c);
                     c->allowComplete();
                     // Several storage blocks, some read and reused, some not.
                     for (int i = 0; i < 300; ++i)
                         ASSERT_TRUE(w->add(item(0, i), true)) << name;
                     ASSERT_TRUE(w->add(WXNSmrPtr<qumo::IMarker>(new TrackedMarker(destroyed)),
                                        true))
                         << name;
                     for (int i = 0; i < 250; ++i)
                         ASSERT_EQ(str(item(0, i)), str(c->next())) << name << " " << i;
                     for (int i = 300; i < 500; ++i)
                         ASSERT_TRUE(w->add(item(0, i), true)) << name;
                     ASSERT_TRUE(c->hasNext()) << name;
                     EXPECT_EQ(str(item(0, 250)), str(c->next())) << name;
                     EXPECT_FALSE(destroyed) << name << " bound " << bounds;
                 }
                 EXPECT_TRUE(destroyed) << name << " bound " << bounds;
             }
         }},
        {"a writer closes once; its destructor closes",
         [](const char* name) {
             CollectionPtr c = Collection::newCollection(0, -1);
             WriterPtr kept = writerOver(c);
             writerOver(c);
             c->allowComplete();
             EXPECT_FALSE(c->isComplete()) << name;
             kept->Close();
             kept->Close();
             EXPECT_TRUE(c->isComplete()) << name;
             EXPECT_FALSE(kept->add("CIM_A", false)) << name;
             try {
                 kept->add("CIM_A", true);
                 ADD_FAILURE() << name;
             } catch (const WexaBaseException& e) {
                 EXPECT_EQ(NoWriters, str(e.getMessage())) << name;
                 EXPECT_EQ(0, e.getCode()) << name;
             }
         }},
    };
    for (const auto& c : cases) {
        actest::Watchdog watchdog(c.name);
        c.check(c.name);
    }
}

}  // namespace
