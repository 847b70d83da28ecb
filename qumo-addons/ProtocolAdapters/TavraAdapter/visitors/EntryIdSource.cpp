#include "EntryIdSource.h"

#include <stdexcept>
#include <string_view>

#include <openssl/rand.h>

namespace tavra {
namespace visitors {

namespace {

const char Hex[] = "0123456789abcdef";

}  // namespace

EntryIdSource::EntryIdSource() : used(sizeof pool) {}

std::string EntryIdSource::next()
{
    std::string id(ID_LENGTH, '\0');
    next(&id[0]);
    return id;
}

void EntryIdSource::next(char* out)
{
    if (used == sizeof pool) {
        if (RAND_bytes(pool, static_cast<int>(sizeof pool)) != 1)
            throw std::runtime_error("The random generator failed to make an identifier");
        used = 0;
    }
    const unsigned char* bytes = pool + used;
    used += ID_BYTES;
    // Version 4, the variant's two bits from the last byte; the digits take
    // each byte's low half first.
    std::size_t nibble = 0;
    char* o = out;
    for (const char c : std::string_view("urn:uuid:"))
        *o++ = c;
    auto digits = [&](int count) {
        for (int i = 0; i < count; ++i, ++nibble)
            *o++ = Hex[(bytes[nibble / 2] >> ((nibble % 2) * 4)) & 0xf];
    };
    digits(8);
    *o++ = '-';
    digits(4);
    *o++ = '-';
    *o++ = '4';
    digits(3);
    *o++ = '-';
    *o++ = "89ab"[bytes[ID_BYTES - 1] >> 6];
    digits(3);
    *o++ = '-';
    digits(12);
}

}  // namespace visitors
}  // namespace tavra
