// 256 MiB over loopback in 64 KiB writes: through a negotiated
// DH_SITE_SECRET:AES_CBC_MD5 stack and through a plain head over a TCP flow
// at each end, beside the same bytes over raw connected sockets with the
// platform's send and receive.
#include <benchmark/benchmark.h>

#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "CI_FlowBufferedHead_U.h"
#include "CI_FlowTCP_U.h"
#include "CI_Flow_U.h"
#include "dv_si_net.h"

namespace {

size_t const TOTAL = size_t(256) << 20;
size_t const PIECE = 64 << 10;

CI_FlowHead_U* stackOver(CI_FlowTCP_U* tcp)
{
    CI_FlowHead_U* head = CI_Flow_U::create<CI_FlowHead_U>();
    tcp->insertBelow(head, CI_Flow_U::NONE);
    return head;
}

// One run: TOTAL bytes written in pieces by send, read by a thread with
// receive (which gives 0 when the stream fails).
template <class Send, class Receive>
void transfer(Send send, Receive receive)
{
    std::thread sink([&] {
        std::vector<char> buf(PIECE);
        size_t got = 0;
        while (got < TOTAL) {
            size_t n = receive(buf.data(), buf.size());
            if (n == 0)
                break;
            got += n;
        }
    });
    std::vector<char> piece(PIECE, 'p');
    for (size_t sent = 0; sent < TOTAL;) {
        size_t n = send(piece.data(), piece.size());
        if (n == 0)
            break;
        sent += n;
    }
    sink.join();
}

void BM_FlowStack(benchmark::State& state)
{
    CI_FlowTCP_U* listener = CI_Flow_U::create<CI_FlowTCP_U>(
        CI_String("127.0.0.1"), 0, 1,
        static_cast<CI_FlowSocket_U::Options>(CI_FlowSocket_U::REUSE_ADDR |
                                              CI_FlowSocket_U::NO_DELAY),
        5);
    CI_FlowHead_U* acceptor = stackOver(listener);
    listener->open();
    CI_FlowTCP_U* out = CI_Flow_U::create<CI_FlowTCP_U>(CI_String("127.0.0.1"),
                                                        listener->getLocalAddress().getPort(), 0,
                                                        CI_FlowSocket_U::REUSE_ADDR, 0);
    CI_FlowHead_U* writer = stackOver(out);
    out->open();
    CI_FlowHead_U* reader = stackOver(static_cast<CI_FlowTCP_U*>(listener->awaitConnection()));
    for (auto _ : state)
        transfer([&](char const* p, size_t n) { writer->write(p, n); return n; },
                 [&](char* p, size_t n) { return reader->read(p, n); });
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(TOTAL));
    delete writer;
    delete reader;
    delete acceptor;
}

// Both ends of an encrypted stack; without DV_KEYFILE the site key is made
// in a directory of its own.
void BM_NegotiatedStack(benchmark::State& state)
{
    using F = CI_FlowEncryptor_IF;
    if (std::getenv("DV_KEYFILE") == nullptr) {
        char dir[] = "/tmp/qumo-bench-XXXXXX";
        if (mkdtemp(dir) != nullptr)
            setenv("DV_KEYFILE", (std::string(dir) + "/imk.dat").c_str(), 1);
    }
    F::Encryption noEN = static_cast<F::Encryption>(F::KNOWN_ENCRYPTIONS & ~F::AES_CBC_MD5);
    F::KeyExchange noKX = static_cast<F::KeyExchange>(F::KNOWN_KEYEXCHANGES & ~F::DH_SITE_SECRET);
    CI_FlowTCP_U* listener = CI_Flow_U::create<CI_FlowTCP_U>(
        CI_String("127.0.0.1"), 0, 1,
        static_cast<CI_FlowSocket_U::Options>(CI_FlowSocket_U::REUSE_ADDR |
                                              CI_FlowSocket_U::NO_DELAY),
        5);
    listener->open();
    unsigned short port = listener->getLocalAddress().getPort();
    CI_FlowBufferedHead_U* writer = nullptr;
    std::thread client([&] {
        writer =
            CI_Flow_U::connectToServer(CI_Flow_U::create<CI_FlowTCP_U>(CI_String("127.0.0.1"), port,
                                                                       0, CI_FlowSocket_U::NONE, 0),
                                       0, PIECE, 0, SIZE_MAX, noEN, noKX);
    });
    CI_FlowBufferedHead_U* reader = CI_Flow_U::awaitClient(listener, 0, PIECE, 0, SIZE_MAX, noEN, noKX);
    client.join();
    for (auto _ : state)
        transfer(
            [&](char const* p, size_t n) {
                writer->write(p, n);
                writer->flush();
                return n;
            },
            [&](char* p, size_t n) { return reader->read(p, n); });
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(TOTAL));
    delete writer;
    delete reader;
    delete listener;
}

void BM_RawSockets(benchmark::State& state)
{
    si_sock_t l = -1, w = -1, r = -1;
    dv_si_socket(&l, AF_INET, SOCK_STREAM, 0);
    struct sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    dv_si_bind(l, reinterpret_cast<sockaddr*>(&a), sizeof a);
    dv_si_listen(l, 5);
    int len = sizeof a;
    dv_si_getsockname(l, reinterpret_cast<sockaddr*>(&a), &len);
    dv_si_socket(&w, AF_INET, SOCK_STREAM, 0);
    dv_si_connect(w, reinterpret_cast<sockaddr*>(&a), sizeof a);
    dv_si_accept(&r, l, nullptr, nullptr);
    for (auto _ : state)
        transfer(
            [&](char const* p, size_t n) {
                size_t sent = 0;
                return dv_si_send(&sent, w, p, static_cast<int>(n), MSG_NOSIGNAL) == 0 ? sent : 0;
            },
            [&](char* p, size_t n) {
                size_t got = 0;
                return dv_si_recv(&got, r, p, n, 0) == 0 ? got : 0;
            });
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(TOTAL));
    dv_si_closesocket(w);
    dv_si_closesocket(r);
    dv_si_closesocket(l);
}

}  // namespace

BENCHMARK(BM_RawSockets)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_FlowStack)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_NegotiatedStack)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
