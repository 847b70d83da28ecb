// libFuzzer target for the readers of a flow negotiation and of the
// Diffie-Hellman share, over a buffered head on a memory flow: the input is
// what a peer could send, handed out in pieces of a size taken from it.
// Whatever a reader makes of it, the bytes still readable afterwards must be
// the input's own tail, unchanged.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "CI_Exception.h"
#include "CI_FlowBufferedHead_U.h"
#include "CI_Flow_U.h"
#include "CI_Time.h"
#include "fuzz_wire.h"
#include "dv_si_bignum.h"
#include "net/CI_FlowKeySetup_.h"
#include "net/CI_FlowNegotiate_.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    if (size < 2)
        return 0;
    namespace N = CI_FlowNegotiate_;
    CI_FlowBufferedHead_U* head = CI_Flow_U::create<CI_FlowBufferedHead_U>(256, 97, SIZE_MAX);
    FuzzWire* wire = CI_Flow_U::create<FuzzWire>();
    wire->insertBelow(head, CI_Flow_U::NONE);
    wire->input.assign(reinterpret_cast<char const*>(data) + 2, size - 2);
    wire->piece = data[1] == 0 ? SIZE_MAX : data[1];
    try {
        unsigned v = 0;
        uint32_t kx = 0, en = 0;
        dv_bool_t flag = 0;
        switch (data[0] % 6) {
        case 0:
            N::receiveRequest(head, v, kx, en);
            break;
        case 1:
            N::receiveResponse(head, v, kx, en);
            break;
        case 2:
            N::receiveProtocolVersion(head, v);
            break;
        case 3:
            N::receiveCapabilities(head, flag);
            break;
        case 4:
            N::waitfor(head, N::demarcationLine, 1 + data[0] / 6);
            break;
        default: {
            si_bignum_t y;
            std::memset(&y, 0, sizeof y);
            try {
                CI_FlowKeySetup_::readShare(head, y);
            } catch (...) {
                dv_si_bignum_destroy(&y);
                throw;
            }
            dv_si_bignum_destroy(&y);
        }
        }
    } catch (CI_ExError const&) {
    }
    // What is left to read is the input's tail.
    std::string rest;
    char buf[512];
    try {
        for (;;)
            rest.append(buf, head->read(buf, sizeof buf));
    } catch (CI_ExErrorCI_EFLOWCLOSED const&) {
    }
    std::string const& in = wire->input;
    if (rest.size() > in.size() || in.compare(in.size() - rest.size(), rest.size(), rest) != 0)
        std::abort();
    delete head;
    return 0;
}
