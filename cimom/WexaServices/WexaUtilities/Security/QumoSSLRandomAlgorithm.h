// QUMO_SSL_RANDOM_ALGORITHM: the random-data source codes shared with the
// TLS adapter plug-in. 32-bit with fixed values.
#ifndef QUMO_SSL_RANDOM_ALGORITHM_H
#define QUMO_SSL_RANDOM_ALGORITHM_H

#include <cstdint>

enum QUMO_SSL_RANDOM_ALGORITHM : int32_t {
    SSL_RAND_ALG_NULL = 0,
    SSL_RAND_ALG_RANDOM = 1,  // the toolkit's default generator
    SSL_RAND_ALG_LAST = 2
};

#endif
