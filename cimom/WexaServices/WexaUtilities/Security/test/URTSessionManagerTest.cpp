// The self-ticking session store: its thread starts with the first timed
// session, ticks at once, ends when no timed session is left and starts
// again with the next; hooks may call back into the store on that thread;
// destruction joins the thread and calls no hook; many threads may use one
// store at once. The arithmetic of the delta list is SessionManagerTest's.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "SessionStoreTestSupport.h"
#include "URTSessionManager.h"

using sessiontest::Journal;
using sessiontest::Payload;
using sessiontest::Tracked;
using sessiontest::keyText;
using sessiontest::payload;

namespace {

template <class K>
K nextKey(std::atomic<int>& counter);

template <>
int nextKey<int>(std::atomic<int>& counter)
{
    return ++counter;
}

template <>
WXNString nextKey<WXNString>(std::atomic<int>& counter)
{
    return WXNString(("G" + std::to_string(++counter)).c_str());
}

template <class K>
class TickingStore : public qumo::util::URTSessionManager<K, Payload> {
public:
    typedef qumo::util::URTSessionManager<K, Payload> Base;
    typedef typename Base::Exception Error;

    explicit TickingStore(Journal& journal) : journal(journal) {}
    // Its hooks use its members: no tick may run while they go away.
    ~TickingStore() override { this->stopThread(); }

    Journal& journal;
    // Set before the first timed add; runs on the ticking thread.
    std::function<void(TickingStore&, const K&)> onTimeout;

protected:
    void removeNotify(const Payload& payload, const K& key) override
    {
        journal.removeNotify(payload, key);
    }
    void timeoutNotify(const Payload& payload, const K& key) override
    {
        journal.timeoutNotify(payload, key);
        if (onTimeout)
            onTimeout(*this, key);
    }
    K getSessionId() override { return nextKey<K>(_counter); }

private:
    std::atomic<int> _counter{0};
};

// A subclass with nothing of its own, relying on the store's destructor.
class BareStore : public qumo::util::URTSessionManager<int, Payload> {
protected:
    int getSessionId() override { return 0; }
};

typedef TickingStore<WXNString> TextStore;

// Polls every 5 ms for at most 5 s.
bool waitFor(const std::function<bool()>& done)
{
    auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
        if (std::chrono::steady_clock::now() > limit)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Threads of this process; threads of earlier tests that were joined may
// still be leaving, so callers compare with "at most".
int threadCount()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.compare(0, 8, "Threads:") == 0)
            return std::stoi(line.substr(8));
    return -1;
}

}  // namespace

TEST(URTSessionManager, ThreadRunsOnlyWhileTimedSessionsAreLeft)
{
    Journal journal;
    TickingStore<int> store(journal);
    int idle = threadCount();

    store.add(1, payload(1), 0);
    EXPECT_LE(threadCount(), idle) << "a permanent session starts no thread";

    // The first tick comes as the thread starts, so one tick is at once;
    // each expiry ends the thread and the next add must start a new one,
    // also when it comes while the old thread is still leaving.
    for (int i = 1; i <= 20; ++i) {
        store.add(100 + i, payload(i), 1);
        ASSERT_TRUE(waitFor([&] { return journal.count("timeout:") == size_t(i); }))
            << "session " << i << " did not expire";
        if (i % 2 == 0) {
            ASSERT_TRUE(waitFor([&] { return threadCount() <= idle; }))
                << "the thread did not end after session " << i;
        }
    }
    EXPECT_EQ(0u, store.getDeltaListCount());
    EXPECT_EQ(1, store.get(1)->value);

    // A session with two ticks outlives the first tick.
    store.add(200, payload(7), 2);
    EXPECT_EQ(7, store.get(200)->value);
    EXPECT_TRUE(waitFor([&] { return journal.count("timeout:200:7") == 1; }));
}

TEST(URTSessionManager, ResetGivesAPermanentSessionATimeout)
{
    Journal journal;
    TextStore store(journal);
    store.add("p", payload(3), 0);
    store.resetTimeout("P", 1);
    EXPECT_TRUE(waitFor([&] { return journal.count("timeout:p:3") == 1; }));
}

TEST(URTSessionManager, HooksMayCallBackOnTheTickingThread)
{
    Journal journal;
    TextStore store(journal);
    store.onTimeout = [](TextStore& s, const WXNString& key) {
        if (keyText(key) != "x")
            return;
        s.add("y", payload(2), 0);
        s.add("z", payload(s.get("y")->value + 1), 1);
    };
    store.add("x", payload(1), 1);
    ASSERT_TRUE(waitFor([&] { return journal.count("timeout:z:3") == 1; }))
        << "a session added by the hook expires on its own tick";
    EXPECT_EQ(2, store.get("y")->value);
    EXPECT_EQ(0u, store.getDeltaListCount());
}

TEST(URTSessionManager, DestructionJoinsTheThreadAndCallsNoHook)
{
    Tracked::live() = 0;
    int idle = threadCount();
    Journal journal;
    // Destroyed at every stage of the thread's life: before it ticks,
    // while it ticks and while it sleeps. "short" starts the thread, so it
    // expires on the first tick.
    for (int i = 0; i < 30; ++i) {
        std::unique_ptr<TextStore> store(new TextStore(journal));
        store->add("short", payload(2), 1);
        store->add("long", payload(1), 1000);
        if (i % 3 == 1)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        if (i % 3 == 2) {
            ASSERT_TRUE(waitFor([&] { return journal.count("timeout:short") == 1; }));
        }
        store.reset();
        EXPECT_EQ(0, Tracked::live()) << "round " << i;
        for (const std::string& line : journal.take())
            EXPECT_EQ("timeout:short:2", line) << "round " << i;
    }
    for (int i = 0; i < 10; ++i) {
        std::unique_ptr<BareStore> bare(new BareStore);
        bare->add(1, payload(1), 1000);
        bare->add(2, payload(2), 0);
    }
    EXPECT_EQ(0, Tracked::live());
    EXPECT_TRUE(waitFor([&] { return threadCount() <= idle; }));
}

TEST(URTSessionManager, ConcurrentUseKeepsTheStoreWhole)
{
    Journal journal;
    TextStore store(journal);
    // A hook that reads the store while other threads write it.
    store.onTimeout = [](TextStore& s, const WXNString&) { s.getDeltaListCount(); };

    const int kThreads = 4;
    const int kRounds = 300;
    std::atomic<int> added(0), removed(0), missing(0);
    std::vector<std::vector<WXNString> > keys(kThreads);
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t) {
        workers.emplace_back([&, t] {
            for (int i = 0; i < kRounds; ++i) {
                WXNString key(("t" + std::to_string(t) + "-" + std::to_string(i)).c_str());
                try {
                    store.add(key, payload(i), size_t(i % 3));
                    keys[t].push_back(key);
                    ++added;
                    if (i % 4 == 0) {
                        keys[t].push_back(store.add(payload(-i), 1));
                        ++added;
                    }
                    store.get(key);
                    store.resetTimeout(key, 1);
                    if (i % 5 == 0 && store.remove(key))
                        ++removed;
                } catch (const TextStore::Error& e) {
                    // Only a session that expired between two calls.
                    ASSERT_EQ(TextStore::Error::NOT_FOUND, e.getCode());
                    ++missing;
                }
            }
        });
    }
    for (std::thread& w : workers)
        w.join();

    ASSERT_TRUE(waitFor([&] { return store.getDeltaListCount() == 0; }))
        << "every session ended with a time-out of 1 tick";
    size_t present = 0;
    for (const std::vector<WXNString>& list : keys) {
        for (const WXNString& key : list) {
            try {
                store.get(key);
                ++present;
            } catch (const TextStore::Error&) {
            }
        }
    }
    EXPECT_EQ(0u, present) << "every session got a time-out";
    EXPECT_EQ(size_t(added.load()), removed + journal.count("timeout:"))
        << "each session ends once, by removal or time-out";
    EXPECT_EQ(size_t(removed.load()), journal.count("remove:"));
}
