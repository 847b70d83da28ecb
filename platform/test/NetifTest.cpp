// Interface and socket statistics: canned ifconfig output of the old and the
// current net-tools layout, canned netstat output, and the live machine.
#include <arpa/inet.h>
#include <errno.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "dv_si_netif.h"
#include "netif/si_netif_internal.h"

namespace fs = std::filesystem;

namespace {

std::string FixtureDir()
{
    // The build tree links the source tree as source/.
    const char *build = getenv("QUMO_BUILD_DIR");
    return std::string(build != nullptr ? build : ".") + "/source/platform/test/fixtures/netif";
}

// A command text that prints the canned listing the way the tool would.
std::string Canned(const std::string &listing)
{
    return "/bin/sh '" + FixtureDir() + "/canned_nettool.sh' '" + FixtureDir() + "/" + listing + "'";
}

// Points the tools at canned output for the life of the object.
class Tools {
public:
    Tools(const std::string &ifconfig, const std::string &netstat)
    {
        EXPECT_EQ(si_netif_set_programs(ifconfig.c_str(), netstat.c_str()), 0);
    }
    ~Tools() { si_netif_set_programs(nullptr, nullptr); }
};

class Context {
public:
    Context() { EXPECT_EQ(dv_si_netif_init(&ctx_), 0); }
    ~Context()
    {
        if (ctx_.magic == SI_NETIF_MAGIC)
            dv_si_netif_destroy(&ctx_);
    }
    si_netif_context_t *get() { return &ctx_; }

private:
    si_netif_context_t ctx_{};
};

std::string Text(const char *s)
{
    return s != nullptr ? s : "(null)";
}

// One interface as the walk returned it, texts copied out of the context.
struct Iface {
    si_uint32_t ifmask = 0, inmask = 0, outmask = 0;
    std::string name, type, oper_status, hwaddr, family, addr, netmask;
    dv_bool_t multicast = 0;
    si_uint32_t mtu = 0;
    si_netif_input_stats_t in{};
    si_netif_output_stats_t out{};
};

std::vector<Iface> Walk(si_netif_context_t *ctx, dv_err_t *end)
{
    std::vector<Iface> out;
    si_netif_t rec;
    Iface i;
    memset(&rec, 0, sizeof rec);
    dv_err_t err = dv_si_get_ifstats_first(ctx, &rec, &i.ifmask, &i.inmask, &i.outmask);
    while (err == 0 && out.size() < 64) {
        auto text = [&](si_uint32_t bit, const char *s) {
            return (i.ifmask & bit) != 0 ? Text(s) : std::string();
        };
        i.name = text(SI_NETIF_NAME, rec.name);
        i.type = text(SI_NETIF_TYPE, rec.type);
        i.oper_status = text(SI_NETIF_OPER_STATUS, rec.oper_status);
        i.hwaddr = text(SI_NETIF_HWADDR, rec.hwaddr);
        i.family = text(SI_NETIF_FAMILY, rec.family);
        i.addr = text(SI_NETIF_ADDR, rec.addr);
        i.netmask = text(SI_NETIF_NETMASK, rec.netmask);
        i.multicast = rec.supports_multicast;
        i.mtu = rec.mtu;
        i.in = rec.input_stats;
        i.out = rec.output_stats;
        out.push_back(i);
        memset(&rec, 0, sizeof rec);
        i = Iface();
        err = dv_si_get_ifstats_next(ctx, &rec, &i.ifmask, &i.inmask, &i.outmask);
    }
    *end = err;
    return out;
}

const si_uint32_t kCounters = SI_NETIF_PKTS_TOTAL | SI_NETIF_PKTS_ERR | SI_NETIF_PKTS_DROP |
                              SI_NETIF_PKTS_OVERFLOW;
const si_uint32_t kIPv4 = SI_NETIF_FAMILY | SI_NETIF_ADDR | SI_NETIF_NETMASK;
const si_uint32_t kStats = SI_NETIF_INPUT_STATS | SI_NETIF_OUTPUT_STATS;

// The canned eth0 of both layouts: same figures, 5000000000 packets stored
// modulo 2^32.
void ExpectEth0(const Iface &e, const char *hwaddr, si_uint32_t outmask)
{
    EXPECT_EQ(e.name, "eth0");
    EXPECT_EQ(e.ifmask, SI_NETIF_NAME | SI_NETIF_TYPE | SI_NETIF_OPER_STATUS | SI_NETIF_HWADDR |
                            kIPv4 | SI_NETIF_MULTICAST | SI_NETIF_MTU | kStats);
    EXPECT_EQ(e.hwaddr, hwaddr);
    EXPECT_EQ(e.addr, "10.0.0.5");
    EXPECT_EQ(e.netmask, "255.255.255.0");
    EXPECT_EQ(e.family, "AF_INET");
    EXPECT_EQ(e.type, "BROADCAST");
    EXPECT_EQ(e.oper_status, "UP");
    EXPECT_TRUE(e.multicast);
    EXPECT_EQ(e.mtu, 1500u);
    EXPECT_EQ(e.inmask, kCounters);
    EXPECT_EQ(e.in.ipkts_total, 5000000000ull % 4294967296ull);
    EXPECT_EQ(e.in.ipkts_err, 1u);
    EXPECT_EQ(e.in.ipkts_drop, 2u);
    EXPECT_EQ(e.in.ipkts_overflow, 3u);
    EXPECT_EQ(e.outmask, outmask);
    EXPECT_EQ(e.out.opkts_total, 65432u);
    EXPECT_EQ(e.out.opkts_err, 5u);
    EXPECT_EQ(e.out.opkts_drop, 6u);
    EXPECT_EQ(e.out.opkts_overflow, 7u);
}

TEST(Netif, ContextLifecycleAndBadMagic)
{
    si_netif_context_t ctx{};
    ASSERT_EQ(dv_si_netif_init(&ctx), 0);
    EXPECT_EQ(ctx.magic, SI_NETIF_MAGIC);
    ASSERT_EQ(dv_si_netif_destroy(&ctx), 0);
    EXPECT_EQ(ctx.magic, SI_NETIF_MAGIC_DESTROYED);
    EXPECT_EQ(dv_si_netif_destroy(&ctx), EINVAL);
    EXPECT_EQ(dv_si_netif_init(nullptr), EINVAL);

    si_netif_context_t zero{};
    for (si_netif_context_t *bad : {&ctx, &zero, static_cast<si_netif_context_t *>(nullptr)}) {
        si_netif_t rec;
        si_uint32_t a = 1, b = 1, c = 1;
        EXPECT_EQ(dv_si_get_ifstats_first(bad, &rec, &a, &b, &c), EINVAL);
        EXPECT_EQ(dv_si_get_ifstats_next(bad, &rec, &a, &b, &c), EINVAL);
        si_socket_t socks[1];
        si_uint64_t n = 1;
        EXPECT_EQ(dv_si_get_sockets(bad, &n, socks), EINVAL);
        EXPECT_EQ(dv_si_get_pid_sockets(bad, 1, &n, socks), EINVAL);
    }
}

TEST(Netif, OldLayoutInterfaces)
{
    Tools tools(Canned("ifconfig-old.txt"), Canned("netstat.txt"));
    Context ctx;
    dv_err_t end = 0;
    auto ifs = Walk(ctx.get(), &end);
    EXPECT_EQ(end, ENOENT);
    ASSERT_EQ(ifs.size(), 4u);

    // Collisions are on a line of their own in this layout.
    ExpectEth0(ifs[0], "00:0C:29:3F:12:AB", kCounters);

    const Iface &lo = ifs[1];
    EXPECT_EQ(lo.name, "lo");
    EXPECT_EQ(lo.type, "LOOPBACK");
    EXPECT_EQ(lo.ifmask & SI_NETIF_HWADDR, 0u) << "no hardware address";
    EXPECT_EQ(lo.ifmask & SI_NETIF_MULTICAST, 0u);
    EXPECT_EQ(lo.addr, "127.0.0.1");
    EXPECT_EQ(lo.netmask, "255.0.0.0");
    EXPECT_EQ(lo.mtu, 16436u);
    EXPECT_EQ(lo.in.ipkts_total, 100u);
    EXPECT_EQ(lo.out.opkts_total, 101u);

    const Iface &ppp = ifs[2];
    EXPECT_EQ(ppp.name, "ppp0");
    EXPECT_EQ(ppp.type, "POINTTOPOINT") << "POINTOPOINT is spelled out";
    EXPECT_EQ(ppp.addr, "10.64.64.64");
    EXPECT_EQ(ppp.netmask, "255.255.255.255");

    // No IPv4 address and not up: still listed, from its flags line.
    const Iface &eth1 = ifs[3];
    EXPECT_EQ(eth1.name, "eth1");
    EXPECT_EQ(eth1.ifmask, SI_NETIF_NAME | SI_NETIF_HWADDR | SI_NETIF_TYPE | SI_NETIF_MULTICAST |
                               SI_NETIF_MTU | kStats);
    EXPECT_EQ(eth1.hwaddr, "00:0C:29:3F:12:AC");
    EXPECT_EQ(eth1.mtu, 9000u);
}

TEST(Netif, CurrentLayoutInterfaces)
{
    Tools tools(Canned("ifconfig-new.txt"), Canned("netstat.txt"));
    Context ctx;
    dv_err_t end = 0;
    auto ifs = Walk(ctx.get(), &end);
    EXPECT_EQ(end, ENOENT);
    ASSERT_EQ(ifs.size(), 5u);

    ExpectEth0(ifs[0], "00:0c:29:3f:12:ab", kCounters | SI_NETIF_PKTS_COLLISION);
    EXPECT_EQ(ifs[0].out.opkts_collision, 9u);

    const Iface &ifb = ifs[1];
    EXPECT_EQ(ifb.name, "ifb0");
    EXPECT_EQ(ifb.ifmask & kIPv4, 0u) << "no inet line";
    EXPECT_EQ(ifb.ifmask & SI_NETIF_OPER_STATUS, 0u);
    EXPECT_EQ(ifb.type, "BROADCAST");
    EXPECT_EQ(ifb.hwaddr, "ca:51:53:81:cc:6a");

    const Iface &lo = ifs[2];
    EXPECT_EQ(lo.name, "lo");
    EXPECT_EQ(lo.type, "LOOPBACK");
    EXPECT_EQ(lo.oper_status, "UP");
    EXPECT_EQ(lo.ifmask & SI_NETIF_HWADDR, 0u);
    EXPECT_EQ(lo.addr, "127.0.0.1");
    EXPECT_EQ(lo.netmask, "255.0.0.0");
    EXPECT_EQ(lo.mtu, 65536u);
    EXPECT_EQ(lo.in.ipkts_total, 2431u);
    EXPECT_EQ(lo.out.opkts_total, 2432u);

    const Iface &ppp = ifs[3];
    EXPECT_EQ(ppp.type, "POINTTOPOINT");
    EXPECT_EQ(ppp.addr, "10.64.64.64") << "the destination is not the address";
    EXPECT_EQ(ppp.mtu, 1492u);
    EXPECT_TRUE(ppp.multicast);

    EXPECT_EQ(ifs[4].name, "eth0:1");
    EXPECT_EQ(ifs[4].addr, "10.0.0.6");
}

TEST(Netif, UnfilledFieldsKeepTheCallersValues)
{
    Tools tools(Canned("ifconfig-new.txt"), Canned("netstat.txt"));
    Context ctx;
    si_netif_t rec;
    memset(&rec, 0, sizeof rec);
    const char *mine = "mine";
    rec.descr = rec.admin_status = mine;
    rec.index = 77;
    rec.input_stats.ipkts_ok = 5;
    si_uint32_t a, b, c;
    ASSERT_EQ(dv_si_get_ifstats_next(ctx.get(), &rec, &a, &b, &c), 0) << "the second: ifb0";
    EXPECT_STREQ(rec.name, "ifb0");
    EXPECT_EQ(rec.addr, nullptr);
    EXPECT_EQ(rec.descr, mine);
    EXPECT_EQ(rec.admin_status, mine);
    EXPECT_EQ(rec.index, 77u);
    EXPECT_EQ(rec.input_stats.ipkts_ok, 5u);
}

TEST(Netif, ToolsThatFailOrSayNothing)
{
    struct Case {
        const char *what;
        std::string ifconfig;
    } cases[] = {
        {"missing program", "/nonexistent/ifconfig"},
        {"empty listing", "/bin/true"},
        {"unparsable command text", "'unterminated"},
    };
    for (const Case &c : cases) {
        Tools tools(c.ifconfig, "/nonexistent/netstat");
        Context ctx;
        si_netif_t rec{};
        si_uint32_t a = 9, b = 9, d = 9;
        EXPECT_EQ(dv_si_get_ifstats_first(ctx.get(), &rec, &a, &b, &d), ENOENT) << c.what;
        EXPECT_EQ(a | b | d, 0u) << c.what;
    }
    Tools tools("/nonexistent/ifconfig", "/nonexistent/netstat");
    Context ctx;
    si_socket_t socks[4];
    si_uint64_t n = 4;
    EXPECT_EQ(dv_si_get_sockets(ctx.get(), &n, socks), ENOENT);
    EXPECT_EQ(n, 0u);
}

// Counts its starts in a file, then acts as the canned tool on a listing
// the test may replace.
class CountingTool {
public:
    CountingTool()
    {
        char templ[] = "/tmp/netif-count.XXXXXX";
        dir_ = mkdtemp(templ);
        std::ofstream(dir_ + "/tool.sh")
            << "echo >> '" << dir_ << "/starts'\n"
            << "exec /bin/sh '" << FixtureDir() << "/canned_nettool.sh' '" << dir_
            << "/listing' \"$@\"\n";
    }
    ~CountingTool() { fs::remove_all(dir_); }
    std::string command() const { return "/bin/sh '" + dir_ + "/tool.sh'"; }
    void use(const char *listing) const
    {
        fs::copy_file(FixtureDir() + "/" + listing, dir_ + "/listing",
                      fs::copy_options::overwrite_existing);
    }
    size_t starts() const
    {
        std::ifstream in(dir_ + "/starts");
        size_t n = 0;
        for (std::string line; std::getline(in, line);)
            ++n;
        return n;
    }

private:
    std::string dir_;
};

std::vector<std::string> Names(dv_err_t *end = nullptr)
{
    Context ctx;
    dv_err_t last = 0;
    std::vector<std::string> names;
    for (const Iface &i : Walk(ctx.get(), &last))
        names.push_back(i.name);
    if (end != nullptr)
        *end = last;
    return names;
}

TEST(Netif, TheListIsReadOnceAndKeptWithinItsLifetime)
{
    CountingTool tool;
    Tools tools(tool.command(), Canned("netstat.txt"));
    const std::vector<std::string> current = {"eth0", "ifb0", "lo", "ppp0", "eth0:1"};
    const std::vector<std::string> old = {"eth0", "lo", "ppp0", "eth1"};

    // No listing yet: the tool answers nothing, and that is not kept.
    dv_err_t end = 0;
    EXPECT_TRUE(Names(&end).empty());
    EXPECT_EQ(end, ENOENT);
    tool.use("ifconfig-new.txt");
    const size_t before = tool.starts();
    EXPECT_EQ(Names(), current);
    EXPECT_EQ(tool.starts() - before, 1u) << "one run of the tool for the whole list";

    // Kept: a second walk, and a changed listing, start nothing.
    tool.use("ifconfig-old.txt");
    EXPECT_EQ(Names(), current);
    EXPECT_EQ(tool.starts() - before, 1u);

    si_netif_forget_interfaces();
    EXPECT_EQ(Names(), old);

    // With no lifetime every walk reads the list again; `_next` alone
    // never does.
    si_netif_set_list_lifetime(0);
    tool.use("ifconfig-new.txt");
    EXPECT_EQ(Names(), current);
    EXPECT_EQ(Names(), current);
    const size_t now = tool.starts();
    EXPECT_EQ(now - before, 4u) << "one run for each walk";
    Context ctx;
    si_netif_t rec{};
    si_uint32_t a, b, c;
    ASSERT_EQ(dv_si_get_ifstats_next(ctx.get(), &rec, &a, &b, &c), 0);
    EXPECT_STREQ(rec.name, "ifb0");
    EXPECT_EQ(tool.starts(), now);
    si_netif_set_list_lifetime(10);
}

TEST(Netif, AListingStartedAheadServesTheNextWalk)
{
    CountingTool tool;
    Tools tools(tool.command(), Canned("netstat.txt"));
    const std::vector<std::string> current = {"eth0", "ifb0", "lo", "ppp0", "eth0:1"};
    const std::vector<std::string> old = {"eth0", "lo", "ppp0", "eth1"};
    tool.use("ifconfig-new.txt");

    // The walk reads the run started ahead instead of starting its own.
    dv_si_netif_read_ahead();
    EXPECT_EQ(Names(), current);
    EXPECT_EQ(tool.starts(), 1u);

    // While a list is kept nothing is started ahead.
    dv_si_netif_read_ahead();
    EXPECT_EQ(Names(), current);
    EXPECT_EQ(tool.starts(), 1u);

    // Forgetting the list drops a run started ahead with it: the next walk
    // starts the tool afresh and sees what it prints then.
    si_netif_forget_interfaces();
    dv_si_netif_read_ahead();
    si_netif_forget_interfaces();
    tool.use("ifconfig-old.txt");
    EXPECT_EQ(Names(), old);
    EXPECT_EQ(tool.starts(), 3u);

    // With no lifetime every walk reads the list itself; nothing is
    // started ahead.
    si_netif_set_list_lifetime(0);
    si_netif_forget_interfaces();
    dv_si_netif_read_ahead();
    EXPECT_EQ(Names(), old);
    EXPECT_EQ(tool.starts(), 4u);
    si_netif_set_list_lifetime(10);

    // A tool that cannot be started leaves nothing ahead, and the walk
    // still reports that there is no interface.
    {
        Tools missing("/nonexistent/ifconfig", "/nonexistent/netstat");
        dv_si_netif_read_ahead();
        dv_err_t end = 0;
        EXPECT_TRUE(Names(&end).empty());
        EXPECT_EQ(end, ENOENT);
    }
}

TEST(Netif, SocketTable)
{
    Tools tools(Canned("ifconfig-new.txt"), Canned("netstat.txt"));
    Context ctx;
    std::vector<si_socket_t> socks(100);
    si_uint64_t n = socks.size();
    ASSERT_EQ(dv_si_get_sockets(ctx.get(), &n, socks.data()), 0);
    ASSERT_EQ(n, 10u) << "TCP and UDP lines only";

    for (si_uint64_t i = 0; i < n; ++i)
        EXPECT_EQ(socks[i].next, i + 1 < n ? &socks[i + 1] : nullptr) << i;

    const si_uint32_t kEndpoints = SI_SOCKET_PROTOCOL | SI_SOCKET_RECV_Q | SI_SOCKET_SEND_Q |
                                   SI_SOCKET_LOCAL_ADDRESS | SI_SOCKET_LOCAL_PORT |
                                   SI_SOCKET_REMOTE_ADDRESS | SI_SOCKET_REMOTE_PORT;
    const si_uint32_t kOwner = SI_SOCKET_PID | SI_SOCKET_PROGNAME;
    struct Row {
        si_protocol_t protocol;
        si_uint64_t recvq, sendq;
        const char *local;
        si_uint16_t lport;
        const char *remote;
        si_uint16_t rport;
        bool has_state;
        si_socket_state_t state;
        si_uint64_t pid; // 0: no owner shown
        const char *prog;
    } rows[] = {
        {SOCKET_PROTOCOL_TCP, 0, 0, "0.0.0.0", 22, "0.0.0.0", 0, true, SOCKET_STATE_LISTEN, 612, "sshd"},
        {SOCKET_PROTOCOL_TCP, 0, 36, "10.0.0.5", 22, "10.0.0.9", 51234, true,
         SOCKET_STATE_ESTABLISHED, 4711, "sshd"},
        {SOCKET_PROTOCOL_TCP, 0, 0, "10.0.0.5", 40000, "10.0.0.7", 5989, true,
         SOCKET_STATE_TIME_WAIT, 0, ""},
        {SOCKET_PROTOCOL_TCP, 1, 0, "10.0.0.5", 40001, "10.0.0.7", 5989, true,
         SOCKET_STATE_CLOSE_WAIT, 4711, "sshd"},
        {SOCKET_PROTOCOL_TCP, 0, 0, "10.0.0.5", 40002, "10.0.0.7", 5989, true,
         SOCKET_STATE_FIN_WAIT_2, 900, "cimcli"},
        {SOCKET_PROTOCOL_TCP, 0, 0, "::", 22, "::", 0, true, SOCKET_STATE_LISTEN, 612, "sshd"},
        {SOCKET_PROTOCOL_TCP, 0, 0, "2001:db8::5", 5989, "2001:db8::9", 50000, true,
         SOCKET_STATE_SYN_RECEIVED, 900, "cimcli"},
        {SOCKET_PROTOCOL_UDP, 0, 0, "0.0.0.0", 68, "0.0.0.0", 0, false, SOCKET_STATE_UNKNOWN, 812,
         "dhclient"},
        {SOCKET_PROTOCOL_UDP, 0, 0, "127.0.0.1", 323, "0.0.0.0", 0, false, SOCKET_STATE_UNKNOWN,
         700, "chronyd"},
        {SOCKET_PROTOCOL_UDP, 0, 0, "::", 546, "::", 0, false, SOCKET_STATE_UNKNOWN, 812,
         "dhclient"},
    };
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i) {
        const Row &r = rows[i];
        const si_socket_t &s = socks[i];
        si_uint32_t want = kEndpoints | (r.has_state ? SI_SOCKET_STATE : 0) | (r.pid ? kOwner : 0);
        EXPECT_EQ(s.socket_flags, want) << "row " << i;
        EXPECT_EQ(s.protocol, r.protocol) << "row " << i;
        EXPECT_EQ(s.recv_q, r.recvq) << "row " << i;
        EXPECT_EQ(s.send_q, r.sendq) << "row " << i;
        EXPECT_STREQ(s.local_address, r.local) << "row " << i;
        EXPECT_EQ(s.local_port, r.lport) << "row " << i;
        EXPECT_STREQ(s.remote_address, r.remote) << "row " << i;
        EXPECT_EQ(s.remote_port, r.rport) << "row " << i;
        if (r.has_state) {
            EXPECT_EQ(s.state, r.state) << "row " << i;
        }
        if (r.pid != 0) {
            EXPECT_EQ(s.pid, r.pid) << "row " << i;
            EXPECT_STREQ(s.progname, r.prog) << "row " << i;
        }
    }
}

TEST(Netif, SocketTableStopsAtTheCapacity)
{
    Tools tools(Canned("ifconfig-new.txt"), Canned("netstat.txt"));
    Context ctx;
    si_socket_t socks[4];
    memset(socks, 0x5A, sizeof socks);
    si_uint64_t n = 3;
    ASSERT_EQ(dv_si_get_sockets(ctx.get(), &n, socks), 0);
    EXPECT_EQ(n, 3u);
    EXPECT_EQ(socks[0].next, &socks[1]);
    EXPECT_EQ(socks[1].next, &socks[2]);
    EXPECT_EQ(socks[2].next, nullptr);
    EXPECT_EQ(socks[2].local_port, 40000);
    EXPECT_EQ(socks[3].socket_flags, 0x5A5A5A5Au) << "beyond the capacity nothing is written";

    n = 0;
    EXPECT_EQ(dv_si_get_sockets(ctx.get(), &n, nullptr), 0);
    EXPECT_EQ(n, 0u);
}

TEST(Netif, SocketsOfOneProcess)
{
    Tools tools(Canned("ifconfig-new.txt"), Canned("netstat.txt"));
    Context ctx;
    struct Case {
        si_uint64_t pid;
        std::vector<si_uint16_t> local_ports;
    } cases[] = {{812, {68, 546}}, {4711, {22, 40001}}, {612, {22, 22}}, {12345, {}}, {1, {}}};
    for (const Case &c : cases) {
        std::vector<si_socket_t> socks(16);
        si_uint64_t n = socks.size();
        ASSERT_EQ(dv_si_get_pid_sockets(ctx.get(), c.pid, &n, socks.data()), 0) << c.pid;
        ASSERT_EQ(n, c.local_ports.size()) << c.pid;
        for (size_t i = 0; i < n; ++i) {
            EXPECT_EQ(socks[i].pid, c.pid);
            EXPECT_EQ(socks[i].local_port, c.local_ports[i]) << c.pid << " #" << i;
            EXPECT_EQ(socks[i].next, i + 1 < n ? &socks[i + 1] : nullptr);
        }
    }
}

// ---- the live machine ----

std::map<std::string, std::set<std::string>> SystemIPv4()
{
    std::map<std::string, std::set<std::string>> out;
    struct ifaddrs *list = nullptr;
    if (getifaddrs(&list) != 0)
        return out;
    for (struct ifaddrs *a = list; a != nullptr; a = a->ifa_next) {
        if (a->ifa_addr == nullptr || a->ifa_addr->sa_family != AF_INET)
            continue;
        char buf[INET_ADDRSTRLEN];
        inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in *>(a->ifa_addr)->sin_addr, buf, sizeof buf);
        out[a->ifa_name].insert(buf);
    }
    freeifaddrs(list);
    return out;
}

si_uint64_t SysfsCounter(const std::string &ifname, const char *counter)
{
    std::ifstream in("/sys/class/net/" + ifname + "/statistics/" + counter);
    unsigned long long v = 0;
    in >> v;
    return v;
}

TEST(NetifLive, InterfacesOfThisMachine)
{
    si_uint64_t rx_before = SysfsCounter("lo", "rx_packets");
    Context ctx;
    dv_err_t end = 0;
    auto ifs = Walk(ctx.get(), &end);
    si_uint64_t rx_after = SysfsCounter("lo", "rx_packets");
    EXPECT_EQ(end, ENOENT);

    std::map<std::string, Iface> byname;
    for (const Iface &i : ifs)
        byname[i.name] = i;
    ASSERT_EQ(byname.count("lo"), 1u);
    const Iface &lo = byname["lo"];
    EXPECT_EQ(lo.type, "LOOPBACK");
    EXPECT_EQ(lo.oper_status, "UP");
    EXPECT_EQ(lo.family, "AF_INET");
    EXPECT_EQ(lo.addr, "127.0.0.1");
    EXPECT_EQ(lo.netmask, "255.0.0.0");
    EXPECT_GT(lo.mtu, 0u);
    EXPECT_EQ(lo.ifmask & kStats, kStats);
    EXPECT_EQ(lo.inmask & kCounters, kCounters);
    EXPECT_GE(lo.in.ipkts_total, rx_before % 4294967296ull);
    EXPECT_LE(lo.in.ipkts_total, rx_after % 4294967296ull);

    // Every interface with an IPv4 address is listed with one of them.
    auto system = SystemIPv4();
    EXPECT_FALSE(system.empty());
    for (const auto &s : system) {
        ASSERT_EQ(byname.count(s.first), 1u) << s.first;
        const Iface &i = byname[s.first];
        EXPECT_EQ(i.ifmask & kIPv4, kIPv4) << s.first;
        EXPECT_EQ(s.second.count(i.addr), 1u) << s.first << " " << i.addr;
        if (s.first != "lo") {
            EXPECT_NE(i.type, "LOOPBACK") << s.first;
            EXPECT_GT(i.mtu, 0u) << s.first;
        }
    }
}

TEST(NetifLive, SocketsOfThisProcess)
{
    int listener = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
    ASSERT_EQ(listen(listener, 4), 0);
    socklen_t len = sizeof addr;
    ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr *>(&addr), &len), 0);
    si_uint16_t port = ntohs(addr.sin_port);
    int client = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_EQ(connect(client, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
    int server = accept(listener, nullptr, nullptr);
    ASSERT_GE(server, 0);

    std::ifstream cmdline("/proc/self/cmdline");
    std::string arg0;
    std::getline(cmdline, arg0, '\0');

    Context ctx;
    std::vector<si_socket_t> socks(256);
    si_uint64_t n = socks.size();
    ASSERT_EQ(dv_si_get_pid_sockets(ctx.get(), static_cast<si_uint64_t>(getpid()), &n, socks.data()), 0);
    bool listening = false, accepted = false, connected = false;
    for (si_uint64_t i = 0; i < n; ++i) {
        const si_socket_t &s = socks[i];
        EXPECT_EQ(s.pid, static_cast<si_uint64_t>(getpid()));
        EXPECT_EQ(s.protocol, SOCKET_PROTOCOL_TCP);
        EXPECT_STRNE(s.progname, "");
        // netstat shows the start of the program's first argument, without
        // the directory when that is absolute.
        std::string base = fs::path(arg0).filename().string();
        EXPECT_TRUE(arg0.find(s.progname) == 0 || base.find(s.progname) == 0)
            << s.progname << " vs " << arg0;
        if (s.local_port == port && s.state == SOCKET_STATE_LISTEN)
            listening = true;
        if (s.local_port == port && s.state == SOCKET_STATE_ESTABLISHED)
            accepted = true;
        if (s.remote_port == port && s.state == SOCKET_STATE_ESTABLISHED) {
            connected = true;
            EXPECT_STREQ(s.remote_address, "127.0.0.1");
        }
    }
    EXPECT_TRUE(listening);
    EXPECT_TRUE(accepted);
    EXPECT_TRUE(connected);

    // The whole table holds them too. A busy host (other tests' crowds and
    // their closed connections in TIME_WAIT) can fill any fixed table: the
    // listing stops at the table's end, so a full one is read again larger.
    std::vector<si_socket_t> all(8192);
    si_uint64_t total = 0;
    for (;;) {
        total = all.size();
        ASSERT_EQ(dv_si_get_sockets(ctx.get(), &total, all.data()), 0);
        if (total < all.size())
            break;
        all.resize(all.size() * 2);
    }
    EXPECT_GE(total, 3u);
    // Other programs on the host may hold the same port number on another
    // address or protocol, or a closed connection may linger in TIME_WAIT;
    // and the kernel's socket listing is not one snapshot, so on a busy host
    // an entry can be listed twice. So: each of this process's three
    // endpoints is there.
    sockaddr_in mine{};
    len = sizeof mine;
    ASSERT_EQ(getsockname(client, reinterpret_cast<sockaddr *>(&mine), &len), 0);
    si_uint16_t client_port = ntohs(mine.sin_port);
    bool listen_end = false, server_end = false, client_end = false;
    for (si_uint64_t i = 0; i < total; ++i) {
        const si_socket_t &s = all[i];
        if (s.protocol != SOCKET_PROTOCOL_TCP || s.pid != static_cast<si_uint64_t>(getpid()))
            continue;
        listen_end |= s.local_port == port && s.state == SOCKET_STATE_LISTEN;
        server_end |= s.local_port == port && s.remote_port == client_port &&
                      s.state == SOCKET_STATE_ESTABLISHED;
        client_end |= s.local_port == client_port && s.remote_port == port &&
                      s.state == SOCKET_STATE_ESTABLISHED;
    }
    EXPECT_TRUE(listen_end);
    EXPECT_TRUE(server_end);
    EXPECT_TRUE(client_end);

    close(server);
    close(client);
    close(listener);
}

TEST(NetifLive, ConcurrentWalksSeeTheSameInterfaces)
{
    auto names = [](std::vector<std::string> *out) {
        Context ctx;
        dv_err_t end = 0;
        for (const Iface &i : Walk(ctx.get(), &end))
            out->push_back(i.name);
        EXPECT_EQ(end, ENOENT);
    };
    std::vector<std::string> a, b, c;
    std::thread t1(names, &a), t2(names, &b);
    names(&c);
    t1.join();
    t2.join();
    EXPECT_FALSE(c.empty());
    EXPECT_EQ(a, c);
    EXPECT_EQ(b, c);
}

} // namespace
