// The client indication manager without its listener: argument checks,
// table keys, registration requests with the server (recorded by a test
// seam in place of the CIM client) and their undo, the dump page, and the
// queue and delivery as the manager thread runs them.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "CClientIndicationManager.h"
#include "ClientSubscriberTestSupport.h"

namespace {

using cstest::Filter;
using cstest::absent;
using cstest::makeFilter;
using cstest::names;

typedef WXNSmrPtr<IWexaSubscriber> Subscriber;

// Records the registration requests instead of sending them; the port and
// the server's answer are set by the test.
class TestManager : public CClientIndicationManager {
public:
    using CClientIndicationManager::_processIndications;

    int getIndicationServerPort() override { return port; }

    struct Request {
        bool registerFlag;
        std::string type;
        std::string filter;
        std::string path;
        bool classBased;
    };
    std::vector<Request> requests;
    int port = 5999;
    bool serverAccepts = true;

protected:
    bool _sendRegistration(bool registerFlag, const WXNSmrPtr<IWexaInstanceName>& instanceName,
                           WXNString& type, const WXNSmrPtr<IWexaSubscriptionFilter>& filter,
                           bool isClassBased) override
    {
        requests.push_back(Request{registerFlag, std::string(type.data(), type.length()),
                                   cstest::describe(filter),
                                   instanceName.IsNull() ? "null" : text(instanceName->toString()),
                                   isClassBased});
        return serverAccepts;
    }

private:
    static std::string text(const WXNString& s) { return std::string(s.data(), s.length()); }
};

IWexaIndication::IndicationType kind(int bits)
{
    return static_cast<IWexaIndication::IndicationType>(bits);
}

WXNSmrPtr<IWexaInstanceName> diskPath(const char* id)
{
    WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaProperty> > > keys(new WXNValSlist<WXNSmrPtr<IWexaProperty> >());
    keys->append(WXNSmrPtr<IWexaProperty>(
        new CWexaProperty("Id", WXNSmrPtr<IWexaValue>(new CWexaValue(WXNString(id))), true)));
    return WXNSmrPtr<IWexaInstanceName>(
        new CWexaInstanceName("Vendor_Disk", keys, WXNSmrPtr<IWexaNameSpacePath>()));
}

// An object whose path is the disk's.
WXNSmrPtr<IWexaObject> disk(const char* id)
{
    return WXNSmrPtr<IWexaObject>(
        new CWexaBaseObject(*diskPath(id), WXNSmrPtr<cstest::PropertyList>(new cstest::PropertyList())));
}

bool logged(const std::vector<std::string>& lines, const std::string& text)
{
    for (const std::string& line : lines)
        if (line.find(text) != std::string::npos)
            return true;
    return false;
}

class ClientIndicationManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        cstest::serverLog().take();
    }
    TestManager manager;
    Subscriber subscriber{new cstest::RecordingSubscriber()};
};

TEST_F(ClientIndicationManagerTest, ArgumentsThatAreRefused)
{
    struct Case {
        const char* name;
        bool withSubscriber;
        int type;
        const char* subscribeLog;
        const char* unsubscribeLog;
    };
    const Case cases[] = {
        {"null subscriber", false, 1, "NULL Callback interface.", "NULL Callback interface."},
        {"type 0", true, 0, "invalid indication type.", "invalid indication type."},
        {"enter association only", true, 128, "indication type unknown.", "unknown indication type."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Subscriber s = c.withSubscriber ? subscriber : Subscriber();
        EXPECT_FALSE(manager.subscribe(diskPath("1"), s, kind(c.type), Filter(), false));
        std::vector<std::string> lines = cstest::serverLog().take();
        ASSERT_EQ(1u, lines.size());
        EXPECT_EQ(std::string("CClientIndicationManager::subscribe|1|") + c.subscribeLog, lines[0]);
        EXPECT_FALSE(manager.unsubscribe(diskPath("1"), s, kind(c.type), Filter(), false));
        lines = cstest::serverLog().take();
        ASSERT_EQ(1u, lines.size());
        EXPECT_EQ(std::string("CClientIndicationManager::unsubscribe|1|") + c.unsubscribeLog,
                  lines[0]);
    }
    EXPECT_TRUE(manager.requests.empty());
}

TEST_F(ClientIndicationManagerTest, KeysOfSubscriptionsWithoutAPath)
{
    EXPECT_TRUE(manager.subscribe(WXNSmrPtr<IWexaInstanceName>(), subscriber, kind(8), Filter(), false));
    std::ostringstream page;
    manager.dump(page);
    // Keyed by the text form of the creation path.
    EXPECT_NE(std::string::npos, page.str().find("<TD>objectcreationindicationinstance.</TD>"))
        << page.str();
    EXPECT_TRUE(manager.subscribe(WXNSmrPtr<IWexaInstanceName>(), subscriber, kind(16), Filter(), false));
    ASSERT_EQ(2u, manager.requests.size());
    EXPECT_EQ("objectdestroyindicationinstance.", manager.requests[1].path);

    // Anything else has nothing to be keyed by: refused, nothing kept.
    for (int type : {1, 9}) {
        SCOPED_TRACE(type);
        cstest::serverLog().take();
        EXPECT_FALSE(manager.subscribe(WXNSmrPtr<IWexaInstanceName>(), subscriber, kind(type),
                                       makeFilter(names({"Name"})), false));
        EXPECT_TRUE(logged(cstest::serverLog().take(), "exception occurred in subscribe method."));
    }
    EXPECT_EQ(2u, manager.requests.size());
}

TEST_F(ClientIndicationManagerTest, RegistrationCarriesOnlyWhatTheKeyLacks)
{
    // Change and addition together register the change kind alone, with
    // the change filter.
    EXPECT_TRUE(manager.subscribe(diskPath("1"), subscriber, kind(3), makeFilter(names({"Name"})), false));
    ASSERT_EQ(1u, manager.requests.size());
    EXPECT_TRUE(manager.requests[0].registerFlag);
    EXPECT_EQ("change", manager.requests[0].type);
    EXPECT_EQ("{Name }", manager.requests[0].filter);
    EXPECT_EQ("vendor_disk.Id=\"1\"", manager.requests[0].path);

    // Two unfiltered subscriptions of one key: one request each way.
    Subscriber other(new cstest::RecordingSubscriber());
    manager.requests.clear();
    EXPECT_TRUE(manager.subscribe(diskPath("2"), subscriber, kind(1), Filter(), false));
    EXPECT_TRUE(manager.subscribe(diskPath("2"), other, kind(1), Filter(), false));
    EXPECT_EQ(1u, manager.requests.size());
    EXPECT_TRUE(manager.unsubscribe(diskPath("2"), other, kind(1), Filter(), false));
    EXPECT_EQ(1u, manager.requests.size());
    EXPECT_TRUE(manager.unsubscribe(diskPath("2"), subscriber, kind(1), Filter(), false));
    ASSERT_EQ(2u, manager.requests.size());
    EXPECT_FALSE(manager.requests[1].registerFlag);
    EXPECT_EQ("null", manager.requests[1].filter);

    // A class-based subscription is keyed by the class, and the request
    // names the path it was given.
    manager.requests.clear();
    EXPECT_TRUE(manager.subscribe(cstest::classPath("Vendor_Disk"), subscriber, kind(2), Filter(), true));
    ASSERT_EQ(1u, manager.requests.size());
    EXPECT_TRUE(manager.requests[0].classBased);
    EXPECT_EQ(1u, manager.countSubscriptions(cstest::classPath("Vendor_Disk"), subscriber, true));
}

TEST_F(ClientIndicationManagerTest, AFailedRegistrationLeavesNothingBehind)
{
    manager.serverAccepts = false;
    EXPECT_FALSE(manager.subscribe(diskPath("1"), subscriber, kind(1), Filter(), false));
    EXPECT_TRUE(logged(cstest::serverLog().take(), "CIMAPI exception while registering subscriber."));
    EXPECT_EQ(0u, manager.countSubscriptions(diskPath("1"), subscriber, false));
    // Nothing counted: the next one registers again.
    manager.serverAccepts = true;
    EXPECT_TRUE(manager.subscribe(diskPath("1"), subscriber, kind(1), Filter(), false));
    EXPECT_EQ(2u, manager.requests.size());

    // A failed withdrawal keeps the entry, and the server still sends.
    manager.serverAccepts = false;
    EXPECT_FALSE(manager.unsubscribe(diskPath("1"), subscriber, kind(1), Filter(), false));
    EXPECT_TRUE(logged(cstest::serverLog().take(), "CIMAPI exception while deregistering subscriber."));
    EXPECT_EQ(1u, manager.countSubscriptions(diskPath("1"), subscriber, false));
    manager.serverAccepts = true;
    EXPECT_TRUE(manager.unsubscribe(diskPath("1"), subscriber, kind(1), Filter(), false));
    EXPECT_EQ(0u, manager.countSubscriptions(diskPath("1"), subscriber, false));

    // Unsubscribing what is not there.
    EXPECT_FALSE(manager.unsubscribe(diskPath("1"), subscriber, kind(1), Filter(), false));
    EXPECT_TRUE(logged(cstest::serverLog().take(),
                       "|3|client trying to unsubscribe an object that is not subscribed."));
}

TEST_F(ClientIndicationManagerTest, NoRegistrationWithoutAPort)
{
    // A listener that never bound answers -1: nothing is sent, nothing kept.
    manager.port = -1;
    EXPECT_FALSE(manager.subscribe(diskPath("1"), subscriber, kind(1), Filter(), false));
    EXPECT_TRUE(manager.requests.empty());
    EXPECT_EQ(0u, manager.countSubscriptions(diskPath("1"), subscriber, false));

    // Without any listener (the legacy model is off) the subscription is
    // kept in process and nothing is sent.
    CClientIndicationManager plain;
    EXPECT_EQ(0, plain.getIndicationServerPort());
    EXPECT_TRUE(plain.subscribe(diskPath("1"), subscriber, kind(1), Filter(), false));
    EXPECT_EQ(1u, plain.countSubscriptions(diskPath("1"), subscriber, false));
    EXPECT_TRUE(plain.deinitialize());
    EXPECT_EQ(0, plain.getIndicationServerPort());
    EXPECT_NE(0u, plain.getSessionID());
    EXPECT_EQ(64u, plain.getSessionSecret().length());
}

TEST_F(ClientIndicationManagerTest, DumpEscapesValuesAndPrintsNoPointers)
{
    std::ostringstream empty;
    manager.dump(empty);
    EXPECT_EQ("<TABLE BORDER><TR><TH>Instance Name</TH><TH>Subscriber</TH><TH>Filter</TH></TR>"
              "</TABLE>\n",
              empty.str());

    EXPECT_TRUE(manager.subscribe(cstest::classPath("A<b>&\"c\""), subscriber, kind(1),
                                  makeFilter(names({"Name", "Status"})), true));
    std::ostringstream page;
    manager.dump(page);
    EXPECT_NE(std::string::npos,
              page.str().find("<TR><TD>A&lt;b&gt;&amp;&quot;c&quot;</TD><TD>change</TD>"
                              "<TD>Change: Name Status <BR>Addition: Filter is NULL<BR>"
                              "Removal: Filter is NULL</TD></TR>"))
        << page.str();
    EXPECT_EQ(std::string::npos, page.str().find("0x")) << "no addresses";
}

// ---- the queue and delivery --------------------------------------------------

// Guards the order list that several recorders, on parallel workers, share.
std::mutex orderLock;

// Records the thread of each call, for a test that may wait for the calls;
// holds each call a little so that parallel workers overlap.
class ThreadRecorder : public IWexaSubscriber {
public:
    explicit ThreadRecorder(std::vector<std::string>* order = nullptr, const char* tag = "")
        : _order(order), _tag(tag)
    {
    }
    bool notify(WXNSmrPtr<IWexaIndication> indication) override
    {
        {
            std::lock_guard<std::mutex> guard(lock);
            threads.push_back(std::this_thread::get_id());
            received.push_back(indication.Get());
        }
        _arrived.notify_all();
        if (_order != nullptr) {
            std::lock_guard<std::mutex> guard(orderLock);
            _order->push_back(std::string(_tag) + "+");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        std::lock_guard<std::mutex> guard(orderLock);
        if (_order != nullptr)
            _order->push_back(std::string(_tag) + "-");
        return true;
    }
    // What was received once there are at least count (fewer after a
    // minute).
    std::vector<IWexaIndication*> receivedAtLeast(size_t count)
    {
        std::unique_lock<std::mutex> guard(lock);
        _arrived.wait_for(guard, std::chrono::minutes(1), [&] { return received.size() >= count; });
        return received;
    }
    std::mutex lock;
    std::vector<std::thread::id> threads;
    std::vector<IWexaIndication*> received;

private:
    std::condition_variable _arrived;
    std::vector<std::string>* _order;
    const char* _tag;
};

WXNSmrPtr<IWexaIndication> changeOf(const char* id, IWexaIndication::IndicationIntent intent,
                                    std::vector<const char*> classes = {})
{
    WXNSmrPtr<WXNValSlist<WXNString> > classList;
    if (!classes.empty()) {
        classList = new WXNValSlist<WXNString>();
        for (const char* c : classes)
            classList->append(c);
    }
    WXNSmrPtr<WXNValSlist<WXNString> > changed(new WXNValSlist<WXNString>());
    changed->append("Name");
    return WXNSmrPtr<IWexaIndication>(new CWexaIndication(disk(id), kind(1), changed, nullptr,
                                                          intent, classList, false));
}

TEST_F(ClientIndicationManagerTest, OneSubscriberOnTheManagerThreadSeveralOnWorkers)
{
    std::vector<std::string> order;
    ThreadRecorder* alone = new ThreadRecorder();
    Subscriber aloneRef(alone);
    ASSERT_TRUE(manager.subscribe(diskPath("1"), aloneRef, kind(1), Filter(), false));
    ThreadRecorder* many[3] = {new ThreadRecorder(&order, "a"), new ThreadRecorder(&order, "b"),
                               new ThreadRecorder(&order, "c")};
    std::vector<Subscriber> refs;
    for (ThreadRecorder* r : many) {
        refs.push_back(Subscriber(r));
        ASSERT_TRUE(manager.subscribe(diskPath("2"), refs.back(), kind(1), Filter(), false));
    }

    manager.postIndication(changeOf("1", IWexaIndication::IndicationInstance));
    manager.postIndication(changeOf("2", IWexaIndication::IndicationInstance));
    manager.postIndication(changeOf("2", IWexaIndication::IndicationInstance));
    EXPECT_TRUE(alone->received.empty()) << "queued until the manager thread takes it";
    manager._processIndications();

    ASSERT_EQ(1u, alone->threads.size());
    EXPECT_EQ(std::this_thread::get_id(), alone->threads[0]);
    for (ThreadRecorder* r : many) {
        ASSERT_EQ(2u, r->threads.size());
        EXPECT_NE(std::this_thread::get_id(), r->threads[0]);
        EXPECT_NE(std::this_thread::get_id(), r->threads[1]);
    }
    // The workers of one indication run at the same time, each its own.
    for (size_t i : {0u, 1u}) {
        EXPECT_NE(many[0]->threads[i], many[1]->threads[i]);
        EXPECT_NE(many[1]->threads[i], many[2]->threads[i]);
        EXPECT_NE(many[0]->threads[i], many[2]->threads[i]);
    }
    // All three workers of the first indication ended before the second.
    ASSERT_EQ(12u, order.size());
    for (size_t i = 0; i < 6; ++i)
        EXPECT_NE(std::string::npos, std::string("a+a-b+b-c+c-").find(order[i]));
    size_t ends = 0;
    for (size_t i = 0; i < 6; ++i)
        ends += order[i].back() == '-';
    EXPECT_EQ(3u, ends) << "the second indication started only after the first was done";
}

TEST_F(ClientIndicationManagerTest, LookupByPathAndByClassList)
{
    cstest::RecordingSubscriber* byPath = new cstest::RecordingSubscriber();
    cstest::RecordingSubscriber* byClass = new cstest::RecordingSubscriber();
    Subscriber byPathRef(byPath), byClassRef(byClass);
    ASSERT_TRUE(manager.subscribe(diskPath("1"), byPathRef, kind(1), Filter(), false));
    ASSERT_TRUE(manager.subscribe(cstest::classPath("Vendor_Disk"), byClassRef, kind(1), Filter(), true));

    struct Case {
        IWexaIndication::IndicationIntent intent;
        size_t byPath;
        size_t byClass;
    };
    const Case cases[] = {
        {IWexaIndication::IndicationInstance, 1, 0},
        {IWexaIndication::IndicationClass, 0, 1},
        {IWexaIndication::IndicationBoth, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.intent);
        byPath->received.clear();
        byClass->received.clear();
        manager.postIndication(changeOf("1", c.intent, {"Vendor_Other", "Vendor_Disk"}));
        manager._processIndications();
        EXPECT_EQ(c.byPath, byPath->received.size());
        EXPECT_EQ(c.byClass, byClass->received.size());
    }

    cstest::serverLog().take();
    manager.postIndication(changeOf("7", IWexaIndication::IndicationInstance));
    manager.postIndication(changeOf("7", IWexaIndication::IndicationClass));
    manager.postIndication(changeOf("7", IWexaIndication::IndicationClass, {"Vendor_Fan"}));
    manager._processIndications();
    std::vector<std::string> lines = cstest::serverLog().take();
    EXPECT_TRUE(logged(lines, "CClientIndicationManager::notify|3|InstanceName not found in the table."));
    EXPECT_TRUE(logged(lines, "CClientIndicationManager::notify|3|Class List is null."));
    EXPECT_TRUE(logged(lines, "CClientIndicationManager::notify|3|ClassName not found in the table."));
    EXPECT_EQ(3u, byPath->received.size() + byClass->received.size() + 1) << "nothing more delivered";
}

WXNSmrPtr<IWexaIndication> removalOf(const char* watched, const char* destroyed, void* data)
{
    WXNSmrPtr<cstest::PropertyList> properties(new cstest::PropertyList());
    properties->append(cstest::embedded("left", disk(watched)));
    properties->append(cstest::embedded("right", disk(destroyed)));
    WXNSmrPtr<IWexaObject> relationship(new CWexaBaseObject("root/test", "Vendor_Relationship", "", properties));
    return WXNSmrPtr<IWexaIndication>(new CWexaIndication(
        relationship, kind(4), WXNSmrPtr<WXNValSlist<WXNString> >(), data,
        IWexaIndication::IndicationInstance, WXNSmrPtr<WXNValSlist<WXNString> >(), false));
}

TEST_F(ClientIndicationManagerTest, ARemovalOfADestroyedObjectEndsItsSubscriptions)
{
    cstest::RecordingSubscriber* watcher = new cstest::RecordingSubscriber();
    Subscriber watcherRef(watcher);
    ASSERT_TRUE(manager.subscribe(diskPath("1"), watcherRef, kind(4), Filter(), false));
    ASSERT_TRUE(manager.subscribe(diskPath("2"), subscriber, kind(1), Filter(), false));
    const size_t sent = manager.requests.size();

    manager.postIndication(removalOf("1", "2", nullptr));
    manager._processIndications();
    EXPECT_EQ(1u, watcher->received.size());
    EXPECT_EQ(1u, manager.countSubscriptions(diskPath("2"), subscriber, false)) << "data 0: kept";

    manager.postIndication(removalOf("1", "2", reinterpret_cast<void*>(1)));
    manager._processIndications();
    EXPECT_EQ(2u, watcher->received.size());
    EXPECT_EQ(0u, manager.countSubscriptions(diskPath("2"), subscriber, false));
    EXPECT_EQ(sent, manager.requests.size()) << "no deregistration is sent";
}

// An indication whose type cannot be read.
class BrokenIndication : public CWexaIndication {
public:
    BrokenIndication()
        : CWexaIndication(disk("1"), kind(1), WXNSmrPtr<WXNValSlist<WXNString> >(), nullptr,
                          IWexaIndication::IndicationInstance, WXNSmrPtr<WXNValSlist<WXNString> >(),
                          false)
    {
    }
    IndicationType getIndicationType() const override { throw std::runtime_error("broken"); }
};

TEST_F(ClientIndicationManagerTest, AFailingIndicationDoesNotDropTheRestOfItsBatch)
{
    cstest::RecordingSubscriber* watcher = new cstest::RecordingSubscriber(
        cstest::RecordingSubscriber::ThrowStd);
    Subscriber watcherRef(watcher);
    ASSERT_TRUE(manager.subscribe(diskPath("1"), watcherRef, kind(1), Filter(), false));
    manager.postIndication(WXNSmrPtr<IWexaIndication>(new BrokenIndication()));
    manager.postIndication(changeOf("1", IWexaIndication::IndicationInstance));
    manager.postIndication(changeOf("1", IWexaIndication::IndicationInstance));
    manager.postIndication(WXNSmrPtr<IWexaIndication>());
    manager._processIndications();
    EXPECT_EQ(2u, watcher->received.size()) << "a throwing subscriber is still served each time";
    std::vector<std::string> lines = cstest::serverLog().take();
    EXPECT_TRUE(logged(lines, "CClientIndicationManager::_processIndications|1|exception while "
                              "notifying indications."));
    EXPECT_TRUE(logged(lines, "CClientIndicationManager::postIndication|1|NULL indication encountered."));
}

TEST(ClientIndicationManagerThread, PollsItsQueueEveryTwoSeconds)
{
    // The manager thread is started by initialize, which also starts the
    // listener; here the thread alone runs, through the WXNThread base.
    TestManager* manager = new TestManager();
    ThreadRecorder* watcher = new ThreadRecorder();
    Subscriber watcherRef(watcher);
    ASSERT_TRUE(manager->subscribe(diskPath("1"), watcherRef, kind(1), Filter(), false));
    const WXNSmrPtr<IWexaIndication> change = changeOf("1", IWexaIndication::IndicationInstance);
    manager->postIndication(change);
    ASSERT_EQ(0, static_cast<WXNThread*>(manager)->start());
    const auto started = std::chrono::steady_clock::now();
    // The recorder's list is written on the manager thread: read under its
    // lock only.
    const std::vector<IWexaIndication*> received = watcher->receivedAtLeast(1);
    const auto waited = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(std::vector<IWexaIndication*>{change.Get()}, received);
    EXPECT_GE(waited, std::chrono::milliseconds(1900)) << "taken at the first poll";
    std::lock_guard<std::mutex> guard(watcher->lock);
    ASSERT_EQ(1u, watcher->threads.size());
    EXPECT_NE(std::this_thread::get_id(), watcher->threads[0]);
    // The thread never ends on its own; the manager lives on with it.
}

}  // namespace
