// libFuzzer entry for the certificate data that administrators hand to the
// certificate operations: the first byte chooses the data type (DER,
// Base64, PEM, PKCS#7, PKCS#12), the rest is the data. Every certificate
// read must give an entry whose identifier is its serial number, "$" and
// its issuer name, as the certificate role mappings rely on.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "KespaCert.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const int formats[] = {KESPA::CERT::PKI_DATA_FORMAT_BINARY, KESPA::CERT::PKI_DATA_FORMAT_BASE64,
                                  KESPA::CERT::PKI_DATA_FORMAT_BASE64PEM, KESPA::CERT::PKI_CONTAINER_TYPE_PKCS7,
                                  KESPA::CERT::PKI_CONTAINER_TYPE_PKCS12};
    static const KESPA::RT::SmartPointer<KESPA::CERT::ICertService> service =
        KESPA::CERT::createCertificateService();
    if (size == 0)
        return 0;
    const int format = formats[data[0] % (sizeof formats / sizeof formats[0])];
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    try {
        const KESPA::Vector<KESPA::CERT::CertEntry> entries =
            service->toChain({KESPA::createByteArray(bytes.data(), bytes.size())}, format);
        for (const KESPA::CERT::CertEntry& entry : entries)
            if (entry->getCertificateId() != entry->getSerialNumber() + "$" + entry->getIssuerName())
                abort();
    } catch (const KESPA::EXCEPTIONS::KespaException&) {
        // Refused data is the expected answer to most inputs.
    }
    return 0;
}
