// libFuzzer entry for the decoders that read outside bytes: certificates in
// the three encodings (and the description of what reads as DER),
// certificate requests, PEM private keys and PKCS#12 files. Refusals are exceptions; what must never happen is a crash or a
// leak.
#include <cstddef>
#include <cstdint>
#include <memory>

#include <openssl/x509.h>

#include "CertificateInfo.h"
#include "QumoConfigManager.h"
#include "TorvaneCert.h"
#include "TorvaneInstance.h"
#include "TorvanePKCS12.h"
#include "WexaBaseException.h"
#include "fuzz_log.h"

namespace {

WXNString fixedPassphrase(bool& available)
{
    available = true;
    return WXNString("fuzz");
}

template <class F>
void guarded(F f)
{
    try {
        f();
    } catch (const WexaBaseException&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = [] {
        wxnfuzz::quietServerLog();
        QumoConfigManager::getInstance()->setBool("Security", "SecurityLoggingEnabled", false);
        TorvaneInstance::setFIPS140Mode(false);
        TorvaneInstance::getInstance();
        TorvaneCert::setPassphraseSource(fixedPassphrase);
        return true;
    }();
    (void)ready;
    const WXNSecureBuffer input(data, static_cast<uint32_t>(size));
    TorvaneCert tool;
    for (QUMO_CERT_FORMAT format : {CERT_FORMAT_BINARY, CERT_FORMAT_PEM, CERT_FORMAT_BASE64}) {
        guarded([&] { X509_free(tool.readCertificate(input, format)); });
        guarded([&] { X509_REQ_free(tool.readCSR(input, format)); });
    }
    guarded([&] {
        std::unique_ptr<X509, void (*)(X509*)> cert(tool.readCertificate(input, CERT_FORMAT_BINARY),
                                                    X509_free);
        CertificateInfo info;
        tool.getInfo(cert.get(), info);
    });
    guarded([&] { EVP_PKEY_free(tool.readPrivateKey(input)); });
    TorvanePKCS12 pkcs12;
    WXNSecureBuffer certData, pkData;
    guarded([&] { pkcs12.readFromPKCS12(input, "fuzz", certData, pkData); });
    return 0;
}
