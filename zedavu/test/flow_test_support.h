// Helpers of the flow tests: connected TCP stacks over loopback, child
// peers, descriptor and socket-state counts, and the exception log.
#ifndef FLOW_TEST_SUPPORT_H
#define FLOW_TEST_SUPPORT_H

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <netinet/in.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CI_Exception.h"
#include "CI_FlowTCP_U.h"
#include "CI_Flow_U.h"
#include "CI_String.h"
#include "net/CI_FlowTiming.h"
#include "zedavu_test_util.h"

extern char** environ;

namespace flowtest {

inline std::string str(CI_String const& s) { return std::string(s.data(), s.length()); }

// Texts written to the exception log since the last call.
inline std::string loggedSinceLastCall()
{
    static unsigned int pos = 0;
    std::string all;
    CI_String item;
    unsigned int missed = 0;
    while (CI_Exception_::getExceptionLogItem(pos, item, missed)) {
        all += str(item);
        all += '\n';
    }
    return all;
}

// Log text with its folded lines joined again.
inline std::string unfolded(std::string text)
{
    for (size_t at; (at = text.find("\n    ")) != std::string::npos;)
        text.replace(at, 5, " ");
    return text;
}

// Every code of an exception's chain, head first.
inline std::vector<dv_err_t> codes(CI_Exception_ const& e)
{
    std::vector<dv_err_t> out;
    for (CI_Exception_ const* p = &e; p != nullptr; p = p->getNext())
        out.push_back(p->getCode());
    return out;
}

// The argument 1 of the chain entry with code, or "" when there is none.
inline std::string argOf(CI_Exception_ const& e, dv_err_t code)
{
    for (CI_Exception_ const* p = &e; p != nullptr; p = p->getNext())
        if (p->getCode() == code)
            return str(p->getArg(1));
    return "";
}

// The CI_EWHILE operation the flow context names last.
inline std::string lastWhile(CI_Exception_ const& e)
{
    std::string last;
    for (CI_Exception_ const* p = &e; p != nullptr; p = p->getNext())
        if (p->getCode() == CI_EWHILE)
            last = str(p->getArg(1));
    return last;
}

// The exception of class E that f raises; a failure when it raises none.
template <class E, class F>
E raised(F f)
{
    try {
        f();
    } catch (E const& e) {
        return e;
    }
    ADD_FAILURE() << "expected exception not raised";
    return E();
}

using zvtest::countFds;

// Sockets in CLOSE_WAIT whose local port is port.
inline int closeWaitCount(unsigned short port)
{
    int n = 0;
    for (char const* file : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        std::ifstream in(file);
        std::string line;
        std::getline(in, line);
        while (std::getline(in, line)) {
            std::istringstream f(line);
            std::string slot, local, remote, state;
            f >> slot >> local >> remote >> state;
            size_t colon = local.rfind(':');
            if (colon == std::string::npos)
                continue;
            unsigned long p = std::strtoul(local.c_str() + colon + 1, nullptr, 16);
            if (p == port && state == "08")
                ++n;
        }
    }
    return n;
}

inline bool haveIPv6Loopback()
{
    int s = socket(AF_INET6, SOCK_STREAM, 0);
    if (s < 0)
        return false;
    struct sockaddr_in6 a;
    std::memset(&a, 0, sizeof a);
    a.sin6_family = AF_INET6;
    a.sin6_addr = in6addr_loopback;
    bool ok = bind(s, reinterpret_cast<struct sockaddr*>(&a), sizeof a) == 0;
    close(s);
    return ok;
}

// Shortened waits and keep-alive periods for one test.
class ScopedTiming {
public:
    ScopedTiming() : _saved(CI_flowTiming_()) {}
    ~ScopedTiming() { CI_flowTiming_() = _saved; }
    CI_FlowTiming_& operator*() { return CI_flowTiming_(); }

private:
    CI_FlowTiming_ _saved;
};

// A plain head over a TCP flow, as the out-of-process sessions build it.
struct Stack {
    CI_FlowHead_U* head = nullptr;
    CI_FlowTCP_U* tcp = nullptr;

    Stack() = default;
    Stack(CI_FlowHead_U* h, CI_FlowTCP_U* t) : head(h), tcp(t) {}
    void reset()
    {
        delete head;
        head = nullptr;
        tcp = nullptr;
    }
};

inline Stack stackOver(CI_FlowTCP_U* tcp)
{
    CI_FlowHead_U* head = CI_Flow_U::create<CI_FlowHead_U>();
    tcp->insertBelow(head, CI_Flow_U::NONE);
    return Stack(head, tcp);
}

// An acceptor on host, port 0, REUSE_ADDR and NO_DELAY, backlog 5, opened.
inline Stack listenOn(char const* host, int extraOptions = 0)
{
    CI_FlowTCP_U* tcp = CI_Flow_U::create<CI_FlowTCP_U>(
        CI_String(host), 0, 1,
        static_cast<CI_FlowSocket_U::Options>(CI_FlowSocket_U::REUSE_ADDR |
                                              CI_FlowSocket_U::NO_DELAY | extraOptions),
        5);
    Stack s = stackOver(tcp);
    tcp->open();
    return s;
}

inline Stack connectTo(char const* host, unsigned short port)
{
    CI_FlowTCP_U* tcp =
        CI_Flow_U::create<CI_FlowTCP_U>(CI_String(host), port, 0, CI_FlowSocket_U::REUSE_ADDR, 0);
    Stack s = stackOver(tcp);
    tcp->open();
    return s;
}

inline Stack accept(Stack const& acceptor)
{
    CI_FlowTCP_U* tcp = static_cast<CI_FlowTCP_U*>(acceptor.tcp->awaitConnection());
    return stackOver(tcp);
}

// A connected pair over loopback: [0] the connector, [1] the accepted end.
struct Pair {
    Stack end[2];
    ~Pair()
    {
        end[0].reset();
        end[1].reset();
    }
};

inline void connectPair(Stack const& acceptor, char const* host, Pair& p)
{
    p.end[0] = connectTo(host, acceptor.tcp->getLocalAddress().getPort());
    p.end[1] = accept(acceptor);
}

// A child program with its standard output on a pipe.
struct Child {
    pid_t pid = -1;
    int out = -1;

    std::string readAll()
    {
        std::string all;
        char buf[4096];
        ssize_t n;
        while ((n = ::read(out, buf, sizeof buf)) > 0)
            all.append(buf, static_cast<size_t>(n));
        return all;
    }
    // The exit status (or 128 + the signal).
    int wait()
    {
        int st = 0;
        if (waitpid(pid, &st, 0) != pid)
            return -1;
        pid = -1;
        if (out >= 0)
            ::close(out);
        out = -1;
        return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    }
    void kill9() { ::kill(pid, SIGKILL); }
    ~Child()
    {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            wait();
        }
    }
};

// Starts program with args and the environment plus extraEnv ("NAME=value").
inline bool spawn(Child& c, std::string const& program, std::vector<std::string> const& args,
                  std::vector<std::string> const& extraEnv = {})
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return false;
    std::vector<std::string> argStore;
    argStore.push_back(program);
    argStore.insert(argStore.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argStore)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> envStore;
    for (char** e = environ; *e != nullptr; ++e)
        envStore.push_back(*e);
    envStore.insert(envStore.end(), extraEnv.begin(), extraEnv.end());
    std::vector<char*> envp;
    for (auto& e : envStore)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
    int rc = posix_spawn(&c.pid, program.c_str(), &fa, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&fa);
    ::close(fds[1]);
    if (rc != 0) {
        ::close(fds[0]);
        c.pid = -1;
        return false;
    }
    c.out = fds[0];
    return true;
}

}  // namespace flowtest

#endif
