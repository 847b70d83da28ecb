// QumoCertificateManager: the class-wide face of the key and certificate
// tool (WXNSSLKeyTool), so that a caller never handles the tool object,
// and the limits of the certificate settings. Every operation but the last
// three in the settings group forwards its arguments unchanged to the
// single tool object and returns what the tool returns; failures are the
// tool's UtilityExceptions.
//
// No state; callable from any thread as the tool is.
#ifndef QUMO_CERTIFICATE_MANAGER_H
#define QUMO_CERTIFICATE_MANAGER_H

#include <ctime>

#include "WXNScalarTypes.h"
#include "WXNSecureBuffer.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"

class CertificateInfo;
class X509Subject;

class QumoCertificateManager {
public:
    static void GenerateCertificate(const CertificateInfo& certInfo, const WXNString& passphrase);
    static WXNSecureBuffer GenerateCSR(const WXNSmrPtr<X509Subject>& pX509Subject);
    static void ImportSignedCSR(const WXNSecureBuffer& certData);
    static void GetCertificateInfo(CertificateInfo& certInfo, const WXNSecureBuffer& certData);
    static void ImportFromPKCS12(const WXNSecureBuffer& pkcs12Data,
                                 const WXNString& pkcs12Passphrase);
    static void ExportToPKCS12(WXNSecureBuffer& pkcs12Data, WXNString& pkcs12Passphrase);
    static void ReadFromPKCS12(const WXNSecureBuffer& pkcs12Data,
                               const WXNString& pkcs12Passphrase, WXNSecureBuffer& certData,
                               WXNSecureBuffer& pkData);
    static void WriteToPKCS12(WXNSecureBuffer& pkcs12Data, WXNString& pkcs12Passphrase,
                              const WXNSecureBuffer& certData, const WXNSecureBuffer& pkData);
    static bool DoesCertificateAndPrivateKeyMatch(const WXNSecureBuffer& certData,
                                                  const WXNSecureBuffer& pkData);
    static bool CompareSubjectAndIssuerNames(const WXNSecureBuffer& certData);
    static WXNSecureBuffer GetCRT();
    static void SetCRT(const WXNSecureBuffer& crt);
    static WXNSecureBuffer GetPK();
    static void SetPK(const WXNSecureBuffer& pk);
    static WXNSecureBuffer GetCA();
    static void SetCA(const WXNSecureBuffer& ca);
    static bool DoesCertificateExist(const WXNSecureBuffer& certData);
    static bool DoesPrivateKeyExist(const WXNSecureBuffer& pkData);
    static bool DoesPublicKeyExist(const WXNSecureBuffer& certData);

    // From the settings alone; the tool is not made.
    static bool IsImportedCertificate();
    static WXNuint32 GetMinimumRSAKeySize();
    static time_t GetMaximumCertificateLifetimeInSeconds();

    static void ChangePassphrase(const WXNString& passphrase);

private:
    QumoCertificateManager() = delete;
};

#endif
