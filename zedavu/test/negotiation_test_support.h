// Helpers of the negotiated-flow tests: a scripted bottom flow, buffered
// heads over it, the offered sets as forbidden ones, and negotiated pairs
// over loopback in one process.
#ifndef NEGOTIATION_TEST_SUPPORT_H
#define NEGOTIATION_TEST_SUPPORT_H

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "CI_Exception.h"
#include "CI_FlowBufferedHead_U.h"
#include "CI_FlowEncryptor_IF.h"
#include "CI_FlowTCP_U.h"
#include "CI_Flow_U.h"
#include "CI_Time.h"
#include "flow_test_support.h"

namespace negtest {

using F = CI_FlowEncryptor_IF;

// The bottom of a test stack: reads hand out the scripted input, at most
// perRead bytes at a time, and raise the flow-closed error once it is used
// up; writes are gathered.
class Wire : public CI_Flow_U {
public:
    explicit Wire(std::string in = std::string()) : input(std::move(in)) { setBits(PHYSICAL); }
    CI_Flow_U* clone() const override { return new Wire(input); }
    CI_String className() const override { return CI_String("Wire"); }
    size_t read(char* buffer, size_t count) override
    {
        if (at >= input.size()) {
            CI_ExErrorCI_EFLOWCLOSED e(CI_LOCATION);
            raise(e, "read");
        }
        size_t n = std::min({count, perRead, input.size() - at});
        input.copy(buffer, n, at);
        at += n;
        return n;
    }
    void write(char const* bytes, size_t count) override
    {
        output.append(bytes, count);
        writes.emplace_back(bytes, count);
    }
    // A closed wire is readable: the read then reports the end.
    dv_bool_t readableNow(CI_Time const&) const override { return at < input.size() || ended; }
    dv_bool_t isComplete() const override { return 1; }
    void setDeadman(CI_Time const&) override {}

    std::string rest() const { return input.substr(at); }

    std::string input;
    size_t at = 0;
    size_t perRead = SIZE_MAX;
    bool ended = true;
    std::string output;
    std::vector<std::string> writes;
};

// A buffered head with the negotiation's floors over a wire.
struct Scripted {
    CI_FlowBufferedHead_U* head = CI_Flow_U::create<CI_FlowBufferedHead_U>(256, 97, SIZE_MAX);
    Wire* wire;
    explicit Scripted(std::string input = std::string())
        : wire(CI_Flow_U::create<Wire>(std::move(input)))
    {
        wire->insertBelow(head, CI_Flow_U::NONE);
    }
    Scripted(Scripted const&) = delete;
    Scripted& operator=(Scripted const&) = delete;
    ~Scripted() { delete head; }
};

// The forbidden set that leaves exactly the given kinds offered.
inline F::KeyExchange allBut(uint32_t kx)
{
    return static_cast<F::KeyExchange>(F::KNOWN_KEYEXCHANGES & ~kx);
}
inline F::Encryption allBut(F::Encryption en)
{
    return static_cast<F::Encryption>(F::KNOWN_ENCRYPTIONS & ~static_cast<uint32_t>(en));
}

// The offer of one end: the kinds it is left with.
struct Offer {
    uint32_t kx;
    uint32_t en;
    F::KeyExchange forbiddenKX() const { return allBut(kx); }
    F::Encryption forbiddenEN() const { return allBut(static_cast<F::Encryption>(en)); }
};

// The outcome of one end.
struct End {
    std::unique_ptr<CI_FlowBufferedHead_U> head;
    std::string properties;
    std::string encryptor = "none";
    std::vector<dv_err_t> failure;
    std::string failureText;

    void take(CI_FlowBufferedHead_U* h)
    {
        head.reset(h);
        properties = flowtest::str(h->connectionProperties());
        if (CI_Flow_U* e = h->find(CI_Flow_U::BLOCK))
            encryptor = flowtest::str(e->name());
    }
    void fail(CI_Exception_ const& e)
    {
        failure = flowtest::codes(e);
        failureText = flowtest::unfolded(flowtest::str(e.asString(100000)));
    }
};

// Opens an acceptor on host, port 0.
inline CI_FlowTCP_U* listening(char const* host)
{
    CI_FlowTCP_U* tcp = CI_Flow_U::create<CI_FlowTCP_U>(
        CI_String(host), 0, 1,
        static_cast<CI_FlowSocket_U::Options>(CI_FlowSocket_U::REUSE_ADDR |
                                              CI_FlowSocket_U::NO_DELAY),
        5);
    tcp->open();
    return tcp;
}

inline void connectEnd(End& end, char const* host, unsigned short port, Offer offer,
                       unsigned flags = 0)
{
    try {
        CI_FlowTCP_U* tcp =
            CI_Flow_U::create<CI_FlowTCP_U>(CI_String(host), port, 0, CI_FlowSocket_U::NO_DELAY, 0);
        end.take(CI_Flow_U::connectToServer(tcp, flags, 4096, 0, SIZE_MAX, offer.forbiddenEN(),
                                            offer.forbiddenKX()));
    } catch (CI_Exception const& e) {
        end.fail(e);
    }
}

inline void acceptEnd(End& end, CI_FlowTCP_U* listener, Offer offer,
                      unsigned flags = CI_Flow_U::RAISE_NEGOTIATION)
{
    try {
        end.take(CI_Flow_U::awaitClient(listener, flags, 4096, 0, SIZE_MAX, offer.forbiddenEN(),
                                        offer.forbiddenKX()));
    } catch (CI_Exception const& e) {
        end.fail(e);
    }
}

// Both ends of one connection over loopback: [0] the initiator, [1] the
// acceptor.
inline void negotiatePair(End (&ends)[2], char const* host, Offer initiator, Offer acceptor)
{
    std::unique_ptr<CI_FlowTCP_U> listener(listening(host));
    unsigned short port = listener->getLocalAddress().getPort();
    std::thread client([&] { connectEnd(ends[0], host, port, initiator); });
    acceptEnd(ends[1], listener.get(), acceptor);
    client.join();
}

// n lower-case letters from seed: never a reserved block byte.
inline std::string letters(size_t n, unsigned seed)
{
    std::mt19937 gen(seed);
    std::string s(n, 'a');
    for (auto& c : s)
        c = static_cast<char>('a' + gen() % 26);
    return s;
}

// Reads exactly n bytes (or raises when the stream fails).
inline std::string readExactly(CI_Flow_U* head, size_t n)
{
    std::string out(n, '\0');
    size_t got = 0;
    while (got < n)
        got += head->read(&out[got], n - got);
    return out;
}

}  // namespace negtest

#endif
