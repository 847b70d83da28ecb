// The timed session store driven by hand, one tick at a time: the delta
// list's moments of expiry under adds, removals and resets, the order of
// sessions that expire in one tick, the hooks and what they are given,
// errors, letter case of text keys, and that payloads are let go.
#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "SessionManager.h"
#include "SessionStoreTestSupport.h"

using sessiontest::Journal;
using sessiontest::Payload;
using sessiontest::Tracked;
using sessiontest::keyText;
using sessiontest::payload;

namespace {

// A store ticked by the test, with a recursive lock so hooks may call back.
template <class K>
class ManualStore : public qumo::util::SessionManager<K, Payload> {
public:
    typedef qumo::util::SessionManager<K, Payload> Base;

    explicit ManualStore(Journal& journal) : journal(journal), lockDepth(0), idAskedLocked(false)
    {
    }

    size_t tick() { return this->_tick(); }

    Journal& journal;
    int lockDepth;
    bool idAskedLocked;
    // Run inside timeoutNotify, for the re-entry case.
    std::function<void(ManualStore&, const K&)> onTimeout;

protected:
    void addNotify(const Payload& payload, const K& key, size_t ticks) override
    {
        journal.addNotify(payload, key, ticks);
    }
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
    void lock() override
    {
        _mu.lock();
        ++lockDepth;
    }
    void unlock() override
    {
        --lockDepth;
        _mu.unlock();
    }
    K getSessionId() override;

private:
    std::recursive_mutex _mu;
    int _nextId = 0;
};

template <>
int ManualStore<int>::getSessionId()
{
    idAskedLocked = idAskedLocked || lockDepth > 0;
    return ++_nextId;
}

template <>
WXNString ManualStore<WXNString>::getSessionId()
{
    idAskedLocked = idAskedLocked || lockDepth > 0;
    return WXNString(("S" + std::to_string(++_nextId)).c_str());
}

typedef ManualStore<WXNString> TextStore;
typedef TextStore::Base::Exception StoreError;

// Runs a script against a fresh store and answers its time-outs as
// "<tick>:<key>", space separated. Words: "a=5" adds a with 5 ticks, "a~3"
// resets a to 3, "-a" removes a, "T" ticks once, "T*" ticks until no timed
// session is left (at most 100 times).
std::string runScript(const std::string& script)
{
    Journal journal;
    TextStore store(journal);
    std::istringstream words(script);
    std::string word;
    int ticks = 0;
    std::string out;
    auto tickOnce = [&]() {
        size_t left = store.tick();
        ++ticks;
        for (const std::string& line : journal.take()) {
            if (line.compare(0, 8, "timeout:") != 0)
                continue;
            std::string key = line.substr(8, line.find(':', 8) - 8);
            out += (out.empty() ? "" : " ") + std::to_string(ticks) + ":" + key;
        }
        EXPECT_EQ(left, store.getDeltaListCount()) << script;
        return left;
    };
    while (words >> word) {
        size_t eq = word.find('=');
        size_t tilde = word.find('~');
        if (word == "T") {
            tickOnce();
        } else if (word == "T*") {
            for (int i = 0; i < 100 && tickOnce() != 0; ++i) {
            }
        } else if (word[0] == '-') {
            EXPECT_TRUE(store.remove(word.substr(1).c_str())) << script;
        } else if (eq != std::string::npos) {
            store.add(word.substr(0, eq).c_str(), payload(1), std::stoul(word.substr(eq + 1)));
        } else if (tilde != std::string::npos) {
            store.resetTimeout(word.substr(0, tilde).c_str(), std::stoul(word.substr(tilde + 1)));
        } else {
            ADD_FAILURE() << "bad script word " << word;
        }
        journal.take();
    }
    return out;
}

}  // namespace

TEST(SessionManager, SessionsExpireAtTheirMomentWhateverElseChanges)
{
    struct {
        const char* script;
        const char* expired;
    } cases[] = {
        {"a=1 T", "1:a"},
        {"a=5 b=3 c=8 d=3 e=1 T*", "1:e 3:d 3:b 5:a 8:c"},
        // Equal moments: the one added last is reported first, also when
        // they were added at different ticks.
        {"a=2 b=2 c=2 T*", "2:c 2:b 2:a"},
        {"a=3 T b=2 c=2 T*", "3:c 3:b 3:a"},
        // Removing or resetting one session leaves the others' moments.
        {"a=2 b=4 c=6 -b T*", "2:a 6:c"},
        {"a=2 b=4 c=6 T -a T*", "4:b 6:c"},
        {"a=2 b=2 -b T*", "2:a"},
        {"a=2 b=4 c=6 b~7 T*", "2:a 6:c 7:b"},
        {"a=3 b=3 c=3 b~1 T*", "1:b 3:c 3:a"},
        {"a=5 T T a~5 T*", "7:a"},
        // 0 ticks: permanent, never in the list.
        {"a=2 b=3 a~0 T*", "3:b"},
        {"p=0 a=1 T* T T", "1:a"},
        {"p=0 p~2 T*", "2:p"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expired, runScript(c.script)) << c.script;
}

TEST(SessionManager, TickAnswersTheTimedSessionsLeft)
{
    Journal journal;
    TextStore store(journal);
    EXPECT_EQ(0u, store.tick()) << "empty store";
    store.add("p", payload(1), 0);
    EXPECT_EQ(0u, store.tick()) << "only a permanent session";
    store.add("a", payload(2), 1);
    store.add("b", payload(3), 2);
    EXPECT_EQ(2u, store.getDeltaListCount());
    EXPECT_EQ(1u, store.tick());
    EXPECT_EQ(0u, store.tick());
    EXPECT_EQ(1, store.get("p")->value) << "the permanent session stays";
    for (int i = 0; i < 50; ++i)
        store.tick();
    EXPECT_EQ(1, store.get("p")->value);
}

TEST(SessionManager, HooksGetTheirPayloadKeyAndDeltaTicks)
{
    Tracked::live() = 0;
    Journal journal;
    {
        TextStore store(journal);
        store.add("a", payload(10), 5);
        store.add("b", payload(20), 8);  // 3 ticks after a
        store.add("c", payload(30), 2);  // new head
        store.add("p", payload(40), 0);
        EXPECT_EQ((std::vector<std::string>{"add:a:5:10", "add:b:3:20", "add:c:2:30",
                                            "add:p:0:40"}),
                  journal.take());

        EXPECT_TRUE(store.remove("a"));
        EXPECT_FALSE(store.remove("a")) << "already gone";
        EXPECT_FALSE(store.remove("nobody"));
        store.resetTimeout("b", 4);
        EXPECT_EQ(20, store.get("b")->value);
        EXPECT_EQ((std::vector<std::string>{"remove:a:10"}), journal.take())
            << "reset and get call no hook";

        store.tick();
        store.tick();
        EXPECT_EQ((std::vector<std::string>{"timeout:c:30"}), journal.take());
        EXPECT_EQ(2, Tracked::live()) << "expired and removed payloads are let go";
    }
    EXPECT_TRUE(journal.take().empty()) << "destruction calls no hook";
    EXPECT_EQ(0, Tracked::live()) << "destruction lets go of every payload";
}

TEST(SessionManager, MissingAndDuplicateKeysAreErrors)
{
    Journal journal;
    TextStore store(journal);
    store.add("a", payload(1), 2);
    journal.take();

    try {
        store.add("a", payload(2), 7);
        FAIL() << "duplicate add";
    } catch (const StoreError& e) {
        EXPECT_EQ(StoreError::SESSIONID_EXISTS, e.getCode());
        EXPECT_STREQ("", e.getFile());
        EXPECT_EQ(0u, e.getLine());
    }
    EXPECT_TRUE(journal.take().empty()) << "a refused add calls no hook";
    EXPECT_EQ(1, store.get("a")->value) << "the store is unchanged";
    EXPECT_EQ(1u, store.getDeltaListCount());

    struct {
        const char* what;
        std::function<void()> call;
    } missing[] = {
        {"get", [&] { store.get("zz"); }},
        {"resetTimeout", [&] { store.resetTimeout("zz", 3); }},
    };
    for (const auto& m : missing) {
        try {
            m.call();
            ADD_FAILURE() << m.what << " of a missing key";
        } catch (const StoreError& e) {
            EXPECT_EQ(StoreError::NOT_FOUND, e.getCode()) << m.what;
        }
    }

    // get leaves the time-out alone; once expired the session is not found.
    store.tick();
    EXPECT_EQ(1, store.get("a")->value);
    store.tick();
    try {
        store.get("a");
        FAIL() << "get after expiry";
    } catch (const StoreError& e) {
        EXPECT_EQ(StoreError::NOT_FOUND, e.getCode());
    }
}

TEST(SessionManager, TextKeysIgnoreLetterCase)
{
    Journal journal;
    TextStore store(journal);
    store.add("Session-AbC", payload(7), 3);
    EXPECT_EQ(7, store.get("session-abc")->value);
    store.resetTimeout("SESSION-ABC", 1);
    EXPECT_THROW(store.add("sEsSiOn-aBc", payload(8), 3), StoreError);
    EXPECT_TRUE(store.remove("session-ABC"));
    EXPECT_EQ(0u, store.getDeltaListCount());
}

TEST(SessionManager, GeneratedKeysAreAskedForOutsideTheLock)
{
    Journal journal;
    ManualStore<int> store(journal);
    int first = store.add(payload(1), 2);
    int second = store.add(payload(2), 0);
    EXPECT_NE(first, second);
    EXPECT_EQ(1, store.get(first)->value);
    EXPECT_EQ(2, store.get(second)->value);
    EXPECT_FALSE(store.idAskedLocked);
    EXPECT_EQ(5, store.add(5, payload(3), 1)) << "a chosen key is returned";
    store.tick();
    EXPECT_EQ((std::vector<std::string>{"add:1:2:1", "add:2:0:2", "add:5:1:3", "timeout:5:3"}),
              journal.take());
}

TEST(SessionManager, TimeoutHookMayChangeTheStore)
{
    Journal journal;
    TextStore store(journal);
    // x expires first (added last); its hook removes y, due in the same
    // tick, and adds z for the next one.
    store.onTimeout = [](TextStore& s, const WXNString& key) {
        if (keyText(key) != "x")
            return;
        EXPECT_TRUE(s.remove("y"));
        s.add("z", payload(3), 1);
    };
    store.add("y", payload(1), 2);
    store.add("x", payload(2), 2);
    journal.take();
    store.tick();
    EXPECT_EQ(1u, store.tick());
    EXPECT_EQ((std::vector<std::string>{"timeout:x:2", "remove:y:1", "add:z:1:3"}),
              journal.take());
    EXPECT_EQ(0u, store.tick());
    EXPECT_EQ((std::vector<std::string>{"timeout:z:3"}), journal.take());
}
