// CI_LabelProtReader: the receiving side of the label protocol.
#include "CI_LabelProtReader.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "CI_Errors.h"

namespace {

constexpr uint32_t headerLen = 9;
char const magic[4] = {'L', 'P', 'R', 'T'};

}  // namespace

CI_LabelProtReader::CI_LabelProtReader(DispatchEntry_t const* table, Handler_t beginFn,
                                       Handler_t endFn, void* state)
    : received_len(0),
      expected_len(0),
      eltmp(),
      buffer(),
      DispatchTable(table),
      begin(beginFn),
      end(endFn),
      State(state)
{
}

void CI_LabelProtReader::clear()
{
    received_len = 0;
    expected_len = 0;
    buffer.erasehi();
}

dv_err_t CI_LabelProtReader::Parse(size_t n, void const* bytes)
{
    unsigned char const* p = static_cast<unsigned char const*>(bytes);
    dv_err_t refused = 0;
    while (n > 0) {
        if (received_len == 0)
            begin(State, "<BEGIN>", 0, nullptr);

        // A damaged header leaves the reader at that position; the stream is
        // out of step, which the caller must hear about.
        for (; received_len < headerLen && n > 0; ++received_len, ++p, --n) {
            if (received_len < 4) {
                if (*p != static_cast<unsigned char>(magic[received_len]))
                    return CI_EPROTO;
            } else if (received_len == 4) {
                if (*p != 1)
                    return CI_EPROTO;
            } else {
                eltmp[received_len - 5] = *p;
                if (received_len == 8)
                    expected_len = static_cast<uint32_t>(eltmp[0]) << 24 |
                                   static_cast<uint32_t>(eltmp[1]) << 16 |
                                   static_cast<uint32_t>(eltmp[2]) << 8 | eltmp[3];
            }
        }
        if (received_len < headerLen)
            return refused;

        uint64_t total = static_cast<uint64_t>(expected_len) + headerLen;
        for (; n > 0 && received_len < total; ++received_len, ++p, --n)
            buffer.addhi(static_cast<char>(*p));

        // An empty boolean record is just its two length bytes.
        while (buffer.size() >= 2) {
            size_t r = static_cast<size_t>(static_cast<unsigned char>(buffer[0])) << 8 |
                       static_cast<unsigned char>(buffer[1]);
            if (buffer.size() - 2 < r)
                break;
            dv_err_t err = Dispatch();
            if (err != 0)
                return err;
            buffer.eraselo(2 + r);
        }

        if (received_len == total) {
            // A record that runs past the message's end: its bytes belong to
            // no record, and must not be read as the next message's. The
            // messages behind it in this piece are still read.
            if (!buffer.isEmpty()) {
                clear();
                refused = CI_EPROTO;
                continue;
            }
            end(State, "<END>", 0, nullptr);
            received_len = 0;
            expected_len = 0;
        }
    }
    return refused;
}

dv_err_t CI_LabelProtReader::Dispatch()
{
    size_t r = static_cast<size_t>(static_cast<unsigned char>(buffer[0])) << 8 |
               static_cast<unsigned char>(buffer[1]);
    std::string label;
    size_t i = 2;
    for (; i < 2 + r && buffer[i] != '='; ++i)
        label += buffer[i];
    bool valued = i < 2 + r;

    DispatchEntry_t const* e = DispatchTable;
    while (e->label != nullptr && std::strcmp(e->label, label.c_str()) != 0)
        ++e;
    if (e->label == nullptr)
        return 0;

    if (!valued) {
        e->func(State, label.c_str(), 0, nullptr);
        return 0;
    }
    size_t valueLen = r - label.size() - 1;
    char* value = static_cast<char*>(malloc(valueLen + 1));
    if (value == nullptr)
        return ENOMEM;
    for (size_t k = 0; k < valueLen; ++k)
        value[k] = buffer[i + 1 + k];
    value[valueLen] = '\0';
    // The handler owns the block from here.
    e->func(State, label.c_str(), valueLen, value);
    return 0;
}
