#include "EntryIdSource.h"

#include <stdexcept>

#include <openssl/rand.h>

namespace tavra {
namespace visitors {

namespace {

const char Hex[] = "0123456789abcdef";

}  // namespace

EntryIdSource::EntryIdSource() : used(sizeof pool) {}

std::string EntryIdSource::next()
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
    std::string id = "urn:uuid:";
    id.reserve(45);
    auto digits = [&](int count) {
        for (int i = 0; i < count; ++i, ++nibble)
            id += Hex[(bytes[nibble / 2] >> ((nibble % 2) * 4)) & 0xf];
    };
    digits(8);
    id += '-';
    digits(4);
    id += "-4";
    digits(3);
    id += '-';
    id += "89ab"[bytes[ID_BYTES - 1] >> 6];
    digits(3);
    id += '-';
    digits(12);
    return id;
}

}  // namespace visitors
}  // namespace tavra
