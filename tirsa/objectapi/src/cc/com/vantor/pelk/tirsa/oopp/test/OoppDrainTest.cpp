// The indication drain against real sessions of the in-process test
// provider: what it subscribes, what it buffers and drops, how it raises a
// peer's batch and drops the echo, how it forgets identifiers, and what
// close leaves. Every test uses sessions of its own.
#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <condition_variable>
#include <chrono>
#include <functional>
#include <future>
#include <mutex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <thread>
#include <vector>

#include "OoppTestProvider.h"
#include "OoppTestSupport.h"
#include "com/vantor/pelk/bexl/log/LogTypes.h"
#include "com/vantor/pelk/bexl/sys/System.h"
#include "com/vantor/pelk/tirsa/api/CIM_Indication.h"
#include "com/vantor/pelk/tirsa/api/CIM_IndicationSubscription.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/Property.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/Session.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/base/AnyClassDefSession.h"
#include "com/vantor/pelk/tirsa/api/base/AssociationOps.h"
#include "com/vantor/pelk/tirsa/api/ind/HandOff.h"
#include "com/vantor/pelk/tirsa/api/ind/IndicationFactory.h"
#include "com/vantor/pelk/tirsa/api/ind/IndicationQueue.h"
#include "com/vantor/pelk/tirsa/api/ind/Operations.h"
#include "com/vantor/pelk/tirsa/oopp/IndicationDrain.h"
#include "com/vantor/pelk/tirsa/oopp/OOPPSession.h"
#include "com/vantor/pelk/tirsa/oopp/test/OoppTestHook.h"
#include "com/vantor/pelk/bexl/io/Properties.h"
#include "com/vantor/pelk/tirsa/oopp/ipc/tcp/ConnectionSecret.h"
#include "com/vantor/pelk/tirsa/oopp/HeldBytes.h"
#include "support/RequestedBytes.h"
#include "support/LogCapture.h"

namespace {

namespace api = com::vantor::pelk::tirsa::api;
namespace ind = com::vantor::pelk::tirsa::api::ind;
namespace oopp = com::vantor::pelk::tirsa::oopp;
namespace bl = com::vantor::pelk::bexl::log;
namespace mem = com::vantor::pelk::bexl::mem;
using api::Type;
using api::Value;

// Sessions of the test provider with their cache files in a directory of
// the test's own.
class Sessions {
public:
    Sessions()
    {
        char pattern[] = "/tmp/oopp-drain-XXXXXX";
        if (::mkdtemp(pattern) != nullptr)
            dir = pattern;
    }
    ~Sessions()
    {
        if (!dir.empty())
            std::system(("rm -rf '" + dir + "'").c_str());
    }
    api::SessionRef open(const std::string& instance, const std::string& provider) const
    {
        return api::Session::getSession(instance + ":" + provider,
                                        oopptest::providerSettings(instance, provider, dir, 0));
    }

    std::string dir;
};

// An alert of the session with the given identifier, and description
// when one is given.
api::InstanceRef alert(const api::SessionRef& session, const std::string& id, const std::string& description = "")
{
    ind::IndicationFactoryRef factory = ind::getIndicationFactory(session);
    const api::ClassDef& cls = factory->createAlert(api::PropertySet())->getClass();
    api::PropertySet props;
    props.add(api::Property(cls.getProperty("IndicationIdentifier", false), Value(id, Type::TYPE_STRING)));
    if (!description.empty())
        props.add(api::Property(cls.getProperty("Description", false), Value(description, Type::TYPE_STRING)));
    return factory->createAlert(props);
}

std::vector<api::InstanceRef> alerts(const api::SessionRef& session, const std::string& lead, unsigned count)
{
    std::vector<api::InstanceRef> out;
    for (unsigned i = 1; i <= count; ++i)
        out.push_back(alert(session, lead + std::to_string(i)));
    return out;
}

// An instance of the provider that is no indication.
api::InstanceRef aDisk(const api::SessionRef& session)
{
    api::Session::InstanceIteratorRef it = session->getInstances(oopptest::diskClass(), api::PropertySet());
    return it->next();
}

void raise(const api::InstanceRef& indication)
{
    dynamic_cast<api::base::IndicationOps&>(*indication).send();
}

uint32_t refs(const api::InstanceRef& inst)
{
    return inst->refCount(false);
}

std::string text(const api::Instance& inst, const char* name)
{
    const api::FoundProperty p = inst.findProperty(name);
    return p == nullptr ? "<absent>" : p->getValue().toString();
}

// The subscriptions the session delivers to, each as filter name, query,
// language and destination name.
std::vector<std::string> active(const api::SessionRef& session)
{
    std::vector<std::string> out;
    api::Session::InstanceIteratorRef it =
        session->getCachedInstances(ind::IndicationQueue::getSubscriptionClassDef(session), api::PropertySet());
    while (it->hasNext()) {
        api::InstanceRef sub = it->next();
        api::InstanceRef filter = sub->getProperty("Filter").getValue().getReference();
        api::InstanceRef handler = sub->getProperty("Handler").getValue().getReference();
        filter->assurePopulated();
        handler->assurePopulated();
        out.push_back(text(*filter, "Name") + "|" + text(*filter, "Query") + "|" + text(*filter, "QueryLanguage")
                      + "|" + text(*handler, "Name"));
    }
    std::sort(out.begin(), out.end());
    return out;
}

// What a receiver of a session was handed, by identifier, in order.
class Recorder : public ind::IndicationReceiver {
public:
    using ind::IndicationReceiver::receive;
    void receive(const mem::ConstRcoRef<api::CIM_Indication>& indication,
                 const mem::RcoRef<api::CIM_IndicationSubscription>&) override
    {
        std::unique_lock<std::mutex> hold(lock);
        ++held;
        changed.notify_all();
        changed.wait(hold, [this] { return open; });
        --held;
        ids.push_back(indication->getIndicationIdentifier());
        changed.notify_all();
    }
    // Refused, when told to, once received; the indications it is told to
    // drop dropped for good, the others received.
    void receiveAll(const ind::ConstInstanceVector& indications, const api::InstanceRef& subscription,
                    const mem::RcoRef<ind::HandOff>& handOff) override
    {
        ind::ConstInstanceVector kept;
        for (const api::ConstInstanceRef& indication : indications) {
            const std::string id = text(*indication, "IndicationIdentifier");
            bool drop = false;
            {
                std::lock_guard<std::mutex> hold(lock);
                drop = dropping.count(id) != 0;
            }
            if (drop && handOff)
                handOff->dropped(id, "the recorder drops it");
            else
                kept.push_back(indication);
        }
        if (!kept.empty())
            ind::IndicationReceiver::receiveAll(kept, subscription, handOff);
        std::lock_guard<std::mutex> hold(lock);
        if (refusing && handOff)
            handOff->retryLater("the listener refuses");
    }
    void refuse()
    {
        std::lock_guard<std::mutex> hold(lock);
        refusing = true;
    }
    void drop(const std::string& id)
    {
        std::lock_guard<std::mutex> hold(lock);
        dropping.insert(id);
    }
    std::vector<std::string> all()
    {
        std::lock_guard<std::mutex> hold(lock);
        return ids;
    }
    // Waits up to the seconds for count identifiers; all there are then.
    std::vector<std::string> await(std::size_t count, unsigned seconds = 30)
    {
        std::unique_lock<std::mutex> hold(lock);
        changed.wait_for(hold, std::chrono::seconds(seconds), [&] { return ids.size() >= count; });
        return ids;
    }
    // Waits up to 30 s until count delivering threads are held.
    bool holding(std::size_t count)
    {
        std::unique_lock<std::mutex> hold(lock);
        return changed.wait_for(hold, std::chrono::seconds(30), [&] { return held >= count; });
    }
    // A closed recorder holds every delivering thread until it opens.
    void gate(bool opened)
    {
        std::lock_guard<std::mutex> hold(lock);
        open = opened;
        changed.notify_all();
    }

private:
    std::mutex lock;
    std::condition_variable changed;
    bool open = true;
    bool refusing = false;
    std::set<std::string> dropping;
    std::size_t held = 0;
    std::vector<std::string> ids;
};

// What a sender learns of its batch through its share (ind::HandOff): the
// outcome's name, and the identifiers of what was dropped. Its shares are
// on one line.
class Told {
public:
    ind::HandOffRef share()
    {
        return ind::HandOffRef(new ind::HandOff([this](const ind::HandOff::Settled& settled) {
            std::lock_guard<std::mutex> hold(lock);
            std::string line = ind::HandOff::nameOf(settled.outcome);
            for (const std::string& id : settled.dropped)
                line += " " + id;
            told.push_back(line);
            changed.notify_all();
        }, line));
    }
    // What it was told, waiting up to the seconds for count outcomes.
    std::vector<std::string> await(unsigned seconds = 60, std::size_t count = 1)
    {
        std::unique_lock<std::mutex> hold(lock);
        changed.wait_for(hold, std::chrono::seconds(seconds), [&] { return told.size() >= count; });
        return told;
    }
    std::vector<std::string> now()
    {
        std::lock_guard<std::mutex> hold(lock);
        return told;
    }

private:
    std::mutex lock;
    std::condition_variable changed;
    std::vector<std::string> told;
    const std::shared_ptr<ind::HandOff::Line> line = std::make_shared<ind::HandOff::Line>();
};

api::InstanceRef listen(const api::SessionRef& session, const mem::RcoRef<Recorder>& recorder)
{
    ind::IndicationFactoryRef factory = ind::getIndicationFactory(session);
    api::InstanceRef filter = factory->createFilter("recorder", "SELECT * FROM CIM_Indication", "DMTF:CQL", false);
    api::InstanceRef sub = factory->createSubscription(
        filter, factory->createListenerDestination("recorder", ind::IndicationReceiverRef(recorder.get())));
    ind::Operations::setSubscriptionState(sub, 2);
    return sub;
}

// The drain's own lines of a log text, the severity first (the logger
// drops trailing blanks).
std::vector<std::string> drainLines(const std::string& log)
{
    static const char* const texts[] = {
        "opened",
        "subscribed to ",
        "failed to subscribe to ",
        "dropping indication [",
        "dropped ",
        "going into event loop...",
        "sending indications for provider [",
        "could not schedule SendIndicationsTask",
        "cleaned up ignore map",
        "broke out of event loop",
        "failed sending indications from provider: ",
        "repeating indications from provider [",
        "closing ...",
        "waiting for event loop to complete",
        "closed",
    };
    std::vector<std::string> out;
    for (const char* severity : {"TRACE : ", "NOTICE : ", "WARNING : ", "ERROR : "}) {
        for (const std::string& line : tirsatest::LogCapture::select(log, severity)) {
            const std::string rest = line.substr(std::string(severity).size());
            for (const char* t : texts) {
                if (rest.compare(0, std::string(t).size(), t) == 0) {
                    out.push_back(line);
                    break;
                }
            }
        }
    }
    return out;
}

// Lines in the order written, whatever their severity.
std::vector<std::string> drainLinesInOrder(const std::string& log)
{
    const std::vector<std::string> mine = drainLines(log);
    std::vector<std::string> out;
    std::istringstream in(log);
    std::string line;
    while (std::getline(in, line)) {
        if (std::find(mine.begin(), mine.end(), line) != mine.end())
            out.push_back(line);
    }
    return out;
}

// The loop's thread may write its first line before open writes its own:
// that order is taken as open's first.
void openBeforeLoop(std::vector<std::string>& lines)
{
    if (lines.size() >= 2 && lines[0] == "TRACE : going into event loop..." &&
        lines[1] == "TRACE : opened")
        std::swap(lines[0], lines[1]);
}

// Shortens the drain's cycle and ages for one test.
class FastTime {
public:
    explicit FastTime(unsigned divisor) { oopp::testhook::setTimeDivisor(divisor); }
    ~FastTime() { oopp::testhook::setTimeDivisor(1); }
};

oopp::IndicationDrainRef newDrain(std::size_t backlogBytes = oopp::IndicationDrain::DEFAULT_MAX_BACKLOG_BYTES)
{
    return oopp::IndicationDrainRef(new oopp::IndicationDrain(oopp::OOPPSessionRef(), backlogBytes));
}

// The bytes a backlog of count alerts like this one holds.
std::size_t backlogOf(std::size_t count, const api::InstanceRef& like)
{
    return count * oopp::heldBytes(*like);
}

// The one line of a burst of drops.
std::string droppedLine(std::size_t count, const std::string& provider, std::size_t limit)
{
    return "WARNING : dropped " + std::to_string(count)
           + " indications [session indication buffer overflow] of provider: " + provider
           + " [backlog limit=" + std::to_string(limit) + " bytes]";
}

TEST(OoppDrain, SubscribesToEveryIndicationOfTheSessionAndCloseTakesItBack)
{
    Sessions sessions;
    api::SessionRef s = sessions.open("drainSub", "dSub");
    tirsatest::LogCapture log(bl::Severity_TRACE);
    oopp::IndicationDrainRef drain = newDrain();
    drain->subscribe(s);
    EXPECT_EQ(std::vector<std::string>{"dSub::InidicationDrain|SELECT * FROM CIM_Indication|DMTF:CQL|"
                                       "dSub::InidicationDrain"},
              active(s));
    drain->close();
    EXPECT_EQ(std::vector<std::string>{}, active(s));
    const std::vector<std::string> expected = {
        "TRACE : subscribed to all indications from provider: dSub",
        "TRACE : closing ...",
        "TRACE : closed",
    };
    EXPECT_EQ(expected, drainLinesInOrder(log.fresh()));
}

// A provider session that refuses to enable the subscriptions whose
// filter asks one of the given queries.
class Refusing : public api::base::AnyClassDefSession {
public:
    Refusing(const std::string& id, const std::string& cacheFile, std::vector<std::string> refused)
        : AnyClassDefSession(id, id, com::vantor::pelk::bexl::io::Properties(), cacheFile),
          refused(std::move(refused))
    {
    }
    void cacheInstance(const api::InstanceRef& instance, bool persist, uint32_t refs) override
    {
        if (const api::FoundProperty filter = instance->findProperty("Filter")) {
            api::InstanceRef f = filter->getValue().getReference();
            const std::string query = text(*f, "Query");
            if (std::find(refused.begin(), refused.end(), query) != refused.end())
                throw api::Exception(0, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_FAILED, 0, 0,
                                     "refused: " + query);
        }
        AnyClassDefSession::cacheInstance(instance, persist, refs);
    }

protected:
    void getClassDefs(ClassDefVector&) const override {}

private:
    const std::vector<std::string> refused;
};

TEST(OoppDrain, FallsBackToLifeCycleIndicationsThenGivesUpWithAWarning)
{
    Sessions sessions;
    const std::string all = "SELECT * FROM CIM_Indication";
    const std::string create = "SELECT * FROM CIM_InstCreation WHERE SourceInstance ISA CIM_ManagedElement";
    const std::string modify = "SELECT * FROM CIM_InstModification WHERE SourceInstance ISA CIM_ManagedElement";
    const std::string remove = "SELECT * FROM CIM_InstDeletion WHERE SourceInstance ISA CIM_ManagedElement";
    // Made directly, its provider id is the default one.
    api::SessionRef some(new Refusing("drainSome", sessions.dir + "/some.cache", {all}));
    api::SessionRef none(new Refusing("drainNone", sessions.dir + "/none.cache", {all, modify}));
    tirsatest::LogCapture log(bl::Severity_TRACE);
    oopp::IndicationDrainRef drain = newDrain();
    drain->subscribe(some);
    drain->subscribe(none);
    const std::vector<std::string> restricted = {
        "default::InidicationDrain|" + all + "|DMTF:CQL|default::InidicationDrain",
        "default::InidicationDraininst_create|" + create + "|DMTF:CQL|default::InidicationDrain",
        "default::InidicationDraininst_delete|" + remove + "|DMTF:CQL|default::InidicationDrain",
        "default::InidicationDraininst_modify|" + modify + "|DMTF:CQL|default::InidicationDrain",
    };
    std::vector<std::string> got = active(some);
    // The refused one never became active.
    EXPECT_EQ(std::vector<std::string>(restricted.begin() + 1, restricted.end()), got);
    // Of the three, the first was enabled before the second was refused.
    EXPECT_EQ(std::vector<std::string>{}, active(none));
    drain->close();
    EXPECT_EQ(std::vector<std::string>{}, active(some));
    EXPECT_EQ(std::vector<std::string>{}, active(none));
    const std::vector<std::string> expected = {
        "NOTICE : failed to subscribe to indications from [default]: C:ERROR_CLASS_SOFTWARE F:ERROR_FAMILY_FAILED "
        "refused: " + all,
        "TRACE : subscribed to inst creation/deletion/modify indications from provider: default",
        "NOTICE : failed to subscribe to indications from [default]: C:ERROR_CLASS_SOFTWARE F:ERROR_FAMILY_FAILED "
        "refused: " + all,
        "NOTICE : failed to subscribe to inst creation/deletion/modify indications from [default]: "
        "C:ERROR_CLASS_SOFTWARE F:ERROR_FAMILY_FAILED refused: " + modify,
        "WARNING : failed to subscribe to indications, for session: drainNone:default",
        "TRACE : closing ...",
        "TRACE : closed",
    };
    EXPECT_EQ(expected, drainLinesInOrder(log.fresh()));
}

TEST(OoppDrain, BuffersUpToItsBacklogAndLogsEachBurstOfDropsOnce)
{
    Sessions sessions;
    api::SessionRef s = sessions.open("drainOver", "dOver");
    const std::vector<api::InstanceRef> burst = alerts(s, "over-", 1700);
    // Room for what the first 1500 hold. Not opened: nothing is sent,
    // whatever the buffer holds.
    const std::size_t limit = backlogOf(1500, burst[0]);
    oopp::IndicationDrainRef drain = newDrain(limit);
    drain->subscribe(s);
    std::vector<uint32_t> before;
    for (const api::InstanceRef& a : burst)
        before.push_back(refs(a));
    tirsatest::LogCapture log(bl::Severity_TRACE);
    for (const api::InstanceRef& a : burst)
        raise(a);
    // The burst is not over while the buffer stays full.
    EXPECT_EQ(std::vector<std::string>{}, drainLines(log.fresh()));
    // The buffer holds the first 1500 and nothing of the rest.
    for (std::size_t i = 0; i < burst.size(); ++i)
        ASSERT_EQ(before[i] + (i < 1500 ? 1 : 0), refs(burst[i])) << i;
    // Closing drops what was buffered, and tells the drops once.
    drain->close();
    for (std::size_t i = 0; i < burst.size(); ++i)
        ASSERT_EQ(before[i], refs(burst[i])) << i;
    EXPECT_EQ(std::vector<std::string>{droppedLine(200, "dOver", limit)},
              tirsatest::LogCapture::select(log.fresh(), "WARNING"));
}

// Indications that embed large source instances fill the backlog by what
// they hold, not by their number: past the bound the process holds no
// more than the bound (what its allocations asked for), and the drops of
// the burst are one line.
TEST(OoppDrain, TheBacklogIsBoundByTheBytesItsIndicationsHold)
{
    Sessions sessions;
    api::SessionRef s = sessions.open("drainBytes", "dBytes");
    const std::size_t limit = std::size_t(4) << 20;
    oopp::IndicationDrainRef drain = newDrain(limit);
    drain->subscribe(s);
    const std::string large(64 * 1024, 'x');
    const std::size_t each = oopp::heldBytes(*alert(s, "big-0", large));
    ASSERT_GT(each, large.size());
    const std::size_t count = 400;
    tirsatest::LogCapture log(bl::Severity_WARNING);
    const long long base = tirsatest::requestedBytes();
    for (std::size_t i = 1; i <= count; ++i)
        raise(alert(s, "big-" + std::to_string(i), large));
    const long long held = tirsatest::requestedBytes() - base;
    EXPECT_LE(held, static_cast<long long>(limit + limit / 4)) << count * each << " bytes offered";
    const std::size_t kept = limit / each;
    drain->close();
    EXPECT_EQ(std::vector<std::string>{droppedLine(count - kept, "dBytes", limit)},
              tirsatest::LogCapture::select(log.fresh(), "WARNING"));
}

TEST(OoppDrain, AnIndicationOfAProviderWithoutBufferIsDroppedWithAWarning)
{
    Sessions sessions;
    api::SessionRef mine = sessions.open("drainKnown", "dKnown");
    api::SessionRef other = sessions.open("drainStranger", "dStranger");
    oopp::IndicationDrainRef drain = newDrain();
    drain->subscribe(mine);
    const api::InstanceRef strange = alert(other, "stranger-1");
    const api::InstanceRef known = alert(mine, "known-1");
    const uint32_t strangeRefs = refs(strange);
    tirsatest::LogCapture log(bl::Severity_TRACE);
    drain->receive(api::ConstInstanceRef(strange.get()), api::InstanceRef());
    EXPECT_EQ(strangeRefs, refs(strange));
    drain->close();
    // After close no provider is known.
    const uint32_t knownRefs = refs(known);
    drain->receive(api::ConstInstanceRef(known.get()), api::InstanceRef());
    EXPECT_EQ(knownRefs, refs(known));
    const std::vector<std::string> expected = {
        "WARNING : dropping indication [unrecognized provider: dStranger]: " + strange->instanceName(),
        "TRACE : closing ...",
        "TRACE : closed",
        "WARNING : dropping indication [unrecognized provider: dKnown]: " + known->instanceName(),
    };
    EXPECT_EQ(expected, drainLinesInOrder(log.fresh()));
}

TEST(OoppDrain, AnIndicationWithoutIdentifierIsRefusedAndNothingBuffered)
{
    Sessions sessions;
    api::SessionRef s = sessions.open("drainNoId", "dNoId");
    oopp::IndicationDrainRef drain = newDrain();
    drain->subscribe(s);
    // A plain instance of the provider stands for an indication without
    // the property.
    api::InstanceRef plain = aDisk(s);
    const uint32_t before = refs(plain);
    EXPECT_NE("no exception", oopptest::failure([&] {
                  drain->receive(api::ConstInstanceRef(plain.get()), api::InstanceRef());
              }));
    EXPECT_EQ(before, refs(plain));
    drain->close();
}

TEST(OoppDrain, ARepeatedIndicationIsRaisedHereOnceAndItsEchoDroppedOnce)
{
    Sessions sessions;
    api::SessionRef s = sessions.open("drainEcho", "dEcho");
    mem::RcoRef<Recorder> recorder(new Recorder);
    api::InstanceRef listening = listen(s, recorder);
    oopp::IndicationDrainRef drain = newDrain();
    drain->subscribe(s);
    const api::InstanceRef a = alert(s, "echo-1");
    const uint32_t before = refs(a);
    tirsatest::LogCapture log(bl::Severity_TRACE);
    drain->repeat(s, {a});
    EXPECT_EQ(std::vector<std::string>{"echo-1"}, recorder->all());
    EXPECT_EQ(before, refs(a));
    // Its identifier is forgotten: the next delivery is buffered.
    raise(a);
    EXPECT_EQ(before + 1, refs(a));
    EXPECT_EQ((std::vector<std::string>{"echo-1", "echo-1"}), recorder->all());
    const std::vector<std::string> expected = {
        "TRACE : repeating indications from provider [dEcho]: 1",
        "TRACE : dropping indication [echo]: " + a->instanceName(),
    };
    EXPECT_EQ(expected, drainLinesInOrder(log.fresh()));
    drain->close();
    ind::Operations::setSubscriptionState(listening, 4);
}

// A request is raised as one batch: whole, or not at all.
TEST(OoppDrain, ARepeatWithAnInstanceThatIsNoIndicationRaisesNone)
{
    Sessions sessions;
    api::SessionRef s = sessions.open("drainBadBatch", "dBadBatch");
    mem::RcoRef<Recorder> recorder(new Recorder);
    api::InstanceRef listening = listen(s, recorder);
    oopp::IndicationDrainRef drain = newDrain();
    api::InstanceRef plain = aDisk(s);
    const std::string why = oopptest::failure([&] {
        ind::getIndicationFactory(s)->copyIndication(api::ConstInstanceRef(plain.get()));
    });
    ASSERT_NE("no exception", why);
    EXPECT_EQ(why, oopptest::failure([&] {
                  drain->repeat(s, {alert(s, "bad-1"), plain, alert(s, "bad-2")});
              }));
    EXPECT_EQ(std::vector<std::string>(), recorder->all());
    drain->close();
    ind::Operations::setSubscriptionState(listening, 4);
}

TEST(OoppDrain, AnIdentifierThatNeverComesBackIsForgottenAfterTheMaximumAge)
{
    FastTime fast(100);  // cycle 20 ms, maximum age 300 ms
    Sessions sessions;
    api::SessionRef elsewhere = sessions.open("drainAgeOther", "dAgeOther");
    api::SessionRef s = sessions.open("drainAge", "dAge");
    oopp::IndicationDrainRef drain = newDrain();
    drain->subscribe(s);
    tirsatest::LogCapture log(bl::Severity_TRACE);
    drain->open();
    // Raised in a session the drain does not watch: no echo ever comes. The
    // clock starts before the repeat, which stamps the identifiers it raises.
    const int64_t start = com::vantor::pelk::bexl::sys::System::timeMillis();
    drain->repeat(elsewhere, {alert(elsewhere, "age-1"), alert(elsewhere, "age-2")});
    // The two may be forgotten in one cycle or in two.
    const std::string cleaned = "TRACE : cleaned up ignore map, dropped indications: ";
    std::vector<std::string> got;
    unsigned forgotten = 0;
    while (forgotten < 2 && com::vantor::pelk::bexl::sys::System::timeMillis() - start < 20000) {
        com::vantor::pelk::bexl::sys::System::sleep(20);
        for (const std::string& line : drainLinesInOrder(log.fresh())) {
            got.push_back(line);
            if (line.compare(0, cleaned.size(), cleaned) == 0)
                forgotten += static_cast<unsigned>(std::stoul(line.substr(cleaned.size())));
        }
    }
    EXPECT_EQ(2u, forgotten);
    EXPECT_GE(com::vantor::pelk::bexl::sys::System::timeMillis() - start, 300);
    // The same identifier arriving now is an indication like any other.
    const api::InstanceRef again = alert(s, "age-1");
    const uint32_t before = refs(again);
    drain->receive(api::ConstInstanceRef(again.get()), api::InstanceRef());
    const uint32_t held = refs(again);
    drain->close();
    for (const std::string& line : drainLinesInOrder(log.fresh()))
        got.push_back(line);
    // A slow machine may give the loop a cycle before close: it then sends
    // the buffered one, which fails for want of a host session, or finds
    // the pool already shut down.
    const std::vector<std::string> sendLines = {
        "TRACE : sending indications for provider [dAge]: 1",
        "ERROR : failed sending indications from provider: dAge[indications count=1] "
        "Attempt to dereference null reference.",
        "WARNING : could not schedule SendIndicationsTask for running, thread pool is exhausted "
        "[ignore if rare and does not repeat]",
    };
    std::vector<std::string> kept;
    std::vector<std::string> sent;
    for (const std::string& line : got) {
        if (std::find(sendLines.begin(), sendLines.end(), line) != sendLines.end())
            sent.push_back(line);
        else if (line.compare(0, cleaned.size(), cleaned) != 0 && line != "TRACE : waiting for event loop to complete")
            kept.push_back(line);
    }
    if (sent.empty()) {
        EXPECT_EQ(before + 1, held);
    } else {
        ASSERT_EQ(2u, sent.size());
        EXPECT_EQ(sendLines[0], sent[0]);
        EXPECT_NE(sendLines[0], sent[1]);
    }
    // The loop's first line may come before or after the repeat's.
    ASSERT_EQ(6u, kept.size());
    openBeforeLoop(kept);
    std::sort(kept.begin() + 1, kept.begin() + 3);
    const std::vector<std::string> expected = {
        "TRACE : opened",
        "TRACE : going into event loop...",
        "TRACE : repeating indications from provider [dAgeOther]: 2",
        "TRACE : closing ...",
        "TRACE : broke out of event loop",
        "TRACE : closed",
    };
    EXPECT_EQ(expected, kept);
}

TEST(OoppDrain, ASecondSessionOfAProviderKeepsItsBuffer)
{
    Sessions sessions;
    api::SessionRef first = sessions.open("drainTwiceA", "dTwice");
    api::SessionRef second = sessions.open("drainTwiceB", "dTwice");
    const std::vector<api::InstanceRef> early = alerts(first, "early-", 3);
    const std::size_t limit = backlogOf(1001, early[0]);
    oopp::IndicationDrainRef drain = newDrain(limit);
    drain->subscribe(first);
    for (const api::InstanceRef& a : early)
        raise(a);
    std::vector<uint32_t> before;
    for (const api::InstanceRef& a : early)
        before.push_back(refs(a));
    tirsatest::LogCapture log(bl::Severity_TRACE);
    drain->subscribe(second);
    for (std::size_t i = 0; i < early.size(); ++i)
        EXPECT_EQ(before[i], refs(early[i]));
    // Both sessions fill the one buffer of the provider.
    const std::vector<api::InstanceRef> late = alerts(second, "late-", 997);
    for (const api::InstanceRef& a : late)
        raise(a);
    const api::InstanceRef last = alert(first, "last-1");
    const api::InstanceRef over = alert(second, "over-1");
    raise(last);
    raise(over);
    const std::vector<std::string> expected = {
        "TRACE : subscribed to all indications from provider: dTwice",
    };
    EXPECT_EQ(expected, drainLinesInOrder(log.fresh()));
    EXPECT_EQ(refs(last) - 1, refs(over)) << "the last one fits, the next is dropped";
    drain->close();
    EXPECT_EQ(std::vector<std::string>{droppedLine(1, "dTwice", limit)},
              tirsatest::LogCapture::select(log.fresh(), "WARNING"));
    for (std::size_t i = 0; i < early.size(); ++i)
        EXPECT_EQ(before[i] - 1, refs(early[i]));
}

TEST(OoppDrain, CloseRightAfterOpenEndsTheLoop)
{
    FastTime fast(20);  // cycle 100 ms
    Sessions sessions;
    api::SessionRef s = sessions.open("drainQuick", "dQuick");
    tirsatest::LogCapture log(bl::Severity_TRACE);
    oopp::IndicationDrainRef drain = newDrain();
    drain->open();
    drain->subscribe(s);
    drain->close();
    EXPECT_EQ(std::vector<std::string>{}, active(s));
    // The loop ends within a cycle of close, whether close saw it run or
    // not; nothing was sent.
    const int64_t start = com::vantor::pelk::bexl::sys::System::timeMillis();
    std::string all = log.fresh();
    while (all.find("broke out of event loop") == std::string::npos
           && com::vantor::pelk::bexl::sys::System::timeMillis() - start < 20000) {
        com::vantor::pelk::bexl::sys::System::sleep(10);
        all += log.fresh();
    }
    std::vector<std::string> got = drainLinesInOrder(all);
    std::vector<std::string> rest;
    for (const std::string& line : got) {
        if (line != "TRACE : going into event loop..." && line != "TRACE : broke out of event loop"
            && line != "TRACE : waiting for event loop to complete")
            rest.push_back(line);
    }
    const std::vector<std::string> expected = {
        "TRACE : opened",
        "TRACE : subscribed to all indications from provider: dQuick",
        "TRACE : closing ...",
        "TRACE : closed",
    };
    EXPECT_EQ(expected, rest);
    EXPECT_EQ(1, std::count(got.begin(), got.end(), "TRACE : broke out of event loop"));
    EXPECT_EQ(1, std::count(got.begin(), got.end(), "TRACE : going into event loop..."));
}

// A host stops within its bounds only if close does not sit out the
// loop's sleep.
TEST(OoppDrain, CloseEndsTheSleepingLoopAtOnce)
{
    tirsatest::LogCapture log(bl::Severity_TRACE);
    oopp::IndicationDrainRef drain = newDrain();
    drain->open();
    const int64_t start = com::vantor::pelk::bexl::sys::System::timeMillis();
    std::string all;
    while (all.find("going into event loop...") == std::string::npos
           && com::vantor::pelk::bexl::sys::System::timeMillis() - start < 20000) {
        com::vantor::pelk::bexl::sys::System::sleep(5);
        all += log.fresh();
    }
    // The loop now sleeps its whole cycle of 2000 ms unless woken.
    const int64_t closing = com::vantor::pelk::bexl::sys::System::timeMillis();
    drain->close();
    EXPECT_LT(com::vantor::pelk::bexl::sys::System::timeMillis() - closing, 1500);
    all += log.fresh();
    std::vector<std::string> got;
    for (const std::string& line : drainLinesInOrder(all)) {
        if (line != "TRACE : waiting for event loop to complete")
            got.push_back(line);
    }
    openBeforeLoop(got);
    const std::vector<std::string> expected = {
        "TRACE : opened", "TRACE : going into event loop...", "TRACE : closing ...",
        "TRACE : broke out of event loop", "TRACE : closed",
    };
    EXPECT_EQ(expected, got);
}

// ---------------------------------------------------------------------------
// Sending: a drain over a protocol session that sends to a second one in
// this process. The receiving side raises what arrives in the first
// session of the provider by session id ("a..."), which the drain under
// test does not watch; it watches the provider's session "z...".

::testing::Environment* const xml = ::testing::AddGlobalTestEnvironment(new oopptest::XmlRuntime);

// The protocol sessions keep their cache file "InstCache.db" in the working
// directory, which one process owns: the link works in the sessions'
// directory, and the caller's comes back at its end.
class InDirectory {
public:
    explicit InDirectory(const std::string& dir)
    {
        char here[4096];
        if (::getcwd(here, sizeof here) != nullptr)
            previous = here;
        if (::chdir(dir.c_str()) != 0)
            throw std::runtime_error("no working directory " + dir);
    }
    InDirectory(const InDirectory&) = delete;
    InDirectory& operator=(const InDirectory&) = delete;
    ~InDirectory()
    {
        if (!previous.empty() && ::chdir(previous.c_str()) != 0)
            std::abort();
    }

private:
    std::string previous;
};

class Link {
public:
    explicit Link(const Sessions& sessions) : here(sessions.dir)
    {
        if (!oopp::ipc::tcp::ConnectionSecret::hostSecret())
            oopp::ipc::tcp::ConnectionSecret::setHostSecret(oopp::ipc::tcp::ConnectionSecret::generate());
        receiver = open(sessions, "drainLinkR", "1");
        sender = open(sessions, "drainLinkS", receiver->getPortId());
    }
    ~Link()
    {
        sender->shutdown();
        receiver->shutdown();
    }

    InDirectory here;
    oopp::OOPPSessionRef receiver;
    oopp::OOPPSessionRef sender;

private:
    static oopp::OOPPSessionRef open(const Sessions& sessions, const std::string& instance, const std::string& port)
    {
        const std::string I = instance + "/com.vantor.pelk.tirsa.api.Session.";
        com::vantor::pelk::bexl::io::Properties settings;
        settings.setProperty(I + "providers", "oopp_parent elsewhere");
        settings.setProperty(I + "oopp.process", "true");
        settings.setProperty(I + "oopp.process.peer_port_id", port);
        settings.setProperty(I + "cache.file", sessions.dir + "/" + instance + ".cache");
        oopp::OOPPSessionRef made(new oopp::OOPPSession(instance, settings));
        made->start();
        return made;
    }
};

// One provider as the tests see it: the session the drain watches, the
// session where its indications arrive, and a recorder there.
struct Provider {
    Provider(const Sessions& sessions, const std::string& name)
        : watched(sessions.open("z" + name, name)), target(sessions.open("a" + name, name)),
          recorder(new Recorder), listening(listen(target, recorder))
    {
    }
    ~Provider() { ind::Operations::setSubscriptionState(listening, 4); }

    api::SessionRef watched;
    api::SessionRef target;
    mem::RcoRef<Recorder> recorder;
    api::InstanceRef listening;
};

std::vector<std::string> idsOf(const std::vector<api::InstanceRef>& inds)
{
    std::vector<std::string> out;
    for (const api::InstanceRef& i : inds)
        out.push_back(text(*i, "IndicationIdentifier"));
    return out;
}

// The counts of the batches the receiving side raised, in order.
std::vector<unsigned> repeated(const std::string& log)
{
    const std::string lead = "TRACE : repeating indications from provider [";
    std::vector<unsigned> out;
    for (const std::string& line : tirsatest::LogCapture::select(log, lead))
        out.push_back(static_cast<unsigned>(std::stoul(line.substr(line.rfind(' ') + 1))));
    return out;
}

std::vector<std::string> startingWith(const std::vector<std::string>& lines, const std::string& lead)
{
    std::vector<std::string> out;
    for (const std::string& line : lines) {
        if (line.compare(0, lead.size(), lead) == 0)
            out.push_back(line);
    }
    return out;
}

TEST(OoppDrainSending, EachProviderSendsItsBufferOnceACycle)
{
    FastTime fast(20);  // cycle 100 ms
    Sessions sessions;
    Link link(sessions);
    Provider a(sessions, "dSendA");
    Provider b(sessions, "dSendB");
    oopp::IndicationDrainRef drain(new oopp::IndicationDrain(link.sender));
    drain->subscribe(a.watched);
    drain->subscribe(b.watched);
    const std::vector<api::InstanceRef> first = alerts(a.watched, "sendA-", 3);
    const std::vector<api::InstanceRef> second = alerts(b.watched, "sendB-", 2);
    tirsatest::LogCapture log(bl::Severity_TRACE);
    for (const api::InstanceRef& i : first)
        raise(i);
    for (const api::InstanceRef& i : second)
        raise(i);
    drain->open();
    EXPECT_EQ(idsOf(first), a.recorder->await(3));
    EXPECT_EQ(idsOf(second), b.recorder->await(2));
    // A later indication goes in a cycle of its own; the empty buffer of
    // the other provider sends nothing.
    const api::InstanceRef later = alert(a.watched, "sendA-later");
    raise(later);
    EXPECT_EQ(4u, a.recorder->await(4).size());
    com::vantor::pelk::bexl::sys::System::sleep(300);
    drain->close();
    const std::string all = log.fresh();
    EXPECT_EQ((std::vector<std::string>{"sendA-1", "sendA-2", "sendA-3", "sendA-later"}), a.recorder->all());
    EXPECT_EQ(idsOf(second), b.recorder->all());
    const std::vector<std::string> expected = {
        "TRACE : sending indications for provider [dSendA]: 3",
        "TRACE : sending indications for provider [dSendB]: 2",
        "TRACE : sending indications for provider [dSendA]: 1",
    };
    EXPECT_EQ(expected, startingWith(drainLinesInOrder(all), "TRACE : sending indications"));
    // The two providers' first batches travel side by side.
    std::vector<unsigned> counts = repeated(all);
    ASSERT_EQ(3u, counts.size());
    std::sort(counts.begin(), counts.begin() + 2);
    EXPECT_EQ((std::vector<unsigned>{2, 3, 1}), counts);
    EXPECT_EQ(std::vector<std::string>{}, tirsatest::LogCapture::select(all, "ERROR"));
}

// A burst goes whole, in order, in requests of at most 1001, one after the
// other.
TEST(OoppDrainSending, ABurstIsDeliveredWholeInOrderInRequestsOfAThousandAndOne)
{
    FastTime fast(20);
    Sessions sessions;
    Link link(sessions);
    Provider p(sessions, "dBurst");
    oopp::IndicationDrainRef drain(new oopp::IndicationDrain(link.sender));
    drain->subscribe(p.watched);
    const std::vector<api::InstanceRef> burst = alerts(p.watched, "burst-", 2500);
    tirsatest::LogCapture log(bl::Severity_TRACE);
    for (const api::InstanceRef& i : burst)
        raise(i);
    drain->open();
    // Three requests of a thousand documents each take their time with the
    // sanitizers on a busy machine.
    EXPECT_EQ(idsOf(burst), p.recorder->await(burst.size(), 180));
    com::vantor::pelk::bexl::sys::System::sleep(300);
    drain->close();
    EXPECT_EQ(idsOf(burst), p.recorder->all());
    const std::string all = log.fresh();
    const std::vector<std::string> lines = drainLinesInOrder(all);
    EXPECT_EQ((std::vector<std::string>{"TRACE : sending indications for provider [dBurst]: 1001",
                                        "TRACE : sending indications for provider [dBurst]: 1001",
                                        "TRACE : sending indications for provider [dBurst]: 498"}),
              startingWith(lines, "TRACE : sending indications"));
    EXPECT_EQ((std::vector<unsigned>{1001, 1001, 498}), repeated(all));
    EXPECT_EQ(std::vector<std::string>{}, startingWith(lines, "WARNING"));
    EXPECT_EQ(std::vector<std::string>{}, startingWith(lines, "ERROR"));
}

TEST(OoppDrainCap, BatchesStayUnderTheMessageCap)
{
    FastTime fast(20);
    Sessions sessions;
    Link link(sessions);
    Provider p(sessions, "dCap");
    oopp::IndicationDrainRef drain(new oopp::IndicationDrain(link.sender));
    drain->subscribe(p.watched);
    // Marshalled, 4.5 MB take 6 MB: two fit in one message, not three. In
    // one request the peer would refuse them all. 13 MB fit in none.
    const std::vector<api::InstanceRef> inds = {
        alert(p.watched, "cap-1", std::string(4500000, 'x')), alert(p.watched, "cap-2", std::string(4500000, 'y')),
        alert(p.watched, "cap-3", std::string(4500000, 'z')), alert(p.watched, "cap-4", std::string(13000000, 'w')),
        alert(p.watched, "cap-5", "small"),
    };
    tirsatest::LogCapture log(bl::Severity_NOTICE);
    for (const api::InstanceRef& i : inds)
        raise(i);
    drain->open();
    // Megabytes of documents take their time with the sanitizers.
    EXPECT_EQ((std::vector<std::string>{"cap-1", "cap-2", "cap-3", "cap-5"}), p.recorder->await(4, 180));
    com::vantor::pelk::bexl::sys::System::sleep(300);
    drain->close();
    EXPECT_EQ((std::vector<std::string>{"cap-1", "cap-2", "cap-3", "cap-5"}), p.recorder->all());
    EXPECT_EQ(std::vector<std::string>{"ERROR : failed sending indications from provider: dCap[indications count=1] "
                                       "indication larger than the message limit of 16777216 bytes: "
                                       + inds[3]->instanceName()},
              tirsatest::LogCapture::select(log.fresh(), "ERROR"));
}

// Holds a recorder's deliveries for its scope.
class Closed {
public:
    explicit Closed(Recorder& r) : recorder(r) { recorder.gate(false); }
    ~Closed() { recorder.gate(true); }
    Closed(const Closed&) = delete;
    Closed& operator=(const Closed&) = delete;

private:
    Recorder& recorder;
};

// Raises the indications one by one on a thread of its own, counting them.
class Raising {
public:
    explicit Raising(const std::vector<api::InstanceRef>& inds)
        : thread([this, inds] {
              for (const api::InstanceRef& i : inds) {
                  raise(i);
                  std::lock_guard<std::mutex> hold(lock);
                  ++raised;
                  changed.notify_all();
              }
          })
    {
    }
    ~Raising() { join(); }
    void join()
    {
        if (thread.joinable())
            thread.join();
    }
    // Waits up to 120 s until count are raised; whether they were.
    bool reached(std::size_t count)
    {
        std::unique_lock<std::mutex> hold(lock);
        return changed.wait_for(hold, std::chrono::seconds(120), [&] { return raised >= count; });
    }
    std::size_t count()
    {
        std::lock_guard<std::mutex> hold(lock);
        return raised;
    }

private:
    std::mutex lock;
    std::condition_variable changed;
    std::size_t raised = 0;
    std::thread thread;
};

// A peer that holds the requests: one request of the provider waits, what
// comes meanwhile is kept in order, and the provider is held back once its
// buffer holds HELD_BACK_AT, losing nothing; released, every indication
// arrives once, in the order raised, and flush returns only then.
TEST(OoppDrainSending, AHeldPeerHoldsTheSenderBackAndLosesNothing)
{
    FastTime fast(20);
    Sessions sessions;
    Link link(sessions);
    Provider p(sessions, "dHeld");
    oopp::IndicationDrainRef drain(new oopp::IndicationDrain(link.sender));
    drain->subscribe(p.watched);
    Closed closed(*p.recorder);
    tirsatest::LogCapture log(bl::Severity_TRACE);
    drain->open();
    const api::InstanceRef first = alert(p.watched, "held-first");
    raise(first);
    ASSERT_TRUE(p.recorder->holding(1));
    const std::size_t held = oopp::IndicationDrain::HELD_BACK_AT;
    const std::vector<api::InstanceRef> more = alerts(p.watched, "held-", held + 100);
    Raising sender(more);
    std::atomic<bool> flushed{false};
    std::thread flusher;
    // The sender is held at the bound.
    const bool reached = sender.reached(held);
    if (reached)
        flusher = std::thread([&] {
            drain->flush();
            flushed = true;
        });
    EXPECT_FALSE(flushed.load());
    const std::size_t raisedBeforeRelease = sender.count();
    p.recorder->gate(true);
    sender.join();
    ASSERT_TRUE(reached) << sender.count();
    EXPECT_LT(raisedBeforeRelease, more.size());
    std::vector<std::string> expected = idsOf(more);
    expected.insert(expected.begin(), "held-first");
    EXPECT_EQ(expected, p.recorder->await(expected.size(), 180));
    if (flusher.joinable())
        flusher.join();
    EXPECT_TRUE(flushed.load());
    drain->flush();
    drain->close();
    EXPECT_EQ(expected, p.recorder->all());
    const std::string all = log.fresh();
    EXPECT_EQ(std::vector<std::string>{}, tirsatest::LogCapture::select(all, "WARNING"));
    EXPECT_EQ(std::vector<std::string>{}, tirsatest::LogCapture::select(all, "ERROR"));
}

// A sender's share of its batch stays with the drain until the peer has
// answered the request that carried it, having raised it there: a held
// peer keeps it; a destination of the peer that refuses the batch, and a
// peer gone, have it refused.
TEST(OoppDrainSending, ASendersShareIsSettledByThePeersAnswer)
{
    FastTime fast(20);
    Sessions sessions;
    Link link(sessions);
    Provider held(sessions, "dShareHeld");
    Provider refusing(sessions, "dShareRefused");
    refusing.recorder->refuse();
    oopp::IndicationDrainRef drain(new oopp::IndicationDrain(link.sender));
    drain->subscribe(held.watched);
    drain->subscribe(refusing.watched);
    drain->open();
    Closed closed(*held.recorder);
    Told heldTold;
    Told refusedTold;
    const std::vector<api::InstanceRef> heldOnes = alerts(held.watched, "share-held-", 3);
    ind::IndicationQueue::sendAll(heldOnes, heldTold.share());
    ASSERT_TRUE(held.recorder->holding(1));
    const std::vector<api::InstanceRef> refusedOnes = alerts(refusing.watched, "share-refused-", 2);
    ind::IndicationQueue::sendAll(refusedOnes, refusedTold.share());
    EXPECT_EQ(std::vector<std::string>{"retry later"}, refusedTold.await());
    EXPECT_EQ(idsOf(refusedOnes), refusing.recorder->await(2));
    EXPECT_EQ(std::vector<std::string>{}, heldTold.now());
    held.recorder->gate(true);
    EXPECT_EQ(std::vector<std::string>{"delivered"}, heldTold.await());
    EXPECT_EQ(idsOf(heldOnes), held.recorder->all());

    // The peer gone: the request fails.
    Provider gone(sessions, "dShareGone");
    drain->subscribe(gone.watched);
    link.receiver->shutdown();
    Told goneTold;
    ind::IndicationQueue::sendAll(alerts(gone.watched, "share-gone-", 2), goneTold.share());
    EXPECT_EQ(std::vector<std::string>{"retry later"}, goneTold.await());
    drain->close();
    EXPECT_EQ(std::vector<std::string>{"delivered"}, heldTold.now());
    EXPECT_EQ(std::vector<std::string>{"retry later"}, refusedTold.now());
    EXPECT_EQ(std::vector<std::string>{}, gone.recorder->all());
}

// Raised as the drain opens, before its loop's thread has first run: a
// flush returns only once the peer has it, never leaving it for the next
// cycle (two seconds), so an answer waiting for its request's indications
// does not go out before them. The opening thread keeps one processor, which
// the loop's thread inherits, as on a busy machine: that thread mostly runs
// only once the opener waits.
TEST(OoppDrainSending, WhatIsRaisedAsTheDrainOpensIsWithThePeerWhenAFlushReturns)
{
    Sessions sessions;
    Link link(sessions);
    cpu_set_t all;
    ASSERT_EQ(0, pthread_getaffinity_np(pthread_self(), sizeof all, &all));
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &all)) {
            CPU_SET(cpu, &one);
            break;
        }
    ASSERT_EQ(0, pthread_setaffinity_np(pthread_self(), sizeof one, &one));
    std::vector<std::string> late;
    for (int round = 0; round < 20; ++round) {
        const std::string id = "opening-" + std::to_string(round);
        Provider p(sessions, "dOpening" + std::to_string(round));
        oopp::IndicationDrainRef drain(new oopp::IndicationDrain(link.sender));
        drain->subscribe(p.watched);
        const api::InstanceRef raised = alert(p.watched, id);
        drain->open();
        raise(raised);
        drain->flush();
        if (p.recorder->all() != std::vector<std::string>{id})
            late.push_back(id);
        EXPECT_EQ(std::vector<std::string>{id}, p.recorder->await(1));
        drain->close();
    }
    pthread_setaffinity_np(pthread_self(), sizeof all, &all);
    EXPECT_EQ(std::vector<std::string>(), late);
}

// A held peer: the thread that filled the provider's buffer is held back,
// and another thread of the provider (a request raising its few) adds its
// own and goes on; released, everything arrives once, in the order
// buffered.
TEST(OoppDrainSending, AnotherThreadIsNotHeldBackBehindTheOneThatFilledTheBuffer)
{
    FastTime fast(20);
    Sessions sessions;
    Link link(sessions);
    Provider p(sessions, "dHeldOther");
    oopp::IndicationDrainRef drain(new oopp::IndicationDrain(link.sender));
    drain->subscribe(p.watched);
    Closed closed(*p.recorder);
    drain->open();
    const api::InstanceRef first = alert(p.watched, "other-first");
    raise(first);
    ASSERT_TRUE(p.recorder->holding(1));
    const std::size_t held = oopp::IndicationDrain::HELD_BACK_AT;
    const std::vector<api::InstanceRef> more = alerts(p.watched, "other-", held + 10);
    Raising filler(more);
    const bool reached = filler.reached(held);
    const api::InstanceRef another = alert(p.watched, "other-request");
    std::future<void> request = std::async(std::launch::async, [&] { raise(another); });
    const bool wentOn = request.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    const std::size_t raisedMeanwhile = filler.count();
    p.recorder->gate(true);
    filler.join();
    request.get();
    ASSERT_TRUE(reached);
    EXPECT_TRUE(wentOn);
    EXPECT_EQ(held, raisedMeanwhile);
    std::vector<std::string> expected = idsOf(more);
    expected.insert(expected.begin() + static_cast<std::ptrdiff_t>(held), "other-request");
    expected.insert(expected.begin(), "other-first");
    EXPECT_EQ(expected, p.recorder->await(expected.size(), 180));
    drain->flush();
    drain->close();
    EXPECT_EQ(expected, p.recorder->all());
}

// What is dropped on the way is told to the sender's share by name: what
// fits in no message by the drain itself, what the peer's destination
// drops by the peer's answer; the rest is delivered.
TEST(OoppDrainSending, WhatIsDroppedOnTheWayIsToldToTheSenderByName)
{
    FastTime fast(20);
    Sessions sessions;
    Link link(sessions);
    Provider p(sessions, "dDropped");
    p.recorder->drop("dropped-2");
    oopp::IndicationDrainRef drain(new oopp::IndicationDrain(link.sender));
    drain->subscribe(p.watched);
    drain->open();
    Told told;
    ind::IndicationQueue::sendAll({alert(p.watched, "dropped-1"), alert(p.watched, "dropped-2"),
                                   alert(p.watched, "dropped-3", std::string(13000000, 'w')),
                                   alert(p.watched, "dropped-4")},
                                  told.share());
    // Megabytes of documents take their time with the sanitizers.
    EXPECT_EQ(std::vector<std::string>{"dropped dropped-3 dropped-2"}, told.await(180));
    EXPECT_EQ((std::vector<std::string>{"dropped-1", "dropped-4"}), p.recorder->all());
    drain->close();
}

// A batch behind one of its line that the peer refused is not sent: both
// are to be retried, so that the sender's retry keeps their order, and the
// peer never hears the second before the first.
TEST(OoppDrainSending, ABatchBehindARefusedOneOfItsLineIsNotSent)
{
    FastTime fast(20);
    Sessions sessions;
    Link link(sessions);
    Provider p(sessions, "dBehind");
    oopp::IndicationDrainRef drain(new oopp::IndicationDrain(link.sender));
    drain->subscribe(p.watched);
    drain->open();
    p.recorder->refuse();
    Told told;
    {
        Closed closed(*p.recorder);
        ind::IndicationQueue::sendAll({alert(p.watched, "behind-1")}, told.share());
        ASSERT_TRUE(p.recorder->holding(1));
        // Buffered while the first request waits: the next request.
        ind::IndicationQueue::sendAll({alert(p.watched, "behind-2")}, told.share());
    }
    EXPECT_EQ((std::vector<std::string>{"retry later", "retry later"}), told.await(60, 2));
    drain->flush();
    EXPECT_EQ(std::vector<std::string>{"behind-1"}, p.recorder->all());
    drain->close();
}

}  // namespace
