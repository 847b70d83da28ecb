// WXNSSLKeyTool: the process-wide owner of the server's TLS identity: the
// private key file, the certificate file and the store of trusted
// certificate-authority certificates, in the certificates directory under
// the names SslSettings gives. It reads and replaces these files, hands
// their names to a TLS connection object, answers checks on certificate
// and key data, makes keys, requests and self-signed certificates, and
// moves a certificate with its key in and out as PKCS#12 data. The
// cryptography is done by objects of the TLS adapter plug-in, made anew for
// every operation.
//
// Certificate, key and PKCS#12 data travel in secure buffers; the private
// key is always the adapter's encrypted form, under the private-key pass
// phrase (Passphrase). Failures throw UtilityException with code 16528
// (16533 when a signed certificate does not belong to the installed key),
// after one error line in the server log.
//
// One object per process, never deleted; any thread may call it. The
// installed key and certificate are replaced together under an exclusive
// lock, so a TLS context that loads them never sees a new key with an old
// certificate.
#ifndef WXN_SSL_KEY_TOOL_H
#define WXN_SSL_KEY_TOOL_H

#include <pthread.h>

#include <ctime>

#include "QumoSSLCertSignAlgorithm.h"
#include "QumoSSLPKeyType.h"
#include "WXNBuffer.h"
#include "WXNReaderWriterLock.h"
#include "WXNSecureBuffer.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"

class CertificateInfo;
class ISSLCert;
class ISSLSSL;
class X509Subject;

class WXNSSLKeyTool {
public:
    static WXNSSLKeyTool* instance();

    // A new key and self-signed certificate for the local host with the
    // default description; false (and one error line) when none was made.
    static bool generateCertificate();
    // A new key and self-signed certificate from the description, replacing
    // the installed pair together. A non-empty pass phrase becomes the
    // private-key pass phrase once the new key is on disk under it.
    void generateCertificate(const CertificateInfo& certInfo, const WXNString& passphrase);
    // A PEM request for the installed key; nothing is written.
    WXNSecureBuffer generateCSR(const WXNSmrPtr<X509Subject>& pX509Subject);

    // The certificate and key files into the connection's context.
    void loadCertificateForTls(ISSLSSL* ssl);
    // The trusted-authority store file into the connection's context.
    void loadCA(ISSLSSL* ssl);

    // Installs a certificate signed for the installed key.
    void importSignedCsr(const WXNSecureBuffer& certificateData);
    // Installs the certificate and key of PKCS#12 data; the key is stored
    // under the private-key pass phrase, not the PKCS#12 one.
    void importCertificateAndKeys(const WXNSecureBuffer& pkcs12Data,
                                  const WXNString& pkcs12Passphrase);
    // The installed pair as PKCS#12 under a new random pass phrase, which is
    // returned in pkcs12Passphrase.
    void exportCertificateAndKey(WXNSecureBuffer& pkcs12Data, WXNString& pkcs12Passphrase);

    // The checks below take the installed file when the buffer is empty; a
    // missing file is an error there, not a false answer.
    void getCertificateInfo(CertificateInfo& certInfo, const WXNSecureBuffer& certData);
    bool doesCertificateExist(const WXNSecureBuffer& certData);
    bool doesPrivateKeyExist(const WXNSecureBuffer& pkData);
    bool doesPublicKeyExist(const WXNSecureBuffer& certData);
    bool doesCertificateAndPrivateKeyMatch(const WXNSecureBuffer& certData,
                                           const WXNSecureBuffer& pkData);
    // Re-encrypts the installed key under the new pass phrase and stores it.
    void changePassphrase(const WXNString& passphrase);
    // True when the certificate's subject and issuer names are equal.
    bool compareSubjectAndIssuerNames(const WXNSecureBuffer& certData);

    // The installed files as stored (the key still encrypted); empty when
    // a file is missing or unreadable. The setters replace a file in one
    // step without checking its content.
    WXNSecureBuffer getCRT();
    void setCRT(const WXNSecureBuffer& crt);
    WXNSecureBuffer getPK();
    void setPK(const WXNSecureBuffer& pk);
    // The trusted store's certificates as PEM; setCA adds every PEM
    // certificate block of the text to the store, and throws (16528) at the
    // first one the store cannot keep; the blocks before it stay added.
    WXNSecureBuffer getCA();
    void setCA(const WXNSecureBuffer& ca);

    // Conversions of caller data; writeToPKCS12 draws a new random pass
    // phrase into pkcs12Passphrase.
    void readFromPKCS12(const WXNSecureBuffer& pkcs12Data, const WXNString& pkcs12Passphrase,
                        WXNSecureBuffer& certData, WXNSecureBuffer& pkData);
    void writeToPKCS12(WXNSecureBuffer& pkcs12Data, WXNString& pkcs12Passphrase,
                       const WXNSecureBuffer& certData, const WXNSecureBuffer& pkData);

private:
    WXNSSLKeyTool();
    ~WXNSSLKeyTool();
    WXNSSLKeyTool(const WXNSSLKeyTool&);
    WXNSSLKeyTool& operator=(const WXNSSLKeyTool&);

    // Null (after an error line) when the adapter cannot make one.
    WXNSmrPtr<ISSLCert> createCert();

    void _generateKeyPair(QUMO_SSL_PKEY_TYPE keyType, unsigned int keySizeInBits,
                          const WXNString& privateKeyFileName);
    void _generateCSR(const WXNString& privateKeyFileName, unsigned int version,
                      QUMO_SSL_CERT_SIGN_ALGORITHM sign_alg,
                      const WXNSmrPtr<X509Subject>& pX509Subject, WXNSecureBuffer& buffer);
    void _generateCertificate(const WXNSecureBuffer& csrBuffer, const WXNString& privateKeyFile,
                              const WXNString& certFile, QUMO_SSL_PKEY_TYPE keyType,
                              time_t validityNotBefore, time_t validityNotAfter,
                              const WXNSmrPtr<X509Subject>& pX509Subject,
                              const WXNBuffer& serialNumber, unsigned int version,
                              QUMO_SSL_CERT_SIGN_ALGORITHM sign_alg);
    void _verifyCertificateWithCAFile(const WXNString& certFileName, const WXNString& caFileName);
    // Re-encrypts a key file under the pass phrase and stores the pass
    // phrase; the caller holds the exclusive lock.
    void _changeKeyPassphrase(const char* method, const WXNString& privateKeyFileName,
                              const WXNString& passphrase);

    bool _loadFile(const WXNString& fileName, WXNSecureBuffer& fileData) const;
    // A copy of data, or the file when data is empty; a missing file is
    // logged and thrown with the text missing.
    WXNSecureBuffer _dataOrFile(const WXNSecureBuffer& data, const WXNString& fileName,
                                const char* missing) const;
    WXNSecureBuffer _readData(const WXNString& fileName) const;
    bool _doesFileExist(const WXNString& fileName) const;
    // Replaces directory + name with the data through a file transaction.
    static void _replaceFile(const WXNString& directory, const WXNString& name,
                             const WXNSecureBuffer& data);

    static void _createInstance();

    static pthread_once_t once;
    static WXNSSLKeyTool* _Instance;
    static const char* const CERTIFICATE_HEADER;  // "-----BEGIN CERTIFICATE-----"
    static const char* const CERTIFICATE_FOOTER;  // "-----END CERTIFICATE-----"

    WXNReaderWriterLock _certLock;
};

#endif
