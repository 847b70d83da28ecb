// A storage client that no one here wrote manages the shipped simulated
// array: libstoragemgmt, built from the client archives beside the checkout
// into the build tree, its daemon lsmd with the SMI-S plug-in, and lsmcli
// unmodified against qumo on the shipped configuration, in process and out
// of process. Every listing, and every volume a command makes, is held whole
// against what the array holds, read by CIM-XML requests of the checker
// lsmcli_check.py; a command the array cannot serve answers NO_SUPPORT
// with its reason, and the pools have their space back at the end.
#include <gtest/gtest.h>
#include <signal.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "SimArrayE2E.h"
#include "SimArrayMasking.h"
#include "wxn_shared_data.h"

namespace {

using namespace simarraye2e;

const char* const SYSTEM = "CORVANTA-+-000290017351";
const char* const POOL = "CORVANTA-+-000290017351-+-TP-+-TP00001";
const char* const GIB = "1073741824";
// lsmcli's exit statuses.
const int JOB_STARTED = 7;
// A failure the plug-in reports, NO_SUPPORT among them.
const int PLUGIN_ERROR = 4;
// Host ports the array holds, and one it does not, as lsmcli writes them.
const char* const HOST_PORT = "10:00:00:00:c9:a1:b2:c3";
const char* const OTHER_HOST_PORT = "10:00:00:00:c9:a1:b2:c4";
// Ports of a host the array has never seen.
const char* const NEW_HOST_PORT = "21:00:00:24:ff:00:00:01";
const char* const SECOND_NEW_HOST_PORT = "21:00:00:24:ff:00:00:02";
const char* const THIRD_NEW_HOST_PORT = "21:00:00:24:ff:00:00:03";
const char* const GROUP = "lsm_hosts";

std::string clientDir()
{
    return servertest::buildDir() + "/libstoragemgmt";
}
std::string archivesDir()
{
    const std::string shared = tirsae2e::sharedDir();
    return shared.empty() ? tirsae2e::sourceDir() + "/../shared/clients" : shared + "/clients";
}

// The client built into the build tree once, by whichever test comes first;
// what went wrong, or empty.
std::string buildClient()
{
    int status = -1;
    const std::string out =
        servertest::run("bash " + servertest::quoted(e2eDir() + "/build_libstoragemgmt.sh") + " " +
                            servertest::quoted(archivesDir()) + " " + servertest::quoted(clientDir()) + " 2>&1",
                        &status);
    if (status == 0)
        return std::string();
    return out + "\n" + wxn_test::readFile(clientDir() + "/build.log").substr(0, 6000);
}

// The environment lsmd and lsmcli run with: the client's programs, its
// libraries and Python path, Debian's python3 first.
std::vector<std::string> clientEnvironment()
{
    const std::string prefix = clientDir() + "/prefix";
    return {"PATH=" + prefix + "/bin:/usr/bin:/bin", "LD_LIBRARY_PATH=" + prefix + "/lib",
            "PYTHONPATH=" + trimmed(wxn_test::readFile(clientDir() + "/pythonpath"))};
}

// lsmd with only the SMI-S plug-in, in directories of the run; stopped by
// SIGTERM.
class Lsmd {
public:
    explicit Lsmd(const std::string& dir) : _dir(dir)
    {
        ::mkdir(dir.c_str(), 0700);
        for (const char* sub : {"/plugins", "/sock", "/conf"})
            ::mkdir((dir + sub).c_str(), 0700);
        const std::string plugin = dir + "/plugins/smispy_lsmplugin";
        if (::symlink((clientDir() + "/prefix/bin/smispy_lsmplugin").c_str(), plugin.c_str()) != 0) {
            failure = "no plug-in link " + plugin;
            return;
        }
        const std::vector<std::string> env = clientEnvironment();
        const std::string program = clientDir() + "/prefix/bin/lsmd";
        _pid = ::fork();
        if (_pid == 0) {
            if (::freopen((dir + "/lsmd.log").c_str(), "w", stdout) == nullptr ||
                ::freopen((dir + "/lsmd.log").c_str(), "a", stderr) == nullptr)
                ::_exit(127);
            // The test process may block signals; the daemon must see SIGTERM.
            sigset_t none;
            sigemptyset(&none);
            ::sigprocmask(SIG_SETMASK, &none, nullptr);
            ::signal(SIGTERM, SIG_DFL);
            for (const std::string& e : env)
                ::putenv(::strdup(e.c_str()));
            ::execl(program.c_str(), program.c_str(), "--plugindir", (dir + "/plugins").c_str(), "--socketdir",
                    (dir + "/sock").c_str(), "--confdir", (dir + "/conf").c_str(), "-v", "-d",
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // Ready once it listens on the plug-in's socket.
        struct stat st;
        if (!cimomtest::waitUntil([&] { return ::stat((dir + "/sock/smispy").c_str(), &st) == 0 || !running(); },
                                  120) ||
            !running())
            failure = "lsmd did not start: " + wxn_test::readFile(dir + "/lsmd.log").substr(0, 3000);
    }
    ~Lsmd() { stop(); }
    bool running()
    {
        int st = 0;
        if (_pid <= 0 || _ended)
            return false;
        if (::waitpid(_pid, &st, WNOHANG) == 0)
            return true;
        _ended = true;
        return false;
    }
    // SIGTERM and its end; true when it ended by then (or never started).
    bool stop()
    {
        if (_pid <= 0 || _ended)
            return true;
        ::kill(_pid, SIGTERM);
        if (!cimomtest::waitUntil([&] { return !running(); }, 60)) {
            int st = 0;
            ::kill(_pid, SIGKILL);
            ::waitpid(_pid, &st, 0);
            _ended = true;
            return false;
        }
        return true;
    }
    std::string socketDir() const { return _dir + "/sock"; }
    std::string failure;

private:
    std::string _dir;
    pid_t _pid = -1;
    bool _ended = false;
};

// The n-th field (from 0) of the first line of terse output.
std::string fields(const std::string& out, std::size_t n)
{
    std::string line = out.substr(0, out.find('\n'));
    for (std::size_t at = 0; at < n; ++at) {
        const std::string::size_type bar = line.find('|');
        if (bar == std::string::npos)
            return std::string();
        line.erase(0, bar + 1);
    }
    return trimmed(line.substr(0, line.find('|')));
}

struct Printed {
    int status = -1;
    std::string out;
    std::string err;
};

class SimArrayLsmcli : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        if (!wxntest::needSharedData(archivesDir()))
            return;
        const std::string built = buildClient();
        ASSERT_EQ("", built) << "libstoragemgmt was not built";
        Options o;
        o.outOfProcess = GetParam();
        // A volume's creation runs a second by the clock, which lsmcli waits
        // out by polling the job (a deletion it waits for sleeps five
        // seconds at each poll: none there).
        o.conf = {{"corv_vol_create_delay_sec", "1"}};
        run.reset(new SimRun(o));
        ASSERT_TRUE(run->started) << run->diagnostics();
        lsmd.reset(new Lsmd(run->dir + "/lsm"));
        ASSERT_EQ("", lsmd->failure);
    }
    void TearDown() override
    {
        if (lsmd) {
            EXPECT_TRUE(lsmd->stop()) << "lsmd did not end on SIGTERM";
        }
        if (run && run->started) {
            expectNoDanglingEnds(*run);
            EXPECT_EQ(4, run->stop()) << run->diagnostics();
            EXPECT_EQ(std::string::npos, run->output().find("ERROR: AddressSanitizer")) << run->output();
            EXPECT_EQ(std::string::npos, run->output().find("runtime error:")) << run->output();
        }
    }

    // lsmcli with its terse output ("|" between fields); global options
    // (-b, -f) come first in args.
    Printed lsmcli(const std::vector<std::string>& args, int limitSeconds = 300) const
    {
        static int n = 0;
        const std::string err = run->dir + "/lsmcli" + std::to_string(++n) + ".err";
        std::string command = "timeout " + std::to_string(limitSeconds) + " env";
        for (const std::string& e : clientEnvironment())
            command += " " + servertest::quoted(e);
        command += " " + servertest::quoted("LSM_UDS_PATH=" + lsmd->socketDir()) + " " +
                   servertest::quoted("LSMCLI_PASSWORD=" + run->password) + " lsmcli -u " +
                   servertest::quoted("smispy://admin@127.0.0.1:" + std::to_string(run->httpPort) +
                                      "/?namespace=root/vantor") +
                   " -t '|'";
        for (const std::string& a : args)
            command += " " + servertest::quoted(a);
        Printed p;
        p.out = servertest::run(command + " 2>" + servertest::quoted(err), &p.status);
        p.err = trimmed(wxn_test::readFile(err));
        // Beside lsmcli's word, how the server stands if it has gone.
        if (p.status != 0 && p.status != JOB_STARTED)
            run->noteIfLost("lsmcli " + (args.empty() ? std::string() : args[0]) + " (" + p.err + ")");
        return p;
    }

    // What lsmcli_check.py finds wrong with the output (empty: nothing).
    std::string check(const std::string& kind, const std::string& output,
                      const std::vector<std::string>& options = {}) const
    {
        static int n = 0;
        const std::string file = run->dir + "/printed" + std::to_string(++n);
        cimomtest::writeFile(file, output);
        std::string command = "/usr/bin/python3 " + servertest::quoted(e2eDir() + "/lsmcli_check.py") + " " +
                              servertest::quoted(run->httpUrl()) + " " + servertest::quoted(run->credentials()) +
                              " " + kind + " " + servertest::quoted(file);
        for (const std::string& o : options)
            command += " " + servertest::quoted(o);
        int status = -1;
        const std::string said = servertest::run(command + " 2>&1", &status);
        if (status != 0)
            run->noteIfLost("lsmcli_check.py " + kind);
        return status == 0 ? std::string() : kind + ": " + said.substr(0, 8000);
    }

    // A listing, printed and checked whole.
    std::string list(const std::string& type) const
    {
        const Printed p = lsmcli({"list", "--type", type});
        EXPECT_EQ(0, p.status) << type << ": " << p.err;
        EXPECT_EQ("", check(type, p.out));
        return p.out;
    }

    // The volume a command printed, checked whole against the array's
    // volume of that name; its id (the first field), empty when the command
    // failed or printed another.
    std::string madeVolume(const Printed& p, const std::string& name, const std::string& size) const
    {
        EXPECT_EQ(0, p.status) << name << ": " << p.err;
        std::vector<std::string> options = {"--name", name};
        if (!size.empty())
            options.insert(options.end(), {"--size", size});
        const std::string wrong = check("volumes", p.out, options);
        EXPECT_EQ("", wrong) << name;
        return p.status == 0 && wrong.empty() ? p.out.substr(0, p.out.find('|')) : std::string();
    }

    // The jobs of synchronizations the array detached (ModifyReplicaSynchronization
    // hands each to a job of the operation "CreateGroupReplica").
    std::size_t detachJobs() const
    {
        static const Shape job{"<VALUE.NAMEDINSTANCE>", false, "", false, "</VALUE.NAMEDINSTANCE>", false};
        std::size_t n = 0;
        for (const std::string& j : elementsOf(run->enumerate("QX_ConcreteJob").body, job))
            n += property(j, "Notify") == "CreateGroupReplica";
        return n;
    }

    // A command that answers NO_SUPPORT with the reason.
    void noSupport(const std::vector<std::string>& args, const std::string& reason) const
    {
        const Printed p = lsmcli(args);
        EXPECT_EQ(PLUGIN_ERROR, p.status) << args[0] << ": " << p.out << p.err;
        EXPECT_EQ(reason, p.err) << args[0];
        EXPECT_EQ("", p.out) << args[0];
    }

    std::unique_ptr<SimRun> run;
    std::unique_ptr<Lsmd> lsmd;
};

// Every listing the array serves and its capabilities, each checked whole;
// what the client does not implement over SMI-S (range replication, a
// volume's dependants) answers NO_SUPPORT.
TEST_P(SimArrayLsmcli, ListsTheArrayAsItHoldsIt)
{
    if (!run)
        return;
    const Printed systems = lsmcli({"list", "--type", "systems"});
    EXPECT_EQ(0, systems.status) << systems.err;
    EXPECT_EQ("", check("systems", systems.out));
    EXPECT_EQ(SYSTEM, systems.out.substr(0, systems.out.find('|')));
    for (const char* type : {"pools", "disks", "target_ports"})
        list(type);
    const std::vector<std::string> volumes = tirsae2e::lines(list("volumes"));
    ASSERT_LE(2u, volumes.size());
    const std::string one = volumes[0].substr(0, volumes[0].find('|'));
    const std::string other = volumes[1].substr(0, volumes[1].find('|'));
    noSupport({"-f", "volume-replicate-range", "--src-vol", one, "--dst-vol", other, "--rep-type", "CLONE",
               "--src-start", "0", "--dst-start", "0", "--count", "8"},
              "NO_SUPPORT(153): Not supported");
    noSupport({"volume-replicate-range-block-size", "--sys", SYSTEM}, "NO_SUPPORT(153): Not supported");
    noSupport({"volume-dependants", "--vol", one}, "NO_SUPPORT(153): Not supported");
    noSupport({"-f", "volume-dependants-rm", "--vol", one}, "NO_SUPPORT(153): Not supported");
    const Printed caps = lsmcli({"capabilities", "--sys", SYSTEM});
    EXPECT_EQ(0, caps.status) << caps.err;
    EXPECT_EQ("", check("capabilities", caps.out));
    EXPECT_EQ("", list("access_groups"));
}

// Mirrors answer NO_SUPPORT; a volume made
// synchronously and one by a job followed to its end, the first grown and
// replicated with each kind of replica the array's capabilities offer;
// every volume made deleted, the replicas' source first (the client finds
// its two synchronizations among its references and detaches each before
// it returns the volume, whose replicas stay), and the pools as they were.
TEST_P(SimArrayLsmcli, ManagesVolumesFromCreationToDeletion)
{
    if (!run)
        return;
    const std::string poolsBefore = list("pools");
    const std::vector<std::string> shipped = tirsae2e::lines(list("volumes"));
    ASSERT_FALSE(shipped.empty());
    const std::string volume = shipped[0].substr(0, shipped[0].find('|'));

    for (const char* mirror : {"MIRROR_SYNC", "MIRROR_ASYNC"})
        noSupport({"volume-replicate", "--vol", volume, "--name", "lsm_mirror", "--rep-type", mirror},
                  "NO_SUPPORT(153): Mirroring not supported");
    EXPECT_EQ("", check("absent", "", {"--name", "lsm_mirror"}));

    const std::string first =
        madeVolume(lsmcli({"volume-create", "--name", "lsm_first", "--size", "1GiB", "--pool", POOL}), "lsm_first",
                   GIB);
    ASSERT_FALSE(first.empty());

    const Printed started =
        lsmcli({"-b", "volume-create", "--name", "lsm_second", "--size", "1GiB", "--pool", POOL});
    EXPECT_EQ(JOB_STARTED, started.status) << started.err;
    const std::string job = trimmed(started.out);
    // The job's status until it ends: each answer is a percentage while it
    // runs, then the volume it made.
    Printed status;
    for (int asked = 0; asked < 600; ++asked) {
        status = lsmcli({"job-status", "--job", job});
        if (status.status != JOB_STARTED)
            break;
        EXPECT_TRUE(isNumber(trimmed(status.out))) << status.out << status.err;
    }
    const std::string second = madeVolume(status, "lsm_second", GIB);
    ASSERT_FALSE(second.empty());

    madeVolume(lsmcli({"-f", "volume-resize", "--vol", first, "--size", "2GiB"}), "lsm_first", "2147483648");

    // A replica has the name asked for and its source's size.
    const std::string clone = madeVolume(
        lsmcli({"volume-replicate", "--vol", first, "--name", "lsm_clone", "--rep-type", "CLONE"}), "lsm_clone",
        "2147483648");
    const std::string copy = madeVolume(
        lsmcli({"volume-replicate", "--vol", first, "--name", "lsm_copy", "--rep-type", "COPY"}), "lsm_copy",
        "2147483648");

    ASSERT_FALSE(clone.empty() || copy.empty());
    const std::size_t detachedBefore = detachJobs();
    for (const std::string& v : {first, clone, copy, second}) {
        const Printed deleted = lsmcli({"-f", "volume-delete", "--vol", v});
        EXPECT_EQ(0, deleted.status) << v << ": " << deleted.err;
        EXPECT_EQ("", deleted.out) << v;
        EXPECT_EQ("", check("absent", "", {"--id", v}));
        if (v != first)
            continue;
        EXPECT_EQ(detachedBefore + 2, detachJobs()) << "detached before the source was deleted";
        std::vector<std::string> names;
        for (const std::string& line : tirsae2e::lines(list("volumes")))
            names.push_back(fields(line, 1));
        for (const char* replica : {"lsm_clone", "lsm_copy"})
            EXPECT_NE(names.end(), std::find(names.begin(), names.end(), replica)) << replica << " left";
    }
    EXPECT_EQ(poolsBefore, list("pools"));
}

// An access group of a host port the array holds, another port added and
// removed, a volume masked to it through a view another client made over
// CIM-XML (the client then adds the volume to the view's device group)
// and unmasked, the group deleted; each answer checked whole against the
// groups, views and members the array holds.
TEST_P(SimArrayLsmcli, MasksAVolumeToAnAccessGroup)
{
    if (!run)
        return;
    const std::vector<std::string> shipped = tirsae2e::lines(list("volumes"));
    ASSERT_FALSE(shipped.empty());
    const std::string volume = shipped[0].substr(0, shipped[0].find('|'));

    const Printed made = lsmcli({"access-group-create", "--name", GROUP, "--init", HOST_PORT, "--sys", SYSTEM});
    ASSERT_EQ(0, made.status) << made.err;
    EXPECT_EQ("", check("access_groups", made.out, {"--name", GROUP}));
    const std::string group = made.out.substr(0, made.out.find('|'));
    EXPECT_EQ(made.out, list("access_groups"));

    const Printed added = lsmcli({"access-group-add", "--ag", group, "--init", OTHER_HOST_PORT});
    EXPECT_EQ(0, added.status) << added.err;
    EXPECT_EQ("", check("access_groups", added.out, {"--name", GROUP}));
    EXPECT_NE(std::string::npos, added.out.find(OTHER_HOST_PORT)) << added.out;
    const Printed removed = lsmcli({"access-group-remove", "--ag", group, "--init", OTHER_HOST_PORT});
    EXPECT_EQ(0, removed.status) << removed.err;
    EXPECT_EQ("", check("access_groups", removed.out, {"--name", GROUP}));
    EXPECT_EQ(made.out, removed.out);

    // A view of the group, made over CIM-XML with a port group of the
    // first processor's endpoints and an empty device group.
    simarraye2e::Masking m(*run);
    const std::string service = m.controllerService();
    std::string failure;
    const std::string ports =
        m.group(service, simarraye2e::GroupKind::Target, "lsm_ports", m.endpoints(4), failure);
    const std::string devices = m.group(service, simarraye2e::GroupKind::Device, "lsm_volumes", {}, failure);
    ASSERT_EQ("", failure);
    const std::vector<std::string> initiators = m.names("QX_InitiatorMaskingGroup");
    ASSERT_EQ(1u, initiators.size());
    const servertest::Reply view = m.createView(service, "lsm_view", devices, ports, initiators[0]);
    ASSERT_EQ("", simarraye2e::jobAnswered(view));
    const std::vector<std::string> reads = m.readUntilComplete(simarraye2e::outReference(view, "Job"));
    ASSERT_FALSE(reads.empty());
    EXPECT_EQ("100", reads.back());

    const Printed masked = lsmcli({"volume-mask", "--vol", volume, "--ag", group});
    EXPECT_EQ(0, masked.status) << masked.err;
    EXPECT_EQ("", masked.out);
    const Printed shown = lsmcli({"access-group-volumes", "--ag", group});
    EXPECT_EQ(0, shown.status) << shown.err;
    EXPECT_EQ("", check("ag_volumes", shown.out, {"--name", GROUP}));
    EXPECT_EQ(volume, shown.out.substr(0, shown.out.find('|')));
    const Printed granted = lsmcli({"volume-access-group", "--vol", volume});
    EXPECT_EQ(0, granted.status) << granted.err;
    EXPECT_EQ("", check("granted", granted.out, {"--id", volume}));
    EXPECT_EQ(made.out, granted.out);

    const Printed unmasked = lsmcli({"volume-unmask", "--vol", volume, "--ag", group});
    EXPECT_EQ(0, unmasked.status) << unmasked.err;
    EXPECT_EQ("", unmasked.out);
    const Printed none = lsmcli({"access-group-volumes", "--ag", group});
    EXPECT_EQ(0, none.status) << none.err;
    EXPECT_EQ("", none.out);
    EXPECT_EQ("", check("ag_volumes", none.out, {"--name", GROUP}));
    const Printed noGroup = lsmcli({"volume-access-group", "--vol", volume});
    EXPECT_EQ(0, noGroup.status) << noGroup.err;
    EXPECT_EQ("", noGroup.out);
    EXPECT_EQ("", check("granted", noGroup.out, {"--id", volume}));

    const Printed deleted = lsmcli({"-f", "access-group-delete", "--ag", group});
    EXPECT_EQ(0, deleted.status) << deleted.err;
    EXPECT_EQ("", deleted.out);
    EXPECT_EQ("", list("access_groups"));
}

// The kinds of host the array's target ports take: three ports of a Fibre
// Channel host, or three iSCSI initiators, as lsmcli writes them, and the
// class of the endpoints the client puts in a group's port group.
struct HostKind {
    const char* name;
    const char* ports[3];
    const char* endpointClass;
};
const HostKind HOST_KINDS[] = {
    {"fc", {NEW_HOST_PORT, SECOND_NEW_HOST_PORT, THIRD_NEW_HOST_PORT}, "Corv_FCSCSIProtocolEndpoint"},
    {"iscsi",
     {"iqn.1994-05.com.example:new-host", "iqn.1994-05.com.example:second-host", "iqn.1994-05.com.example:third-host"},
     "Corv_iSCSIProtocolEndpoint"},
};

// A host the array has never seen, of each kind the array has target ports
// for: its ports' identifiers made by the client as it puts them in
// groups, one volume masked to two groups that have no view yet (the
// client makes each view with a port group of every target endpoint of the
// host's kind and a device group, both named after the access group),
// listed from either side, unmasked and the groups deleted, which takes
// away the view and groups the client made for each. Every answer is
// checked whole against what the array holds, every association it lists
// reads back, the identifiers with the StorageID and IDType the client
// reads. The array's two iSCSI target ports are listed with its Fibre
// Channel ones, and a port group made for an iSCSI host holds the two.
TEST_P(SimArrayLsmcli, GivesANewHostAccessToAVolume)
{
    if (!run)
        return;
    const std::vector<std::string> shipped = tirsae2e::lines(list("volumes"));
    ASSERT_FALSE(shipped.empty());
    const std::string volume = shipped[0].substr(0, shipped[0].find('|'));
    const simarraye2e::Masking m(*run);
    const std::vector<std::string> maskingBefore = simarraye2e::maskingNames(m);
    std::vector<std::string> iscsiPorts;
    for (const std::string& line : tirsae2e::lines(list("target_ports")))
        if (fields(line, 1) == "iSCSI")
            iscsiPorts.push_back(fields(line, 2));
    std::sort(iscsiPorts.begin(), iscsiPorts.end());
    EXPECT_EQ((std::vector<std::string>{"iqn.2001-05.com.corvanta:000290017351200",
                                        "iqn.2001-05.com.corvanta:000290017351210"}),
              iscsiPorts);

    for (const HostKind& kind : HOST_KINDS) {
        SCOPED_TRACE(kind.name);
        const std::string first = std::string("lsm_new_") + kind.name;
        const std::string second = std::string("lsm_second_") + kind.name;
        const Printed made =
            lsmcli({"access-group-create", "--name", first, "--init", kind.ports[0], "--sys", SYSTEM});
        ASSERT_EQ(0, made.status) << made.err;
        EXPECT_EQ("", check("access_groups", made.out, {"--name", first}));
        EXPECT_EQ(std::string(kind.ports[0]), fields(made.out, 2)) << made.out;
        const std::string one = fields(made.out, 0);
        const Printed other =
            lsmcli({"access-group-create", "--name", second, "--init", kind.ports[1], "--sys", SYSTEM});
        ASSERT_EQ(0, other.status) << other.err;
        EXPECT_EQ("", check("access_groups", other.out, {"--name", second}));
        const std::string two = fields(other.out, 0);
        EXPECT_EQ("", check("access_groups", list("access_groups")));

        const Printed added = lsmcli({"access-group-add", "--ag", one, "--init", kind.ports[2]});
        EXPECT_EQ(0, added.status) << added.err;
        EXPECT_EQ("", check("access_groups", added.out, {"--name", first}));
        EXPECT_NE(std::string::npos, added.out.find(kind.ports[2])) << added.out;
        const Printed removed = lsmcli({"access-group-remove", "--ag", one, "--init", kind.ports[2]});
        EXPECT_EQ(0, removed.status) << removed.err;
        EXPECT_EQ("", check("access_groups", removed.out, {"--name", first}));
        EXPECT_EQ(made.out, removed.out);

        for (const std::string& group : {one, two}) {
            const Printed masked = lsmcli({"volume-mask", "--vol", volume, "--ag", group});
            EXPECT_EQ(0, masked.status) << group << ": " << masked.err;
            EXPECT_EQ("", masked.out);
        }
        for (const std::string& name : {first, second}) {
            const Printed shown = lsmcli({"access-group-volumes", "--ag", name == first ? one : two});
            EXPECT_EQ(0, shown.status) << shown.err;
            EXPECT_EQ("", check("ag_volumes", shown.out, {"--name", name}));
            EXPECT_EQ(volume, fields(shown.out, 0)) << name;
            // The port group made for the group holds the target endpoints
            // of the host's kind, all of them.
            std::vector<std::string> held, endpoints;
            for (const std::string& g : m.names("CIM_TargetMaskingGroup"))
                if (g.find(name) != std::string::npos)
                    for (const std::string& e : m.associatorNames(g, "CIM_ProtocolEndpoint", "CIM_MemberOfCollection"))
                        held.push_back(simarraye2e::named(e));
            for (const std::string& e : m.names(kind.endpointClass))
                endpoints.push_back(simarraye2e::named(e));
            std::sort(held.begin(), held.end());
            std::sort(endpoints.begin(), endpoints.end());
            EXPECT_FALSE(endpoints.empty());
            EXPECT_EQ(endpoints, held) << name;
        }
        const Printed granted = lsmcli({"volume-access-group", "--vol", volume});
        EXPECT_EQ(0, granted.status) << granted.err;
        EXPECT_EQ("", check("granted", granted.out, {"--id", volume}));
        EXPECT_EQ(2u, tirsae2e::lines(granted.out).size()) << granted.out;
        // Every association listed reads back, the groups' members too.
        EXPECT_EQ(std::vector<std::string>{},
                  simarraye2e::unread(simarraye2e::readBack(*run, simarraye2e::ASSOCIATIONS)));

        for (const std::string& group : {one, two}) {
            const Printed unmasked = lsmcli({"volume-unmask", "--vol", volume, "--ag", group});
            EXPECT_EQ(0, unmasked.status) << group << ": " << unmasked.err;
            EXPECT_EQ("", unmasked.out);
        }
        for (const std::string& name : {first, second}) {
            const Printed none = lsmcli({"access-group-volumes", "--ag", name == first ? one : two});
            EXPECT_EQ(0, none.status) << none.err;
            EXPECT_EQ("", none.out);
            EXPECT_EQ("", check("ag_volumes", none.out, {"--name", name}));
        }
        const Printed noGroup = lsmcli({"volume-access-group", "--vol", volume});
        EXPECT_EQ(0, noGroup.status) << noGroup.err;
        EXPECT_EQ("", noGroup.out);
        EXPECT_EQ("", check("granted", noGroup.out, {"--id", volume}));

        for (const std::string& group : {one, two}) {
            const Printed deleted = lsmcli({"-f", "access-group-delete", "--ag", group});
            EXPECT_EQ(0, deleted.status) << group << ": " << deleted.err;
            EXPECT_EQ("", deleted.out);
        }
        EXPECT_EQ("", list("access_groups"));
        // What the client made for each group (its view, a port group and a
        // device group) went with it.
        EXPECT_EQ(maskingBefore, simarraye2e::maskingNames(m));
    }
}

// The WBEM library the client is written on reads each method's answer in
// the type the class declares for it (uint32), whatever the answer.
TEST_P(SimArrayLsmcli, PywbemReadsAnswersInTheirDeclaredType)
{
    if (!run)
        return;
    std::string command = "timeout 300 env";
    for (const std::string& e : clientEnvironment())
        command += " " + servertest::quoted(e);
    command += " /usr/bin/python3 " + servertest::quoted(e2eDir() + "/pywbem_answers.py") + " " +
               servertest::quoted(run->httpUrl()) + " " + servertest::quoted(run->credentials());
    int status = -1;
    const std::string said = servertest::run(command + " 2>&1", &status);
    EXPECT_EQ(0, status) << said;
    EXPECT_EQ("Corv_VirtualProvisioningPool GetSupportedSizeRange Uint32 0\n"
              "Corv_StorageConfigurationService CreateOrModifyElementFromStoragePool Uint32 5\n",
              said);
}

// A storage administrator's day with a restart in the middle: two new
// hosts, six volumes, three of them masked, one grown, a clone and a copy,
// the clone masked; the server stopped by SIGTERM and started; then every
// volume unmasked and deleted and the hosts' groups deleted. Every answer
// is checked whole, and after the restart the array lists what it did
// before.
TEST_P(SimArrayLsmcli, AnAdministratorsDayOutlivesARestart)
{
    if (!run)
        return;
    const char* const hosts[] = {"day_host1", "day_host2"};
    std::vector<std::string> groups;
    for (const char* port : {NEW_HOST_PORT, SECOND_NEW_HOST_PORT}) {
        const char* name = hosts[groups.size()];
        const Printed made = lsmcli({"access-group-create", "--name", name, "--init", port, "--sys", SYSTEM});
        ASSERT_EQ(0, made.status) << name << ": " << made.err;
        EXPECT_EQ("", check("access_groups", made.out, {"--name", name}));
        groups.push_back(fields(made.out, 0));
    }
    std::vector<std::string> volumes;
    for (int n = 1; n <= 6; ++n) {
        const std::string name = "day_vol" + std::to_string(n);
        const std::string id =
            madeVolume(lsmcli({"volume-create", "--name", name, "--size", "1GiB", "--pool", POOL}), name, GIB);
        ASSERT_FALSE(id.empty()) << name;
        volumes.push_back(id);
    }
    madeVolume(lsmcli({"-f", "volume-resize", "--vol", volumes[3], "--size", "2GiB"}), "day_vol4", "2147483648");
    const std::string clone = madeVolume(
        lsmcli({"volume-replicate", "--vol", volumes[4], "--name", "day_clone", "--rep-type", "CLONE"}), "day_clone",
        GIB);
    const std::string copy = madeVolume(
        lsmcli({"volume-replicate", "--vol", volumes[4], "--name", "day_copy", "--rep-type", "COPY"}), "day_copy",
        GIB);
    ASSERT_FALSE(clone.empty() || copy.empty());
    // Which volume each group shows.
    const std::vector<std::pair<std::string, std::string>> masks = {
        {volumes[0], groups[0]}, {volumes[1], groups[0]}, {volumes[2], groups[1]}, {clone, groups[1]}};
    for (const auto& mask : masks) {
        const Printed masked = lsmcli({"volume-mask", "--vol", mask.first, "--ag", mask.second});
        EXPECT_EQ(0, masked.status) << mask.first << ": " << masked.err;
        EXPECT_EQ("", masked.out);
    }
    const auto shown = [&] {
        std::vector<std::string> out;
        for (std::size_t g = 0; g < groups.size(); ++g) {
            const Printed p = lsmcli({"access-group-volumes", "--ag", groups[g]});
            EXPECT_EQ(0, p.status) << hosts[g] << ": " << p.err;
            EXPECT_EQ("", check("ag_volumes", p.out, {"--name", hosts[g]})) << hosts[g];
            out.push_back(p.out);
        }
        return out;
    };
    const std::string groupsBefore = list("access_groups");
    const std::string volumesBefore = list("volumes");
    const std::vector<std::string> shownBefore = shown();
    EXPECT_EQ(2u, tirsae2e::lines(shownBefore[0]).size()) << shownBefore[0];
    EXPECT_EQ(2u, tirsae2e::lines(shownBefore[1]).size()) << shownBefore[1];

    ASSERT_EQ(4, run->stop()) << run->diagnostics();
    ASSERT_TRUE(run->start()) << run->diagnostics();
    if (GetParam()) {
        ASSERT_TRUE(cimomtest::waitUntil([&] { return run->hosts().size() == 1; }, 60)) << run->diagnostics();
    }
    EXPECT_EQ(groupsBefore, list("access_groups"));
    EXPECT_EQ(volumesBefore, list("volumes"));
    EXPECT_EQ(shownBefore, shown());

    for (const auto& mask : masks) {
        const Printed unmasked = lsmcli({"volume-unmask", "--vol", mask.first, "--ag", mask.second});
        EXPECT_EQ(0, unmasked.status) << mask.first << ": " << unmasked.err;
        EXPECT_EQ("", unmasked.out);
    }
    EXPECT_EQ((std::vector<std::string>{"", ""}), shown());
    std::vector<std::string> all = {clone, copy};
    all.insert(all.end(), volumes.begin(), volumes.end());
    for (const std::string& v : all) {
        const Printed deleted = lsmcli({"-f", "volume-delete", "--vol", v});
        EXPECT_EQ(0, deleted.status) << v << ": " << deleted.err;
        EXPECT_EQ("", deleted.out) << v;
        EXPECT_EQ("", check("absent", "", {"--id", v}));
    }
    for (std::size_t g = 0; g < groups.size(); ++g) {
        const Printed deleted = lsmcli({"-f", "access-group-delete", "--ag", groups[g]});
        EXPECT_EQ(0, deleted.status) << hosts[g] << ": " << deleted.err;
        EXPECT_EQ("", deleted.out);
    }
    EXPECT_EQ("", list("access_groups"));
}

// libstoragemgmt's own test of a plug-in, unmodified, against the shipped
// array: it passes whole, and what it skips is what the array's
// capabilities leave out. It masks and unmasks volumes of its own to iSCSI
// groups it makes, and leaves an access group made first as it was.
class SimArrayPluginTest : public SimArrayLsmcli {
protected:
    // The skipped cases and their reasons, one "case: reason" a line, and
    // the calls it counted (its report's "methods_called"), or a failure.
    std::string pluginTest(std::string& skipped, std::string& calls)
    {
        const std::string program = clientDir() + "/src/libstoragemgmt/test/plugin_test.py";
        std::string command = "timeout 1500 env";
        for (const std::string& e : clientEnvironment())
            command += " " + servertest::quoted(e);
        const std::string log = run->dir + "/plugin_test.log";
        command += " " + servertest::quoted("LSM_UDS_PATH=" + lsmd->socketDir()) + " /usr/bin/python3 " +
                   servertest::quoted(program) + " -v --uri " +
                   servertest::quoted("smispy://admin@127.0.0.1:" + std::to_string(run->httpPort) +
                                      "/?namespace=root/vantor") +
                   // One word: a password may begin with "-".
                   " " + servertest::quoted("--password=" + run->password) + " >" + servertest::quoted(log) +
                   " 2>&1";
        int status = -1;
        servertest::run(command, &status);
        const std::string said = wxn_test::readFile(log);
        // unittest's verbose lines: "test_x (__main__.TestPlugin...) ... ok".
        std::string wrong;
        for (const std::string& line : tirsae2e::lines(said)) {
            const std::string::size_type dots = line.find(" ... ");
            if (line.rfind("test_", 0) != 0 || dots == std::string::npos)
                continue;
            const std::string name = line.substr(0, line.find(' '));
            const std::string verdict = line.substr(dots + 5);
            if (verdict.rfind("skipped ", 0) == 0)
                skipped += name + ": " + verdict.substr(8) + "\n";
            else if (verdict != "ok")
                wrong += line + "\n";
        }
        // Its report up to the calls it counted.
        const std::string::size_type counted = said.find("\nmethods_called:");
        const std::string report = said.substr(0, counted);
        calls = counted == std::string::npos ? std::string() : said.substr(counted + 1);
        if (status != 0 || !wrong.empty() || said.find("\nOK") == std::string::npos)
            return "plugin_test.py ended " + std::to_string(status) + "\n" + wrong + report.substr(0, 20000);
        return std::string();
    }
};

// How many calls of the method plugin_test.py's report counts as answered
// and as failed.
std::string counted(const std::string& calls, const std::string& method)
{
    std::size_t answered = 0, failed = 0;
    const std::string head = "\n  " + method + ":\n";
    std::string::size_type at = calls.find(head);
    if (at != std::string::npos) {
        at += head.size();
        // The method's entries are indented below its name.
        std::string::size_type end = at;
        while (end < calls.size() && (calls.compare(end, 3, "  -") == 0 || calls.compare(end, 4, "    ") == 0)) {
            const std::string::size_type line = calls.find('\n', end);
            end = line == std::string::npos ? calls.size() : line + 1;
        }
        const std::string entries = calls.substr(at, end - at);
        for (std::string::size_type p = entries.find("rc: true"); p != std::string::npos; p = entries.find("rc: true", p + 1))
            ++answered;
        for (std::string::size_type p = entries.find("rc: false"); p != std::string::npos; p = entries.find("rc: false", p + 1))
            ++failed;
    }
    return std::to_string(answered) + " answered, " + std::to_string(failed) + " failed";
}

// What plugin_test.py skips on this array, each for a capability that
// neither the array nor the client's SMI-S plug-in offers: file systems
// (FS_CREATE), RAID creation and RAID information (VOLUME_RAID_CREATE,
// VOLUME_RAID_INFO), volume caches (VOLUME_CACHE_INFO and the cache
// policy updates) and a volume's dependants (VOLUME_CHILD_DEPENDENCY).
const char* const PLUGIN_TEST_SKIPS =
    "test_fs_delete_with_clone: 'Skip test: current system does not support fs_create() or fs_clone() or "
    "fs_delete()'\n"
    "test_raid_create_raid_info: 'Skip test: required capabilities not found'\n"
    "test_volume_cache_info: 'Skip test: no storage system support volume cache info query'\n"
    "test_volume_cache_pdc_update: 'Skip test: current system does not support required capabilities for "
    "testing volume_physical_disk_cache_update()'\n"
    "test_volume_cache_rcp_update: 'Skip test: current system does not support required capabilities for "
    "testing volume_read_cache_policy_update()'\n"
    "test_volume_cache_wcp_update: 'Skip test: current system does not support required capabilities for "
    "testing volume_write_cache_policy_update()'\n"
    "test_volume_delete_with_replication: 'Skip test: current system does not support volume_create() or "
    "volume_replicate() with CLONE or volume_delete()'\n"
    "test_volume_raid_create: 'Skip test: not support of VOLUME_RAID_CREATE'\n"
    "test_volume_raid_info: 'Skip test: current system does not support query volume raid "
    "info(lsm.Capabilities.VOLUME_RAID_INFO)'\n";

TEST_P(SimArrayPluginTest, PassesOnTheShippedArray)
{
    if (!run)
        return;
    std::string skipped, calls;
    EXPECT_EQ("", pluginTest(skipped, calls));
    EXPECT_EQ(PLUGIN_TEST_SKIPS, skipped);
    // Its access groups were made and deleted again, of iSCSI initiators
    // too.
    EXPECT_EQ("9 answered, 0 failed", counted(calls, "access_group_create")) << calls;
    EXPECT_EQ("9 answered, 0 failed", counted(calls, "access_group_delete")) << calls;
    EXPECT_EQ("", list("access_groups"));
}

TEST_P(SimArrayPluginTest, MasksAndUnmasksToAnAccessGroupMadeFirst)
{
    if (!run)
        return;
    const Printed made = lsmcli({"access-group-create", "--name", GROUP, "--init", HOST_PORT, "--sys", SYSTEM});
    ASSERT_EQ(0, made.status) << made.err;
    std::string skipped, calls;
    EXPECT_EQ("", pluginTest(skipped, calls));
    EXPECT_EQ(PLUGIN_TEST_SKIPS, skipped);
    // It masked a volume of its own and unmasked it twice, each time to an
    // iSCSI group of its own, the array taking iSCSI hosts (the second call
    // of each, of no change, is refused and not counted).
    for (const char* call : {"volume_mask", "volume_unmask"})
        EXPECT_EQ("2 answered, 0 failed", counted(calls, call)) << calls;
    // Its volumes came and went; the group made first is left with none.
    EXPECT_EQ("", check("access_groups", list("access_groups"), {"--name", GROUP}));
    const Printed none = lsmcli({"access-group-volumes", "--ag", fields(made.out, 0)});
    EXPECT_EQ(0, none.status) << none.err;
    EXPECT_EQ("", none.out);
    EXPECT_EQ("", check("ag_volumes", none.out, {"--name", GROUP}));
}

INSTANTIATE_TEST_SUITE_P(InProcess, SimArrayLsmcli, ::testing::Values(false));
INSTANTIATE_TEST_SUITE_P(OutOfProcess, SimArrayLsmcli, ::testing::Values(true));
INSTANTIATE_TEST_SUITE_P(InProcess, SimArrayPluginTest, ::testing::Values(false));
INSTANTIATE_TEST_SUITE_P(OutOfProcess, SimArrayPluginTest, ::testing::Values(true));

}  // namespace
