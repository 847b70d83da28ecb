// libFuzzer target for the encryptor's record reader, with fixed keys. With
// the first byte even, the rest of the input is read as a peer's record
// stream. With it odd, the input is written as records in pieces whose sizes
// it gives, one byte of the stream is changed as it says, and the stream is
// read back: the reader may hand up only whole, unchanged records before the
// damaged one, and must then refuse.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "CI_Exception.h"
#include "CI_FlowAES_CBC_U.h"
#include "CI_Flow_U.h"
#include "CI_Time.h"
#include "fuzz_wire.h"

namespace {

unsigned char const keyA[16] = {7, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
unsigned char const keyB[16] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 6};

struct Stack {
    CI_FlowHead_U* head = CI_Flow_U::create<CI_FlowHead_U>();
    FuzzWire* wire = CI_Flow_U::create<FuzzWire>();
    explicit Stack(bool writer)
    {
        wire->insertBelow(head, CI_Flow_U::NONE);
        CI_FlowAES_CBC_U* aes =
            writer ? CI_Flow_U::create<CI_FlowAES_CBC_U>(keyB, 16, keyA, 16, nullptr, nullptr)
                   : CI_Flow_U::create<CI_FlowAES_CBC_U>(keyA, 16, keyB, 16, nullptr, nullptr);
        aes->insertAbove(head, CI_Flow_U::PHYSICAL);
    }
    ~Stack() { delete head; }
};

// Everything the reader hands up, and whether it refused.
std::string drain(Stack& s, bool& refused)
{
    std::string got;
    std::vector<char> buf(16 + s.wire->input.size() % 4000);
    refused = false;
    try {
        for (;;)
            got.append(buf.data(), s.head->read(buf.data(), buf.size()));
    } catch (CI_ExErrorCI_EPROTO const&) {
        refused = true;
    } catch (CI_ExErrorCI_EFLOWCLOSED const&) {
    }
    return got;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    if (size < 4)
        return 0;
    std::string body(reinterpret_cast<char const*>(data) + 4, size - 4);
    if ((data[0] & 1) == 0) {
        Stack r(false);
        r.wire->input = body;
        r.wire->piece = data[1] == 0 ? SIZE_MAX : data[1];
        bool refused = false;
        drain(r, refused);
        return 0;
    }
    // Records of pieces of the body, each piece written on its own.
    Stack w(true);
    std::vector<size_t> plainEnds;
    size_t step = 1 + data[1] % 200;
    for (size_t at = 0; at < body.size(); at += step) {
        size_t n = std::min(step, body.size() - at);
        w.head->write(body.data() + at, n);
        plainEnds.push_back(at + n);
    }
    std::string stream;
    std::vector<size_t> recordEnds;
    for (auto const& rec : w.wire->writes) {
        stream += rec;
        recordEnds.push_back(stream.size());
    }
    if (w.wire->writes.size() != plainEnds.size())
        std::abort();
    size_t damaged = stream.empty() ? 0 : (static_cast<size_t>(data[2]) * 977 + data[3]) % stream.size();
    uint8_t change = data[3] == 0 ? 1 : data[3];
    if (!stream.empty())
        stream[damaged] = static_cast<char>(stream[damaged] ^ change);
    Stack r(false);
    r.wire->input = stream;
    r.wire->piece = 1 + data[2];
    bool refused = false;
    std::string got = drain(r, refused);
    if (stream.empty())
        return 0;
    // Whole records before the damaged one, and nothing of it or after it.
    size_t k = static_cast<size_t>(std::upper_bound(recordEnds.begin(), recordEnds.end(), damaged) -
                                   recordEnds.begin());
    size_t allowed = k == 0 ? 0 : plainEnds[k - 1];
    if (!refused || got.size() != allowed || body.compare(0, got.size(), got) != 0)
        std::abort();
    return 0;
}
