// CI_NetifInterface_U and its tables: canned ifconfig output of the old and
// the current net-tools layout, canned netstat output, canned processes for
// one process's sockets, and the live machine.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "CI_NetifInterface_U.h"
#include "netif/si_netif_internal.h"
#include "stat/si_stat_internal.h"

namespace fs = std::filesystem;

namespace {

std::string str(CI_String const& s)
{
    return std::string(s.data(), s.length());
}

std::string fixtures()
{
    char const* build = getenv("QUMO_BUILD_DIR");
    return std::string(build != nullptr ? build : ".") + "/source/platform/test/fixtures";
}

// A command text that prints a listing the way the tool would.
std::string canned(std::string const& listing)
{
    return "/bin/sh '" + fixtures() + "/netif/canned_nettool.sh' '" + listing + "'";
}

std::string cannedFixture(char const* name)
{
    return canned(fixtures() + "/netif/" + name);
}

// Points the tools at canned output for the life of the object.
class Tools {
public:
    Tools(std::string const& ifconfig, std::string const& netstat)
    {
        EXPECT_EQ(si_netif_set_programs(ifconfig.c_str(), netstat.c_str()), 0);
    }
    ~Tools() { si_netif_set_programs(nullptr, nullptr); }
};

// A private directory, removed with everything in it.
class TempDir {
public:
    TempDir()
    {
        char const* tmp = getenv("TMPDIR");
        std::string tmpl = std::string(tmp != nullptr && *tmp ? tmp : "/tmp") + "/ci_netif_XXXXXX";
        std::vector<char> buf(tmpl.begin(), tmpl.end());
        buf.push_back('\0');
        if (mkdtemp(buf.data()) == nullptr)
            throw std::runtime_error("mkdtemp");
        dir_ = buf.data();
    }
    ~TempDir()
    {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    fs::path const& path() const { return dir_; }
    std::string write(std::string const& name, std::string const& text) const
    {
        fs::path p = dir_ / name;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
        return p.string();
    }

private:
    fs::path dir_;
};

std::map<std::string, CI_InterfaceStat const*> interfaces(CI_InterfaceTable const& t)
{
    std::map<std::string, CI_InterfaceStat const*> out;
    CI_TableIterator_U<CI_String, CI_InterfaceStat const*> it(t);
    while (it.next())
        out[str(it.key())] = it.value();
    return out;
}

std::map<std::string, CI_SocketStat const*> sockets(CI_SocketTable const& t)
{
    std::map<std::string, CI_SocketStat const*> out;
    CI_TableIterator_U<CI_String, CI_SocketStat const*> it(t);
    while (it.next())
        out[str(it.key())] = it.value();
    return out;
}

// The server's rule for its listeners' local IPv4 addresses: interfaces of
// the family "AF_INET" whose type is neither "LOOPBACK" nor "POINTTOPOINT"
// (any case).
std::set<std::string> listenerIPv4(CI_InterfaceTable const& t)
{
    std::set<std::string> out;
    CI_TableIterator_U<CI_String, CI_InterfaceStat const*> it(t);
    while (it.next()) {
        CI_InterfaceStat const* i = it.value();
        if (strcasecmp(i->family.data(), "AF_INET") != 0 ||
            strcasecmp(i->type.data(), "LOOPBACK") == 0 ||
            strcasecmp(i->type.data(), "POINTTOPOINT") == 0)
            continue;
        out.insert(str(i->addr));
    }
    return out;
}

TEST(NetifClasses, OldLayoutInterfaces)
{
    Tools tools(cannedFixture("ifconfig-old.txt"), cannedFixture("netstat.txt"));
    CI_NetifInterface_U ni;
    CI_InterfaceTable t;
    EXPECT_EQ(ni.getInterfaces(t, 0), 0);
    auto ifs = interfaces(t);
    ASSERT_EQ(ifs.size(), 4u);

    CI_InterfaceStat const* eth0 = ifs["eth0"];
    EXPECT_EQ(str(eth0->addr), "10.0.0.5");
    EXPECT_EQ(str(eth0->netmask), "255.255.255.0");
    EXPECT_EQ(str(eth0->family), "AF_INET");
    EXPECT_EQ(str(eth0->type), "BROADCAST");
    EXPECT_EQ(str(eth0->oper_status), "UP");
    EXPECT_EQ(str(eth0->hwaddr), "00:0C:29:3F:12:AB");
    EXPECT_EQ(str(eth0->descr), "UNKNOWN");
    EXPECT_EQ(str(eth0->admin_status), "UNKNOWN");
    EXPECT_TRUE(eth0->supports_multicast);
    EXPECT_EQ(eth0->mtu, 1500u);
    EXPECT_EQ(eth0->index, 0xffffffffu);
    EXPECT_EQ(eth0->input_data.ipkts_total, 5000000000ull % 4294967296ull);
    EXPECT_EQ(eth0->input_data.ipkts_err, 1u);
    EXPECT_EQ(eth0->input_data.ipkts_drop, 2u);
    EXPECT_EQ(eth0->input_data.ipkts_overflow, 3u);
    EXPECT_EQ(eth0->input_data.ipkts_ok, 0u);
    EXPECT_EQ(eth0->output_data.opkts_total, 65432u);
    EXPECT_EQ(eth0->output_data.opkts_err, 5u);
    EXPECT_NE(eth0->netif_flags & SI_NETIF_INPUT_STATS, 0u);
    EXPECT_NE(eth0->input_flags & SI_NETIF_PKTS_TOTAL, 0u);

    CI_InterfaceStat const* lo = ifs["lo"];
    EXPECT_EQ(str(lo->type), "LOOPBACK");
    EXPECT_EQ(str(lo->hwaddr), "UNKNOWN");
    EXPECT_EQ(str(lo->addr), "127.0.0.1");
    EXPECT_EQ(str(ifs["ppp0"]->type), "POINTTOPOINT");
    EXPECT_EQ(str(ifs["eth1"]->family), "UNKNOWN");
    EXPECT_EQ(str(ifs["eth1"]->addr), "UNKNOWN");

    EXPECT_EQ(listenerIPv4(t), std::set<std::string>{"10.0.0.5"});
    EXPECT_NE(ni.NetifDataFlags().val[0] & SI_NETIF_NAME, 0u);
    EXPECT_NE(ni.NetifDataFlags().val[1] & SI_NETIF_PKTS_TOTAL, 0u);
}

TEST(NetifClasses, CurrentLayoutInterfacesAndReplacement)
{
    Tools tools(cannedFixture("ifconfig-new.txt"), cannedFixture("netstat.txt"));
    CI_NetifInterface_U ni;
    CI_InterfaceTable t;
    EXPECT_EQ(ni.getInterfaces(t, 2), 0);
    auto ifs = interfaces(t);
    ASSERT_EQ(ifs.size(), 5u);
    EXPECT_EQ(str(ifs["eth0"]->hwaddr), "00:0c:29:3f:12:ab");
    EXPECT_EQ(ifs["eth0"]->output_data.opkts_collision, 9u);
    EXPECT_EQ(str(ifs["ifb0"]->oper_status), "UNKNOWN");
    EXPECT_EQ(ifs["lo"]->mtu, 65536u);
    EXPECT_EQ(listenerIPv4(t), (std::set<std::string>{"10.0.0.5", "10.0.0.6"}));

    // A second walk replaces each record under its name.
    CI_InterfaceStat const* before = ifs["lo"];
    EXPECT_EQ(ni.getInterfaces(t, 0), 0);
    auto again = interfaces(t);
    EXPECT_EQ(again.size(), 5u);
    EXPECT_NE(again["lo"], before);
    EXPECT_EQ(str(again["lo"]->addr), "127.0.0.1");
}

TEST(NetifClasses, InterfaceWithoutHardwareAddressOrMtu)
{
    TempDir dir;
    std::string listing = dir.write("ifconfig.txt",
                                    "tun0      Link encap:Point-to-Point Protocol\n"
                                    "          inet addr:10.8.0.1  P-t-P:10.8.0.2  Mask:255.255.255.255\n"
                                    "          UP POINTOPOINT RUNNING NOARP\n"
                                    "\n");
    Tools tools(canned(listing), cannedFixture("netstat.txt"));
    CI_NetifInterface_U ni;
    CI_InterfaceTable t;
    EXPECT_EQ(ni.getInterfaces(t, 0), 0);
    auto ifs = interfaces(t);
    ASSERT_EQ(ifs.size(), 1u);
    CI_InterfaceStat const* tun = ifs["tun0"];
    EXPECT_EQ(str(tun->hwaddr), "UNKNOWN");
    EXPECT_EQ(tun->mtu, 0xffffffffu);
    EXPECT_EQ(tun->netif_flags & SI_NETIF_MTU, 0u);
    EXPECT_EQ(str(tun->addr), "10.8.0.1");
    EXPECT_EQ(tun->input_data.ipkts_total, 0u);
    EXPECT_TRUE(listenerIPv4(t).empty());
}

TEST(NetifClasses, MissingTools)
{
    Tools tools("/nonexistent/ifconfig", "/nonexistent/netstat");
    CI_NetifInterface_U ni;
    CI_InterfaceTable t;
    // No tool reads as no interface at all: the normal end.
    EXPECT_EQ(ni.getInterfaces(t, 2), 0);
    EXPECT_TRUE(t.isEmpty());
    CI_SocketTable s;
    EXPECT_EQ(ni.getSockets(s, 2), 1);
    EXPECT_TRUE(s.isEmpty());
}

TEST(NetifClasses, HostSockets)
{
    Tools tools(cannedFixture("ifconfig-new.txt"), cannedFixture("netstat.txt"));
    CI_NetifInterface_U ni;
    CI_SocketTable t;
    EXPECT_EQ(ni.getSockets(t, 0), 0);
    auto socks = sockets(t);
    std::set<std::string> keys;
    for (auto const& s : socks)
        keys.insert(s.first);
    // Listeners (remote port 0 or "*") are left out; two connections from
    // different local ports to one remote endpoint are two entries.
    EXPECT_EQ(keys, (std::set<std::string>{
                        "10.0.0.5:22_10.0.0.9:51234",
                        "10.0.0.5:40000_10.0.0.7:5989",
                        "10.0.0.5:40001_10.0.0.7:5989",
                        "10.0.0.5:40002_10.0.0.7:5989",
                        "2001:db8::5:5989_2001:db8::9:50000",
                    }));
    CI_SocketStat const* ssh = socks["10.0.0.5:22_10.0.0.9:51234"];
    EXPECT_EQ(ssh->protocol, SOCKET_PROTOCOL_TCP);
    EXPECT_EQ(ssh->state, SOCKET_STATE_ESTABLISHED);
    EXPECT_EQ(ssh->send_q, 36u);
    EXPECT_EQ(ssh->pid, 4711u);
    EXPECT_EQ(str(ssh->progname), "sshd");
    CI_SocketStat const* anon = socks["10.0.0.5:40000_10.0.0.7:5989"];
    EXPECT_EQ(anon->socket_flags & SI_SOCKET_PID, 0u);
    EXPECT_EQ(anon->pid, 0u);
    EXPECT_EQ(anon->progname.length(), 0u);
    EXPECT_EQ(anon->state, SOCKET_STATE_TIME_WAIT);
    EXPECT_NE(ni.NetifDataFlags().val[3] & SI_SOCKET_PID, 0u);
    EXPECT_EQ(ni.NetifDataFlags().val[4], 0u);
}

TEST(NetifClasses, ManySocketsTakeASecondAttempt)
{
    TempDir dir;
    std::string text = "Active Internet connections (servers and established)\n"
                       "Proto Recv-Q Send-Q Local Address Foreign Address State PID/Program name\n";
    int const count = 8200;
    for (int i = 0; i < count; ++i) {
        text += "tcp 0 0 10.0.";
        text += std::to_string(i / 250) + "." + std::to_string(i % 250 + 1);
        text += ":5989 10.1.0.1:" + std::to_string(20000 + i) + " ESTABLISHED 77/cimserver\n";
    }
    std::string listing = dir.write("netstat.txt", text);
    Tools tools(cannedFixture("ifconfig-new.txt"), canned(listing));
    CI_NetifInterface_U ni;
    CI_SocketTable t;
    EXPECT_EQ(ni.getSockets(t, 0), 0);
    EXPECT_EQ(t.size(), static_cast<size_t>(count));
    CI_SocketStat const* last = nullptr;
    EXPECT_TRUE(t.get(CI_String("10.0.32.200:5989_10.1.0.1:28199"), last));
}

TEST(NetifClasses, SocketsOfOneProcess)
{
    TempDir dir;
    std::string const tail =
        " 1 100 100 0 -1 4194560 1528 0 0 0 5 6 0 0 20 0 1 0 900 2048000 10 "
        "18446744073709551615 1 1 0 0 0 0 0 0 0 0 0 0 17 3 0 0 0 0 0 0 0 0 0 0 0 0 0\n";
    std::string const status = "Name:\tx\nUid:\t0\t0\t0\t0\nGid:\t0\t0\t0\t0\n";
    dir.write("proc/4711/stat", "4711 (sshd) S" + tail);
    dir.write("proc/4711/cmdline", std::string("sshd\0", 5));
    dir.write("proc/4711/status", status);
    dir.write("proc/900/stat", "900 (cimcli) T" + tail);
    dir.write("proc/900/cmdline", std::string("cimcli\0", 7));
    dir.write("proc/900/status", status);
    ASSERT_EQ(si_stat_set_sources((dir.path() / "proc").c_str(), nullptr), 0);

    Tools tools(cannedFixture("ifconfig-new.txt"), cannedFixture("netstat.txt"));
    CI_NetifInterface_U ni;
    CI_SocketTable t;
    EXPECT_EQ(ni.getPIDSockets(t, 4711, 0), 0);
    std::set<std::string> keys;
    for (auto const& s : sockets(t))
        keys.insert(s.first);
    EXPECT_EQ(keys, (std::set<std::string>{"10.0.0.5:22_10.0.0.9:51234",
                                           "10.0.0.5:40001_10.0.0.7:5989"}));
    EXPECT_NE(ni.NetifDataFlags().val[4] & SI_SOCKET_PID, 0u);

    // Stopped, or not there at all: one error, the table unchanged.
    EXPECT_EQ(ni.getPIDSockets(t, 900, 3), 1);
    EXPECT_EQ(ni.getPIDSockets(t, 12345, 3), 1);
    EXPECT_EQ(t.size(), 2u);

    si_stat_set_sources(nullptr, nullptr);
}

TEST(NetifClasses, PollCount)
{
    CI_NetifInterface_U ni;
    EXPECT_EQ(ni.pollCount(), 0u);
    EXPECT_EQ(ni.freshPoll(), 0);
    EXPECT_EQ(ni.pollCount(), 1u);
}

// ---- the live machine ----

std::map<std::string, std::set<std::string>> systemIPv4()
{
    std::map<std::string, std::set<std::string>> out;
    struct ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return out;
    for (struct ifaddrs* a = list; a != nullptr; a = a->ifa_next) {
        if (a->ifa_addr == nullptr || a->ifa_addr->sa_family != AF_INET)
            continue;
        char buf[INET_ADDRSTRLEN];
        inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(a->ifa_addr)->sin_addr, buf, sizeof buf);
        out[a->ifa_name].insert(buf);
    }
    freeifaddrs(list);
    return out;
}

TEST(NetifClassesLive, InterfacesOfThisMachine)
{
    CI_NetifInterface_U ni;
    CI_InterfaceTable t;
    EXPECT_EQ(ni.getInterfaces(t, 3), 0);
    auto ifs = interfaces(t);
    ASSERT_EQ(ifs.count("lo"), 1u);
    CI_InterfaceStat const* lo = ifs["lo"];
    EXPECT_EQ(str(lo->type), "LOOPBACK");
    EXPECT_EQ(str(lo->addr), "127.0.0.1");
    EXPECT_GT(lo->input_data.ipkts_total, 0u);
    EXPECT_GT(lo->output_data.opkts_total, 0u);

    auto system = systemIPv4();
    std::set<std::string> expected;
    for (auto const& s : system) {
        ASSERT_EQ(ifs.count(s.first), 1u) << s.first;
        CI_InterfaceStat const* i = ifs[s.first];
        EXPECT_EQ(str(i->family), "AF_INET") << s.first;
        EXPECT_EQ(s.second.count(str(i->addr)), 1u) << s.first;
        if (s.first != "lo") {
            EXPECT_NE(i->input_flags & SI_NETIF_PKTS_TOTAL, 0u) << s.first;
            EXPECT_NE(i->mtu, 0xffffffffu) << s.first;
            if (str(i->type) != "POINTTOPOINT")
                expected.insert(str(i->addr));
        }
    }
    std::set<std::string> listeners = listenerIPv4(t);
    EXPECT_EQ(listeners, expected);
    EXPECT_FALSE(listeners.empty()) << "no IPv4 address on a non-loopback interface";
}

TEST(NetifClassesLive, SocketsOfThisProcess)
{
    int listener = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(listen(listener, 4), 0);
    socklen_t len = sizeof addr;
    ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len), 0);
    unsigned server = ntohs(addr.sin_port);
    int client = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(client, 0);
    ASSERT_EQ(connect(client, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    int accepted = accept(listener, nullptr, nullptr);
    ASSERT_GE(accepted, 0);
    sockaddr_in mine{};
    len = sizeof mine;
    ASSERT_EQ(getsockname(client, reinterpret_cast<sockaddr*>(&mine), &len), 0);
    unsigned clientPort = ntohs(mine.sin_port);

    std::string out = "127.0.0.1:" + std::to_string(clientPort) + "_127.0.0.1:" +
                      std::to_string(server);
    std::string in = "127.0.0.1:" + std::to_string(server) + "_127.0.0.1:" +
                     std::to_string(clientPort);
    std::string listen = "127.0.0.1:" + std::to_string(server) + "_0.0.0.0:0";

    CI_NetifInterface_U ni;
    CI_SocketTable host;
    EXPECT_EQ(ni.getSockets(host, 2), 0);
    auto socks = sockets(host);
    ASSERT_EQ(socks.count(out), 1u) << out;
    EXPECT_EQ(socks.count(in), 1u) << in;
    EXPECT_EQ(socks.count(listen), 0u);
    EXPECT_EQ(socks[out]->state, SOCKET_STATE_ESTABLISHED);
    EXPECT_EQ(socks[out]->protocol, SOCKET_PROTOCOL_TCP);
    EXPECT_EQ(socks[out]->pid, static_cast<si_uint64_t>(getpid()));

    CI_SocketTable own;
    EXPECT_EQ(ni.getPIDSockets(own, static_cast<si_uint64_t>(getpid()), 2), 0);
    auto ownSocks = sockets(own);
    EXPECT_EQ(ownSocks.count(out), 1u) << out;
    EXPECT_EQ(ownSocks.count(in), 1u) << in;
    for (auto const& s : ownSocks)
        EXPECT_EQ(s.second->pid, static_cast<si_uint64_t>(getpid())) << s.first;

    close(accepted);
    close(client);
    close(listener);
}

}  // namespace
