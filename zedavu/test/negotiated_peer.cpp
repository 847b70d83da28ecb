// The peer of the negotiated-flow tests: one end of a negotiated stack over
// TCP, under the protocol settings of its environment.
//
//   negotiated_peer accept HOST raise|retry   - listens on HOST, port 0,
//       prints "port N", and takes one client with awaitClient (raising a
//       failed negotiation, or logging it and waiting for the next client);
//   negotiated_peer connect HOST PORT         - connectToServer to HOST:PORT.
//
// Once the stack stands it prints "properties P", "encryptor NAME|none" and
// "session V", then echoes every piece it reads, each flushed at once, until
// the stream ends. Last it prints "read N" (bytes the application got) and
// "closed: TEXT" or "failed CODE: TEXT".
//
// FLOW_PEER_TIMING="CHECK,PINGER_FIRST,PINGER_PERIOD,RECEIVER_FIRST,
// RECEIVER_PERIOD,MISS_LIMIT" sets the waits and keep-alives (seconds, and
// checks without a sign of life); then the program also prints
// "keepalives KS ..., KR ... F:N" (the TCP flow's own description) once the
// stack stands and again at each SIGWINCH, which the platform leaves alone
// (it takes SIGUSR1 and SIGUSR2) and which ends nothing when it comes early.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "CI_Exception.h"
#include "CI_FlowBufferedHead_U.h"
#include "CI_FlowTCP_U.h"
#include "CI_Flow_U.h"
#include "dv_si_init.h"
#include "net/CI_FlowTiming.h"

namespace {

void say(char const* key, CI_String const& text)
{
    std::printf("%s %.*s\n", key, static_cast<int>(text.length()), text.data());
    std::fflush(stdout);
}

// True when FLOW_PEER_TIMING gave the timing.
bool setTiming()
{
    char const* text = std::getenv("FLOW_PEER_TIMING");
    if (text == nullptr)
        return false;
    CI_FlowTiming_& t = CI_flowTiming_();
    char comma;
    std::istringstream in(text);
    in >> t.checkTime >> comma >> t.pingerFirst >> comma >> t.pingerPeriod >> comma >>
        t.receiverFirst >> comma >> t.receiverPeriod >> comma >> t.missLimit;
    return true;
}

// The keep-alive line of the stack's TCP flow, on demand from a thread of
// its own until the stack goes. Whichever thread takes the signal only
// wakes that one. The reading thread closes the flow when the stream ends:
// it passes through the report's lock between its reads (read()), so that
// every report made while the stream lived comes before that close. A
// report is asked for only while the stream lives.
class KeepAliveReport {
public:
    void start(CI_Flow_U* head)
    {
        _tcp = dynamic_cast<CI_FlowTCP_U*>(head->find(CI_Flow_U::PHYSICAL));
        // Ready for the asking before the first line is out.
        if (pipe(_asked) != 0)
            return;
        struct sigaction action;
        std::memset(&action, 0, sizeof action);
        action.sa_handler = &KeepAliveReport::ask;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(SIGWINCH, &action, nullptr);
        std::thread([this] {
            char c;
            while (::read(_asked[0], &c, 1) == 1)
                tell();
        }).detach();
        tell();
    }
    void stop()
    {
        std::lock_guard<std::mutex> hold(_lock);
        _tcp = nullptr;
    }
    // Before each read of the stream.
    void read()
    {
        std::lock_guard<std::mutex> hold(_lock);
    }

private:
    static void ask(int)
    {
        const char c = 'a';
        (void)!::write(_asked[1], &c, 1);
    }
    void tell()
    {
        std::lock_guard<std::mutex> hold(_lock);
        if (_tcp == nullptr)
            return;
        CI_String text = _tcp->info(CI_String());
        std::string info(text.data(), text.length());
        info = info.substr(0, info.find('\n'));
        std::printf("keepalives %s\n", info.substr(info.find(' ') + 1).c_str());
        std::fflush(stdout);
    }

    static int _asked[2];
    std::mutex _lock;
    CI_FlowTCP_U* _tcp = nullptr;
};

int KeepAliveReport::_asked[2] = {-1, -1};

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s accept HOST raise|retry | connect HOST PORT\n", argv[0]);
        return 2;
    }
    if (dv_si_init() != 0) {
        std::printf("failed 0: start-up\n");
        return 1;
    }
    const bool report = setTiming();
    KeepAliveReport keepAlives;
    std::string role = argv[1];
    using F = CI_FlowEncryptor_IF;
    CI_FlowBufferedHead_U* head = nullptr;
    CI_FlowTCP_U* listening = nullptr;
    unsigned long long total = 0;
    int rc = 1;
    try {
        if (role == "accept") {
            listening = CI_Flow_U::create<CI_FlowTCP_U>(
                CI_String(argv[2]), 0, 1,
                static_cast<CI_FlowSocket_U::Options>(CI_FlowSocket_U::REUSE_ADDR |
                                                      CI_FlowSocket_U::NO_DELAY),
                5);
            listening->open();
            std::printf("port %u\n", listening->getLocalAddress().getPort());
            std::fflush(stdout);
            unsigned flags = CI_Flow_U::CONFIGURED_PROTOCOLS;
            if (std::strcmp(argv[3], "raise") == 0)
                flags |= CI_Flow_U::RAISE_NEGOTIATION;
            head = CI_Flow_U::awaitClient(listening, flags, 4096, 0, SIZE_MAX, F::NULL_ENCRYPTION,
                                          F::NULL_KEYEXCHANGE);
        } else {
            CI_FlowTCP_U* tcp = CI_Flow_U::create<CI_FlowTCP_U>(
                CI_String(argv[2]), std::atoi(argv[3]), 0, CI_FlowSocket_U::NO_DELAY, 0);
            head = CI_Flow_U::connectToServer(tcp, CI_Flow_U::CONFIGURED_PROTOCOLS, 4096, 0,
                                              SIZE_MAX, F::NULL_ENCRYPTION, F::NULL_KEYEXCHANGE);
        }
        say("properties", head->connectionProperties());
        CI_Flow_U* encryptor = head->find(CI_Flow_U::BLOCK);
        say("encryptor", encryptor != nullptr ? encryptor->name() : CI_String("none"));
        std::printf("session %u\n", static_cast<unsigned>(head->sessionVersion()));
        std::fflush(stdout);
        if (report)
            keepAlives.start(head);
        std::vector<char> buf(65536);
        for (;;) {
            keepAlives.read();
            size_t n = head->read(buf.data(), buf.size());
            total += n;
            head->write(buf.data(), n);
            head->flush();
        }
    } catch (CI_ExErrorCI_EFLOWCLOSED const& e) {
        std::printf("read %llu\n", total);
        say("closed:", e.asString(100000));
        rc = 0;
    } catch (CI_Exception const& e) {
        std::printf("read %llu\n", total);
        std::printf("failed %d: ", static_cast<int>(e.getCode()));
        say("", e.asString(100000));
    }
    keepAlives.stop();
    delete head;
    delete listening;
    // The keep-alive jobs of a closed flow leave their queue at their next
    // due time, up to a minute away: the program does not wait for them
    // (nor for the leak check that would count them).
    std::fflush(stdout);
    std::_Exit(rc);
}
