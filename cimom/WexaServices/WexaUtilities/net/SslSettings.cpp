#include "SslSettings.h"

#include "IQumoSharedStore.h"
#include "QumoConfigManager.h"
#include "QumoPluginLoader.h"
#include "QumoSecurityHelper.h"
#include "SecurityChangeLog.h"
#include "SecurityStrings.h"

namespace SslSettingsFileStrings {
const WXNString IsCertificateImported("isCertificateImported");
}

const WXNString SslSettings::SettingsFile("CertificateManagement");
const WXNuint32 SslSettings::MinimumRSAKeySize = 1024;
const WXNuint32 SslSettings::DefaultRSAKeySize = 2048;
const time_t SslSettings::MaximumCertificateLifetimeInSeconds = 157680000;

namespace {

WXNString securitySetting(const WXNString& key)
{
    WXNString value;
    if (!QumoConfigManager::getInstance()->getString(qumo::SecurityStrings::Security, key, value))
        return WXNString();
    return value;
}

}  // namespace

SslSettings::SslSettings()
    : _certificateDirectory(QumoSecurityHelper::getInstance()->certificatesDirectory() + "/"),
      _sslCertificateFile(securitySetting(qumo::SecurityStrings::SSLCertFile)),
      _sslPrivateKeyFile(securitySetting(qumo::SecurityStrings::SSLKeyFile)),
      _sslCAFile(securitySetting(qumo::SecurityStrings::SSLCAFile))
{
}

namespace {

// The context handler keeps the certificate-management settings file (on a
// peer pair it shares it); programs without a context handler skip this.
void ensureSettingsFile()
{
    qumo::IQumoSharedStore* store = qumo::QumoPluginLoader::configuredSharedStore();
    if (store != nullptr)
        store->createSSLSettingsFile();
}

}  // namespace

WXNboolean SslSettings::isImportedCertificate() const
{
    ensureSettingsFile();
    bool imported = false;
    if (!QumoConfigManager::getInstance()->getBool(SettingsFile,
                                                   SslSettingsFileStrings::IsCertificateImported,
                                                   imported))
        return false;
    return imported;
}

void SslSettings::setIsImportedCertificate(WXNboolean imported)
{
    ensureSettingsFile();
    QumoConfigManager* settings = QumoConfigManager::getInstance();
    // The change of the certificate is logged where it is made.
    const SecurityChangeLog::Unlogged unlogged;
    if (settings->setBool(SettingsFile, SslSettingsFileStrings::IsCertificateImported, imported))
        settings->save(SettingsFile);
}
