// Loopback ports for servers the tests start.
#ifndef WXN_TEST_PORTS_H
#define WXN_TEST_PORTS_H

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <vector>

namespace wxntest {

// True when nothing on this machine holds the TCP port on any address, of
// either family where the machine has IPv6.
inline bool portIsFree(int port)
{
    const int v4 = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (v4 < 0)
        return false;
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    bool free = ::bind(v4, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(v4);
    const int v6 = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (free && v6 >= 0) {
        const int only = 1;
        ::setsockopt(v6, IPPROTO_IPV6, IPV6_V6ONLY, &only, sizeof only);
        sockaddr_in6 a6 = {};
        a6.sin6_family = AF_INET6;
        a6.sin6_port = htons(static_cast<uint16_t>(port));
        a6.sin6_addr = in6addr_any;
        free = ::bind(v6, reinterpret_cast<sockaddr*>(&a6), sizeof a6) == 0;
    }
    if (v6 >= 0)
        ::close(v6);
    return free;
}

// The first of count consecutive TCP ports that are free now and that no
// other test on this machine is handed while this process lives; -1 when
// none is found.
//
// A port the kernel picks (bind to port 0) comes from the ephemeral range,
// where any test's outgoing connection may take it as its local port before
// the server binds it. These ports are drawn below that range instead, and
// each is held by a lock file that stays open, and so locked, until the
// process ends.
inline int freeLoopbackPort(int count = 1)
{
    int ephemeralLow = 32768;
    int ephemeralHigh = 60999;
    if (FILE* range = fopen("/proc/sys/net/ipv4/ip_local_port_range", "r")) {
        int from = 0;
        int to = 0;
        if (fscanf(range, "%d %d", &from, &to) == 2) {
            ephemeralLow = from;
            ephemeralHigh = to;
        }
        fclose(range);
    }
    int low = 10000;
    int high = ephemeralLow - 1;
    if (high - low < 1000) {
        low = ephemeralHigh + 1;
        high = 65535;
    }
    const int span = high - low + 1 - (count - 1);
    if (span < 1)
        return -1;

    const std::string locks = "/tmp/qumo-test-ports";
    if (::mkdir(locks.c_str(), 0777) == 0)
        ::chmod(locks.c_str(), 01777);

    // Processes start far apart (their ids spread by a large odd factor),
    // then walk on; a port some other test holds is simply passed over.
    static std::atomic<unsigned> cursor{static_cast<unsigned>(::getpid()) * 2654435761u};
    for (int tries = 0; tries < 500; ++tries) {
        const int first = low + static_cast<int>(cursor.fetch_add(static_cast<unsigned>(count)) %
                                                 static_cast<unsigned>(span));
        std::vector<int> held;
        for (int port = first; port < first + count; ++port) {
            const std::string lock = locks + "/" + std::to_string(port);
            const int fd = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
            if (fd < 0)
                break;
            if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || !portIsFree(port)) {
                ::close(fd);
                break;
            }
            held.push_back(fd);
        }
        if (static_cast<int>(held.size()) == count)
            return first;
        for (int fd : held)
            ::close(fd);
    }
    return -1;
}

}  // namespace wxntest

#endif
