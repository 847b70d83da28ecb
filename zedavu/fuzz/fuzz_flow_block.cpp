// libFuzzer target for the block flow's reader: the input is a stream of
// blocks as a peer could send it, handed out in pieces of a size taken from
// the input, and read with a buffer size taken from it too. Every read must
// stay within its buffer; and any bytes written through a block flow must
// read back unchanged.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "CI_FlowBlock_U.h"
#include "CI_Flow_U.h"
#include "CI_Time.h"

namespace {

class Wire : public CI_Flow_U {
public:
    Wire() { setBits(PHYSICAL); }
    CI_Flow_U* clone() const override { return new Wire(); }
    size_t read(char* buffer, size_t count) override
    {
        size_t n = std::min({count, piece, input.size() - at});
        input.copy(buffer, n, at);
        at += n;
        return n;
    }
    void write(char const* bytes, size_t count) override { output.append(bytes, count); }
    dv_bool_t readableNow(CI_Time const&) const override { return at < input.size(); }
    dv_bool_t isComplete() const override { return 1; }
    size_t bufsize() const override { return 64; }

    std::string input;
    size_t at = 0;
    size_t piece = 1;
    std::string output;
};

struct Stack {
    CI_FlowHead_U* head = CI_Flow_U::create<CI_FlowHead_U>();
    Wire* wire = CI_Flow_U::create<Wire>();
    Stack()
    {
        wire->insertBelow(head, CI_Flow_U::NONE);
        (CI_Flow_U::create<CI_FlowBlock_U>())->insertAbove(head, CI_Flow_U::PHYSICAL);
    }
    ~Stack() { delete head; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    if (size < 2)
        return 0;
    size_t capacity = 16 + static_cast<size_t>(data[0]) * 16 + data[0] % 16;
    size_t piece = data[1] == 0 ? SIZE_MAX : data[1];
    std::string body(reinterpret_cast<char const*>(data) + 2, size - 2);

    // Arbitrary input read as blocks.
    {
        // Whole blocks in all, so that the last read never waits for more.
        Stack s;
        s.wire->input = body.substr(0, body.size() - body.size() % 16);
        s.wire->piece = piece;
        std::string buf(capacity + 32, '\x5A');
        while (s.wire->at < s.wire->input.size()) {
            size_t n = s.head->read(&buf[0], capacity);
            if (n > capacity)
                std::abort();
            for (size_t i = capacity; i < buf.size(); ++i)
                if (buf[i] != '\x5A')
                    std::abort();
        }
    }

    // Bytes written come back unchanged, whatever the pieces.
    {
        Stack s;
        s.head->write(body.data(), body.size());
        s.wire->input = s.wire->output;
        s.wire->piece = piece;
        if (s.wire->input.size() % 16 != 0)
            std::abort();
        std::string back;
        std::string buf(capacity, '\0');
        while (s.wire->at < s.wire->input.size())
            back.append(buf.data(), s.head->read(&buf[0], capacity));
        if (back != body)
            std::abort();
    }
    return 0;
}
