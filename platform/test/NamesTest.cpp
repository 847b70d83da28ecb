// Names and addresses: numeric and host:port forms, local-socket paths,
// address texts, the accept list's order, the resolver's error numbers and
// the process's host name. Only "localhost" and numeric texts reach the
// resolver: there is no name service beyond the local hosts file.
#include <arpa/inet.h>
#include <errno.h>
#include <netdb.h>
#include <sched.h>
#include <stdlib.h>
#include <string.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "dv_si_error.h"
#include "dv_si_net.h"

namespace {

std::string ipv4Text(const struct sockaddr &sa)
{
    const struct sockaddr_in &sin = reinterpret_cast<const struct sockaddr_in &>(sa);
    char text[INET_ADDRSTRLEN];
    inet_ntop(AF_INET, &sin.sin_addr, text, sizeof text);
    return text;
}

unsigned portOf(const struct sockaddr &sa)
{
    return ntohs(reinterpret_cast<const struct sockaddr_in &>(sa).sin_port);
}

struct sockaddr_in ipv4(const char *text, unsigned port)
{
    struct sockaddr_in sin;
    memset(&sin, 0, sizeof sin);
    sin.sin_family = AF_INET;
    sin.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, text, &sin.sin_addr);
    return sin;
}

const struct sockaddr *sa(const struct sockaddr_in &sin)
{
    return reinterpret_cast<const struct sockaddr *>(&sin);
}

// The name the system itself gives 127.0.0.1 (from the hosts file).
std::string systemLoopbackName()
{
    struct sockaddr_in sin = ipv4("127.0.0.1", 0);
    char host[NI_MAXHOST];
    if (getnameinfo(sa(sin), sizeof sin, host, sizeof host, nullptr, 0, 0) != 0)
        return "";
    return host;
}

TEST(NameToAddress, NumericForms)
{
    struct Case {
        const char *name;
        const char *address;
        unsigned port;
    } cases[] = {
        {"10.1.2.3:8080", "10.1.2.3", 8080},
        {"0x7f.1", "127.0.0.1", 0},          // hexadecimal, two fields
        {"017.0.0.1", "15.0.0.1", 0},        // octal
        {"1.2.3", "1.2.0.3", 0},             // last field fills two bytes
        {"10.65536", "10.1.0.0", 0},         // last field fills three bytes
        {"4294967295", "255.255.255.255", 0},
        {"127.0.0.1 \t\n", "127.0.0.1", 0},  // trailing white space
        {"192.168.0.1:0", "192.168.0.1", 0},
        {"1.2.3.4:65535", "1.2.3.4", 65535},
    };
    for (const Case &c : cases) {
        struct sockaddr addrs[4];
        memset(addrs, 0xAB, sizeof addrs);
        unsigned int count = 4;
        ASSERT_EQ(0, dv_si_name2addr(c.name, addrs, sizeof addrs[0], &count)) << c.name;
        ASSERT_EQ(1u, count) << c.name;
        EXPECT_EQ(AF_INET, addrs[0].sa_family) << c.name;
        EXPECT_EQ(c.address, ipv4Text(addrs[0])) << c.name;
        EXPECT_EQ(c.port, portOf(addrs[0])) << c.name;
        const struct sockaddr_in &sin = reinterpret_cast<struct sockaddr_in &>(addrs[0]);
        for (unsigned char b : sin.sin_zero)
            EXPECT_EQ(0, b) << c.name << ": padding must be zero";
        EXPECT_EQ(0xAB, reinterpret_cast<unsigned char *>(&addrs[1])[0])
            << c.name << ": only one element is written";
    }
}

TEST(NameToAddress, BadPortsAndArguments)
{
    const char *badPorts[] = {"host:0x50", "host:70000", "1.2.3.4:80x",
                              "1.2.3.4:99999999999999999999999999"};
    for (const char *name : badPorts) {
        struct sockaddr addr;
        unsigned int count = 1;
        EXPECT_EQ(SI_EADDRFORMAT, dv_si_name2addr(name, &addr, sizeof addr, &count)) << name;
    }
    struct sockaddr addr;
    unsigned int count = 1;
    EXPECT_EQ(EFAULT, dv_si_name2addr(nullptr, &addr, sizeof addr, &count));
    EXPECT_EQ(EFAULT, dv_si_name2addr("1.2.3.4", &addr, sizeof addr, nullptr));
    EXPECT_EQ(EFAULT, dv_si_name2addr("1.2.3.4", nullptr, sizeof addr, &count));
    count = 0;
    EXPECT_EQ(0, dv_si_name2addr("1.2.3.4", nullptr, sizeof addr, &count))
        << "no room needs no array";
    EXPECT_EQ(0u, count);
}

TEST(NameToAddress, CapacityAndLengthLimitWhatIsWritten)
{
    struct sockaddr addr;
    memset(&addr, 0xAB, sizeof addr);
    unsigned int count = 0;
    ASSERT_EQ(0, dv_si_name2addr("1.2.3.4", &addr, sizeof addr, &count));
    EXPECT_EQ(0u, count);
    EXPECT_EQ(0xAB, reinterpret_cast<unsigned char *>(&addr)[0]) << "nothing stored";

    // A short length writes only that many bytes: family and port here.
    count = 1;
    ASSERT_EQ(0, dv_si_name2addr("1.2.3.4:80", &addr, 4, &count));
    EXPECT_EQ(1u, count);
    EXPECT_EQ(AF_INET, addr.sa_family);
    EXPECT_EQ(80u, portOf(addr));
    EXPECT_EQ(0xAB, reinterpret_cast<unsigned char *>(&addr)[4]);

    count = 0;
    ASSERT_EQ(0, dv_si_name2addr("localhost", &addr, sizeof addr, &count));
    EXPECT_EQ(0u, count);
}

TEST(NameToAddress, LocalSocketPath)
{
    struct sockaddr_un sun;
    memset(&sun, 0xAB, sizeof sun);
    unsigned int count = 3;
    ASSERT_EQ(0, dv_si_name2addr("/tmp/sock", reinterpret_cast<struct sockaddr *>(&sun),
                                 sizeof sun, &count));
    EXPECT_EQ(1u, count);
    EXPECT_EQ(AF_UNIX, sun.sun_family);
    EXPECT_STREQ("/tmp/sock", sun.sun_path);

    // The path is cut to the element's length less the family.
    struct sockaddr small;
    count = 1;
    ASSERT_EQ(0, dv_si_name2addr("/a/rather/long/path/name", &small, sizeof small, &count));
    EXPECT_EQ(AF_UNIX, small.sa_family);
    EXPECT_EQ(std::string("/a/rather/long"), std::string(small.sa_data, sizeof small.sa_data));

    // A colon followed by digits is not a port in a path.
    count = 1;
    ASSERT_EQ(0, dv_si_name2addr("/tmp/x:80", reinterpret_cast<struct sockaddr *>(&sun),
                                 sizeof sun, &count));
    EXPECT_STREQ("/tmp/x:80", sun.sun_path);
}

TEST(NameToAddress, ResolvesLocalhostWithPort)
{
    struct sockaddr addrs[4];
    unsigned int count = 4;
    ASSERT_EQ(0, dv_si_name2addr("localhost:8443", addrs, sizeof addrs[0], &count));
    ASSERT_GE(count, 1u);
    for (unsigned int i = 0; i < count; ++i) {
        EXPECT_EQ(AF_INET, addrs[i].sa_family);
        EXPECT_EQ(8443u, portOf(addrs[i])) << "every result carries the port";
    }
    EXPECT_EQ("127.0.0.1", ipv4Text(addrs[0]));
}

TEST(AddressToText, Ipv4AndLocal)
{
    struct sockaddr_in sin = ipv4("192.168.0.1", 443);
    char buf[64];
    ASSERT_EQ(0, dv_si_addr2str(sa(sin), sizeof sin, buf, 22));
    EXPECT_STREQ("192.168.0.1:443", buf);
    strcpy(buf, "unchanged");
    EXPECT_EQ(ERANGE, dv_si_addr2str(sa(sin), sizeof sin, buf, 21));
    EXPECT_STREQ("unchanged", buf);

    struct sockaddr_in widest = ipv4("255.255.255.255", 65535);
    ASSERT_EQ(0, dv_si_addr2str(sa(widest), sizeof widest, buf, 22));
    EXPECT_STREQ("255.255.255.255:65535", buf);

    struct sockaddr_in noport = ipv4("192.168.0.1", 0);
    ASSERT_EQ(0, dv_si_addr2str(sa(noport), sizeof noport, buf, 16));
    EXPECT_STREQ("192.168.0.1", buf);
    EXPECT_EQ(ERANGE, dv_si_addr2str(sa(noport), sizeof noport, buf, 15));

    struct sockaddr_un sun;
    memset(&sun, 0, sizeof sun);
    sun.sun_family = AF_UNIX;
    strcpy(sun.sun_path, "/run/x.sock");
    size_t len = offsetof(struct sockaddr_un, sun_path) + strlen(sun.sun_path) + 1;
    ASSERT_EQ(0, dv_si_addr2str(reinterpret_cast<struct sockaddr *>(&sun), len, buf, len - 1));
    EXPECT_STREQ("/run/x.sock", buf);
    EXPECT_EQ(ERANGE,
              dv_si_addr2str(reinterpret_cast<struct sockaddr *>(&sun), len, buf, len - 2));

    struct sockaddr_in6 sin6;
    memset(&sin6, 0, sizeof sin6);
    sin6.sin6_family = AF_INET6;
    EXPECT_EQ(EAFNOSUPPORT,
              dv_si_addr2str(reinterpret_cast<struct sockaddr *>(&sin6), sizeof sin6, buf, 64));
    EXPECT_EQ(EFAULT, dv_si_addr2str(nullptr, sizeof sin, buf, 64));
    EXPECT_EQ(EFAULT, dv_si_addr2str(sa(sin), sizeof sin, nullptr, 64));
    EXPECT_EQ(EFAULT, dv_si_addr2str(sa(sin), 257, buf, 64));
}

TEST(AddressToName, HostAloneOrWithPort)
{
    std::string expected = systemLoopbackName();
    ASSERT_FALSE(expected.empty());
    char buf[1100];

    struct sockaddr_in noport = ipv4("127.0.0.1", 0);
    ASSERT_EQ(0, dv_si_addr2name(sa(noport), sizeof noport, buf, sizeof buf));
    EXPECT_EQ(expected, buf);

    struct sockaddr_in port80 = ipv4("127.0.0.1", 80);
    ASSERT_EQ(0, dv_si_addr2name(sa(port80), sizeof port80, buf, sizeof buf));
    EXPECT_EQ(expected + ":80", buf);

    // Exactly enough room, then one byte short.
    size_t need = expected.size() + 3 + 1;
    ASSERT_EQ(0, dv_si_addr2name(sa(port80), sizeof port80, buf, need));
    strcpy(buf, "unchanged");
    EXPECT_EQ(ERANGE, dv_si_addr2name(sa(port80), sizeof port80, buf, need - 1));
    EXPECT_STREQ("unchanged", buf);
    EXPECT_EQ(ERANGE, dv_si_addr2name(sa(noport), sizeof noport, buf, expected.size()));

    struct sockaddr_in6 sin6;
    memset(&sin6, 0, sizeof sin6);
    sin6.sin6_family = AF_INET6;
    sin6.sin6_addr = in6addr_loopback;
    EXPECT_EQ(SI_EAFNOSUPPORT, dv_si_addr2name(reinterpret_cast<struct sockaddr *>(&sin6),
                                               sizeof sin6, buf, sizeof buf));
    EXPECT_EQ(EFAULT, dv_si_addr2name(nullptr, sizeof noport, buf, sizeof buf));
    EXPECT_EQ(EFAULT, dv_si_addr2name(sa(noport), sizeof noport, nullptr, sizeof buf));
}

TEST(AddressOrder, IsMaskedNotNumeric)
{
    struct sockaddr_in zero = ipv4("0.0.0.0", 0);
    struct sockaddr_in ones = ipv4("255.255.255.255", 0);
    struct sockaddr_in a = ipv4("10.0.0.1", 80);
    struct sockaddr_in sameAddr = ipv4("10.0.0.1", 443);
    struct sockaddr_in b = ipv4("10.0.0.2", 0);

    EXPECT_GT(dv_si_addrcmp(sa(zero), sa(ones)), 0) << "the mask reverses these two";
    EXPECT_LT(dv_si_addrcmp(sa(ones), sa(zero)), 0);
    EXPECT_EQ(0, dv_si_addrcmp(sa(a), sa(sameAddr))) << "ports do not count";
    int ab = dv_si_addrcmp(sa(a), sa(b));
    int ba = dv_si_addrcmp(sa(b), sa(a));
    EXPECT_NE(0, ab);
    EXPECT_EQ(ab < 0, ba > 0);
}

TEST(AddressText, StripLeadingZeros)
{
    struct Case {
        const char *in;
        int result;
        const char *out;  // for result 0
    } cases[] = {
        {"010.001.000.100", 0, "10.1.0.100"},
        {"000.0.00.0000", 0, "0.0.0.0"},
        {"1.2.3.", 0, "1.2.3.0"},
        {"999.1.1.1", 0, "999.1.1.1"},  // values are inet_pton's business
        {"1.2.3", -1, nullptr},
        {".1.2.3", -1, nullptr},
        {"1..2.3", -1, nullptr},
        {"1.2.3.4.5", -1, nullptr},
        {"1.2.3.4.", -1, nullptr},
        {"1.2.a.4", -1, nullptr},
        {"1.2.3.4 ", -1, nullptr},
        {"", -1, nullptr},
    };
    for (const Case &c : cases) {
        char buf[32];
        strcpy(buf, c.in);
        EXPECT_EQ(c.result, dv_si_net_strip_leading_zeros(buf)) << '"' << c.in << '"';
        if (c.result == 0) {
            EXPECT_STREQ(c.out, buf) << '"' << c.in << '"';
        }
    }
}

TEST(AddressText, PtonValidatesAndReadsZerosAsDecimal)
{
    struct Case {
        const char *text;
        int result;
        const char *address;
    } cases[] = {
        {"1.2.3.4", 1, "1.2.3.4"},
        {"017.0.0.1", 1, "17.0.0.1"},  // dv_si_name2addr reads 15.0.0.1
        {"010.001.000.100", 1, "10.1.0.100"},
        {"1.2.3.", 1, "1.2.3.0"},
        {"1.2.3.4 ", 0, nullptr},
        {"256.1.1.1", 0, nullptr},
        {"1.2.3", 0, nullptr},
        {"0x7f.0.0.1", 0, nullptr},
        {"1.2.3.4.5", 0, nullptr},
    };
    for (const Case &c : cases) {
        struct in_addr addr;
        EXPECT_EQ(c.result, dv_si_inet_pton(AF_INET, c.text, &addr)) << '"' << c.text << '"';
        if (c.result == 1) {
            char text[INET_ADDRSTRLEN];
            inet_ntop(AF_INET, &addr, text, sizeof text);
            EXPECT_STREQ(c.address, text) << '"' << c.text << '"';
        }
    }
    struct in6_addr addr6;
    EXPECT_EQ(1, dv_si_inet_pton(AF_INET6, "::1", &addr6));
    EXPECT_EQ(0, memcmp(&addr6, &in6addr_loopback, sizeof addr6));
    EXPECT_EQ(0, dv_si_inet_pton(AF_INET6, "1.2.3.4", &addr6));
    struct in_addr addr;
    EXPECT_EQ(SI_EAFNOSUPPORT, dv_si_inet_pton(AF_UNIX, "1.2.3.4", &addr));
}

TEST(AddressText, NtopNeedsRoomForTheLongestText)
{
    struct in_addr v4;
    inet_pton(AF_INET, "10.20.30.40", &v4);
    char buf[64];
    EXPECT_EQ(buf, dv_si_inet_ntop(AF_INET, &v4, buf, 16));
    EXPECT_STREQ("10.20.30.40", buf);
    EXPECT_EQ(nullptr, dv_si_inet_ntop(AF_INET, &v4, buf, 15));
    EXPECT_EQ(buf, dv_si_inet_ntop(AF_INET6, &in6addr_loopback, buf, 46));
    EXPECT_STREQ("::1", buf);
    EXPECT_EQ(nullptr, dv_si_inet_ntop(AF_INET6, &in6addr_loopback, buf, 45));
    EXPECT_EQ(nullptr, dv_si_inet_ntop(AF_UNIX, &v4, buf, 64));
}

TEST(Resolver, GetaddrinfoErrorsBecomeDnsNumbers)
{
    struct addrinfo hints;
    si_addrinfo *res = nullptr;

    EXPECT_EQ(SI_EAI_NONAME, dv_si_getaddrinfo(nullptr, nullptr, nullptr, &res));

    memset(&hints, 0, sizeof hints);
    hints.ai_family = 12345;
    EXPECT_EQ(SI_EAI_FAMILY, dv_si_getaddrinfo("127.0.0.1", nullptr, &hints, &res));

    memset(&hints, 0, sizeof hints);
    hints.ai_flags = 0x40000000;
    EXPECT_EQ(SI_EAI_BADFLAGS, dv_si_getaddrinfo("127.0.0.1", nullptr, &hints, &res));

    memset(&hints, 0, sizeof hints);
    hints.ai_flags = AI_NUMERICHOST;
    hints.ai_socktype = SOCK_STREAM;
    EXPECT_EQ(SI_EAI_SERVICE,
              dv_si_getaddrinfo("127.0.0.1", "no-such-service-here", &hints, &res));

    // Codes without an entry of their own.
    memset(&hints, 0, sizeof hints);
    hints.ai_socktype = 12345;
    EXPECT_EQ(SI_EUNKNOWN_CODE, dv_si_getaddrinfo("127.0.0.1", nullptr, &hints, &res));
    EXPECT_EQ(nullptr, res);
}

TEST(Resolver, ResultsAreReleasedEitherWay)
{
    struct addrinfo hints;
    memset(&hints, 0, sizeof hints);
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
    si_addrinfo *res = nullptr;
    ASSERT_EQ(0, dv_si_getaddrinfo("127.0.0.1", "80", &hints, &res));
    ASSERT_NE(nullptr, res);
    EXPECT_TRUE(res->_native);
    ASSERT_NE(nullptr, res->info);
    EXPECT_EQ(80u, portOf(*res->info->ai_addr));
    dv_si_freeaddrinfo(res);

    // A list built node by node (the sanitizer reports anything not freed).
    si_addrinfo *own = static_cast<si_addrinfo *>(malloc(sizeof(si_addrinfo)));
    own->_native = 0;
    own->info = nullptr;
    for (int i = 0; i < 3; ++i) {
        struct addrinfo *node = static_cast<struct addrinfo *>(calloc(1, sizeof(struct addrinfo)));
        node->ai_next = own->info;
        own->info = node;
    }
    dv_si_freeaddrinfo(own);
    dv_si_freeaddrinfo(nullptr);
}

TEST(Resolver, GetnameinfoErrorsBecomeDnsNumbers)
{
    struct sockaddr_in sin = ipv4("127.0.0.1", 80);
    char host[2];
    char serv[32];
    EXPECT_EQ(SI_EAI_OVERFLOW, dv_si_getnameinfo(sa(sin), sizeof sin, host, sizeof host, serv,
                                                 sizeof serv, NI_NUMERICHOST));
    struct sockaddr_in bad = sin;
    bad.sin_family = 12345;
    char big[64];
    EXPECT_EQ(SI_EAI_FAMILY, dv_si_getnameinfo(sa(bad), sizeof bad, big, sizeof big, serv,
                                               sizeof serv, NI_NUMERICHOST));
    ASSERT_EQ(0, dv_si_getnameinfo(sa(sin), sizeof sin, big, sizeof big, serv, sizeof serv,
                                   NI_NUMERICHOST | NI_NUMERICSERV));
    EXPECT_STREQ("127.0.0.1", big);
    EXPECT_STREQ("80", serv);
}

TEST(HostName, AlwaysTerminatedOrRange)
{
    char name[128];
    ASSERT_EQ(0, dv_si_gethostname(name, sizeof name));
    size_t len = strlen(name);
    ASSERT_GT(len, 0u);
    ASSERT_LE(len, 64u);

    char exact[128];
    memset(exact, 'x', sizeof exact);
    ASSERT_EQ(0, dv_si_gethostname(exact, len + 1));
    EXPECT_STREQ(name, exact);

    memset(exact, 'x', sizeof exact);
    EXPECT_EQ(ERANGE, dv_si_gethostname(exact, len)) << "no room for the terminator";
    EXPECT_EQ('x', exact[0]) << "nothing written";
    EXPECT_EQ(ERANGE, dv_si_gethostname(nullptr, 0));
    EXPECT_EQ(EFAULT, dv_si_gethostname(nullptr, 5));
}

TEST(HostName, QualifiedWhenTheResolverKnowsIt)
{
    char system[65] = {0};
    ASSERT_EQ(0, gethostname(system, 64));
    char name[128];
    ASSERT_EQ(0, dv_si_gethostname(name, sizeof name));
    if (strchr(system, '.') != nullptr) {
        EXPECT_STREQ(system, name);
        return;
    }
    // A short name becomes the name of its first IPv4 address.
    struct addrinfo hints;
    memset(&hints, 0, sizeof hints);
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    struct addrinfo *res = nullptr;
    std::string expected = system;
    if (getaddrinfo(system, nullptr, &hints, &res) == 0) {
        char host[NI_MAXHOST];
        if (getnameinfo(res->ai_addr, res->ai_addrlen, host, sizeof host, nullptr, 0, 0) == 0 &&
            strlen(host) <= 64)
            expected = host;
        freeaddrinfo(res);
    }
    EXPECT_EQ(expected, name);
}

TEST(HostName, FixedOnceDetermined)
{
    char before[128];
    ASSERT_EQ(0, dv_si_gethostname(before, sizeof before));
    // Change the system's host name in a private namespace of a child.
    fflush(nullptr);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (unshare(CLONE_NEWUTS) != 0 || sethostname("renamed.example", 15) != 0)
            _exit(2);
        char after[128];
        if (dv_si_gethostname(after, sizeof after) != 0)
            _exit(3);
        _exit(strcmp(before, after) == 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(pid, waitpid(pid, &status, 0));
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 2)
        GTEST_SKIP() << "cannot rename the host here";
    EXPECT_EQ(0, WEXITSTATUS(status)) << "the name changed with the system's";
}

}  // namespace
