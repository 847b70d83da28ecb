// A damaged journal of the simulated array, through the real qumo with the
// array out of process (its host QUMO_oopp) and a listener subscribed to
// every creation, modification and deletion. A volume creation's job ends
// while the server is held still, so that all it announces stays stored;
// then host and server are killed, one byte of the journal changed, and
// the server started again, three times. One byte of an announcement
// costs that announcement alone, whether a fold had kept it apart from its
// change or it lies in the change's own record: every volume of the job is
// there, the job complete, and every other announcement of its end is
// heard, once, in the order raised. One byte of a record the end changes
// costs the end, whole: the job ends failed, none of its volumes is there,
// nothing of it is heard, and the whole array is what it was before the
// job. Each start says so in the server's main log and on its console, as
// an error: the journal's place, the offset, what the record held (how
// many instances, the job) and where the journal as it was is kept.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "SimArrayWholeArray.h"

namespace {

using namespace simarraye2e;

const char* const RESTARTED = "the array restarted before the job ended";

// One framed record of a journal: where its frame begins, where its
// payload does and where it ends.
struct Framed {
    size_t at;
    size_t payloadAt;
    size_t end;
    std::string kind;
};

// The framed records of the text back to back from from on, up to to
// ("<length> <crc>\n<payload>\n" each; a batch's payload is "B " and its
// records).
std::vector<Framed> framedIn(const std::string& text, size_t from, size_t to)
{
    std::vector<Framed> out;
    for (size_t at = from; at < to;) {
        const size_t head = text.find('\n', at);
        if (head == std::string::npos || head >= to || !std::isdigit(static_cast<unsigned char>(text[at])))
            break;
        const size_t length = std::stoul(text.substr(at, text.find(' ', at) - at));
        const size_t end = head + 1 + length + 1;
        if (end > to)
            break;
        out.push_back({at, head + 1, end, text.substr(head + 1, text.find(' ', head + 1) - head - 1)});
        at = end;
    }
    return out;
}

// The records of the journal's last batch that announces, and the batch.
struct End {
    Framed batch;
    std::vector<Framed> records;
};

End lastAnnouncingEnd(const std::string& text)
{
    End found{};
    for (const Framed& record : framedIn(text, 0, text.size())) {
        if (record.kind != "B")
            continue;
        const std::vector<Framed> inner = framedIn(text, record.payloadAt + 2, record.end - 1);
        if (std::any_of(inner.begin(), inner.end(), [](const Framed& f) { return f.kind == "O1"; }))
            found = End{record, inner};
    }
    return found;
}

// What an indication is about: a volume's or view's device id; the pool's
// change after the volume before it, as a pool's change follows its volume.
std::string about(const std::string& body, const std::string& lastDevice)
{
    const Export e = exportOf(body);
    if (e.sourceClass == "Corv_StorageVolume")
        return "volume " + property(e.source, "DeviceID");
    if (e.sourceClass == "Corv_VolumeView")
        return "view " + property(e.source, "SVDeviceID");
    if (e.sourceClass == "Corv_VirtualProvisioningPool")
        return "pool " + lastDevice;
    return "other " + e.indication + " " + e.sourceClass;
}

// Each indication heard from the index'th body on, the first time it
// came, in that order; how many came again in twice.
std::vector<std::string> heardFrom(const tirsae2e::Listener& listener, size_t index, size_t& twice)
{
    std::vector<std::string> firsts;
    std::set<std::string> seen;
    std::string lastDevice;
    twice = 0;
    const std::vector<std::string> bodies = listener.bodies();
    for (size_t i = index; i < bodies.size(); ++i) {
        if (!seen.insert(tirsae2e::exported(bodies[i], "IndicationIdentifier")).second) {
            ++twice;
            continue;
        }
        const std::string what = about(bodies[i], lastDevice);
        if (what.compare(0, 7, "volume ") == 0 || what.compare(0, 5, "view ") == 0)
            lastDevice = what.substr(what.find(' ') + 1);
        firsts.push_back(what);
    }
    return firsts;
}

// Each in full, for a failure's message (gtest shows a vector's first 32).
std::string joined(const std::vector<std::string>& items)
{
    std::string out;
    for (const std::string& item : items)
        out += (out.empty() ? "" : ", ") + item;
    return "{" + out + "}";
}

// What the bodies before the index'th said, each time it came.
std::vector<std::string> heardBefore(const tirsae2e::Listener& listener, size_t index)
{
    std::vector<std::string> out;
    std::string lastDevice;
    const std::vector<std::string> bodies = listener.bodies();
    for (size_t i = 0; i < index && i < bodies.size(); ++i) {
        out.push_back(about(bodies[i], lastDevice) + " #" + tirsae2e::exported(bodies[i], "IndicationIdentifier"));
        if (out.back().compare(0, 7, "volume ") == 0 || out.back().compare(0, 5, "view ") == 0)
            lastDevice = out.back().substr(out.back().find(' ') + 1, out.back().find(" #") - out.back().find(' ') - 1);
    }
    return out;
}

// The lines of the text that hold what, each from what on.
std::vector<std::string> linesFrom(const std::string& text, const std::string& what)
{
    std::vector<std::string> out;
    for (const std::string& line : tirsae2e::lines(text)) {
        const size_t at = line.find(what);
        if (at != std::string::npos)
            out.push_back(line.substr(at));
    }
    return out;
}

std::string counted(size_t n, const std::string& one)
{
    return std::to_string(n) + " " + one + (n == 1 ? "" : "s");
}

// The journal's top-level announcements: kept apart from their change by a
// fold.
std::vector<Framed> keptAlone(const std::string& text)
{
    std::vector<Framed> alone;
    for (const Framed& record : framedIn(text, 0, text.size()))
        if (record.kind == "O1")
            alone.push_back(record);
    return alone;
}

std::vector<Framed> announcementsOf(const End& end)
{
    std::vector<Framed> out;
    std::copy_if(end.records.begin(), end.records.end(), std::back_inserter(out),
                 [](const Framed& f) { return f.kind == "O1"; });
    return out;
}

std::string damagedAt(const std::string& text, size_t at)
{
    std::string out = text;
    out[at] = out[at] == 'A' ? 'B' : 'A';
    return out;
}

// What the listener is to hear of a job's end: each volume's creation, its
// view's and the pool's change, in the order made; all but the lost'th.
std::vector<std::string> raisedBut(const std::vector<std::string>& devices, size_t lost)
{
    std::vector<std::string> raised;
    for (const std::string& d : devices)
        for (const char* what : {"volume ", "view ", "pool "})
            raised.push_back(what + d);
    if (lost < raised.size())
        raised.erase(raised.begin() + static_cast<long>(lost));
    return raised;
}

// What a record of the journal held, as the start tells it: its instances
// written and removed, its announcements unless left out, what cannot be
// read, and the job.
std::string held(const std::vector<Framed>& records, const std::string& job, bool announcements, size_t unreadable)
{
    size_t written = 0;
    size_t removed = 0;
    size_t announced = 0;
    for (const Framed& r : records) {
        written += r.kind == "P" ? 1 : 0;
        removed += r.kind == "D" ? 1 : 0;
        announced += r.kind == "O1" ? 1 : 0;
    }
    std::string text = counted(written, "instance") + " written";
    if (removed != 0)
        text += ", " + counted(removed, "instance") + " removed";
    if (announcements)
        text += ", " + counted(announced, "announcement");
    if (unreadable != 0)
        text += ", " + counted(unreadable, "record") + " that cannot be read";
    return text + "; the job QX_ConcreteJob.InstanceID=\"" + key(job, "InstanceID") + "\"";
}

class SimArrayDamagedJournal : public ::testing::Test {
protected:
    // The run, in process or out of process, its client subscribed.
    void startRun(bool outOfProcess)
    {
        hosted = outOfProcess;
        Options o;
        o.outOfProcess = outOfProcess;
        // Out of process a job's end comes late enough to hold the server
        // still first.
        o.conf = {{"persist_to_disk", "yes"},
                  {"db.dir", scratch.path()},
                  {"corv_vol_create_delay_sec", outOfProcess ? "3" : "0"}};
        run.reset(new SimRun(o));
        ASSERT_TRUE(run->started) << run->diagnostics();
        ASSERT_TRUE(hostUp()) << run->diagnostics();
        client.reset(new Provisioning(*run));
        ASSERT_TRUE(listener.ready);
        ASSERT_EQ("", client->subscribe(listener)) << run->diagnostics();
    }
    void TearDown() override
    {
        if (run && run->started && run->server().running())
            expectCleanEnd(*run);
    }
    bool hostUp() const
    {
        return !hosted || cimomtest::waitUntil([&] { return run->hosts().size() == 1; }, 60);
    }

    // A creation of count volumes; its job.
    std::string create(const std::string& name, unsigned count) const
    {
        const servertest::Reply r =
            client->invoke(client->service(), CREATE,
                           reference("InPool", client->pool()) + tirsae2e::param("ElementName", "string", name) +
                               tirsae2e::param("Size", "uint64", "104857600") +
                               tirsae2e::param("VantorNumberOfDevices", "uint32", std::to_string(count)));
        EXPECT_EQ("4096", returnValue(r)) << r.body.substr(0, 3000);
        return outReference(r, "Job");
    }
    // A creation of count volumes whose end the host stores while the
    // server, held still, takes none of what it announces; then, once
    // before holds when given, the host and the server killed. The job, or
    // "" after a failure.
    std::string createWhileHeld(const std::string& name, unsigned count,
                                const std::function<bool()>& before = std::function<bool()>())
    {
        const std::vector<pid_t> hosts = run->hosts();
        if (hosts.size() != 1) {
            ADD_FAILURE() << "hosts: " << hosts.size();
            return std::string();
        }
        const int serverPort = std::atoi(argumentOf(hosts[0], 3).c_str());
        const std::string job = create(name, count);
        const pid_t server = run->server().pid();
        EXPECT_EQ(0, ::kill(server, SIGSTOP));
        // The end is stored before anything of it is handed on.
        bool handingOn = cimomtest::waitUntil([&] { return unreadAt(serverPort); }, 120);
        if (handingOn && before)
            handingOn = cimomtest::waitUntil(before, 120);
        EXPECT_EQ(0, ::kill(hosts[0], SIGKILL));
        killServer();
        EXPECT_TRUE(cimomtest::waitUntil([&] { return run->hosts().empty(); }, 30));
        EXPECT_TRUE(handingOn) << run->diagnostics();
        return handingOn ? job : std::string();
    }
    // Killed, and what it sent before read whole by the listener, so that
    // nothing of it is taken for what a later start raised.
    void killServer()
    {
        EXPECT_EQ(0, ::kill(run->server().pid(), SIGKILL));
        run->server().ended();
        EXPECT_TRUE(cimomtest::waitUntil([&] { return !connectedAt(listener.port); }, 60))
            << "the listener still reads what the killed server sent";
    }
    // The volumes of the job, in the order made.
    std::vector<std::string> devicesOf(const std::string& job) const
    {
        std::vector<std::string> devices;
        for (const std::string& v : client->associators(job, "CIM_StorageVolume"))
            devices.push_back(key(v, "DeviceID"));
        std::sort(devices.begin(), devices.end(), [](const std::string& a, const std::string& b) {
            return a.size() != b.size() ? a.size() < b.size() : a < b;
        });
        return devices;
    }
    // The journal damaged, and the start after it, its host up.
    bool startAgain(const std::string& damaged)
    {
        cimomtest::writeFile(journal(), damaged);
        if (!run->start() || !hostUp())
            return false;
        client.reset(new Provisioning(*run));
        return true;
    }
    std::string journal() const { return scratch.path() + "/xmlReaderSession.TirsaProvider.InstCache.db.journal"; }
    std::string named() const { return "The journal \"" + journal() + "\""; }
    // Where the start'th start since the first keeps the journal as it was.
    std::string keptAs(size_t start) const
    {
        return journal() + ".damaged" + (start == 0 ? std::string() : "." + std::to_string(start + 1));
    }
    std::string kept(size_t start) const { return " The journal as it was is kept as \"" + keptAs(start) + "\"."; }
    // The start'th start's errors in the main log (after those of earlier
    // starts) and on its console: the line alone.
    void expectTold(const std::string& line, size_t start)
    {
        const std::vector<std::string> logged = linesFrom(run->serverLog(), "-E- TirsaProvider: The journal");
        ASSERT_EQ(start + 1, logged.size()) << run->diagnostics();
        EXPECT_EQ("-E- TirsaProvider: " + line, logged.back());
        EXPECT_EQ(std::vector<std::string>{"-E- " + line}, linesFrom(run->output(), "-E- The journal"));
    }
    // The end's volumes there, the job complete, and every announcement
    // of it but the lost one heard once, in order, since the index'th body.
    void expectEveryButOne(const std::string& job, unsigned volumes, size_t lost, size_t since)
    {
        const std::vector<std::string> reads = client->readUntilComplete(job);
        EXPECT_EQ("100", reads.empty() ? std::string() : reads.back());
        const std::vector<std::string> devices = devicesOf(job);
        ASSERT_EQ(volumes, devices.size()) << run->diagnostics();
        const std::vector<std::string> raised = raisedBut(devices, lost);
        size_t twice = 0;
        EXPECT_TRUE(
            cimomtest::waitUntil(
                [&] {
                    return listener.count() >= since + raised.size() &&
                           heardFrom(listener, since, twice).size() >= raised.size();
                },
                120))
            << run->diagnostics();
        EXPECT_EQ(raised, heardFrom(listener, since, twice));
        EXPECT_EQ(0u, twice);
    }
    // One byte of a record the end of job changes, the journal then text:
    // the start'th start leaves the end out and says so, the job fails,
    // none of its volumes is there, the whole array is as before, and a
    // volume made next is heard after what the server had taken of the
    // end before it was killed and not yet delivered (a run of taken, in
    // that order; none where taken is empty), and nothing else.
    void expectEndLeftOut(const std::string& job, const std::string& text,
                          const std::map<std::string, std::vector<std::string>>& before, size_t start,
                          const std::vector<std::string>& taken)
    {
        const End end = lastAnnouncingEnd(text);
        const auto changed =
            std::find_if(end.records.begin(), end.records.end(), [](const Framed& f) { return f.kind == "P"; });
        ASSERT_NE(end.records.end(), changed) << text.size() << " bytes of journal";
        const std::string damaged = damagedAt(text, (changed->payloadAt + changed->end) / 2);
        std::vector<Framed> readable(end.records.begin(), end.records.end());
        readable.erase(readable.begin() + (changed - end.records.begin()));
        const size_t since = listener.count();
        ASSERT_TRUE(startAgain(damaged)) << run->diagnostics();
        expectTold(named() + " is damaged at offset " + std::to_string(end.batch.at) + ": the change stored there ("
                       + held(readable, job, true, 1) + ") is left out, with all that follows it ("
                       + std::to_string(text.size() - end.batch.at) + " bytes from that offset on)." + kept(start),
                   start);
        EXPECT_EQ(damaged, wxn_test::readFile(keptAs(start)));
        const servertest::Reply ended = client->get(job);
        EXPECT_EQ("10 " + std::string(RESTARTED),
                  property(ended.body, "JobState") + " " + property(ended.body, "ErrorDescription"))
            << ended.body.substr(0, 3000);
        EXPECT_EQ(std::vector<std::string>{}, devicesOf(job));
        std::string failure;
        const auto after = wholeArray(*run, failure);
        ASSERT_EQ("", failure);
        EXPECT_EQ("", differences(before, after));
        const std::string marker = create("marker", 1);
        const std::vector<std::string> reads = client->readUntilComplete(marker);
        EXPECT_EQ("100", reads.empty() ? std::string() : reads.back());
        const std::vector<std::string> made = raisedBut(devicesOf(marker), std::string::npos);
        ASSERT_EQ(3u, made.size()) << run->diagnostics();
        size_t twice = 0;
        const auto endsWithMarker = [&] {
            if (listener.count() < since + made.size())
                return false;
            const std::vector<std::string> heard = heardFrom(listener, since, twice);
            return heard.size() >= made.size() && std::equal(made.begin(), made.end(), heard.end() - made.size());
        };
        EXPECT_TRUE(cimomtest::waitUntil(endsWithMarker, 120)) << run->diagnostics();
        const std::vector<std::string> heard = heardFrom(listener, since, twice);
        ASSERT_GE(heard.size(), made.size());
        const size_t ofTheEnd = heard.size() - made.size();
        const std::vector<std::string> late(heard.begin(), heard.begin() + static_cast<long>(ofTheEnd));
        const auto from = late.empty() ? taken.begin() : std::find(taken.begin(), taken.end(), late.front());
        EXPECT_TRUE(static_cast<size_t>(taken.end() - from) >= late.size() && std::equal(late.begin(), late.end(), from))
            << "heard before the marker, not what the server had taken and not yet delivered, in order: "
            << joined(late) << "\ntaken: " << joined(taken) << "\nheard before the start: "
            << joined(heardBefore(listener, since));
        EXPECT_EQ(made, std::vector<std::string>(heard.begin() + static_cast<long>(ofTheEnd), heard.end()));
        EXPECT_EQ(0u, twice);
    }

    wxn_test::ScratchDir scratch;
    std::unique_ptr<SimRun> run;
    std::unique_ptr<Provisioning> client;
    tirsae2e::Listener listener;
    bool hosted = false;
};

// Out of process, each end held from the server until the kill.
TEST_F(SimArrayDamagedJournal, ADamagedAnnouncementCostsItselfAndADamagedEndTheEndAndTheStartSaysSo)
{
    startRun(true);
    ASSERT_FALSE(HasFatalFailure());

    // 1. A job's end folded into the cache file, its announcements kept
    // alone in the journal: one byte of one of them, in the second group.
    const unsigned FOLDED = 50;
    const size_t lostFolded = 128 + 9;
    const std::string folded =
        createWhileHeld("folded", FOLDED, [&] { return keptAlone(wxn_test::readFile(journal())).size() == 3 * FOLDED; });
    ASSERT_FALSE(folded.empty());
    const std::string first = wxn_test::readFile(journal());
    const std::vector<Framed> alone = keptAlone(first);
    ASSERT_EQ(3 * FOLDED, alone.size());
    const std::string damagedFirst = damagedAt(first, (alone[lostFolded].payloadAt + alone[lostFolded].end) / 2);
    size_t since = listener.count();
    ASSERT_TRUE(startAgain(damagedFirst)) << run->diagnostics();
    expectEveryButOne(folded, FOLDED, lostFolded, since);
    expectTold(named() + " is damaged at offset " + std::to_string(alone[lostFolded].at)
                   + ": 1 announcement stored there cannot be read and will not be raised." + kept(0),
               0);
    EXPECT_EQ(damagedFirst, wxn_test::readFile(keptAs(0)));

    // 2. A job's end whole in the journal: one byte of one of its
    // announcements.
    const unsigned WHOLE = 20;
    const size_t lostWhole = 9;
    const std::string whole = createWhileHeld("whole", WHOLE);
    ASSERT_FALSE(whole.empty());
    const std::string second = wxn_test::readFile(journal());
    const End end = lastAnnouncingEnd(second);
    const std::vector<Framed> announced = announcementsOf(end);
    ASSERT_EQ(3 * WHOLE, announced.size()) << second.size() << " bytes of journal";
    const std::string damagedSecond = damagedAt(second, (announced[lostWhole].payloadAt + announced[lostWhole].end) / 2);
    since = listener.count();
    ASSERT_TRUE(startAgain(damagedSecond)) << run->diagnostics();
    expectEveryButOne(whole, WHOLE, lostWhole, since);
    expectTold(named() + " is damaged at offset " + std::to_string(end.batch.at) + ": 1 of the "
                   + std::to_string(3 * WHOLE) + " announcements stored there with a change ("
                   + held(end.records, whole, false, 0)
                   + ") cannot be read and will not be raised; the change and its other announcements are read."
                   + kept(1),
               1);
    EXPECT_EQ(damagedSecond, wxn_test::readFile(keptAs(1)));

    // 3. One byte of a record the next end changes.
    std::string failure;
    const auto before = wholeArray(*run, failure);
    ASSERT_EQ("", failure);
    const std::string lost = createWhileHeld("lost", WHOLE);
    ASSERT_FALSE(lost.empty());
    // Held from the server, nothing of it was taken.
    expectEndLeftOut(lost, wxn_test::readFile(journal()), before, 2, {});
}

// In process, killed right after the job's end was read: one byte of a
// record the end changes, that end whole in the journal behind a first
// one that the cache file holds.
TEST_F(SimArrayDamagedJournal, InProcessADamagedEndCostsTheEndAndTheStartSaysSo)
{
    startRun(false);
    ASSERT_FALSE(HasFatalFailure());
    const std::string cache = scratch.path() + "/xmlReaderSession.TirsaProvider.InstCache.db";
    const std::string folded = create("folded", 50);
    ASSERT_EQ("100", client->readUntilComplete(folded).back());
    ASSERT_TRUE(cimomtest::waitUntil(
        [&] { return wxn_test::readFile(journal()).size() < wxn_test::readFile(cache).size(); }, 60))
        << "the first end is folded into the cache file";
    std::string failure;
    const auto before = wholeArray(*run, failure);
    ASSERT_EQ("", failure);
    const std::string lost = create("lost", 20);
    ASSERT_EQ("100", client->readUntilComplete(lost).back());
    // Whatever of its announcements the server took before the kill, its
    // store delivers after the start.
    const std::vector<std::string> taken = raisedBut(devicesOf(lost), std::string::npos);
    ASSERT_EQ(60u, taken.size());
    killServer();
    expectEndLeftOut(lost, wxn_test::readFile(journal()), before, 0, taken);
}

}  // namespace
