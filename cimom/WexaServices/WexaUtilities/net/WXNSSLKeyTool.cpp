#include "WXNSSLKeyTool.h"

#include "ISSLSSL.h"
#include "QumoConfigManager.h"
#include "QumoSecurityHelper.h"
#include "SecurityStrings.h"
#include "UtilityException.h"
#include "WexaBaseException.h"

namespace {

const int32_t ToolError = 16528;

WXNString setting(const WXNString& key)
{
    WXNString value;
    QumoConfigManager* config = QumoConfigManager::getInstance();
    if (config != nullptr)
        config->getString(qumo::SecurityStrings::Security, key, value);
    return value;
}

WXNString inCertificatesDirectory(const WXNString& name)
{
    return QumoSecurityHelper::getInstance()->certificatesDirectory() + "/" + name;
}

// The connection object's failure, as the tool reports it.
template <class Call>
void guarded(const char* where, ISSLSSL* ssl, Call call)
{
    if (ssl == nullptr)
        throw UtilityException(where, "SSL object is NULL", ToolError);
    try {
        call(*ssl);
    } catch (const UtilityException&) {
        throw;
    } catch (const WexaBaseException& e) {
        throw UtilityException(where, e.getMessage(), ToolError);
    }
}

}  // namespace

WXNSSLKeyTool* WXNSSLKeyTool::instance()
{
    static WXNSSLKeyTool tool;
    return &tool;
}

WXNString WXNSSLKeyTool::certFileName() const
{
    return inCertificatesDirectory(setting(qumo::SecurityStrings::SSLCertFile));
}

WXNString WXNSSLKeyTool::keyFileName() const
{
    return inCertificatesDirectory(setting(qumo::SecurityStrings::SSLKeyFile));
}

WXNString WXNSSLKeyTool::caStoreFileName() const
{
    return inCertificatesDirectory(setting(qumo::SecurityStrings::SSLCAFile));
}

void WXNSSLKeyTool::loadCertificateForTls(ISSLSSL* ssl)
{
    const WXNString cert = certFileName();
    const WXNString key = keyFileName();
    guarded("WXNSSLKeyTool::loadCertificateForTlsConnection", ssl,
            [&](ISSLSSL& s) { s.loadCertificateForTls(cert, key); });
}

void WXNSSLKeyTool::loadCA(ISSLSSL* ssl)
{
    // Without a configured store there are no trusted authorities to load:
    // peers then verify against nothing and fail when verification counts.
    if (setting(qumo::SecurityStrings::SSLCAFile).length() == 0) {
        if (ssl == nullptr)
            throw UtilityException("WXNSSLKeyTool::loadCA", "SSL object is NULL", ToolError);
        return;
    }
    const WXNString store = caStoreFileName();
    guarded("WXNSSLKeyTool::loadCA", ssl, [&](ISSLSSL& s) { s.loadCA(store); });
}

bool WXNSSLKeyTool::generateCertificate()
{
    QumoSecurityHelper::log("WXNSSLKeyTool::generateCertificate",
                            "Certificate generation is not available in this build",
                            WexaTraceLog::WEXA_WARNING, WexaTraceLog::WEXA_DEBUG_MEDIUM);
    return false;
}
