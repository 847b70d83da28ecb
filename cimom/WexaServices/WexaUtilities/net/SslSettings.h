// SslSettings: where the server's TLS identity lives (certificate, private
// key and trusted-authority store in the certificates directory, named by
// the "Security" settings "SSLCertFile", "SSLKeyFile" and "SSLCAFile"), the
// persistent flag telling whether the installed certificate was imported,
// and the limits of key generation and certificate lifetime.
//
// An object is a snapshot of the settings taken when it is made, immutable
// afterwards and readable from any thread. The imported flag lives in the
// settings category "CertificateManagement" and is read again at every
// call; the settings store serialises its reads, writes and saves. Nothing
// here throws for a missing setting: names are then empty.
#ifndef SSLSETTINGS_H
#define SSLSETTINGS_H

#include <ctime>

#include "WXNScalarTypes.h"
#include "WXNString.h"

namespace SslSettingsFileStrings {
// Boolean of category "CertificateManagement".
extern const WXNString IsCertificateImported;  // "isCertificateImported"
}  // namespace SslSettingsFileStrings

class SslSettings {
public:
    static const WXNString SettingsFile;  // "CertificateManagement"
    static const WXNuint32 MinimumRSAKeySize;  // 1024 bits
    static const WXNuint32 DefaultRSAKeySize;  // 2048 bits
    static const time_t MaximumCertificateLifetimeInSeconds;  // 5 years of 365 days

    SslSettings();

    // The certificates directory, ending in "/".
    WXNString defaultPath() const { return _certificateDirectory; }
    // The file names as configured.
    WXNString certFile() const { return _sslCertificateFile; }
    WXNString keyFile() const { return _sslPrivateKeyFile; }
    WXNString caStoreFile() const { return _sslCAFile; }
    // The certificates directory joined with the configured name as it
    // stands, even when that name is absolute.
    WXNString certFileName() const { return _certificateDirectory + _sslCertificateFile; }
    WXNString keyFileName() const { return _certificateDirectory + _sslPrivateKeyFile; }
    WXNString caStoreFileName() const { return _certificateDirectory + _sslCAFile; }

    // False when the flag is not stored.
    WXNboolean isImportedCertificate() const;
    // Stores and saves the flag; a failure is not reported.
    void setIsImportedCertificate(WXNboolean imported);

private:
    SslSettings(const SslSettings&);
    SslSettings& operator=(const SslSettings&);

    WXNString _certificateDirectory;
    WXNString _sslCertificateFile;
    WXNString _sslPrivateKeyFile;
    WXNString _sslCAFile;
};

#endif
