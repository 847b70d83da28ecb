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
// "closed: TEXT" or "failed CODE: TEXT". FLOW_PEER_PERIOD shortens the
// keep-alive periods to that many seconds.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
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

void shortenTiming()
{
    char const* text = std::getenv("FLOW_PEER_PERIOD");
    if (text == nullptr)
        return;
    double period = std::atof(text);
    CI_FlowTiming_& t = CI_flowTiming_();
    t.checkTime = period / 2;
    t.pingerFirst = period / 2;
    t.pingerPeriod = period;
    t.receiverFirst = period * 3 / 4;
    t.receiverPeriod = period;
    t.missLimit = 2;
}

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
    shortenTiming();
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
        std::vector<char> buf(65536);
        for (;;) {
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
    delete head;
    delete listening;
    // The keep-alive jobs of a closed flow leave their queue at their next
    // due time, up to a minute away: the program does not wait for them
    // (nor for the leak check that would count them).
    std::fflush(stdout);
    std::_Exit(rc);
}
