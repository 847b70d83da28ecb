#include "WXNSSLKeyTool.h"

#include <cerrno>
#include <fstream>
#include <string>

#include <sys/stat.h>

#include "Certificate.h"
#include "CertificateInfo.h"
#include "CertificateStore.h"
#include "FileIoUtil.h"
#include "ISSLCert.h"
#include "ISSLPKCS12.h"
#include "ISSLSSL.h"
#include "MultiFileTransaction.h"
#include "Passphrase.h"
#include "QumoSecurityHelper.h"
#include "SSLManager.h"
#include "SecurityChangeLog.h"
#include "SslSettings.h"
#include "UtilityException.h"
#include "WXNEntropy.h"
#include "WXNLog.h"
#include "WXNNetUtil.h"
#include "WXNReaderWriterLockGuard.h"
#include "WXNStopwatch.h"
#include "WexaBaseException.h"
#include "X509Subject.h"

namespace {

const int32_t ToolError = 16528;
const int32_t MismatchError = 16533;
// Bytes of a generated PKCS#12 pass phrase: 24 Base64 characters.
const WXNuint32 Pkcs12PassphraseBytes = 18;

const WXNString ModuleName("WXNSSLKeyTool");
const WXNString X509DefaultCountry("US");
const WXNString X509DefaultState("Caldermoor");
const WXNString X509DefaultLocality("Dunvarrow");
const WXNString X509DefaultOrganization("VANTOR Corporation");
const WXNString X509DefaultOrganizationalUnit("Quillmere Unit [QLU]");
const WXNString X509DefaultEmailAddress("");

const char* const WebServer = "QUMO WebServer";
const char* const NoCertificateObject = "Certificate object is NULL";
const char* const NoPkcs12Object = "PKCS12 data is NULL";
const char* const NoCertificateFile = "Error reading certificate from file.";
const char* const NoKeyFile = "Error reading private key from file.";

// The method name and the activity of one guarded operation: a wrapped
// adapter message reads "Error <activity> (<message>)", any other failure
// "Unknown error <activity>".
struct Texts {
    const char* method;
    const char* activity;
};

const Texts CertificateExists = {"WXNSSLKeyTool::doesCertificateExist", "loading certificate"};
const Texts PrivateKeyExists = {"WXNSSLKeyTool::doesPrivateKeyExist", "loading private key"};
const Texts PublicKeyExists = {"WXNSSLKeyTool::doesPublicKeyExist", "loading public key"};
const Texts KeyMatches = {"WXNSSLKeyTool::doesCertificateAndPrivateKeyMatch",
                          "checking if certificate and public key match"};
const Texts NamesCompared = {"WXNSSLKeyTool::compareSubjectAndIssuerNames",
                             "comparing subject and issuer names"};
const Texts InfoRead = {"WXNSSLKeyTool::getCertificateInfo", "getting certificate information"};
const Texts PassphraseChanged = {"WXNSSLKeyTool::changePassphrase", "changing passphrase"};
const Texts KeyPairMade = {"WXNSSLKeyTool::_generateKeyPair", "generating key-pair"};
const Texts RequestMade = {"WXNSSLKeyTool::_generateCSR", "generating CSR"};
const Texts InstalledKeyRequest = {"WXNSSLKeyTool::generateCSR", "generating CSR"};
const Texts RequestSigned = {"WXNSSLKeyTool::_generateCertificate", "signing CSR"};
const Texts Pkcs12Written = {"WXNSSLKeyTool::writeToPKCS12", "writing certificate and keys"};
const Texts Pkcs12Read = {"WXNSSLKeyTool::readFromPKCS12", "reading certificate and keys"};
const Texts Pkcs12Exported = {"WXNSSLKeyTool::exportCertificateAndKey",
                              "exporting certificate and keys"};
const Texts Pkcs12Imported = {"WXNSSLKeyTool::importCertificateAndKeys",
                              "importing certificate and keys"};

void logError(const WXNString& text)
{
    QumoSecurityHelper::log(WebServer, text, WexaTraceLog::WEXA_ERROR,
                            WexaTraceLog::WEXA_DEBUG_LOW);
}

[[noreturn]] void fail(const char* method, const WXNString& text)
{
    logError(text);
    throw UtilityException(method, text, ToolError);
}

// Runs call; its failures come back logged and wrapped in the texts.
template <class Call>
auto guarded(const Texts& texts, Call call) -> decltype(call())
{
    try {
        return call();
    } catch (const WexaBaseException& e) {
        fail(texts.method, "Error " + WXNString(texts.activity) + " (" + e.getMessage() + ")");
    } catch (...) {
        fail(texts.method, "Unknown error " + WXNString(texts.activity));
    }
}

// A guarded call on a certificate object; a missing object is reported
// with the bare text.
template <class Call>
auto withCert(const Texts& texts, const WXNSmrPtr<ISSLCert>& cert, Call call)
    -> decltype(call(*cert))
{
    if (cert.IsNull())
        fail(texts.method, NoCertificateObject);
    return guarded(texts, [&] { return call(*cert); });
}

// A guarded call on a new PKCS#12 object; a missing object is reported
// inside the guard, so it is logged bare and then wrapped.
template <class Call>
void withPkcs12(const Texts& texts, Call call)
{
    guarded(texts, [&] {
        WXNSmrPtr<ISSLPKCS12> pkcs12(SSLManager::createPKCS12());
        if (pkcs12.IsNull())
            fail(texts.method, NoPkcs12Object);
        call(*pkcs12);
    });
}

// A new PKCS#12 pass phrase; never an empty one, which would leave the
// data unprotected.
WXNString freshPkcs12Passphrase(const char* method)
{
    WXNEntropy entropy;
    const WXNSecureBuffer random = entropy.entropy(Pkcs12PassphraseBytes);
    if (random.size() != Pkcs12PassphraseBytes)
        fail(method, "Could not generate random data for the PKCS12 passphrase");
    return random.encodeBase64();
}

// What load(data) reads of an installed file; a file it cannot read is
// logged and answered with an empty buffer.
template <class Load>
WXNSecureBuffer installedOrEmpty(const char* what, Load load)
{
    WXNSecureBuffer data;
    try {
        load(data);
    } catch (const UtilityException& e) {
        QumoSecurityHelper::log(WebServer,
                                "Could not load " + WXNString(what) + ": " + e.getMessage(),
                                WexaTraceLog::WEXA_WARNING, WexaTraceLog::WEXA_DEBUG_MEDIUM);
        return WXNSecureBuffer::emptyBuffer();
    }
    return data;
}

}  // namespace

pthread_once_t WXNSSLKeyTool::once = PTHREAD_ONCE_INIT;
WXNSSLKeyTool* WXNSSLKeyTool::_Instance = nullptr;
const char* const WXNSSLKeyTool::CERTIFICATE_HEADER = "-----BEGIN CERTIFICATE-----";
const char* const WXNSSLKeyTool::CERTIFICATE_FOOTER = "-----END CERTIFICATE-----";

WXNSSLKeyTool::WXNSSLKeyTool() {}

WXNSSLKeyTool::~WXNSSLKeyTool() {}

WXNSSLKeyTool* WXNSSLKeyTool::instance()
{
    pthread_once(&once, _createInstance);
    return _Instance;
}

void WXNSSLKeyTool::_createInstance()
{
    if (_Instance == nullptr)
        _Instance = new WXNSSLKeyTool();
}

WXNSmrPtr<ISSLCert> WXNSSLKeyTool::createCert()
{
    try {
        return WXNSmrPtr<ISSLCert>(SSLManager::createCert());
    } catch (const WexaBaseException& e) {
        WXNLog::log(ModuleName, "Error creating certificate object (" + e.getMessage() + ")",
                    WexaTraceLog::WEXA_ERROR, WexaTraceLog::WEXA_DEBUG_HIGH, 0, WXNLog::CIMOMLOG);
    } catch (...) {
        WXNLog::log(ModuleName, "Unknown error creating certificate object",
                    WexaTraceLog::WEXA_ERROR, WexaTraceLog::WEXA_DEBUG_HIGH, 0, WXNLog::CIMOMLOG);
    }
    return WXNSmrPtr<ISSLCert>();
}

// ---- files ----------------------------------------------------------------

bool WXNSSLKeyTool::_doesFileExist(const WXNString& fileName) const
{
    std::ifstream in(fileName.buffer(), std::ios::in | std::ios::binary);
    return in.is_open();
}

WXNSecureBuffer WXNSSLKeyTool::_readData(const WXNString& fileName) const
{
    return FileIoUtil().readSecureData(fileName);
}

bool WXNSSLKeyTool::_loadFile(const WXNString& fileName, WXNSecureBuffer& fileData) const
{
    if (!_doesFileExist(fileName))
        return false;
    fileData = _readData(fileName);
    return true;
}

WXNSecureBuffer WXNSSLKeyTool::_dataOrFile(const WXNSecureBuffer& data, const WXNString& fileName,
                                           const char* missing) const
{
    WXNSecureBuffer copy(data);
    if (copy.isEmpty() && !_loadFile(fileName, copy)) {
        logError(missing);
        throw UtilityException(ModuleName, missing, ToolError);
    }
    return copy;
}

void WXNSSLKeyTool::_replaceFile(const WXNString& directory, const WXNString& name,
                                 const WXNSecureBuffer& data)
{
    MultiFileTransaction transaction(directory, true);
    FileIoUtil().writeSecureData(transaction.addCommitFile(name), data);
    transaction.commit();
}

// ---- TLS loading ----------------------------------------------------------

namespace {

// Adapter failures pass on with their own message and no log line.
template <class Call>
void loadInto(const char* method, const char* unknown, ISSLSSL* ssl, Call call)
{
    try {
        if (ssl == nullptr)
            throw UtilityException(method, "SSL object is NULL", ToolError);
        call(*ssl);
    } catch (const WexaBaseException& e) {
        throw UtilityException(method, e.getMessage(), ToolError);
    } catch (...) {
        QumoSecurityHelper::log(ModuleName, unknown, WexaTraceLog::WEXA_WARNING,
                                WexaTraceLog::WEXA_DEBUG_LOW);
        throw UtilityException(method, unknown, ToolError);
    }
}

}  // namespace

void WXNSSLKeyTool::loadCertificateForTls(ISSLSSL* ssl)
{
    WXNReaderWriterLockGuard guard(_certLock, WXNLOCKTYPE_READER);
    const SslSettings settings;
    loadInto("WXNSSLKeyTool::loadCertificateForTlsConnection",
             "Unknown exception when loading ssl certificate", ssl, [&](ISSLSSL& s) {
                 s.loadCertificateForTls(settings.certFileName(), settings.keyFileName());
             });
}

void WXNSSLKeyTool::loadCA(ISSLSSL* ssl)
{
    WXNReaderWriterLockGuard guard(_certLock, WXNLOCKTYPE_READER);
    const SslSettings settings;
    loadInto("WXNSSLKeyTool::loadCA", "Unknown exception when loading CA file", ssl,
             [&](ISSLSSL& s) { s.loadCA(settings.caStoreFileName()); });
}

// ---- checks ---------------------------------------------------------------

bool WXNSSLKeyTool::doesCertificateExist(const WXNSecureBuffer& certData)
{
    WXNReaderWriterLockGuard guard(_certLock, WXNLOCKTYPE_READER);
    const SslSettings settings;
    return withCert(CertificateExists, createCert(), [&](ISSLCert& cert) {
        return cert.doesCertificateExist(
            _dataOrFile(certData, settings.certFileName(), NoCertificateFile));
    });
}

bool WXNSSLKeyTool::doesPrivateKeyExist(const WXNSecureBuffer& pkData)
{
    WXNReaderWriterLockGuard guard(_certLock, WXNLOCKTYPE_READER);
    const SslSettings settings;
    return withCert(PrivateKeyExists, createCert(), [&](ISSLCert& cert) {
        return cert.doesPrivateKeyExist(_dataOrFile(pkData, settings.keyFileName(), NoKeyFile));
    });
}

bool WXNSSLKeyTool::doesPublicKeyExist(const WXNSecureBuffer& certData)
{
    WXNReaderWriterLockGuard guard(_certLock, WXNLOCKTYPE_READER);
    const SslSettings settings;
    return withCert(PublicKeyExists, createCert(), [&](ISSLCert& cert) {
        return cert.doesPublicKeyExist(
            _dataOrFile(certData, settings.certFileName(), NoCertificateFile));
    });
}

bool WXNSSLKeyTool::doesCertificateAndPrivateKeyMatch(const WXNSecureBuffer& certData,
                                                      const WXNSecureBuffer& pkData)
{
    WXNReaderWriterLockGuard guard(_certLock, WXNLOCKTYPE_READER);
    const SslSettings settings;
    return withCert(KeyMatches, createCert(), [&](ISSLCert& cert) {
        const WXNSecureBuffer certificate =
            _dataOrFile(certData, settings.certFileName(), NoCertificateFile);
        const WXNSecureBuffer key = _dataOrFile(pkData, settings.keyFileName(), NoKeyFile);
        return cert.doesCertificateAndPrivateKeyMatch(certificate, key);
    });
}

bool WXNSSLKeyTool::compareSubjectAndIssuerNames(const WXNSecureBuffer& certData)
{
    WXNReaderWriterLockGuard guard(_certLock, WXNLOCKTYPE_READER);
    const SslSettings settings;
    return withCert(NamesCompared, createCert(), [&](ISSLCert& cert) {
        return cert.compareSubjectAndIssuerNames(
            _dataOrFile(certData, settings.certFileName(), NoCertificateFile));
    });
}

void WXNSSLKeyTool::getCertificateInfo(CertificateInfo& certInfo, const WXNSecureBuffer& certData)
{
    WXNReaderWriterLockGuard guard(_certLock, WXNLOCKTYPE_READER);
    const SslSettings settings;
    withCert(InfoRead, createCert(), [&](ISSLCert& cert) {
        cert.getInfo(_dataOrFile(certData, settings.certFileName(), NoCertificateFile), certInfo);
    });
}

void WXNSSLKeyTool::changePassphrase(const WXNString& passphrase)
{
    // Exclusive: between the pass phrase change and the new key file, a
    // TLS context loading the key would open the old one with the new pass
    // phrase.
    WXNReaderWriterLockGuard guard(_certLock, WXNLOCKTYPE_WRITER);
    _changeKeyPassphrase(PassphraseChanged.method, SslSettings().keyFileName(), passphrase);
    SecurityChangeLog::record("The pass phrase of the server's TLS key changed");
}

void WXNSSLKeyTool::_changeKeyPassphrase(const char* method, const WXNString& privateKeyFileName,
                                         const WXNString& passphrase)
{
    const Texts texts = {method, PassphraseChanged.activity};
    withCert(texts, createCert(), [&](ISSLCert& cert) {
        cert.changePassphrase(privateKeyFileName, passphrase);
    });
}

// ---- installed files ------------------------------------------------------

WXNSecureBuffer WXNSSLKeyTool::getCRT()
{
    WXNReaderWriterLockGuard guard(_certLock, WXNLOCKTYPE_READER);
    return installedOrEmpty("certificate", [&](WXNSecureBuffer& data) {
        _loadFile(SslSettings().certFileName(), data);
    });
}

WXNSecureBuffer WXNSSLKeyTool::getPK()
{
    WXNReaderWriterLockGuard guard(_certLock, WXNLOCKTYPE_READER);
    return installedOrEmpty("private key", [&](WXNSecureBuffer& data) {
        _loadFile(SslSettings().keyFileName(), data);
    });
}

void WXNSSLKeyTool::setCRT(const WXNSecureBuffer& crt)
{
    WXNReaderWriterLockGuard guard(_certLock, WXNLOCKTYPE_WRITER);
    SslSettings settings;
    _replaceFile(settings.defaultPath(), settings.certFile(), crt);
    settings.setIsImportedCertificate(true);
    SecurityChangeLog::record("The server's TLS certificate replaced");
}

void WXNSSLKeyTool::setPK(const WXNSecureBuffer& pk)
{
    WXNReaderWriterLockGuard guard(_certLock, WXNLOCKTYPE_WRITER);
    const SslSettings settings;
    _replaceFile(settings.defaultPath(), settings.keyFile(), pk);
    SecurityChangeLog::record("The server's TLS key replaced");
}

void WXNSSLKeyTool::setCA(const WXNSecureBuffer& ca)
{
    const WXNString text = ca.lossyToString();
    const int footerLength = static_cast<int>(WXNString(CERTIFICATE_FOOTER).length());
    // The footer is looked for after its header, so a stray footer in front
    // never makes a block that starts past its own end.
    int header = text.find(CERTIFICATE_HEADER);
    int footer = header < 0 ? -1 : text.find(CERTIFICATE_FOOTER, header);
    while (header >= 0 && footer >= 0) {
        const int end = footer + footerLength;
        const WXNString block =
            text.substr(static_cast<size_t>(header), static_cast<size_t>(end - header));
        qumo::security::Certificate certificate(WXNSecureBuffer(block), CERT_FORMAT_PEM);
        // A certificate the store could not keep is no import.
        if (!qumo::security::CertificateStore::add(certificate)) {
            const WXNString text("The certificate could not be added to the trusted store");
            logError(text);
            throw UtilityException("WXNSSLKeyTool::setCA", text, ToolError);
        }
        SecurityChangeLog::record("Certificate issued by " + SecurityChangeLog::quoted(certificate.getIssuerName()) +
                                  " added to the server's trusted certificates");
        header = text.find(CERTIFICATE_HEADER, end);
        footer = header < 0 ? -1 : text.find(CERTIFICATE_FOOTER, header);
    }
}

WXNSecureBuffer WXNSSLKeyTool::getCA()
{
    WXNSecureBuffer result;
    WXNSmrPtr<WXNValSlist<WXNSmrPtr<ICert> > > list = qumo::security::CertificateStore::list();
    if (list.IsNull())
        return result;
    WXNValSlistIterator<WXNSmrPtr<ICert> > it(*list);
    while (++it) {
        WXNSecureBuffer pem;
        it.key()->get(pem, CERT_FORMAT_PEM);
        result.append(pem);
    }
    return result;
}

// ---- generation -----------------------------------------------------------

void WXNSSLKeyTool::_generateKeyPair(QUMO_SSL_PKEY_TYPE keyType, unsigned int keySizeInBits,
                                     const WXNString& privateKeyFileName)
{
    withCert(KeyPairMade, createCert(), [&](ISSLCert& cert) {
        cert.generateKeyPair(keyType, keySizeInBits, privateKeyFileName);
    });
}

void WXNSSLKeyTool::_generateCSR(const WXNString& privateKeyFileName, unsigned int version,
                                 QUMO_SSL_CERT_SIGN_ALGORITHM sign_alg,
                                 const WXNSmrPtr<X509Subject>& pX509Subject,
                                 WXNSecureBuffer& buffer)
{
    withCert(RequestMade, createCert(), [&](ISSLCert& cert) {
        cert.generateCSR(privateKeyFileName, version, sign_alg, pX509Subject, buffer);
    });
}

void WXNSSLKeyTool::_generateCertificate(const WXNSecureBuffer& csrBuffer,
                                         const WXNString& privateKeyFile,
                                         const WXNString& certFile, QUMO_SSL_PKEY_TYPE keyType,
                                         time_t validityNotBefore, time_t validityNotAfter,
                                         const WXNSmrPtr<X509Subject>& pX509Subject,
                                         const WXNBuffer& serialNumber, unsigned int version,
                                         QUMO_SSL_CERT_SIGN_ALGORITHM sign_alg)
{
    withCert(RequestSigned, createCert(), [&](ISSLCert& cert) {
        cert.generateCertificate(csrBuffer, privateKeyFile, certFile, keyType, validityNotBefore,
                                 validityNotAfter, pX509Subject, serialNumber, version, sign_alg);
    });
}

void WXNSSLKeyTool::_verifyCertificateWithCAFile(const WXNString& certFileName,
                                                 const WXNString& caFileName)
{
    WXNSmrPtr<ISSLCert> cert = createCert();
    if (cert.IsNull()) {
        logError(NoCertificateObject);
        return;
    }
    try {
        if (!cert->verifyCertificateWithCAFile(certFileName, caFileName))
            logError("Error verifying certificate with CA file (the signature does not verify)");
    } catch (const WexaBaseException& e) {
        logError("Error verifying certificate with CA file (" + e.getMessage() + ")");
    } catch (...) {
        logError("Unknown error verifying certificate with CA file");
    }
}

WXNSecureBuffer WXNSSLKeyTool::generateCSR(const WXNSmrPtr<X509Subject>& pX509Subject)
{
    const SslSettings settings;
    WXNSecureBuffer request = WXNSecureBuffer::emptyBuffer();
    withCert(InstalledKeyRequest, createCert(), [&](ISSLCert& cert) {
        cert.generateCSR(settings.keyFileName(), 1, SSL_CERT_SIGN_ALG_SHA1_RSA, pX509Subject,
                         request);
    });
    return request;
}

namespace {

// A fresh installation names a certificates directory that does not exist
// yet; it holds private keys, so what is made here is owner-only.
void makeCertificateDirectory(const WXNString& directory)
{
    const std::string path(directory.buffer());
    for (std::string::size_type end = path.find('/', 1);; end = path.find('/', end + 1)) {
        const std::string prefix = path.substr(0, end);
        if (!prefix.empty() && ::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST)
            throw UtilityException("WXNSSLKeyTool::generateCertificate",
                                   "Could not create the certificates directory " + directory,
                                   ToolError);
        if (end == std::string::npos)
            break;
    }
}

} // namespace

void WXNSSLKeyTool::generateCertificate(const CertificateInfo& certInfo,
                                        const WXNString& passphrase)
{
    const char* const method = "WXNSSLKeyTool::generateCertificate";
    WXNStopwatch stopwatch;
    stopwatch.Start();
    SslSettings settings;
    makeCertificateDirectory(settings.defaultPath());
    // The change line says whether a pair was there to be replaced.
    struct stat status;
    const bool replacing = ::stat(settings.certFileName().data(), &status) == 0 ||
                           ::stat(settings.keyFileName().data(), &status) == 0;
    MultiFileTransaction transaction(settings.defaultPath(), true);
    const WXNString keyTemporary = transaction.addCommitFile(settings.keyFile());
    const WXNString certTemporary = transaction.addCommitFile(settings.certFile());

    // The new key is made under the pass phrase in force; a new pass phrase
    // is taken on only at the commit below, so a failed generation leaves
    // the installed key readable.
    const WXNSmrPtr<X509Subject> subject = certInfo.getSubjectName();
    _generateKeyPair(certInfo.getKeyType(), certInfo.getKeySize(), keyTemporary);
    WXNSecureBuffer request;
    _generateCSR(keyTemporary, certInfo.getVersion(), certInfo.getSigningAlgorithm(), subject,
                 request);
    WXNBuffer serialNumber;
    certInfo.getSerialNumber(serialNumber);
    _generateCertificate(request, keyTemporary, certTemporary, certInfo.getKeyType(),
                         certInfo.getNotBefore(), certInfo.getNotAfter(), subject, serialNumber,
                         certInfo.getVersion(), certInfo.getSigningAlgorithm());

    // The self-signed certificate verified against itself; the outcome is
    // only logged.
    FileIoUtil io;
    const WXNString copy = transaction.addTemporaryFile();
    io.writeSecureData(copy, io.readSecureData(certTemporary));
    _verifyCertificateWithCAFile(certTemporary, copy);

    {
        WXNReaderWriterLockGuard guard(_certLock, WXNLOCKTYPE_WRITER);
        if (passphrase.length() == 0) {
            transaction.commit();
        } else {
            const WXNString previous = Passphrase::GetPassphrase();
            _changeKeyPassphrase(method, keyTemporary, passphrase);
            try {
                transaction.commit();
            } catch (...) {
                // The installed key is still the old one, under the old
                // pass phrase.
                Passphrase::SetPassphrase(previous);
                throw;
            }
        }
    }
    settings.setIsImportedCertificate(false);
    const std::vector<WXNString> names = subject.IsNull() ? std::vector<WXNString>() : subject->getCN();
    SecurityChangeLog::record(WXNString(replacing ? "The server's TLS key and certificate replaced by a new self-signed pair"
                                                  : "The server's first TLS key and certificate made, a self-signed pair") +
                              (names.empty() ? WXNString() : " for " + SecurityChangeLog::quoted(names.front())));
    WXNLog::log(ModuleName,
                "Generated RSA key and X.509 certificate in " + WXNString::ltoa(stopwatch.Read()) +
                    " ms.",
                WexaTraceLog::WEXA_INFORMATION, WexaTraceLog::WEXA_DEBUG_HIGH, 0, WXNLog::CIMOMLOG);
}

bool WXNSSLKeyTool::generateCertificate()
{
    try {
        CertificateInfo certInfo;
        WXNString hostName;
        try {
            hostName = WXNNetUtil::getLocalHostName();
        } catch (...) {
        }
        certInfo.setSubjectName(WXNSmrPtr<X509Subject>(new X509Subject(
            hostName, X509DefaultCountry, X509DefaultState, X509DefaultLocality,
            X509DefaultOrganization, X509DefaultOrganizationalUnit, X509DefaultEmailAddress)));
        instance()->generateCertificate(certInfo, WXNString());
        return true;
    } catch (const UtilityException& e) {
        QumoSecurityHelper::log("WXNSSLKeyTool::generateCertificate",
                                "Exception while generating keys-pair/CSR/certificate " +
                                    e.getMessage(),
                                WexaTraceLog::WEXA_ERROR, WexaTraceLog::WEXA_DEBUG_LOW);
        return false;
    }
}

// ---- signed requests and PKCS#12 ------------------------------------------

void WXNSSLKeyTool::importSignedCsr(const WXNSecureBuffer& certificateData)
{
    const char* const method = "WXNSSLKeyTool::importSignedCsr";
    SslSettings settings;
    // A text that holds no certificate is refused as such, before its key
    // is compared with the server's.
    WXNSmrPtr<ISSLCert> cert = createCert();
    if (cert.IsNull())
        fail(method, NoCertificateObject);
    try {
        cert->doesCertificateExist(certificateData);
    } catch (const WexaBaseException& e) {
        fail(method, "The certificate was not imported: " + e.getMessage() + ".");
    }
    if (!doesCertificateAndPrivateKeyMatch(certificateData, WXNSecureBuffer::emptyBuffer())) {
        const WXNString text("The certificate was not imported: it is not issued for the key of this server. Import "
                             "the certificate signed for a signing request made here while that key is in use.");
        logError(text);
        throw UtilityException(method, text, MismatchError);
    }
    MultiFileTransaction transaction(settings.defaultPath(), true);
    FileIoUtil().writeSecureData(transaction.addCommitFile(settings.certFile()), certificateData);
    {
        WXNReaderWriterLockGuard guard(_certLock, WXNLOCKTYPE_WRITER);
        transaction.commit();
    }
    settings.setIsImportedCertificate(true);
    SecurityChangeLog::record("The server's TLS certificate replaced by a signed one imported for its key");
}

void WXNSSLKeyTool::importCertificateAndKeys(const WXNSecureBuffer& pkcs12Data,
                                             const WXNString& pkcs12Passphrase)
{
    SslSettings settings;
    MultiFileTransaction transaction(settings.defaultPath(), true);
    WXNReaderWriterLockGuard guard(_certLock, WXNLOCKTYPE_WRITER);
    const WXNString certTemporary = transaction.addCommitFile(settings.certFile());
    const WXNString keyTemporary = transaction.addCommitFile(settings.keyFile());
    withPkcs12(Pkcs12Imported, [&](ISSLPKCS12& pkcs12) {
        pkcs12.importCertificateAndKeys(certTemporary, keyTemporary, pkcs12Data,
                                        pkcs12Passphrase);
    });
    transaction.commit();
    settings.setIsImportedCertificate(true);
    SecurityChangeLog::record("The server's TLS key and certificate replaced by those of a PKCS#12 file imported");
}

void WXNSSLKeyTool::exportCertificateAndKey(WXNSecureBuffer& pkcs12Data,
                                            WXNString& pkcs12Passphrase)
{
    WXNReaderWriterLockGuard guard(_certLock, WXNLOCKTYPE_READER);
    const SslSettings settings;
    pkcs12Passphrase = freshPkcs12Passphrase(Pkcs12Exported.method);
    withPkcs12(Pkcs12Exported, [&](ISSLPKCS12& pkcs12) {
        pkcs12.exportCertificateAndKey(settings.certFileName(), settings.keyFileName(), pkcs12Data,
                                       pkcs12Passphrase);
    });
}

void WXNSSLKeyTool::readFromPKCS12(const WXNSecureBuffer& pkcs12Data,
                                   const WXNString& pkcs12Passphrase, WXNSecureBuffer& certData,
                                   WXNSecureBuffer& pkData)
{
    withPkcs12(Pkcs12Read, [&](ISSLPKCS12& pkcs12) {
        pkcs12.readFromPKCS12(pkcs12Data, pkcs12Passphrase, certData, pkData);
    });
}

void WXNSSLKeyTool::writeToPKCS12(WXNSecureBuffer& pkcs12Data, WXNString& pkcs12Passphrase,
                                  const WXNSecureBuffer& certData, const WXNSecureBuffer& pkData)
{
    pkcs12Passphrase = freshPkcs12Passphrase(Pkcs12Written.method);
    withPkcs12(Pkcs12Written, [&](ISSLPKCS12& pkcs12) {
        pkcs12.writeToPKCS12(pkcs12Data, pkcs12Passphrase, certData, pkData);
    });
}
