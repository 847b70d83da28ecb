// The host controller and its watchdog against real child processes: the
// stand-in host (oopp_standin_host), copied into a directory of the test's
// own so that its modes can be changed, and run in its working directory,
// which tells it how to behave.
#include <gtest/gtest.h>

#include <dirent.h>
#include <errno.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "com/vantor/pelk/bexl/io/Properties.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/oopp/test/OoppTestHook.h"
#include "com/vantor/pelk/tirsa/oopp/ipc/tcp/ConnectionSecret.h"
#include "com/vantor/pelk/tirsa/oopp/ipc/tcp/PeerEndpoint.h"
#include "com/vantor/pelk/tirsa/oopp/provider/OOPPController.h"
#include "support/LogCapture.h"

namespace {

namespace api = com::vantor::pelk::tirsa::api;
namespace bl = com::vantor::pelk::bexl::log;
namespace oopp = com::vantor::pelk::tirsa::oopp;
namespace tcp = com::vantor::pelk::tirsa::oopp::ipc::tcp;
namespace testhook = com::vantor::pelk::tirsa::oopp::testhook;
using oopp::provider::OOPPController;
using oopp::provider::OOPPControllerImpl;
using oopp::provider::OOPPControllerImplRef;
typedef std::vector<std::string> Lines;

const char* const ID = "standin";

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

bool exists(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

std::string directoryOf(const std::string& path)
{
    return path.substr(0, path.rfind('/'));
}

std::string selfDirectory()
{
    char self[4096];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    return n > 0 ? directoryOf(std::string(self, static_cast<std::size_t>(n))) : std::string();
}

std::string realPath(const std::string& path)
{
    char* r = ::realpath(path.c_str(), nullptr);
    std::string out = r != nullptr ? r : path;
    ::free(r);
    return out;
}

// Polls until done() holds; false after a generous bound meant only to end
// a broken run, not to measure anything.
bool waitFor(const std::function<bool()>& done)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// The live processes of a process group (zombies have gone as far as
// signals are concerned).
std::vector<pid_t> groupMembers(pid_t group)
{
    std::vector<pid_t> members;
    DIR* proc = ::opendir("/proc");
    if (proc == nullptr)
        return members;
    while (dirent* e = ::readdir(proc)) {
        const pid_t p = static_cast<pid_t>(std::atoi(e->d_name));
        if (p <= 0)
            continue;
        const std::string stat = readFile("/proc/" + std::string(e->d_name) + "/stat");
        const std::size_t close = stat.rfind(')');
        if (close == std::string::npos)
            continue;
        std::istringstream rest(stat.substr(close + 2));
        char state = 0;
        long ppid = 0, pgrp = 0;
        rest >> state >> ppid >> pgrp;
        if (pgrp == group && state != 'Z' && state != 'X')
            members.push_back(p);
    }
    ::closedir(proc);
    return members;
}

bool isZombie(pid_t p)
{
    const std::string stat = readFile("/proc/" + std::to_string(p) + "/stat");
    const std::size_t close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'Z';
}

std::string failureOf(const std::function<void()>& body)
{
    try {
        body();
    } catch (const api::Exception& e) {
        return e.what();
    } catch (const std::exception& e) {
        return std::string("other: ") + e.what();
    }
    return "no exception";
}

// What the controllers tell the administrator's log, each line marked
// "failure: " or "info: ".
class LifeLines : public oopp::provider::IHostLifeLog {
public:
    void hostLine(bool failure, const std::string& text) override
    {
        std::lock_guard<std::mutex> hold(lock);
        told.push_back((failure ? "failure: " : "info: ") + text);
    }
    Lines lines() const
    {
        std::lock_guard<std::mutex> hold(lock);
        return told;
    }

private:
    mutable std::mutex lock;
    Lines told;
};

class OoppController : public ::testing::Test {
protected:
    void SetUp() override
    {
        char templ[] = "/tmp/ooppctlXXXXXX";
        ASSERT_NE(nullptr, ::mkdtemp(templ));
        tmp = realPath(templ);
        program = tmp + "/bin/QUMO_oopp";
        hostDir = tmp + "/work/oopp/" + ID;
        ASSERT_EQ(0, ::mkdir((tmp + "/bin").c_str(), 0755));
        const std::string standin = selfDirectory() + "/oopp_standin_host";
        ASSERT_TRUE(exists(standin)) << standin;
        writeFile(program, readFile(standin));
        ASSERT_EQ(0, ::chmod(program.c_str(), 0755));
        testhook::setHostProgram(program);
        testhook::setTimeDivisor(20);
        OOPPControllerImpl::setWorkArea(tmp + "/work");
        peer = new tcp::PeerEndpoint("127.0.0.1", 0, tcp::ConnectionSecretRef());
        controller = make(ID);
    }
    void TearDown() override
    {
        if (controller && controller->getState() == OOPPController::Up)
            controller->stop(true);
        if (controller) {
            EXPECT_TRUE(alone()) << "a watchdog still runs";
        }
        controller = OOPPControllerImplRef();
        OOPPControllerImpl::setLifeLog(nullptr);
        testhook::setHostProgram("");
        testhook::setTimeDivisor(1);
        OOPPControllerImpl::setWorkArea("");
        (void)::system(("rm -rf '" + tmp + "'").c_str());
    }

    OOPPControllerImplRef make(const std::string& id)
    {
        com::vantor::pelk::bexl::io::Properties settings;
        return OOPPControllerImplRef(new OOPPControllerImpl("4242", "40123", id, "inst1",
                                                            "/etc/qumo/x.conf", "/opt/prg", settings,
                                                            peer));
    }

    // Prepares the host's directory (the controller makes it private).
    void modes(const std::string& lines)
    {
        (void)::system(("mkdir -p '" + hostDir + "'").c_str());
        writeFile(hostDir + "/modes", lines);
    }
    std::string hostFile(const std::string& name) const { return readFile(hostDir + "/" + name); }
    bool hostHas(const std::string& name) const { return exists(hostDir + "/" + name); }
    std::size_t starts() const
    {
        const std::string s = hostFile("starts");
        return static_cast<std::size_t>(std::count(s.begin(), s.end(), '\n'));
    }
    // Whether only the test holds the controller: no watchdog is left.
    bool alone()
    {
        return waitFor([&] { return controller->refCount(true) == 1; });
    }

    // Every line logged since the last call.
    Lines fresh()
    {
        logged += log.fresh();
        Lines out = tirsatest::LogCapture::select(logged.substr(taken), "");
        taken = logged.size();
        return out;
    }
    // Waits until a line of the log (read whole) is line; then the lines
    // since the last fresh(), up to that one included.
    Lines until(const std::string& line, std::size_t times = 1)
    {
        Lines seen;
        const bool found = waitFor([&] {
            logged += log.fresh();
            seen = tirsatest::LogCapture::select(logged.substr(taken), "");
            return static_cast<std::size_t>(std::count(seen.begin(), seen.end(), line)) >= times;
        });
        EXPECT_TRUE(found) << "no line " << line;
        std::size_t cut = 0, hit = 0;
        for (; cut < seen.size(); ++cut) {
            if (seen[cut] == line && ++hit == times)
                break;
        }
        Lines out(seen.begin(), seen.begin() + static_cast<long>(std::min(cut + 1, seen.size())));
        std::size_t consumed = 0;
        for (const std::string& l : out)
            consumed += l.size() + 1;
        taken += consumed;
        return out;
    }
    std::string secretDigits() const
    {
        tcp::ConnectionSecretRef s = peer->secret();
        return s ? std::string(s->message(), tcp::ConnectionSecret::DIGITS) : std::string();
    }
    std::string expectedRecord(const std::string& digits) const
    {
        return "argc=7\nargv[0]=QUMO_oopp\nargv[1]=4242\nargv[2]=standin\nargv[3]=40123\n"
               "argv[4]=inst1\nargv[5]=/etc/qumo/x.conf\nargv[6]=/opt/prg\ncwd=" +
               hostDir + "\nstdin=" + digits + "\n";
    }

    tirsatest::LogCapture log{bl::Severity_TRACE};
    std::string logged;
    std::size_t taken = 0;
    std::string tmp;
    std::string program;
    std::string hostDir;
    tcp::PeerEndpointRef peer;
    OOPPControllerImplRef controller;
};

const std::string REFUSED =
    "C:ERROR_CLASS_SOFTWARE F:ERROR_FAMILY_FAILED X:ERROR_FLAG_LOGICAL failed to start standin";

std::string joined(const Lines& lines)
{
    std::string out;
    for (const std::string& l : lines)
        out += l + "\n";
    return out;
}

// Lines of an orderly stop; the host may take one check to go. (The log
// drops the blank that ends " is still running... ".)
::testing::AssertionResult orderlyStop(const Lines& lines)
{
    const Lines quick = {"TRACE : ordering standin to shutdown",
                         "TRACE : waiting for standin to shutdown ...",
                         "TRACE : standin has shutdown", "TRACE : closing pipe of standin",
                         "TRACE : standin changed state: Down"};
    Lines one = quick;
    one.insert(one.begin() + 2, "TRACE : standin is still running...");
    if (lines == quick || lines == one)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << joined(lines);
}

TEST_F(OoppController, StartHandsTheHostItsArgumentsSecretAndDirectory)
{
    modes("obey\n");
    ASSERT_EQ(0, ::chmod(hostDir.c_str(), 0755));
    ASSERT_EQ(0, ::chmod((tmp + "/work/oopp").c_str(), 0755));
    controller->start();
    const pid_t pid = controller->getPid();
    ASSERT_GT(pid, 0);
    EXPECT_EQ(OOPPController::Up, controller->getState());
    EXPECT_EQ(OOPPController::Up, controller->status());
    EXPECT_EQ(tcp::HostState::Up, controller->hostState());
    EXPECT_EQ(Lines{"TRACE : starting standin ..."}, fresh());

    ASSERT_TRUE(waitFor([&] { return hostHas("record.0"); }));
    const std::string digits = secretDigits();
    ASSERT_EQ(64u, digits.size());
    EXPECT_EQ(std::string::npos, digits.find_first_not_of("0123456789abcdef")) << digits;
    EXPECT_EQ(expectedRecord(digits), hostFile("record.0"));

    // The secret only on the pipe: not in the arguments, the environment or
    // the log.
    const std::string cmdline = readFile("/proc/" + std::to_string(pid) + "/cmdline");
    std::string arguments;
    for (const char* a : {"QUMO_oopp", "4242", "standin", "40123", "inst1", "/etc/qumo/x.conf", "/opt/prg"})
        arguments += std::string(a) + '\0';
    EXPECT_EQ(arguments, cmdline);
    EXPECT_EQ(std::string::npos,
              readFile("/proc/" + std::to_string(pid) + "/environ").find(digits));
    // Its own group, its own private directory, nothing open above 2.
    EXPECT_EQ(pid, ::getpgid(pid));
    struct stat st;
    ASSERT_EQ(0, ::stat(hostDir.c_str(), &st));
    EXPECT_EQ(0700u, st.st_mode & 07777u);
    // The work area and its oopp folder are the server's: left as they are.
    ASSERT_EQ(0, ::stat((tmp + "/work/oopp").c_str(), &st));
    EXPECT_EQ(0755u, st.st_mode & 07777u);
    Lines fds;
    if (DIR* d = ::opendir(("/proc/" + std::to_string(pid) + "/fd").c_str())) {
        while (dirent* e = ::readdir(d)) {
            if (e->d_name[0] != '.')
                fds.push_back(e->d_name);
        }
        ::closedir(d);
    }
    std::sort(fds.begin(), fds.end());
    EXPECT_EQ((Lines{"0", "1", "2"}), fds);

    controller->stop(false);
    EXPECT_TRUE(orderlyStop(fresh()));
    EXPECT_EQ("ack", hostFile("end.0"));
    EXPECT_EQ(OOPPController::Down, controller->getState());
    EXPECT_EQ(0, controller->getPid());
    EXPECT_FALSE(controller->isShutdown());
    EXPECT_TRUE(groupMembers(pid).empty());

    // Every start has a secret of its own.
    controller->start();
    ASSERT_TRUE(waitFor([&] { return hostHas("record.1"); }));
    const std::string second = secretDigits();
    EXPECT_NE(digits, second);
    EXPECT_EQ(expectedRecord(second), hostFile("record.1"));
    controller->stop(true);
    EXPECT_EQ("ack", hostFile("end.1"));
    EXPECT_TRUE(controller->isShutdown());
    EXPECT_EQ(tcp::HostState::Down, controller->hostState());

    // Once stopped for good it starts nothing.
    EXPECT_EQ(REFUSED, failureOf([&] { controller->start(); }));
    EXPECT_EQ(0, controller->getPid());
    EXPECT_EQ(2u, starts());
    const Lines rest = fresh();
    ASSERT_GE(rest.size(), 2u);
    EXPECT_EQ((Lines{"ERROR : standin was stopped for good; not starting",
                     "ERROR : failed to start standin"}),
              Lines(rest.end() - 2, rest.end()));
    EXPECT_EQ(std::string::npos, logged.find(digits));
    EXPECT_EQ(std::string::npos, logged.find(second));
}

TEST_F(OoppController, StartTwiceStartsOneHost)
{
    controller->start();
    const pid_t pid = controller->getPid();
    controller->start();
    EXPECT_EQ(pid, controller->getPid());
    EXPECT_EQ((Lines{"TRACE : starting standin ...", "TRACE : standin is already up"}), fresh());
    ASSERT_TRUE(waitFor([&] { return hostHas("record.0"); }));
    controller->stop(true);
    EXPECT_TRUE(orderlyStop(fresh()));
    EXPECT_EQ(1u, starts());
}

TEST_F(OoppController, FinalStopBeforeStartIsRecorded)
{
    controller->stop(true);
    EXPECT_EQ(Lines{"TRACE : standin is already down"}, fresh());
    EXPECT_TRUE(controller->isShutdown());
    EXPECT_EQ(tcp::HostState::Down, controller->hostState());
    EXPECT_EQ(REFUSED, failureOf([&] { controller->start(); }));
    // A watchdog started now ends at its first look.
    controller->watch();
    EXPECT_TRUE(alone());
    EXPECT_EQ((Lines{"ERROR : standin was stopped for good; not starting",
                     "ERROR : failed to start standin"}),
              fresh());
    EXPECT_FALSE(hostHas("starts"));
}

// A host that takes no notice of the stop byte or of end of file is ended
// through its process group, and nothing of the group is left.
TEST_F(OoppController, StopEndsAHostThatIgnoresItsInput)
{
    struct Case {
        const char* mode;
        Lines escalation;
    } cases[] = {
        {"ignore", {"WARNING : standin did not shutdown; terminating its process group"}},
        {"stubborn",
         {"WARNING : standin did not shutdown; terminating its process group",
          "WARNING : standin did not terminate; killing its process group"}},
    };
    std::size_t n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        modes(std::string(c.mode) + "\n");
        controller->start();
        const pid_t pid = controller->getPid();
        const std::string record = "record." + std::to_string(n++);
        ASSERT_TRUE(waitFor([&] { return hostHas(record); }));
        fresh();
        controller->stop(false);
        Lines expected = {"TRACE : ordering standin to shutdown",
                          "TRACE : waiting for standin to shutdown ...",
                          "TRACE : standin is still running...",
                          "TRACE : standin is still running...",
                          "TRACE : standin is still running...",
                          "TRACE : closing pipe of standin"};
        expected.insert(expected.end(), c.escalation.begin(), c.escalation.end());
        expected.push_back("TRACE : standin changed state: Down");
        EXPECT_EQ(expected, fresh());
        EXPECT_EQ(OOPPController::Down, controller->getState());
        EXPECT_EQ(0, controller->getPid());
        EXPECT_TRUE(waitFor([&] { return groupMembers(pid).empty(); }));
    }
}

TEST_F(OoppController, WatchdogRestartsAHostThatEnded)
{
    modes("sleep:50\nobey\n");
    controller->start();
    const pid_t first = controller->getPid();
    controller->watch();
    EXPECT_EQ(Lines{"TRACE : starting standin ..."}, fresh());
    EXPECT_EQ((Lines{"ERROR : standin terminated unexpectedly", "TRACE : standin changed state: Down",
                     "INFO : restarting standin", "TRACE : starting standin ..."}),
              until("TRACE : starting standin ..."));
    ASSERT_TRUE(waitFor([&] { return hostHas("record.1"); }));
    const pid_t second = controller->getPid();
    EXPECT_NE(first, second);
    EXPECT_EQ(tcp::HostState::Up, controller->hostState());

    // The new host is watched too.
    ASSERT_EQ(0, ::kill(second, SIGKILL));
    EXPECT_EQ((Lines{"ERROR : standin terminated unexpectedly", "TRACE : standin changed state: Down",
                     "INFO : restarting standin", "TRACE : starting standin ..."}),
              until("TRACE : starting standin ..."));
    ASSERT_TRUE(waitFor([&] { return hostHas("record.2"); }));
    EXPECT_EQ(expectedRecord(secretDigits()), hostFile("record.2"));

    // A final stop ends the watch.
    controller->stop(true);
    EXPECT_TRUE(orderlyStop(fresh()));
    EXPECT_TRUE(alone());
    EXPECT_EQ(Lines{}, fresh());
    EXPECT_EQ(3u, starts());
}

// Hosts that end at once are restarted at once until five in a row have;
// from then on each restart waits, twice as long as the one before up to a
// minute, and the first host that stays serves again.
TEST_F(OoppController, QuickFailuresSlowTheRestartsUntilAHostStays)
{
    const std::string waits[] = {"2", "4", "8", "16", "32", "60", "60"};
    const std::size_t failures = 4 + sizeof waits / sizeof waits[0];
    std::string lines;
    for (std::size_t i = 0; i < failures; ++i)
        lines += "exit\n";
    modes(lines + "obey\n");
    // A window of 750 ms, waits of 50 ms to 1.5 s.
    testhook::setTimeDivisor(40);
    controller->start();
    controller->watch();
    const Lines seen = until("TRACE : starting standin ...", failures + 1);
    Lines expected = {"TRACE : starting standin ..."};
    for (std::size_t i = 1; i <= failures; ++i) {
        expected.push_back("ERROR : standin terminated unexpectedly");
        expected.push_back("TRACE : standin changed state: Down");
        if (i >= 5)
            expected.push_back("ERROR : standin ended " + std::to_string(i) +
                               " times in a row within 30 s of its start; restarting in " + waits[i - 5] + " s");
        expected.push_back("INFO : restarting standin");
        expected.push_back("TRACE : starting standin ...");
    }
    EXPECT_EQ(expected, seen);
    ASSERT_TRUE(waitFor([&] { return hostHas("record." + std::to_string(failures)); }));
    EXPECT_EQ(tcp::HostState::Up, controller->hostState());
    EXPECT_EQ("", peer->downReason());
    controller->stop(true);
    EXPECT_TRUE(alone());
    EXPECT_EQ(failures + 1, starts());
}

// While the watchdog waits, the host is down with the reason, and a final
// stop ends the wait.
TEST_F(OoppController, AWaitingRestartIsDownWithTheReason)
{
    modes("exit\n");
    // A window of 15 s, a first wait of 1 s.
    testhook::setTimeDivisor(2);
    controller->start();
    controller->watch();
    const std::string reason = "standin ended 5 times in a row within 30 s of its start; restarting in 2 s";
    until("ERROR : " + reason);
    EXPECT_EQ(tcp::HostState::Down, controller->hostState());
    EXPECT_EQ(reason, peer->downReason());
    EXPECT_EQ(5u, starts());
    controller->stop(true);
    EXPECT_TRUE(alone());
    EXPECT_EQ("", peer->downReason());
    EXPECT_EQ(5u, starts());
}

// A host that ran past the window starts the count again.
TEST_F(OoppController, AHostThatRanPastTheWindowStartsTheCountAgain)
{
    modes("exit\nexit\nexit\nexit\nsleep:1500\nexit\nexit\nexit\nexit\nobey\n");
    // A window of 750 ms: the stand-in that sleeps outlives it twice over.
    testhook::setTimeDivisor(40);
    controller->start();
    controller->watch();
    const Lines seen = until("TRACE : starting standin ...", 10);
    EXPECT_EQ(0, std::count_if(seen.begin(), seen.end(),
                               [](const std::string& l) { return l.find(" times in a row") != std::string::npos; }))
        << joined(seen);
    ASSERT_TRUE(waitFor([&] { return hostHas("record.9"); }));
    controller->stop(true);
    EXPECT_TRUE(alone());
    EXPECT_EQ(10u, starts());
}

// A restart that cannot start the program counts as a quick failure and
// is tried again after the back-off, never given up: while the watchdog
// waits, requests are told the start's failure and the wait, and once the
// program can run again the host serves without anyone else's help. The
// administrator's log has one line for the death and one for each restart,
// with its wait.
TEST_F(OoppController, ARestartThatCannotStartIsTriedAgainUntilTheProgramIsBack)
{
    const std::shared_ptr<LifeLines> life = std::make_shared<LifeLines>();
    OOPPControllerImpl::setLifeLog(life);
    // A window of 15 s, waits of 1 s and 2 s.
    testhook::setTimeDivisor(2);
    modes("exit\nobey\n");
    controller->start();
    const pid_t first = controller->getPid();
    // The host runs already; from the next start on the program is refused.
    ASSERT_EQ(0, ::chmod(program.c_str(), 0775));
    controller->watch();
    const std::string fault = "host program " + program + " may be written by group or others";
    Lines expected = {"TRACE : starting standin ...", "ERROR : standin terminated unexpectedly",
                      "TRACE : standin changed state: Down"};
    const auto attempt = [&] {
        for (const std::string& l :
             Lines{"INFO : restarting standin", "ERROR : " + fault, "ERROR : failed to start standin",
                   "ERROR : failed to restart standin, exception: failed to start standin"})
            expected.push_back(l);
    };
    for (int i = 0; i < 4; ++i)
        attempt();
    const std::string waiting = "standin could not be started: " + fault + "; restarting in ";
    expected.push_back("ERROR : " + waiting + "2 s");
    attempt();
    expected.push_back("ERROR : " + waiting + "4 s");
    EXPECT_EQ(expected, until("ERROR : " + waiting + "4 s"));
    // Down, with the true reason (the wait may have moved on meanwhile).
    EXPECT_EQ(tcp::HostState::Down, controller->hostState());
    EXPECT_EQ(waiting, peer->downReason().substr(0, waiting.size())) << peer->downReason();
    EXPECT_EQ(1u, starts());

    ASSERT_EQ(0, ::chmod(program.c_str(), 0755));
    ASSERT_TRUE(waitFor([&] { return hostHas("record.1"); }));
    EXPECT_TRUE(waitFor([&] { return controller->hostState() == tcp::HostState::Up; }));
    EXPECT_EQ("", peer->downReason());
    const pid_t second = controller->getPid();
    EXPECT_NE(first, second);
    EXPECT_EQ(2u, starts());
    // As the protocol session tells it once the host registered.
    controller->hostRegistered();

    // The host started again is watched by the same watchdog.
    ASSERT_EQ(0, ::kill(second, SIGKILL));
    ASSERT_TRUE(waitFor([&] { return hostHas("record.2"); }));
    const pid_t third = controller->getPid();
    controller->stop(true);
    EXPECT_TRUE(alone());
    OOPPControllerImpl::clearLifeLog(life.get());

    const Lines told = life->lines();
    ASSERT_GE(told.size(), 7u) << joined(told);
    const std::string refused = "failure: provider host standin could not be restarted: " + fault + "; restarting in ";
    Lines head = {"failure: provider host standin (process " + std::to_string(first) +
                      ") ended before it registered: exit status 3; restarting in 0 s",
                  refused + "0 s", refused + "0 s", refused + "0 s", refused + "2 s", refused + "4 s"};
    EXPECT_EQ(head, Lines(told.begin(), told.begin() + 6)) << joined(told);
    // Possibly more refusals before the program was back, then the restart.
    std::size_t at = 6;
    while (at < told.size() && told[at].compare(0, refused.size(), refused) == 0)
        ++at;
    // Each refusal and the death of the host that ran only briefly are
    // quick failures in a row: the wait doubles on from 2 s at the fifth.
    const std::size_t quick = at + 1;
    const std::string wait = std::to_string(std::min<std::size_t>(2u << (quick - 5), 60)) + " s";
    const Lines tail = {"info: provider host standin restarted: process " + std::to_string(second),
                        "failure: provider host standin (process " + std::to_string(second) +
                            ") ended unexpectedly: Received signal SIGKILL:  Killed; restarting in " + wait,
                        "info: provider host standin restarted: process " + std::to_string(third)};
    EXPECT_EQ(tail, Lines(told.begin() + static_cast<long>(at), told.end())) << joined(told);
    EXPECT_EQ(3u, starts());
}

// A host that ends before it registers is started again as one that ends
// later; the administrator's log says which it was.
TEST_F(OoppController, AHostsEndSaysWhetherItHadRegistered)
{
    const std::shared_ptr<LifeLines> life = std::make_shared<LifeLines>();
    OOPPControllerImpl::setLifeLog(life);
    modes("obey\n");
    controller->start();
    controller->watch();
    std::vector<pid_t> hosts = {controller->getPid()};
    for (const bool registers : {false, true}) {
        SCOPED_TRACE(registers ? "registered" : "not registered");
        ASSERT_TRUE(waitFor([&] { return hostHas("record." + std::to_string(hosts.size() - 1)); }));
        if (registers)
            controller->hostRegistered();
        ASSERT_EQ(0, ::kill(hosts.back(), SIGKILL));
        ASSERT_TRUE(waitFor([&] { return hostHas("record." + std::to_string(hosts.size())); }));
        hosts.push_back(controller->getPid());
    }
    controller->stop(true);
    EXPECT_TRUE(alone());
    OOPPControllerImpl::clearLifeLog(life.get());
    const std::string killed = "Received signal SIGKILL:  Killed; restarting in 0 s";
    EXPECT_EQ((Lines{"failure: provider host standin (process " + std::to_string(hosts[0]) +
                         ") ended before it registered: " + killed,
                     "info: provider host standin restarted: process " + std::to_string(hosts[1]),
                     "failure: provider host standin (process " + std::to_string(hosts[1]) +
                         ") ended unexpectedly: " + killed,
                     "info: provider host standin restarted: process " + std::to_string(hosts[2])}),
              life->lines());
}

// A start that finds the host of an earlier start still running in the
// host's directory (its server was killed, it still stops) waits for it to
// end, and starts once it has; one that outlives the wait does not hold
// the start back for longer. Both are said in both logs.
TEST_F(OoppController, AStartWaitsForTheHostOfAnEarlierStartToEnd)
{
    for (const bool ends : {true, false}) {
        SCOPED_TRACE(ends ? "ends" : "outlives the wait");
        const std::shared_ptr<LifeLines> life = std::make_shared<LifeLines>();
        OOPPControllerImpl::setLifeLog(life);
        (void)::system(("rm -rf '" + hostDir + "'").c_str());
        modes("hold\nobey\n");
        controller = make(ID);
        const OOPPControllerImplRef earlier = make(ID);
        // However the case ends, no host of it is left.
        struct Stopped {
            const OOPPControllerImplRef& c;
            ~Stopped() { c->stop(true); }
        } stopped{earlier};
        earlier->start();
        ASSERT_TRUE(waitFor([&] { return hostHas("record.0"); }));
        const std::string holder = std::to_string(earlier->getPid());
        fresh();
        std::thread starting([&] { controller->start(); });
        const std::string running = "provider host standin: the host of an earlier start (process " + holder +
                                    ") still runs";
        const Lines waited = until("WARNING : " + running + "; waiting up to 60 s for it to end");
        EXPECT_EQ(1u, waited.size()) << joined(waited);
        EXPECT_FALSE(hostHas("record.1")) << "started while the earlier host ran";
        if (ends) {
            EXPECT_EQ(0, ::kill(earlier->getPid(), SIGKILL));
        }
        starting.join();
        ASSERT_TRUE(waitFor([&] { return hostHas("record.1"); }));
        EXPECT_EQ(OOPPController::Up, controller->getState());
        const Lines after = fresh();
        ASSERT_EQ(2u, after.size()) << joined(after);
        const std::string endedLine = "provider host standin: the host of an earlier start ended after ";
        if (ends) {
            EXPECT_EQ("INFO : " + endedLine, after[0].substr(0, 7 + endedLine.size())) << after[0];
            EXPECT_EQ(" ms; starting", after[0].substr(after[0].size() - 13)) << after[0];
        } else {
            EXPECT_EQ("ERROR : " + running + " after 60 s; starting all the same", after[0]);
        }
        EXPECT_EQ("TRACE : starting standin ...", after[1]);
        const Lines told = life->lines();
        ASSERT_EQ(2u, told.size()) << joined(told);
        EXPECT_EQ("info: " + running + "; waiting up to 60 s for it to end", told[0]);
        EXPECT_EQ(ends ? "info: " + endedLine : "failure: " + running + " after 60 s; starting all the same",
                  told[1].substr(0, ends ? 6 + endedLine.size() : std::string::npos));
        OOPPControllerImpl::clearLifeLog(life.get());
        if (!ends) {
            ASSERT_EQ(0, ::kill(earlier->getPid(), SIGKILL));
        }
        controller->stop(true);
        fresh();
        EXPECT_TRUE(alone());
    }
}

TEST_F(OoppController, HostStateTellsWhetherARestartIsPending)
{
    // Polls of 500 ms leave the test time to look between two.
    testhook::setTimeDivisor(4);
    controller->start();
    pid_t pid = controller->getPid();
    ASSERT_TRUE(waitFor([&] { return hostHas("record.0"); }));
    ASSERT_EQ(0, ::kill(pid, SIGKILL));
    ASSERT_TRUE(waitFor([&] { return isZombie(pid); }));
    EXPECT_EQ(tcp::HostState::Down, controller->hostState());
    EXPECT_EQ((Lines{"TRACE : starting standin ...", "ERROR : standin terminated unexpectedly",
                     "TRACE : standin changed state: Down"}),
              fresh());

    controller->start();
    controller->watch();
    pid = controller->getPid();
    ASSERT_TRUE(waitFor([&] { return hostHas("record.1"); }));
    ASSERT_EQ(0, ::kill(pid, SIGKILL));
    // The watchdog collects the host at its next poll and starts another
    // at once: on a busy machine all of that may be over before this
    // thread looks, and the state is then Up, the restart logged below.
    ASSERT_TRUE(waitFor([&] { return isZombie(pid) || (::kill(pid, 0) != 0 && errno == ESRCH); }));
    const tcp::HostState seen = controller->hostState();
    EXPECT_EQ((Lines{"TRACE : starting standin ...", "ERROR : standin terminated unexpectedly",
                     "TRACE : standin changed state: Down", "INFO : restarting standin",
                     "TRACE : starting standin ..."}),
              until("TRACE : starting standin ...", 2));
    if (seen != tcp::HostState::RestartPending) {
        EXPECT_EQ(tcp::HostState::Up, seen);
    }
    // Up once the start that logged that line is through.
    EXPECT_TRUE(waitFor([&] { return controller->hostState() == tcp::HostState::Up; }));
    ASSERT_TRUE(waitFor([&] { return hostHas("record.2"); }));
    testhook::setTimeDivisor(20);
    controller->stop(true);
    EXPECT_TRUE(alone());
    EXPECT_EQ(tcp::HostState::Down, controller->hostState());
}

// Programs that a start refuses: it names the reason and starts nothing.
TEST_F(OoppController, StartRefusesAProgramThatIsNotSafeToRun)
{
    const std::string copy = tmp + "/bin/copy";
    writeFile(copy, readFile(program));
    struct Case {
        const char* name;
        std::string path;
        mode_t mode;
        std::string reason;
    } cases[] = {
        {"missing", tmp + "/none/QUMO_oopp", 0,
         "host program " + tmp + "/none/QUMO_oopp: No such file or directory"},
        {"not executable", copy, 0644, "host program " + copy + " is not executable"},
        {"group may write", copy, 0775, "host program " + copy + " may be written by group or others"},
        {"others may write", copy, 0757, "host program " + copy + " may be written by group or others"},
        {"directory", tmp + "/bin", 0755, "host program " + tmp + "/bin is not a regular file"},
        {"relative", "bin/copy", 0, "host program bin/copy is not an absolute path"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.mode != 0) {
            ASSERT_EQ(0, ::chmod(c.path.c_str(), c.mode));
        }
        testhook::setHostProgram(c.path);
        EXPECT_EQ(REFUSED, failureOf([&] { controller->start(); }));
        EXPECT_EQ((Lines{"ERROR : " + c.reason, "ERROR : failed to start standin"}), fresh());
        EXPECT_EQ(OOPPController::Down, controller->getState());
        EXPECT_EQ(0, controller->getPid());
        EXPECT_FALSE(peer->secret());
    }
    // The provider id becomes a directory name: one plain component only.
    testhook::setHostProgram(program);
    for (const char* id : {"../up", "a/b", ".."}) {
        SCOPED_TRACE(id);
        OOPPControllerImplRef other = make(id);
        EXPECT_EQ("C:ERROR_CLASS_SOFTWARE F:ERROR_FAMILY_FAILED X:ERROR_FLAG_LOGICAL failed to start " + std::string(id),
                  failureOf([&] { other->start(); }));
        EXPECT_EQ((Lines{"ERROR : provider id " + std::string(id) + " cannot name a directory",
                         "ERROR : failed to start " + std::string(id)}),
                  fresh());
    }
    EXPECT_FALSE(exists(tmp + "/work/up"));

    // A host's directory must be its own: not something a link points to.
    (void)::system(("mkdir -p '" + tmp + "/work/oopp'").c_str());
    ASSERT_EQ(0, ::symlink((tmp + "/bin").c_str(), (tmp + "/work/oopp/linked").c_str()));
    OOPPControllerImplRef linked = make("linked");
    EXPECT_EQ("C:ERROR_CLASS_SOFTWARE F:ERROR_FAMILY_FAILED X:ERROR_FLAG_LOGICAL failed to start linked",
              failureOf([&] { linked->start(); }));
    EXPECT_EQ((Lines{"ERROR : cannot make directory " + tmp +
                         "/work/oopp/linked: not a directory of this user",
                     "ERROR : failed to start linked"}),
              fresh());
}

TEST_F(OoppController, TheProgramLiesBesideTheRunningOne)
{
    const std::string beside = selfDirectory() + "/QUMO_oopp";
    testhook::setHostProgram("");
    if (!exists(beside)) {
        EXPECT_EQ(REFUSED, failureOf([&] { controller->start(); }));
        EXPECT_EQ((Lines{"ERROR : host program " + beside + ": No such file or directory",
                         "ERROR : failed to start standin"}),
                  fresh());
        return;
    }
    // The build's own host program: it ran, in the host's folder, when its
    // log file is there.
    controller->start();
    EXPECT_TRUE(waitFor([&] { return hostHas("log/QUMO_oopp_standin.log"); }));
    controller->stop(true);
    EXPECT_FALSE(hostHas("starts"));
}

TEST_F(OoppController, TheWorkAreaIsTheRunDirectorysUnlessSet)
{
    EXPECT_EQ(tmp + "/work", OOPPControllerImpl::getWorkArea());
    OOPPControllerImpl::setWorkArea("");
    char cwd[4096];
    ASSERT_NE(nullptr, ::getcwd(cwd, sizeof cwd));
    EXPECT_EQ(std::string(cwd) + "/work", OOPPControllerImpl::getWorkArea());
}

}  // namespace
