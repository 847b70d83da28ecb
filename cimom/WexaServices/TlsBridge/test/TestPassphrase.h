// The server pass phrase the certificate tool uses in tests, set for one
// scope: the TLS layer's pass-phrase store is not part of these tests.
#ifndef TLS_TEST_PASSPHRASE_H
#define TLS_TEST_PASSPHRASE_H

#include <string>

#include "TorvaneCert.h"

namespace tlstest {

struct TestPassphrase {
    static std::string& phrase()
    {
        static std::string value;
        return value;
    }
    static bool& available()
    {
        static bool value = true;
        return value;
    }
    static WXNString source(bool& isAvailable)
    {
        isAvailable = available();
        return WXNString(phrase().c_str());
    }

    explicit TestPassphrase(const std::string& value)
    {
        phrase() = value;
        available() = true;
        TorvaneCert::setPassphraseSource(source);
    }
    ~TestPassphrase() { TorvaneCert::setPassphraseSource(nullptr); }
};

}  // namespace tlstest

#endif
