// The C entry points that the TLS adapter plug-in (libTlsBridge) exports
// and SSLManager looks up by name. The plug-in defines them with these
// signatures (extern "C", symbol version VERS_1.0); every object returned
// is new and owned by the caller.
#ifndef TLSBRIDGEENTRYPOINTS_H
#define TLSBRIDGEENTRYPOINTS_H

#include "ICert.h"
#include "ICertificateStore.h"
#include "ISSLCert.h"
#include "ISSLDigest.h"
#include "ISSLEntropy.h"
#include "ISSLPKCS12.h"
#include "ISSLSSL.h"
#include "ISSLSymCipher.h"
#include "QumoCertFormat.h"
#include "QumoSSLDigestAlgorithm.h"
#include "QumoSSLRandomAlgorithm.h"
#include "QumoSSLSymCipherAlgorithm.h"

extern "C" {
typedef void (*InitializePtr)(bool fips140);
typedef bool (*IsFIPSModePtr)();
typedef ISSLSSL* (*ISSLSSLPtr)();
typedef ISSLCert* (*ISSLCertPtr)();
typedef ICert* (*ICertificatePtr)(const WXNSecureBuffer& buffer, const QUMO_CERT_FORMAT& format);
typedef ICert* (*ICertificateFromFilePtr)(const WXNString& filename,
                                          const QUMO_CERT_FORMAT& format);
typedef ICertificateStore* (*ICertificateStorePtr)();
typedef ISSLPKCS12* (*ISSLPKCS12Ptr)();
typedef ISSLEntropy* (*ISSLEntropyPtr)(QUMO_SSL_RANDOM_ALGORITHM alg);
typedef ISSLDigest* (*ISSLDigestPtr)(QUMO_SSL_DIGEST_ALGORITHM alg);
typedef ISSLSymCipher* (*ISSLSymCipherPtr)(QUMO_SSL_SYM_CIPHER_ALGORITHM alg);
}

#endif
