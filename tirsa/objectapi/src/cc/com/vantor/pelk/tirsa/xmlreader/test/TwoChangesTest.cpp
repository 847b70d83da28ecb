// Two changes of one session at once, on two threads, step by step: the
// first makes its change and is held there; the second is asked for
// meanwhile, and to end before the first fails or after; then the first
// fails, by its code or by its write, and the second ends. The session
// takes them one at a time, so what the first did is gone and what the
// second did stays, in memory and after a restart, exactly as if the second
// had run alone, and the second answers no failure of the first's.
#include <condition_variable>
#include <functional>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

#include "CallStores.h"
#include "VolumeTestSupport.h"
#include "support/LogCapture.h"

namespace {

using namespace volumetest;

const Settings PERSISTENT = {{"persist_to_disk", "yes"}};
const std::string SHARED = "shared list";

// The moments the threads wait for.
enum Step { FIRST_CHANGED, SECOND_CHANGED, SECOND_ENDED, FIRST_MAY_END, FIRST_ENDED };

class Steps {
public:
    void reach(Step step)
    {
        {
            const std::lock_guard<std::mutex> hold(lock);
            reached.insert(step);
        }
        changed.notify_all();
    }
    bool has(Step step)
    {
        const std::lock_guard<std::mutex> hold(lock);
        return reached.count(step) != 0;
    }
    bool await(Step step)
    {
        std::unique_lock<std::mutex> hold(lock);
        return changed.wait_for(hold, std::chrono::seconds(60), [&] { return reached.count(step) != 0; });
    }

private:
    std::mutex lock;
    std::condition_variable changed;
    std::set<Step> reached;
};

// Everything of the session a change may touch, with the group's name.
std::string stateOf(Array& array)
{
    return array.state() + "group " + text(array.at(GROUP), "ElementName") + "\n";
}

void putFirst(Array& array, xr::CallStores& change, const std::string& member)
{
    ASSERT_TRUE(array.at(member)) << member;
    array->InsertTostrVecRefMap(change, SHARED, array.at(member));
}

struct Case {
    const char* what;
    std::function<void(Array&, xr::CallStores&)> first;
    std::function<void(Array&, xr::CallStores&)> second;
    // The first fails at its write (its journal then full), else its code
    // raises.
    bool firstWriteFails;
    // Asked to end before the first fails, else after.
    bool secondEndsFirst;
};

const Case CASES[] = {
    {"a record of the first waits to be written while the second is stored",
     [](Array& a, xr::CallStores& change) {
         Array::set(change, a.at(GROUP), "ElementName", "first's name");
         a->cacheInstance(change, a.at(GROUP), true, 1);
         a->flushCachedInstances(change);
     },
     [](Array& a, xr::CallStores& change) { a->AddInstanceRefToJobVolRefMap(change, "second's entry",
        "second's value"); },
     false, true},
    {"both put a member first in one list",
     [](Array& a, xr::CallStores& change) { putFirst(a, change, THIN_POOL); },
     [](Array& a, xr::CallStores& change) { putFirst(a, change, GROUP); }, false, true},
    {"the first's write fails before the second ends",
     [](Array& a, xr::CallStores& change) {
         a->AddInstanceRefToJobVolRefMap(change, "first's entry", "first's value");
         Array::set(change, a.at(GROUP), "ElementName", "first's name");
         a->cacheInstance(change, a.at(GROUP), true, 1);
     },
     [](Array& a, xr::CallStores& change) { putFirst(a, change, THIN_POOL); }, true, false},
};

xr::Session& sessionOf(Array& array)
{
    return *array.operator->();
}

// The session of the id over the folder, with the shared list made and
// stored.
std::unique_ptr<Array> arrayIn(const std::string& dir, const std::string& id)
{
    std::unique_ptr<Array> array(new Array(PERSISTENT, "volumes_prg.xml", id, dir));
    if ((*array)->getStrVecRefMap(SHARED).empty()) {
        xr::CallStores change(sessionOf(*array));
        (*array)->AddTostrVecRefMap(change, SHARED, {array->at(CORV_POOL)});
        change.commit();
    }
    return array;
}

TEST(TwoChanges, TheFirstsFailureLeavesTheSecondAsIfItRanAlone)
{
    int n = 0;
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.what);
        const std::string id = "twochanges:" + std::to_string(++n);
        bexltest::TempDir files, alone;
        const std::string journal = files.path() + "/xmlReaderSession.twochanges_" + std::to_string(n) +
                                    ".InstCache.db.journal";
        std::string inMemory, expectedInMemory, secondFailure = "not ended";
        bool firstFailed = false;
        {
            std::unique_ptr<Array> array = arrayIn(files.path(), id);
            tirsatest::LogCapture log;
            Steps steps;
            std::thread first([&] {
                try {
                    xr::CallStores change(sessionOf(*array));
                    c.first(*array, change);
                    steps.reach(FIRST_CHANGED);
                    steps.await(FIRST_MAY_END);
                    if (!c.firstWriteFails)
                        throw std::runtime_error("the first's code fails");
                    // Its journal full for its write alone.
                    const std::string kept = journal + ".kept";
                    const bool moved = std::rename(journal.c_str(), kept.c_str()) == 0 &&
                                       ::symlink("/dev/full", journal.c_str()) == 0;
                    try {
                        change.commit();
                    } catch (const api::Exception&) {
                        firstFailed = moved;
                    }
                    ::unlink(journal.c_str());
                    std::rename(kept.c_str(), journal.c_str());
                } catch (const std::runtime_error&) {
                    firstFailed = true;
                }
                steps.reach(FIRST_ENDED);
            });
            ASSERT_TRUE(steps.await(FIRST_CHANGED));
            std::thread second([&] {
                try {
                    xr::CallStores change(sessionOf(*array));
                    c.second(*array, change);
                    steps.reach(SECOND_CHANGED);
                    if (!c.secondEndsFirst)
                        steps.await(FIRST_ENDED);
                    change.commit();
                    secondFailure.clear();
                } catch (const api::Exception& e) {
                    secondFailure = e.detail();
                }
                steps.reach(SECOND_ENDED);
            });
            // The second goes as far as it is asked to, or waits for the
            // first to end.
            const Step asked = c.secondEndsFirst ? SECOND_ENDED : SECOND_CHANGED;
            std::string lines;
            for (const auto start = std::chrono::steady_clock::now();
                 !steps.has(asked) && lines.find("DEBUG : a change of " + id + " waits") == std::string::npos &&
                 std::chrono::steady_clock::now() - start < std::chrono::seconds(60);)
                lines += log.fresh();
            steps.reach(FIRST_MAY_END);
            first.join();
            second.join();
            EXPECT_TRUE(firstFailed);
            EXPECT_EQ("", secondFailure);
            inMemory = stateOf(*array);
        }
        std::string expectedAfter;
        {
            // The second alone, in a session of its own over the same start.
            std::unique_ptr<Array> array = arrayIn(alone.path(), id);
            {
                xr::CallStores change(sessionOf(*array));
                c.second(*array, change);
                change.commit();
            }
            expectedInMemory = stateOf(*array);
        }
        EXPECT_EQ(expectedInMemory, inMemory) << "in memory";
        {
            std::unique_ptr<Array> again = arrayIn(alone.path(), id);
            expectedAfter = stateOf(*again);
        }
        std::unique_ptr<Array> again = arrayIn(files.path(), id);
        EXPECT_EQ(expectedAfter, stateOf(*again)) << "after a restart";
    }
}

}  // namespace
