// 256 MiB over loopback in 64 KiB writes: through a plain head over a TCP
// flow at each end, beside the same bytes over raw connected sockets with
// the platform's send and receive.
#include <benchmark/benchmark.h>

#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>
#include <thread>
#include <vector>

#include "CI_FlowTCP_U.h"
#include "CI_Flow_U.h"
#include "dv_si_net.h"

namespace {

size_t const TOTAL = size_t(256) << 20;
size_t const PIECE = 64 << 10;

CI_FlowHead_U* stackOver(CI_FlowTCP_U* tcp)
{
    CI_FlowHead_U* head = new CI_FlowHead_U();
    tcp->insertBelow(head, CI_Flow_U::NONE);
    return head;
}

void BM_FlowStack(benchmark::State& state)
{
    CI_FlowTCP_U* listener = new CI_FlowTCP_U(
        CI_String("127.0.0.1"), 0, 1,
        static_cast<CI_FlowSocket_U::Options>(CI_FlowSocket_U::REUSE_ADDR | CI_FlowSocket_U::NO_DELAY), 5);
    CI_FlowHead_U* acceptor = stackOver(listener);
    listener->open();
    CI_FlowTCP_U* out = new CI_FlowTCP_U(CI_String("127.0.0.1"), listener->getLocalAddress().getPort(), 0,
                                         CI_FlowSocket_U::REUSE_ADDR, 0);
    CI_FlowHead_U* writer = stackOver(out);
    out->open();
    CI_FlowHead_U* reader = stackOver(static_cast<CI_FlowTCP_U*>(listener->awaitConnection()));
    std::vector<char> piece(PIECE, 'f');
    for (auto _ : state) {
        std::thread sink([&] {
            std::vector<char> buf(PIECE);
            size_t got = 0;
            while (got < TOTAL)
                got += reader->read(buf.data(), buf.size());
        });
        for (size_t sent = 0; sent < TOTAL; sent += PIECE)
            writer->write(piece.data(), piece.size());
        sink.join();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(TOTAL));
    delete writer;
    delete reader;
    delete acceptor;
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
    std::vector<char> piece(PIECE, 'r');
    for (auto _ : state) {
        std::thread sink([&] {
            std::vector<char> buf(PIECE);
            size_t got = 0;
            while (got < TOTAL) {
                size_t n = 0;
                if (dv_si_recv(&n, r, buf.data(), buf.size(), 0) != 0 || n == 0)
                    break;
                got += n;
            }
        });
        for (size_t sent = 0; sent < TOTAL;) {
            size_t n = 0;
            if (dv_si_send(&n, w, piece.data(), static_cast<int>(PIECE), MSG_NOSIGNAL) != 0)
                break;
            sent += n;
        }
        sink.join();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(TOTAL));
    dv_si_closesocket(w);
    dv_si_closesocket(r);
    dv_si_closesocket(l);
}

}  // namespace

BENCHMARK(BM_RawSockets)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_FlowStack)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
