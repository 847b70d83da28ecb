// Makes OpenSSL's random generator fail for the life of the object, so
// that tests see what happens when no random data can be had; the TLS
// adapter draws through the same method. Not for use while other threads
// draw random data.
#ifndef FAILING_RANDOM_H
#define FAILING_RANDOM_H

// The generator is replaced through the method table OpenSSL still keeps
// for exactly this purpose.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/rand.h>

namespace sectest {

class FailingRandom {
public:
    FailingRandom() : _saved(RAND_get_rand_method())
    {
        static const RAND_METHOD failing = {nullptr, &fail, nullptr, nullptr, &fail, &status};
        RAND_set_rand_method(&failing);
    }
    ~FailingRandom() { RAND_set_rand_method(_saved); }
    FailingRandom(const FailingRandom&) = delete;
    FailingRandom& operator=(const FailingRandom&) = delete;

private:
    static int fail(unsigned char*, int) { return 0; }
    static int status() { return 0; }

    const RAND_METHOD* _saved;
};

}  // namespace sectest

#endif
