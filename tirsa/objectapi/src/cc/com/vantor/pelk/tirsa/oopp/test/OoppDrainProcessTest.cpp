// Indications between the test process and a real QUMO_oopp host: the
// item provider runs in the host, a second item provider here. One world
// for the program: the object layer's start-up runs once per process.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <future>
#include <set>
#include <string>
#include <vector>

#include "OoppProcessHarness.h"
#include "com/vantor/pelk/bexl/sys/System.h"
#include "com/vantor/pelk/tirsa/api/CIM_Indication.h"
#include "com/vantor/pelk/tirsa/api/CIM_IndicationSubscription.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/MethodDef.h"
#include "com/vantor/pelk/tirsa/api/Parameter.h"
#include "com/vantor/pelk/tirsa/api/ParameterDef.h"
#include "com/vantor/pelk/tirsa/api/ParameterSet.h"
#include "com/vantor/pelk/tirsa/api/Property.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/base/AssociationOps.h"
#include "com/vantor/pelk/tirsa/api/ind/IndicationFactory.h"
#include "com/vantor/pelk/tirsa/api/ind/Operations.h"

namespace {

namespace api = com::vantor::pelk::tirsa::api;
namespace ind = com::vantor::pelk::tirsa::api::ind;
namespace mem = com::vantor::pelk::bexl::mem;
namespace proc = oopptest::process;
using api::Type;
using api::Value;

// The host's drain cycle: the host's waits are never shortened.
const unsigned HOST_CYCLE_MS = 2000;

struct World {
    World() : harness(spec()) {}
    static proc::Spec spec()
    {
        proc::Spec s;
        s.instance = "dw";
        s.provider = "items";
        s.host = "drainhost";
        s.count = 1;
        s.outgoing = true;
        s.local = {"here"};
        return s;
    }
    proc::Harness harness;
    api::SessionRef remote;
    api::SessionRef local;
};

World* world = nullptr;

class WorldEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        world = new World;
        world->remote = world->harness.open();
        world->local = world->harness.openLocal("here");
        proc::Harness::startup();
    }
    void TearDown() override
    {
        world->remote.clear();
        world->local.clear();
        proc::Harness::finalStop();
        delete world;
        world = nullptr;
    }
};
::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new WorldEnvironment);

// What the subscribers of one session were handed: identifiers and
// instance names, in order.
class Recorder : public ind::IndicationReceiver {
public:
    using ind::IndicationReceiver::receive;
    void receive(const mem::ConstRcoRef<api::CIM_Indication>& indication,
                 const mem::RcoRef<api::CIM_IndicationSubscription>&) override
    {
        const api::Instance& inst = *indication;
        std::unique_lock<std::mutex> hold(lock);
        ++held;
        changed.notify_all();
        changed.wait(hold, [this] { return open; });
        --held;
        ids.push_back(indication->getIndicationIdentifier());
        names.push_back(inst.instanceName());
        changed.notify_all();
    }
    // Each as the single form has it, the call's size noted.
    void receiveAll(const ind::ConstInstanceVector& indications, const api::InstanceRef& subscription) override
    {
        {
            std::lock_guard<std::mutex> hold(lock);
            calls.push_back(indications.size());
        }
        ind::IndicationReceiver::receiveAll(indications, subscription);
    }
    std::vector<std::size_t> callSizes()
    {
        std::lock_guard<std::mutex> hold(lock);
        return calls;
    }
    std::vector<std::string> all()
    {
        std::lock_guard<std::mutex> hold(lock);
        return ids;
    }
    std::string nameOf(std::size_t i)
    {
        std::lock_guard<std::mutex> hold(lock);
        return i < names.size() ? names[i] : std::string();
    }
    // Waits up to ms for count identifiers; all there are then.
    std::vector<std::string> await(std::size_t count, unsigned ms)
    {
        std::unique_lock<std::mutex> hold(lock);
        changed.wait_for(hold, std::chrono::milliseconds(ms), [&] { return ids.size() >= count; });
        return ids;
    }

    // A closed recorder holds every delivering thread until it opens.
    void gate(bool opened)
    {
        std::lock_guard<std::mutex> hold(lock);
        open = opened;
        changed.notify_all();
    }
    // Waits up to ms until a delivering thread is held.
    bool holding(unsigned ms)
    {
        std::unique_lock<std::mutex> hold(lock);
        return changed.wait_for(hold, std::chrono::milliseconds(ms), [this] { return held != 0; });
    }

private:
    std::mutex lock;
    std::condition_variable changed;
    bool open = true;
    std::size_t held = 0;
    std::vector<std::string> ids;
    std::vector<std::string> names;
    std::vector<std::size_t> calls;
};

// A recorder subscribed to every indication of the session while it lives.
class Listening {
public:
    explicit Listening(const api::SessionRef& session, const std::string& name) : recorder(new Recorder)
    {
        ind::IndicationFactoryRef factory = ind::getIndicationFactory(session);
        api::InstanceRef filter = factory->createFilter(name, "SELECT * FROM CIM_Indication", "DMTF:CQL", false);
        sub = factory->createSubscription(
            filter, factory->createListenerDestination(name, ind::IndicationReceiverRef(recorder.get())));
        ind::Operations::setSubscriptionState(sub, 2);
    }
    ~Listening() { ind::Operations::setSubscriptionState(sub, 4); }

    mem::RcoRef<Recorder> recorder;

private:
    api::InstanceRef sub;
};

api::InstanceRef hostItem()
{
    const api::ClassDef& item = world->remote->getClass(std::string(oopptest::items::NAMESPACE) + ":"
                                                        + oopptest::items::ITEM);
    api::Session::InstanceIteratorRef all = world->remote->getInstances(item, api::PropertySet());
    return all->hasNext() ? all->next() : api::InstanceRef();
}

// Has item0 of the host's provider raise count alerts named lead-1 ...,
// batch at a time when given.
void raiseInHost(unsigned count, const std::string& lead, unsigned batch = 0)
{
    const api::InstanceRef target = hostItem();
    ASSERT_TRUE(target);
    const api::MethodDef& method = target->getClass().getMethod("RaiseAlert", false);
    api::ParameterSet params;
    params.add(api::Parameter(method.getParameter("Count"), Value(count, Type::TYPE_UINT32)));
    params.add(api::Parameter(method.getParameter("Identifier"), Value(lead, Type::TYPE_STRING)));
    params.add(api::Parameter(method.getParameter("Batch"), Value(batch, Type::TYPE_UINT32)));
    EXPECT_EQ(std::to_string(count), target->invokeMethod("RaiseAlert", params).toString());
}

std::vector<std::string> numbered(const std::string& lead, unsigned from, unsigned to)
{
    std::vector<std::string> out;
    for (unsigned i = from; i <= to; ++i)
        out.push_back(lead + "-" + std::to_string(i));
    return out;
}

// The parts after `text` of the host log's lines that hold it.
std::vector<std::string> hostLines(const std::string& text)
{
    std::vector<std::string> out;
    for (const std::string& line : proc::lines(world->harness.hostLog())) {
        const std::string::size_type at = line.find(text);
        if (at != std::string::npos)
            out.push_back(line.substr(at + text.size()));
    }
    return out;
}

int64_t now()
{
    return com::vantor::pelk::bexl::sys::System::timeMillis();
}

TEST(OoppDrainProcess, AnAlertOfTheHostReachesASubscriberHereOnceWithinACycle)
{
    Listening here(world->remote, "fromHost");
    const int64_t raised = now();
    raiseInHost(1, "single");
    EXPECT_EQ(numbered("single", 1, 1), here.recorder->await(1, 10 * HOST_CYCLE_MS));
    // One cycle of the host, and the way here.
    EXPECT_LE(now() - raised, HOST_CYCLE_MS + 1500);
    // Nothing more comes in the next cycles.
    com::vantor::pelk::bexl::sys::System::sleep(HOST_CYCLE_MS + 500);
    EXPECT_EQ(numbered("single", 1, 1), here.recorder->all());
}

// The host raises it in its session of the provider (the proxy through
// which it reaches this process), which its drain does not watch: nothing
// comes back, and this side's drain would drop it as its echo.
TEST(OoppDrainProcess, AnIndicationOfThisProcessReachesTheHostOnceAndDoesNotComeBack)
{
    Listening here(world->local, "fromHere");
    ind::IndicationFactoryRef factory = ind::getIndicationFactory(world->local);
    const api::ClassDef& cls = factory->createAlert(api::PropertySet())->getClass();
    api::PropertySet props;
    props.add(api::Property(cls.getProperty("IndicationIdentifier", false), Value("local-1", Type::TYPE_STRING)));
    api::InstanceRef alert = factory->createAlert(props);
    const std::string name = alert->instanceName();
    dynamic_cast<api::base::IndicationOps&>(*alert).send();
    const std::string repeating = "repeating indications from provider [here]: ";
    ASSERT_TRUE(proc::waitUntil([&] { return !hostLines(repeating).empty(); }, 10 * HOST_CYCLE_MS))
        << world->harness.hostLog();
    com::vantor::pelk::bexl::sys::System::sleep(HOST_CYCLE_MS + 500);
    EXPECT_EQ(std::vector<std::string>{"1"}, hostLines(repeating));
    EXPECT_EQ(1u, proc::count(world->harness.hostLog(), "sending indication:\n\t" + name + "\n"));
    EXPECT_EQ(std::vector<std::string>{}, hostLines("sending indications for provider [here]"));
    EXPECT_EQ(1u, proc::count(proc::Harness::testLog(), "sending indications for provider [here]: 1\n"));
    // Raised here once, and nothing came back.
    EXPECT_EQ(std::vector<std::string>{"local-1"}, here.recorder->all());
}

TEST(OoppDrainProcess, ABurstOfTwelveHundredInOneCycleDeliversTheFirstThousandAndOne)
{
    Listening here(world->remote, "burst");
    // Just after a cycle of the host sent the first, the burst has the
    // whole next cycle.
    raiseInHost(1, "sync");
    ASSERT_EQ(numbered("sync", 1, 1), here.recorder->await(1, 10 * HOST_CYCLE_MS));
    const std::string sending = "sending indications for provider [items]: ";
    const std::string overflow = "dropping indication [session indication buffer overflow]: ";
    const std::size_t before = hostLines(sending).size();
    raiseInHost(1200, "burst");
    // A slow machine may spread the raising over more than one cycle; then
    // every cycle's batch holds at most the limit, and batches of two
    // cycles may arrive in either order.
    std::vector<unsigned> batches;
    std::size_t sent = 0;
    const auto settled = [&] {
        const std::vector<std::string> all = hostLines(sending);
        batches.clear();
        sent = 0;
        for (std::size_t i = before; i < all.size(); ++i) {
            batches.push_back(static_cast<unsigned>(std::stoul(all[i])));
            sent += batches.back();
        }
        return sent + hostLines(overflow).size() == 1200 && here.recorder->all().size() == 1 + sent;
    };
    ASSERT_TRUE(proc::waitUntil(settled, 10 * HOST_CYCLE_MS)) << world->harness.hostLog();
    com::vantor::pelk::bexl::sys::System::sleep(HOST_CYCLE_MS + 500);
    ASSERT_TRUE(settled());
    for (unsigned size : batches)
        EXPECT_LE(size, 1001u);
    if (batches.size() == 1) {
        EXPECT_EQ(1001u, batches.front());
    }
    // Each raised one either delivered once or dropped by the host with one
    // warning, the warnings in the order raised. In one cycle the first ones
    // raised are delivered; spread over two, what overflowed the first
    // cycle's buffer is dropped and the second cycle's are delivered.
    std::vector<std::string> got = here.recorder->all();
    ASSERT_FALSE(got.empty());
    EXPECT_EQ("sync-1", got.front());
    got.erase(got.begin());
    const auto number = [](const std::string& id) { return std::stoul(id.substr(id.rfind('-') + 1)); };
    std::sort(got.begin(), got.end(),
              [&](const std::string& a, const std::string& b) { return number(a) < number(b); });
    const std::string first = here.recorder->nameOf(1);
    const std::string lead = first.substr(0, first.find("burst-"));
    const std::vector<std::string> warned = hostLines(overflow);
    std::set<unsigned long> dropped;
    for (const std::string& line : warned) {
        ASSERT_EQ(0u, line.find(lead + "burst-")) << line;
        dropped.insert(number(line));
    }
    std::vector<std::string> delivered, warnings;
    for (unsigned i = 1; i <= 1200; ++i) {
        const std::string id = "burst-" + std::to_string(i);
        if (dropped.count(i) == 0)
            delivered.push_back(id);
        else
            warnings.push_back(lead + id);
    }
    EXPECT_EQ(delivered, got);
    EXPECT_EQ(warnings, warned);
    if (batches.size() == 1) {
        EXPECT_EQ(numbered("burst", 1, 1001), got);
    }
}

// What the host raises together arrives here together: one request, and
// one call of the subscriber's, per bound of a request.
TEST(OoppDrainProcess, WhatTheHostRaisesTogetherArrivesTogetherInRequestsOfTheBound)
{
    Listening here(world->remote, "together");
    raiseInHost(2500, "together", 2500);
    EXPECT_EQ(numbered("together", 1, 2500), here.recorder->await(2500, 10 * HOST_CYCLE_MS));
    EXPECT_EQ((std::vector<std::size_t>{1001, 1001, 498}), here.recorder->callSizes());
}

// A stop's step before indications are disabled, across the processes: the
// host's session ends its own thread (the batch on its way finished) and
// what it raised is here before the call returns.
TEST(OoppDrainProcess, StoppingTheHostsBackgroundWorkBringsAllItRaisedHereFirst)
{
    Listening here(world->remote, "background");
    const api::InstanceRef target = hostItem();
    ASSERT_TRUE(target);
    const api::MethodDef& method = target->getClass().getMethod("RaiseInBackground", false);
    api::ParameterSet params;
    params.add(api::Parameter(method.getParameter("Batch"), Value(10u, Type::TYPE_UINT32)));
    params.add(api::Parameter(method.getParameter("Identifier"), Value(std::string("bg"), Type::TYPE_STRING)));
    params.add(api::Parameter(method.getParameter("Milliseconds"), Value(5u, Type::TYPE_UINT32)));
    target->invokeMethod("RaiseInBackground", params);
    ASSERT_GE(here.recorder->await(30, 10 * HOST_CYCLE_MS).size(), 30u);
    world->remote->stopBackgroundWork();
    const std::vector<std::string> got = here.recorder->all();
    long raised = -1;
    for (const std::string& line : world->harness.pidLines())
        if (line.compare(0, 7, "raised ") == 0)
            raised = std::stol(line.substr(7));
    ASSERT_GE(raised, 30);
    EXPECT_EQ(numbered("bg", 1, static_cast<unsigned>(raised)), got);
    // The host still answers.
    raiseInHost(1, "after");
    EXPECT_EQ(static_cast<std::size_t>(raised) + 1, here.recorder->await(raised + 1, 10 * HOST_CYCLE_MS).size());
}

// What was seen while this process held the host's delivery to the
// recorder: the raising call's first indication held here, another
// request answered meanwhile (and the item it read), and the raising call
// not answered then.
struct WhileHeld {
    bool held = false;
    bool readAnswered = false;
    bool raiseHeld = false;
    std::string read;
};

// Starts the raising call (raise gives its future) with the recorder's
// gate closed, and opens it once seen is filled in.
template <typename Raise>
auto holdingDelivery(Recorder& recorder, Raise raise, WhileHeld& seen) -> decltype(raise())
{
    recorder.gate(false);
    struct Reopen {
        Recorder& r;
        ~Reopen() { r.gate(true); }
    } reopen{recorder};
    auto raised = raise();
    seen.held = recorder.holding(10 * HOST_CYCLE_MS);
    if (!seen.held)
        return raised;
    std::future<std::string> read = std::async(std::launch::async, [] {
        const api::InstanceRef item = hostItem();
        return item ? item->instanceName() : std::string();
    });
    seen.readAnswered = read.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    seen.raiseHeld = raised.wait_for(std::chrono::seconds(0)) != std::future_status::ready;
    recorder.gate(true);
    seen.read = read.get();
    return raised;
}

// What the host's drain still has to send holds back only the answer of the
// request that raised it: while this process holds the host's delivery,
// another request is answered and the raising call is not; let go, the
// held indications come and the raising call is answered.
TEST(OoppDrainProcess, AnAnswerWaitsOnlyForWhatItsOwnRequestRaised)
{
    Listening here(world->remote, "behind");
    WhileHeld seen;
    std::future<void> raised = holdingDelivery(
        *here.recorder, [] { return std::async(std::launch::async, [] { raiseInHost(2500, "behind", 2500); }); },
        seen);
    ASSERT_TRUE(seen.held);
    EXPECT_TRUE(seen.readAnswered);
    // The raising call is answered only once the server has what it raised.
    EXPECT_TRUE(seen.raiseHeld);
    raised.get();
    EXPECT_NE("", seen.read);
    EXPECT_EQ(numbered("behind", 1, 2500), here.recorder->await(2500, 10 * HOST_CYCLE_MS));
}

// What a request's provider hands on from a thread of its own holds the
// answer as what the request's thread raises does, whether that thread
// takes the request with it or hands the alerts over with a hand-off that
// carries the request's share (as the simulated array's outbox does):
// while this process holds the host's delivery the call is not answered
// though another request is; let go, the alerts come, then the answer.
TEST(OoppDrainProcess, AnAnswerWaitsForWhatItsRequestRaisedOnAnotherThread)
{
    for (const unsigned carried : {0u, 1u}) {
        SCOPED_TRACE(carried == 0 ? "the thread takes the request" : "a hand-off carries the request's share");
        const std::string lead = "aside" + std::to_string(carried);
        Listening here(world->remote, lead);
        const auto raise = [&here, &lead, carried] {
            return std::async(std::launch::async, [&here, &lead, carried] {
                const api::InstanceRef target = hostItem();
                if (!target)
                    return std::vector<std::string>{"no item"};
                const api::MethodDef& method = target->getClass().getMethod("RaiseAlertAside", false);
                api::ParameterSet params;
                params.add(api::Parameter(method.getParameter("Count"), Value(3u, Type::TYPE_UINT32)));
                params.add(api::Parameter(method.getParameter("Identifier"), Value(lead, Type::TYPE_STRING)));
                params.add(api::Parameter(method.getParameter("Carried"), Value(carried, Type::TYPE_UINT32)));
                const std::string count = target->invokeMethod("RaiseAlertAside", params).toString();
                // What was here as the answer came.
                std::vector<std::string> got = here.recorder->all();
                got.insert(got.begin(), count);
                return got;
            });
        };
        WhileHeld seen;
        std::future<std::vector<std::string>> raised = holdingDelivery(*here.recorder, raise, seen);
        ASSERT_TRUE(seen.held);
        EXPECT_TRUE(seen.readAnswered);
        EXPECT_TRUE(seen.raiseHeld) << "answered while this process held what it raised";
        EXPECT_NE("", seen.read);
        EXPECT_EQ((std::vector<std::string>{"3", lead + "-1", lead + "-2", lead + "-3"}), raised.get());
    }
}

// A request that raised one alert is answered once this process has it,
// and waits for nothing another thread of the host raises beside it, for
// as long as that one goes on raising.
TEST(OoppDrainProcess, AnAnswerWaitsNotForAnotherThreadThatKeepsRaising)
{
    Listening here(world->remote, "beside");
    const api::InstanceRef target = hostItem();
    ASSERT_TRUE(target);
    const api::MethodDef& method = target->getClass().getMethod("RaiseInBackground", false);
    api::ParameterSet params;
    params.add(api::Parameter(method.getParameter("Batch"), Value(10u, Type::TYPE_UINT32)));
    params.add(api::Parameter(method.getParameter("Identifier"), Value(std::string("beside"), Type::TYPE_STRING)));
    params.add(api::Parameter(method.getParameter("Milliseconds"), Value(0u, Type::TYPE_UINT32)));
    target->invokeMethod("RaiseInBackground", params);
    const bool flowing = here.recorder->await(200, 10 * HOST_CYCLE_MS).size() >= 200;
    bool answered = false;
    std::vector<std::string> got;
    if (flowing) {
        std::future<void> own = std::async(std::launch::async, [] { raiseInHost(1, "own"); });
        answered = own.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
        got = here.recorder->all();
        // The other thread stops: a held answer comes then.
        world->remote->stopBackgroundWork();
        own.get();
    } else {
        world->remote->stopBackgroundWork();
    }
    ASSERT_TRUE(flowing) << "the other thread's alerts did not come";
    EXPECT_TRUE(answered) << "the answer waited for another thread's raising";
    EXPECT_NE(got.end(), std::find(got.begin(), got.end(), "own-1")) << "answered before this process had it";
}

// The server's enable of indications reaches the host's session of the
// provider, which then raises what it kept.
TEST(OoppDrainProcess, ResumingIndicationsTellsTheHostsSession)
{
    const auto resumed = [] {
        const std::vector<std::string> all = world->harness.pidLines();
        return static_cast<std::size_t>(std::count(all.begin(), all.end(), "resumed"));
    };
    const std::size_t before = resumed();
    world->remote->resumeIndications();
    EXPECT_EQ(before + 1, resumed());
}

}  // namespace
