// Client certificates for the Kesto tests, made by the openssl tool when a
// test runs: self-signed, in DER, PEM, Base64 and as a PKCS#12 container
// (key and certificate under a pass phrase); an expired one is made with
// the clock of faketime set back.
#ifndef KESTO_TEST_CERTIFICATE_H
#define KESTO_TEST_CERTIFICATE_H

#include <cstdlib>
#include <string>

#include "KestoTestSupport.h"
#include "QumoCertificate.h"

namespace kestotest {

struct TestCertificate {
    static constexpr const char* Pkcs12Pass = "p12-pass";

    explicit TestCertificate(const std::string& dir, const std::string& name, const char* days = "2",
                             bool expired = false)
    {
        const std::string base = dir + "/" + name;
        const std::string command = std::string(expired ? "faketime -f -10d " : "") +
                                    "openssl req -x509 -newkey rsa:2048 -nodes -subj '/CN=" + name +
                                    "/O=Kesto Test' -days " + days + " -keyout '" + base + ".key' -out '" + base +
                                    ".pem' >/dev/null 2>&1 && openssl x509 -in '" + base +
                                    ".pem' -outform der -out '" + base + ".der' >/dev/null 2>&1 && openssl pkcs12 "
                                    "-export -in '" + base + ".pem' -inkey '" + base + ".key' -passout pass:" +
                                    Pkcs12Pass + " -out '" + base + ".p12' >/dev/null 2>&1 && openssl base64 -in '" +
                                    base + ".der' -out '" + base + ".b64' >/dev/null 2>&1";
        ok = std::system(command.c_str()) == 0;
        der = readAll(base + ".der");
        pem = readAll(base + ".pem");
        pkcs12 = readAll(base + ".p12");
        base64 = readAll(base + ".b64");
    }
    QumoCertificate certificate(qumo::security::SEC_PKI_DATA_TYPE type = qumo::security::SEC_PKI_DATA_FORMAT_BINARY) const
    {
        using namespace qumo::security;
        const std::string& data = type == SEC_PKI_DATA_FORMAT_BASE64PEM ? pem
                                  : type == SEC_PKI_CONTAINER_TYPE_PKCS12 ? pkcs12
                                  : type == SEC_PKI_DATA_FORMAT_BASE64    ? base64
                                                                          : der;
        const PKCS12Passphrases passes = type == SEC_PKI_CONTAINER_TYPE_PKCS12
                                             ? PKCS12Passphrases(Pkcs12Pass, Pkcs12Pass, Pkcs12Pass)
                                             : PKCS12Passphrases();
        return QumoCertificate(WXNSecureBuffer(data.data(), static_cast<uint32_t>(data.size())), type, passes);
    }
    bool ok = false;
    std::string der, pem, pkcs12, base64;
};

}  // namespace kestotest

#endif
