// The simulated array's indications, in process and out of process (its
// host QUMO_oopp), through the real qumo on the shipped configuration with
// authentication on, to two listeners: one that answers at once and counts,
// one that holds its answers (a listener that has stopped). Each creation
// of volumes raises three indications per volume (the volume's creation,
// its view's, the pool's modification); the server is stopped right after
// the creation's job completes, by SIGTERM, and after the next one by
// kill -9; the third start delivers what waits. Between the first stop and
// the next start one record in the held listener's line is damaged and a
// progress file without its segment is left where that line's next segment
// will be. Every indication raised before a SIGTERM arrives, and so does
// every one raised before a kill -9: the array keeps what its change raised
// until the server holds it, in process and through its host alike, and
// raises it again once the next start takes indications; nothing arrives
// twice but what was on its way; the damaged record costs only itself.
// Out of process the host is also killed alone, with what its job's end
// stored not yet taken by the server: the host the watchdog starts raises
// it with the server up all along. Changes that wait for room behind a
// large end are heard in the order they were stored.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <future>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "SimArrayProvisioningE2E.h"

namespace {

using simarraye2e::Options;
using simarraye2e::Provisioning;
using simarraye2e::SimRun;

const unsigned VOLUMES = 200;

std::string text(const std::string& name, const std::string& value, const char* type = "string")
{
    return "<PROPERTY NAME=\"" + name + "\" TYPE=\"" + type + "\"><VALUE>" + value + "</VALUE></PROPERTY>";
}

// What an indication is about: its kind and its source instance (a
// volume's or view's device id; the pool's change after the last volume
// heard before it, as a pool's change follows its volume).
std::string about(const std::string& body, const std::string& lastDevice)
{
    const simarraye2e::Export e = simarraye2e::exportOf(body);
    if (e.sourceClass == "Corv_StorageVolume")
        return "volume " + simarraye2e::property(e.source, "DeviceID");
    if (e.sourceClass == "Corv_VolumeView")
        return "view " + simarraye2e::property(e.source, "SVDeviceID");
    if (e.sourceClass == "Corv_VirtualProvisioningPool")
        return "pool " + lastDevice;
    return "other " + e.indication + " " + e.sourceClass;
}

struct Heard {
    // Each indication the first time it came, in that order, told by what
    // it is about; and how many came again.
    std::vector<std::string> firsts;
    size_t twice = 0;
};

// An indication is told by its identifier, which it keeps on every way
// (in the intake, in a line, delivered again).
Heard heard(const tirsae2e::Listener& listener)
{
    Heard h;
    std::set<std::string> seen;
    std::string lastDevice;
    for (const std::string& body : listener.bodies()) {
        if (!seen.insert(tirsae2e::exported(body, "IndicationIdentifier")).second) {
            ++h.twice;
            continue;
        }
        const std::string what = about(body, lastDevice);
        const size_t blank = what.find(' ');
        if (what.compare(0, blank, "volume") == 0 || what.compare(0, blank, "view") == 0)
            lastDevice = what.substr(blank + 1);
        h.firsts.push_back(what);
    }
    return h;
}

// The server log's lines of the indication store.
std::string storeLines(const std::string& log)
{
    std::string out;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);)
        if (line.find("ndication store") != std::string::npos || line.find("intake") != std::string::npos)
            out += line.substr(0, 600) + "\n";
    return out;
}

class SmisSimArray : public ::testing::TestWithParam<bool> {
protected:
    // The server's "Indication" settings.
    virtual std::string indicationSettings() const = 0;
    // Settings of the array's provider beside the test's.
    virtual std::vector<std::pair<std::string, std::string>> arraySettings() const { return {}; }
    void SetUp() override
    {
        Options options;
        options.outOfProcess = GetParam();
        options.indicationSettings = indicationSettings();
        options.conf = arraySettings();
        run.reset(new SimRun(options));
        ASSERT_TRUE(run->started) << run->diagnostics();
        client.reset(new Provisioning(*run));
    }
    void TearDown() override
    {
        if (run && run->server().running()) {
            EXPECT_EQ(4, run->stop()) << run->diagnostics();
        }
    }

    servertest::Reply interop(const std::string& instance)
    {
        return client->interop("CreateInstance", tirsae2e::iparam("NewInstance", instance));
    }
    // The listener subscribed, by the destination's name, to the creations
    // and modifications of root/vantor; what failed, or "".
    // (Of the modifications alone when changesOnly.)
    std::string subscribe(const tirsae2e::Listener& listener, const std::string& name, bool changesOnly = false)
    {
        const std::string keys = text("SystemCreationClassName", "CIM_System") + text("SystemName", "stop");
        if (filters.empty()) {
            std::vector<std::pair<const char*, const char*>> queries = {{"changed", "CIM_InstModification"},
                                                                         {"made", "CIM_InstCreation"}};
            if (deletionsToo)
                queries.emplace_back("gone", "CIM_InstDeletion");
            for (const auto& f : queries) {
                const servertest::Reply r = interop(
                    "<INSTANCE CLASSNAME=\"CIM_IndicationFilter\">" + text("CreationClassName", "CIM_IndicationFilter") +
                    text("Name", f.first) + keys + text("Query", std::string("SELECT * FROM ") + f.second) +
                    text("QueryLanguage", "DMTF:CQL") + text("SourceNamespace", simarraye2e::NS) + "</INSTANCE>");
                filters.push_back(tirsae2e::createdName(r));
                if (filters.back().empty())
                    return "filter: " + r.body.substr(0, 2000);
            }
        }
        const servertest::Reply d = interop(
            "<INSTANCE CLASSNAME=\"CIM_ListenerDestinationCIMXML\">" +
            text("CreationClassName", "CIM_ListenerDestinationCIMXML") + text("Name", name) + keys +
            text("Destination", listener.url()) + text("PersistenceType", "2", "uint16") + "</INSTANCE>");
        const std::string destination = tirsae2e::createdName(d);
        if (destination.empty())
            return "destination: " + d.body.substr(0, 2000);
        for (const std::string& filter : filters) {
            if (changesOnly && filter != filters.front())
                continue;
            const servertest::Reply s = interop("<INSTANCE CLASSNAME=\"CIM_IndicationSubscription\">" +
                                                tirsae2e::reference("Filter", filter) +
                                                tirsae2e::reference("Handler", destination) + "</INSTANCE>");
            if (tirsae2e::createdName(s).empty())
                return "subscription: " + s.body.substr(0, 2000);
        }
        return std::string();
    }
    // One creation of VOLUMES volumes, its job read until complete: what
    // the listeners are to hear of it, in the order raised; empty when it
    // failed.
    std::vector<std::string> create()
    {
        const std::string job = startCreation();
        return job.empty() ? std::vector<std::string>() : volumesOf(job);
    }

    // The held listener's line in the store, and its segments in order.
    std::string heldLine() const
    {
        const std::string store = run->dir + "/work/indications";
        for (const std::string& entry : wxntest::listDir(store))
            if (entry.compare(0, 5, "line-") == 0 &&
                wxn_test::readFile(store + "/" + entry + "/key").find("Name=\"held\"") != std::string::npos)
                return store + "/" + entry;
        return std::string();
    }
    // The segments of the store's lines.
    size_t lineSegments() const
    {
        const std::string store = run->dir + "/work/indications";
        size_t n = 0;
        for (const std::string& folder : wxntest::listDir(store))
            if (folder.compare(0, 5, "line-") == 0)
                n += segments(store + "/" + folder).size();
        return n;
    }
    std::vector<std::string> segments(const std::string& line) const
    {
        std::vector<std::string> out;
        for (const std::string& entry : wxntest::listDir(line))
            if (entry.size() == 20 && entry.compare(16, 4, ".seg") == 0)
                out.push_back(entry.substr(0, 16));
        std::sort(out.begin(), out.end());
        return out;
    }

    // A creation of that many volumes whose job has started, its job's name
    // or "" after a failure.
    std::string startCreation(unsigned volumes = VOLUMES, const std::string& name = "stop")
    {
        const servertest::Reply r = client->invoke(
            client->service(), simarraye2e::CREATE,
            simarraye2e::reference("InPool", client->pool()) + tirsae2e::param("ElementName", "string", name) +
                tirsae2e::param("Size", "uint64", "104857600") +
                tirsae2e::param("VantorNumberOfDevices", "uint32", std::to_string(volumes)));
        EXPECT_EQ("4096", simarraye2e::returnValue(r)) << r.body.substr(0, 3000);
        return simarraye2e::outReference(r, "Job");
    }
    // The volumes of a completed creation's job of that many, in the order
    // made.
    std::vector<std::string> volumesOf(const std::string& job, unsigned volumes = VOLUMES)
    {
        const std::vector<std::string> reads = client->readUntilComplete(job, 5, 600);
        EXPECT_EQ("100", reads.empty() ? std::string() : reads.back()) << ::testing::PrintToString(reads);
        std::vector<std::string> devices;
        for (const std::string& v : client->associators(job, "CIM_StorageVolume"))
            devices.push_back(simarraye2e::key(v, "DeviceID"));
        std::sort(devices.begin(), devices.end(), [](const std::string& a, const std::string& b) {
            return a.size() != b.size() ? a.size() < b.size() : a < b;
        });
        EXPECT_EQ(volumes, devices.size());
        return devices;
    }

    std::unique_ptr<SimRun> run;
    std::unique_ptr<Provisioning> client;
    std::vector<std::string> filters;
    // Whether subscribe takes deletions too.
    bool deletionsToo = false;
};

class SmisSimArrayStop : public SmisSimArray {
protected:
    // Lines of 512 in memory; an attempt outlasts the test, so that the
    // held listener's first delivery is on its way at each stop.
    std::string indicationSettings() const override
    {
        return cimomtest::setting("DeliveryQueueSize", "uint32", "512") +
               cimomtest::setting("DeliveryAttemptTimeout", "uint32", "600");
    }
};

// A store of 3 MB and lines of 64 in memory: a line's share (about 690 KB)
// holds all of the pool's changes of a creation (about 460 KB) however
// slowly its listener takes them, not all of the creation.
class SmisSimArrayShare : public SmisSimArray {
protected:
    std::string indicationSettings() const override
    {
        return cimomtest::setting("DeliveryQueueSize", "uint32", "64") +
               cimomtest::setting("DeliveryStoreMaxSize", "uint32", "3");
    }
};

// Whether the first occurrences hold each volume of the creation with its
// view and the pool's change, the volumes in the order made.
std::string checkOrder(const std::vector<std::string>& firsts, const std::vector<std::string>& devices)
{
    std::vector<std::string> volumes;
    for (const std::string& id : firsts)
        if (id.compare(0, 7, "volume ") == 0)
            volumes.push_back(id.substr(7));
    std::vector<std::string> made(devices.begin(), devices.begin() + std::min(devices.size(), volumes.size()));
    return volumes == made ? std::string() : "volumes heard in another order";
}

TEST_P(SmisSimArrayStop, WhatIsRaisedReachesTheListenersOnceAcrossAStopAndAKill)
{
    tirsae2e::Listener counting;
    tirsae2e::Listener held("hold");
    ASSERT_TRUE(counting.ready && held.ready);
    struct Release {
        const std::string file;
        ~Release() { cimomtest::writeFile(file, "go"); }
    } release{held.dir() + "/release"};
    ASSERT_EQ("", subscribe(counting, "counting")) << run->diagnostics();
    ASSERT_EQ("", subscribe(held, "held")) << run->diagnostics();

    // A SIGTERM right after the job completes.
    const std::vector<std::string> first = create();
    ASSERT_EQ(VOLUMES, first.size()) << run->diagnostics();
    ASSERT_EQ(4, run->stop()) << run->diagnostics();
    const std::string log = run->serverLog();
    EXPECT_EQ(0u, simarraye2e::count(log, "received while indications are disabled")) << log.substr(0, 20000);
    EXPECT_EQ(0u, simarraye2e::count(log, "not kept")) << log.substr(0, 20000);

    // One record of the held line damaged, and a progress file of the
    // segment that line makes next.
    const std::string line = heldLine();
    ASSERT_FALSE(line.empty()) << run->diagnostics();
    const std::vector<std::string> kept = segments(line);
    ASSERT_FALSE(kept.empty());
    std::string head = wxn_test::readFile(line + "/" + kept.front() + ".seg");
    const size_t mark = head.find("Corv_VolumeView", head.size() / 2);
    ASSERT_NE(std::string::npos, mark);
    head[mark] = 'X';
    cimomtest::writeFile(line + "/" + kept.front() + ".seg", head);
    char next[32];
    snprintf(next, sizeof next, "%016llx", std::stoull(kept.back(), nullptr, 16) + 1);
    cimomtest::writeFile(line + "/" + next + ".pos", "00000000000000000005\n");

    // A kill -9 right after the next job completes.
    ASSERT_TRUE(run->start()) << run->diagnostics();
    const std::vector<std::string> second = create();
    ASSERT_EQ(VOLUMES, second.size()) << run->diagnostics();
    ASSERT_EQ(0, ::kill(run->server().pid(), SIGKILL));
    run->server().ended();

    cimomtest::writeFile(held.dir() + "/release", "go");
    ASSERT_TRUE(run->start()) << run->diagnostics();
    // Everything kept is delivered once no line holds a segment.
    EXPECT_TRUE(cimomtest::waitUntil([&] { return lineSegments() == 0; }, 300)) << run->diagnostics();
    EXPECT_EQ(4, run->stop()) << run->diagnostics();

    // Each listener: the first creation whole (the held one but for the
    // damaged record), then the second's up to what the kill took, which
    // is what was raised last; nothing twice but what was on its way.
    const std::set<std::string> firstDevices(first.begin(), first.end());
    const auto ofFirst = [&](const std::string& what) {
        return firstDevices.count(what.substr(what.find(' ') + 1)) != 0;
    };
    for (const tirsae2e::Listener* l : {&counting, &held}) {
        const Heard h = heard(*l);
        const std::string who = l == &held ? "held" : "counting";
        std::vector<std::string> firsts;
        std::vector<std::string> seconds;
        for (const std::string& id : h.firsts)
            (ofFirst(id) ? firsts : seconds).push_back(id);
        const size_t damaged = l == &held ? 1 : 0;
        EXPECT_EQ(3 * VOLUMES - damaged, firsts.size()) << who;
        EXPECT_EQ("", checkOrder(firsts, first)) << who;
        // What came first of the first creation, before what came of the
        // second.
        EXPECT_TRUE(h.firsts.size() < firsts.size() ||
                    std::equal(firsts.begin(), firsts.end(), h.firsts.begin()))
            << who;
        // What the array's change stored and the kill took before the
        // server held it is raised again at the start: all of it.
        EXPECT_EQ(3 * VOLUMES, seconds.size()) << who;
        EXPECT_EQ("", checkOrder(seconds, second)) << who;
        // The first of the second creation's volumes is there: the lone
        // progress file took none of the line's next segment.
        ASSERT_FALSE(seconds.empty()) << who;
        EXPECT_EQ("volume " + second.front(), seconds.front()) << who;
        // At each stop one delivery of each line may have been on its way:
        // it comes again. So may the array's group of announcements the
        // server had written as the kill came, before the array marked it
        // handed on: under the identifiers it had.
        EXPECT_LE(h.twice, 2u + 128u) << who;
    }
    const std::string after = run->serverLog();
    EXPECT_EQ(0u, simarraye2e::count(after, "received while indications are disabled"));
    EXPECT_NE(std::string::npos, after.find("is damaged at byte")) << after.substr(0, 20000);
}

// Jobs that take their time, so that the server can be held still before
// one ends.
class SmisSimArrayHost : public SmisSimArrayStop {
protected:
    std::vector<std::pair<std::string, std::string>> arraySettings() const override
    {
        return {{"corv_vol_create_delay_sec", "3"}};
    }
};

// The host killed after its job's end stored what it announces and while
// the server, held still, has taken none of it: the watchdog's new host
// raises it all, with the server up all along; none of it twice but the
// group that was on its way.
TEST_P(SmisSimArrayHost, WhatAKilledHostStoredIsRaisedByTheNextWithTheServerUp)
{
    tirsae2e::Listener counting;
    ASSERT_TRUE(counting.ready);
    ASSERT_EQ("", subscribe(counting, "counting")) << run->diagnostics();
    const std::vector<pid_t> hosts = run->hosts();
    ASSERT_EQ(1u, hosts.size()) << run->diagnostics();
    // The host's third word: the server's port for it.
    const int serverPort = std::atoi(simarraye2e::argumentOf(hosts[0], 3).c_str());
    ASSERT_GT(serverPort, 0);

    const std::string job = startCreation();
    ASSERT_FALSE(job.empty()) << run->diagnostics();
    const pid_t server = run->server().pid();
    ASSERT_EQ(0, ::kill(server, SIGSTOP));
    struct Resume {
        const pid_t pid;
        ~Resume() { ::kill(pid, SIGCONT); }
    } resume{server};
    // The end is stored before anything of it is handed on.
    const bool handingOn = cimomtest::waitUntil([&] { return simarraye2e::unreadAt(serverPort); }, 120);
    ASSERT_EQ(0, ::kill(hosts[0], SIGKILL));
    ASSERT_EQ(0, ::kill(server, SIGCONT));
    ASSERT_TRUE(handingOn) << run->diagnostics();
    ASSERT_NE(0, run->hostAfter(hosts[0])) << run->diagnostics();

    const std::vector<std::string> devices = volumesOf(job);
    EXPECT_TRUE(cimomtest::waitUntil(
        [&] { return counting.count() >= 3 * VOLUMES && heard(counting).firsts.size() >= 3 * VOLUMES; }, 120))
        << heard(counting).firsts.size() << "\n" << run->diagnostics();
    const Heard h = heard(counting);
    EXPECT_EQ(3 * VOLUMES, h.firsts.size());
    EXPECT_EQ("", checkOrder(h.firsts, devices));
    EXPECT_EQ("volume " + devices.front(), h.firsts.empty() ? std::string() : h.firsts.front());
    EXPECT_LE(h.twice, 128u);
    EXPECT_TRUE(run->server().running());
}

// Listeners that never answer fill no more than their shares of the
// store: the one that answers (to the pool's changes alone, which keep
// within its share however slowly it takes them) gets every indication
// of its own, once, and only the others give up theirs, which the log
// says.
TEST_P(SmisSimArrayShare, ListenersThatNeverAnswerGiveUpTheirOwnAndNoOtherLoses)
{
    tirsae2e::Listener counting;
    tirsae2e::Listener stalled[] = {tirsae2e::Listener("hold"), tirsae2e::Listener("hold"),
                                    tirsae2e::Listener("hold")};
    ASSERT_TRUE(counting.ready);
    struct Release {
        const std::string file;
        ~Release() { cimomtest::writeFile(file, "go"); }
    };
    std::vector<std::unique_ptr<Release>> releases;
    for (size_t i = 0; i < 3; ++i) {
        ASSERT_TRUE(stalled[i].ready);
        releases.emplace_back(new Release{stalled[i].dir() + "/release"});
        ASSERT_EQ("", subscribe(stalled[i], "stalled-" + std::to_string(i))) << run->diagnostics();
    }
    ASSERT_EQ("", subscribe(counting, "counting", true)) << run->diagnostics();
    const std::vector<std::string> devices = create();
    ASSERT_EQ(VOLUMES, devices.size()) << run->diagnostics();
    EXPECT_TRUE(cimomtest::waitUntil(
        [&] { return counting.count() >= VOLUMES && heard(counting).firsts.size() >= VOLUMES; }, 300));
    const Heard h = heard(counting);
    EXPECT_EQ(VOLUMES, h.firsts.size());
    EXPECT_EQ(0u, h.twice);
    EXPECT_EQ(4, run->stop()) << run->diagnostics();
    const std::string log = storeLines(run->serverLog());
    EXPECT_TRUE(log.find("deliveries to destination 'stalled-") != std::string::npos ||
                log.find("are given up, the newest of a line past its share") != std::string::npos)
        << log;
    EXPECT_EQ(std::string::npos, log.find("destination 'counting' that its line cannot hold")) << log;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);)
        EXPECT_TRUE(line.find("are given up") == std::string::npos || line.find("counting") == std::string::npos)
            << line;
}

// Jobs that take no time: each ends in its method's call, on the caller's
// thread.
class SmisSimArrayOrder : public SmisSimArray {
protected:
    std::string indicationSettings() const override { return std::string(); }
    std::vector<std::pair<std::string, std::string>> arraySettings() const override
    {
        return {{"corv_vol_create_delay_sec", "0"}, {"corv_vol_delete_delay_sec", "0"}};
    }
};

// What the listener heard of the volumes, in order: "made <device>" and
// "gone <device>", each the first time it came.
std::vector<std::string> volumeEvents(const tirsae2e::Listener& listener)
{
    std::vector<std::string> out;
    std::set<std::string> seen;
    for (const std::string& body : listener.bodies()) {
        if (!seen.insert(tirsae2e::exported(body, "IndicationIdentifier")).second)
            continue;
        const simarraye2e::Export e = simarraye2e::exportOf(body);
        if (e.sourceClass != "Corv_StorageVolume")
            continue;
        const std::string device = simarraye2e::property(e.source, "DeviceID");
        if (e.indication.find("Creation") != std::string::npos)
            out.push_back("made " + device);
        else if (e.indication.find("Deletion") != std::string::npos)
            out.push_back("gone " + device);
    }
    return out;
}

// Under load: while a large creation's end is handed on and another waits
// behind it, more than may wait, several clients each make one volume and
// another returns the first of them to be made as soon as it is there;
// each of their changes waits for room as it ends. The listener hears the
// volumes made in the order they were stored (their device ids, drawn as
// each is stored), and the returned one's deletion after its creation.
TEST_P(SmisSimArrayOrder, ChangesWaitingBehindALargeEndAreHeardInTheOrderStored)
{
    const unsigned clients = 6;
    const unsigned first = 1200;
    const unsigned second = 380;
    tirsae2e::Listener counting;
    ASSERT_TRUE(counting.ready);
    deletionsToo = true;
    ASSERT_EQ("", subscribe(counting, "counting")) << run->diagnostics();
    const std::string service = client->service();
    const std::string pool = client->pool();
    const std::string large = startCreation(first, "large");
    ASSERT_FALSE(large.empty()) << run->diagnostics();
    const std::string behind = startCreation(second, "behind");
    ASSERT_FALSE(behind.empty()) << run->diagnostics();
    const std::set<std::string> before = {simarraye2e::key(large, "InstanceID"), simarraye2e::key(behind, "InstanceID")};

    std::vector<std::future<std::string>> made;
    for (unsigned c = 0; c < clients; ++c)
        made.push_back(std::async(std::launch::async, [&, c] {
            Provisioning own(*run);
            const servertest::Reply r = own.invoke(
                service, simarraye2e::CREATE,
                simarraye2e::reference("InPool", pool) +
                    tirsae2e::param("ElementName", "string", "order-" + std::to_string(c)) +
                    tirsae2e::param("Size", "uint64", "1048576"));
            EXPECT_EQ("4096", simarraye2e::returnValue(r)) << r.body.substr(0, 2000);
            return simarraye2e::outReference(r, "Job");
        }));
    // The first volume of theirs to be there, found through the jobs,
    // which are there from their calls on.
    std::string returned;
    std::future<std::string> gone = std::async(std::launch::async, [&] {
        Provisioning own(*run);
        const bool there = cimomtest::waitUntil(
            [&] {
                for (const std::string& job : own.names("CIM_ConcreteJob")) {
                    if (before.count(simarraye2e::key(job, "InstanceID")) != 0)
                        continue;
                    const std::vector<std::string> volumes =
                        own.associatorNames(job, "CIM_StorageVolume", "CIM_AffectedJobElement");
                    if (!volumes.empty()) {
                        returned = volumes.front();
                        return true;
                    }
                }
                return false;
            },
            120);
        if (!there)
            return std::string("none there");
        const servertest::Reply r =
            own.invoke(service, "ReturnToStoragePool", simarraye2e::reference("TheElement", returned));
        return simarraye2e::returnValue(r) + " " + simarraye2e::error(r);
    });
    std::vector<std::string> jobs;
    for (std::future<std::string>& m : made)
        jobs.push_back(m.get());
    ASSERT_EQ("4096 0", gone.get()) << run->diagnostics();
    const std::string returnedDevice = simarraye2e::key(returned, "DeviceID");
    // Each client's volume; the returned one's job names it no more.
    std::vector<std::string> devices;
    for (const std::string& job : jobs) {
        const std::vector<std::string> volumes = client->associatorNames(job, "CIM_StorageVolume", "CIM_AffectedJobElement");
        ASSERT_GE(1u, volumes.size()) << job;
        devices.push_back(volumes.empty() ? returnedDevice : simarraye2e::key(volumes[0], "DeviceID"));
    }
    EXPECT_EQ(1, std::count(devices.begin(), devices.end(), returnedDevice)) << ::testing::PrintToString(devices);

    // Everything heard: both large ends, the clients' volumes, the return.
    const size_t all = 3 * (first + second + clients) + 3;
    EXPECT_TRUE(cimomtest::waitUntil(
        [&] { return counting.count() >= all && heard(counting).firsts.size() >= all; }, 300))
        << heard(counting).firsts.size() << " of " << all << "\n" << run->diagnostics();
    const std::vector<std::string> events = volumeEvents(counting);
    // Device ids of one width: their text's order is their order.
    std::sort(devices.begin(), devices.end());
    std::vector<std::string> stored;
    for (const std::string& d : devices)
        stored.push_back("made " + d);
    std::vector<std::string> clientsMade;
    for (const std::string& e : events)
        if (std::find(stored.begin(), stored.end(), e) != stored.end())
            clientsMade.push_back(e);
    EXPECT_EQ(stored, clientsMade);
    const auto at = [&](const std::string& what) { return std::find(events.begin(), events.end(), what) - events.begin(); };
    EXPECT_LT(at("made " + returnedDevice), at("gone " + returnedDevice))
        << "the return of " << returnedDevice << " was heard before its creation";
    EXPECT_NE(static_cast<std::ptrdiff_t>(events.size()), at("gone " + returnedDevice));
}

const auto processName = [](const ::testing::TestParamInfo<bool>& info) {
    return info.param ? "OutOfProcess" : "InProcess";
};
INSTANTIATE_TEST_SUITE_P(Processes, SmisSimArrayStop, ::testing::Values(false, true), processName);
INSTANTIATE_TEST_SUITE_P(Processes, SmisSimArrayShare, ::testing::Values(false, true), processName);
INSTANTIATE_TEST_SUITE_P(Processes, SmisSimArrayHost, ::testing::Values(true), processName);
INSTANTIATE_TEST_SUITE_P(Processes, SmisSimArrayOrder, ::testing::Values(false, true), processName);

}  // namespace
