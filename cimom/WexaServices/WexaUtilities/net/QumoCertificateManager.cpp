#include "QumoCertificateManager.h"

#include "SslSettings.h"
#include "WXNSSLKeyTool.h"

void QumoCertificateManager::GenerateCertificate(const CertificateInfo& certInfo,
                                                 const WXNString& passphrase)
{
    WXNSSLKeyTool::instance()->generateCertificate(certInfo, passphrase);
}

WXNSecureBuffer QumoCertificateManager::GenerateCSR(const WXNSmrPtr<X509Subject>& pX509Subject)
{
    return WXNSSLKeyTool::instance()->generateCSR(pX509Subject);
}

void QumoCertificateManager::ImportSignedCSR(const WXNSecureBuffer& certData)
{
    WXNSSLKeyTool::instance()->importSignedCsr(certData);
}

void QumoCertificateManager::GetCertificateInfo(CertificateInfo& certInfo,
                                                const WXNSecureBuffer& certData)
{
    WXNSSLKeyTool::instance()->getCertificateInfo(certInfo, certData);
}

void QumoCertificateManager::ImportFromPKCS12(const WXNSecureBuffer& pkcs12Data,
                                              const WXNString& pkcs12Passphrase)
{
    WXNSSLKeyTool::instance()->importCertificateAndKeys(pkcs12Data, pkcs12Passphrase);
}

void QumoCertificateManager::ExportToPKCS12(WXNSecureBuffer& pkcs12Data,
                                            WXNString& pkcs12Passphrase)
{
    WXNSSLKeyTool::instance()->exportCertificateAndKey(pkcs12Data, pkcs12Passphrase);
}

void QumoCertificateManager::ReadFromPKCS12(const WXNSecureBuffer& pkcs12Data,
                                            const WXNString& pkcs12Passphrase,
                                            WXNSecureBuffer& certData, WXNSecureBuffer& pkData)
{
    WXNSSLKeyTool::instance()->readFromPKCS12(pkcs12Data, pkcs12Passphrase, certData, pkData);
}

void QumoCertificateManager::WriteToPKCS12(WXNSecureBuffer& pkcs12Data,
                                           WXNString& pkcs12Passphrase,
                                           const WXNSecureBuffer& certData,
                                           const WXNSecureBuffer& pkData)
{
    WXNSSLKeyTool::instance()->writeToPKCS12(pkcs12Data, pkcs12Passphrase, certData, pkData);
}

bool QumoCertificateManager::DoesCertificateAndPrivateKeyMatch(const WXNSecureBuffer& certData,
                                                               const WXNSecureBuffer& pkData)
{
    return WXNSSLKeyTool::instance()->doesCertificateAndPrivateKeyMatch(certData, pkData);
}

bool QumoCertificateManager::CompareSubjectAndIssuerNames(const WXNSecureBuffer& certData)
{
    return WXNSSLKeyTool::instance()->compareSubjectAndIssuerNames(certData);
}

WXNSecureBuffer QumoCertificateManager::GetCRT()
{
    return WXNSSLKeyTool::instance()->getCRT();
}

void QumoCertificateManager::SetCRT(const WXNSecureBuffer& crt)
{
    WXNSSLKeyTool::instance()->setCRT(crt);
}

WXNSecureBuffer QumoCertificateManager::GetPK()
{
    return WXNSSLKeyTool::instance()->getPK();
}

void QumoCertificateManager::SetPK(const WXNSecureBuffer& pk)
{
    WXNSSLKeyTool::instance()->setPK(pk);
}

WXNSecureBuffer QumoCertificateManager::GetCA()
{
    return WXNSSLKeyTool::instance()->getCA();
}

void QumoCertificateManager::SetCA(const WXNSecureBuffer& ca)
{
    WXNSSLKeyTool::instance()->setCA(ca);
}

bool QumoCertificateManager::DoesCertificateExist(const WXNSecureBuffer& certData)
{
    return WXNSSLKeyTool::instance()->doesCertificateExist(certData);
}

bool QumoCertificateManager::DoesPrivateKeyExist(const WXNSecureBuffer& pkData)
{
    return WXNSSLKeyTool::instance()->doesPrivateKeyExist(pkData);
}

bool QumoCertificateManager::DoesPublicKeyExist(const WXNSecureBuffer& certData)
{
    return WXNSSLKeyTool::instance()->doesPublicKeyExist(certData);
}

bool QumoCertificateManager::IsImportedCertificate()
{
    return SslSettings().isImportedCertificate();
}

WXNuint32 QumoCertificateManager::GetMinimumRSAKeySize()
{
    return SslSettings::MinimumRSAKeySize;
}

time_t QumoCertificateManager::GetMaximumCertificateLifetimeInSeconds()
{
    return SslSettings::MaximumCertificateLifetimeInSeconds;
}

void QumoCertificateManager::ChangePassphrase(const WXNString& passphrase)
{
    WXNSSLKeyTool::instance()->changePassphrase(passphrase);
}
