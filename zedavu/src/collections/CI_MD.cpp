// Big-endian marshalling of 32-bit integers.
#include "CI_MD.h"

#include <stdint.h>

void CI_MD::marshal(unsigned int v, char* to)
{
    to[0] = static_cast<char>((v >> 24) & 0xFF);
    to[1] = static_cast<char>((v >> 16) & 0xFF);
    to[2] = static_cast<char>((v >> 8) & 0xFF);
    to[3] = static_cast<char>(v & 0xFF);
}

void CI_MD::marshal(int v, char* to)
{
    marshal(static_cast<unsigned int>(v), to);
}

unsigned int CI_MD::uint32(char* from)
{
    unsigned char const* p = reinterpret_cast<unsigned char const*>(from);
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
}

int CI_MD::int32(char* from)
{
    return static_cast<int32_t>(uint32(from));
}
