// The peer of the flow tests: connects to host:port with a plain head over
// a TCP flow and then, by mode,
//   echo   - writes back everything it reads, until the stream ends;
//   source - writes bytes until it fails;
//   sink   - reads until it fails;
//   writer - writes 64 KiB pieces until one fails, then prints the time
//            that write took ("elapsed=S") and the failure.
// It prints "connected" once the connection stands, and the text of the
// exception that ends it. Exit 0 when the stream ended as expected.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "CI_Exception.h"
#include "CI_FlowTCP_U.h"
#include "CI_Flow_U.h"

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s mode host port\n", argv[0]);
        return 2;
    }
    std::string mode = argv[1];
    CI_FlowHead_U* head = CI_Flow_U::create<CI_FlowHead_U>();
    CI_FlowTCP_U* tcp = CI_Flow_U::create<CI_FlowTCP_U>(CI_String(argv[2]), std::atoi(argv[3]), 0,
                                                        CI_FlowSocket_U::REUSE_ADDR, 0);
    tcp->insertBelow(head, CI_Flow_U::NONE);
    std::vector<char> buf(65536);
    for (size_t i = 0; i < buf.size(); ++i)
        buf[i] = static_cast<char>(i * 131 + 7);
    int rc = 1;
    auto started = std::chrono::steady_clock::now();
    try {
        tcp->open();
        std::printf("connected\n");
        std::fflush(stdout);
        if (mode == "echo") {
            for (;;) {
                size_t n = head->read(buf.data(), buf.size());
                head->write(buf.data(), n);
            }
        } else if (mode == "source" || mode == "writer") {
            for (;;) {
                started = std::chrono::steady_clock::now();
                head->write(buf.data(), buf.size());
            }
        } else if (mode == "sink") {
            for (;;)
                head->read(buf.data(), buf.size());
        }
    } catch (CI_ExErrorCI_EFLOWCLOSED const& e) {
        CI_String text = e.asString(1000);
        std::printf("closed: %s\n", text.data());
        rc = mode == "echo" ? 0 : 1;
    } catch (CI_Exception const& e) {
        double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        CI_String text = e.asString(1000);
        std::printf("elapsed=%.3f\nfailed %d: %s\n", elapsed, static_cast<int>(e.getCode()), text.data());
        rc = mode == "writer" ? 0 : 1;
    }
    std::fflush(stdout);
    delete head;
    return rc;
}
