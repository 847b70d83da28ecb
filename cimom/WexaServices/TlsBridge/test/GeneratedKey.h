// The set-up of the certificate tool's generation and pass-phrase tests:
// the normal toolkit, a test pass phrase for the scope, and a key pair the
// tool generated under it into a temporary directory.
#ifndef TLS_GENERATED_KEY_H
#define TLS_GENERATED_KEY_H

#include <string>

#include "TestPassphrase.h"
#include "TlsTestSupport.h"
#include "TorvaneCert.h"
#include "wxn_test_util.h"

namespace tlstest {

struct GeneratedKey {
    GeneratedKey(const std::string& phrase, const char* fileName,
                 QUMO_SSL_PKEY_TYPE type = SSL_PKEY_TYPE_RSA, unsigned int bits = 1024)
        : log(useNormalToolkit()), passphrase(phrase), path(dir / fileName)
    {
        tool.generateKeyPair(type, bits, path.c_str());
    }

    sectest::RecordingLog& log;
    TestPassphrase passphrase;
    wxntest::TempDir dir;
    TorvaneCert tool;
    const std::string path;
};

}  // namespace tlstest

#endif
