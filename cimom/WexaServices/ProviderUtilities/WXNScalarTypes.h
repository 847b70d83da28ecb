// Fixed-width scalar names of the provider model's interfaces.
//
// WXNsint8 is plain char: values built from a char and read back as sint8
// must agree bit for bit with the union member that holds them.
#ifndef WXN_SCALAR_TYPES_H
#define WXN_SCALAR_TYPES_H

#include <cstdint>

typedef char WXNsint8;
typedef unsigned char WXNuint8;
typedef short WXNsint16;
typedef unsigned short WXNuint16;
typedef int WXNsint32;
typedef unsigned int WXNuint32;
typedef int64_t WXNsint64;
typedef uint64_t WXNuint64;
typedef bool WXNboolean;
typedef double WXNreal64;

#endif
