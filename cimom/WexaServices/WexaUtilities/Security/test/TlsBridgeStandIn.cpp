// A stand-in for the TLS adapter plug-in, for the loader's tests: it
// exports only some of the entry points, keeps the first FIPS mode it is
// given and hands out counting random sources.
#include <cstring>

#include "TlsBridgeEntryPoints.h"
#include "WexaBaseException.h"

namespace {

bool fipsSet = false;
bool fipsMode = false;

class CountingEntropy : public ISSLEntropy {
public:
    WXNSecureBuffer entropy(WXNuint32 bytes) const override
    {
        WXNSecureBuffer out(bytes);
        unsigned char* p = out.writePrivateBuffer(bytes);
        for (WXNuint32 i = 0; i < bytes; ++i)
            p[i] = static_cast<unsigned char>(i);
        return out;
    }
};

}  // namespace

extern "C" {

__attribute__((visibility("default"))) void Initialize(bool fips140)
{
    if (!fipsSet) {
        fipsMode = fips140;
        fipsSet = true;
    }
}

__attribute__((visibility("default"))) bool IsFIPSMode()
{
    fipsSet = true;
    return fipsMode;
}

__attribute__((visibility("default"))) ISSLEntropy* CreateEntropy(QUMO_SSL_RANDOM_ALGORITHM alg)
{
    if (alg >= SSL_RAND_ALG_LAST)
        throw WexaBaseException("TlsBridge", "QUMO", "getTorvaneAlgorithm",
                                "Trying to access value out of bound", -1);
    return new CountingEntropy();
}

}  // extern "C"
