// libFuzzer target for what an authority program sends and how it is named:
// the first byte chooses the reader of messages (the rest handed out in
// reads whose sizes come from the input) or the specification parser.
// Every message must stay within the limit and split into its fields; the
// reader must never hold more than the limit and a little more.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <sys/types.h>
#include <vector>

#include "CI_Authority.h"
#include "CI_String.h"
#include "net/CI_AuthorityProtocol.h"

namespace Proto = CI_AuthorityProtocol;

namespace {

void messages(uint8_t const* data, size_t size)
{
    if (size < 1)
        return;
    size_t piece = 1 + data[0] % 97;
    std::string input(reinterpret_cast<char const*>(data + 1), size - 1);
    size_t at = 0;
    auto source = [&](char* b, size_t n) -> ssize_t {
        size_t k = input.size() - at;
        if (k > n)
            k = n;
        if (k > piece)
            k = piece;
        input.copy(b, k, at);
        at += k;
        return static_cast<ssize_t>(k);
    };
    Proto::Reader reader;
    for (int round = 0; round < 4096; ++round) {
        CI_String m;
        int err = 0;
        Proto::Reader::Result r = reader.next(source, m, err);
        if (r == Proto::Reader::END)
            break;
        if (r != Proto::Reader::MESSAGE)
            continue;
        if (m.length() > Proto::MAX_MESSAGE + Proto::PACKET)
            std::abort();
        std::vector<CI_String> fields;
        if (Proto::splitFields(m, fields)) {
            if (fields.empty() || fields.size() > Proto::MAX_FIELDS)
                std::abort();
            for (CI_String const& f : fields)
                (void)CI_Authority::getErrorCode(f);
        }
        (void)Proto::shown(fields);
        if (round == 2)
            reader.endDiscard();
    }
}

void specification(uint8_t const* data, size_t size)
{
    CI_String text(reinterpret_cast<char const*>(data), size);
    CI_String spec = Proto::expandSpecification(text);
    for (char const* mark : {"IDENTIFY=", "AUTHENTICATE="}) {
        CI_String value;
        if (!Proto::specificationPart(spec, mark, value))
            continue;
        CI_String program, arguments;
        Proto::splitCommand(value, program, arguments);
        if (program.length() + arguments.length() != value.length())
            std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    if (size < 1)
        return 0;
    if (data[0] & 1)
        messages(data + 1, size - 1);
    else
        specification(data + 1, size - 1);
    return 0;
}
