// ISSLPKCS12: PKCS#12 packing and unpacking of the TLS adapter plug-in.
// Made by "CreatePKCS12"; owned by the caller and deleted through this
// interface. Private keys handed in and out are PEM, encrypted under the
// server's private-key pass phrase. Failures throw WexaBaseException.
#ifndef ISSLPKCS12_H
#define ISSLPKCS12_H

#include "WXNBasicBuffer.h"
#include "WXNString.h"

class ISSLPKCS12 {
public:
    virtual ~ISSLPKCS12() {}

    // Unpacks the data, checks the key matches the certificate, writes the
    // certificate (PEM) and the encrypted key to the two files.
    virtual void importCertificateAndKeys(const WXNString& certFileName,
                                          const WXNString& keyFileName,
                                          const WXNSecureBuffer& pkcs12Data,
                                          const WXNString& pkcs12Passphrase) = 0;
    // Packs the certificate and key files into pkcs12Data under the pass
    // phrase.
    virtual void exportCertificateAndKey(const WXNString& certFileName,
                                         const WXNString& keyFileName,
                                         WXNSecureBuffer& pkcs12Data,
                                         WXNString& pkcs12Passphrase) = 0;
    // Unpacks into a PEM certificate and an encrypted PEM key (appended).
    virtual void readFromPKCS12(const WXNSecureBuffer& pkcs12Data,
                                const WXNString& pkcs12Passphrase, WXNSecureBuffer& certData,
                                WXNSecureBuffer& pkData) = 0;
    // Packs a PEM certificate and an encrypted PEM key.
    virtual void writeToPKCS12(WXNSecureBuffer& pkcs12Data, WXNString& pkcs12Passphrase,
                               const WXNSecureBuffer& certData,
                               const WXNSecureBuffer& pkData) = 0;

protected:
    ISSLPKCS12() {}

private:
    ISSLPKCS12(const ISSLPKCS12&) = delete;
    ISSLPKCS12& operator=(const ISSLPKCS12&) = delete;
};

#endif
