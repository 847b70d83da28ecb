// Helpers of the key and certificate tool's tests: an installation of its
// own (certificates and configuration directories, the test context
// handler, the server log recorded), the tool's failures as text, and the
// openssl command for making and reading certificates and keys.
#ifndef KEY_TOOL_TEST_SUPPORT_H
#define KEY_TOOL_TEST_SUPPORT_H

#include <stdlib.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ISSLEntropy.h"
#include "QumoConfigManager.h"
#include "SSLManager.h"
#include "SslSettings.h"
#include "TestContextHandler.h"
#include "UtilityException.h"
#include "WXNSSLKeyTool.h"
#include "WXNSecureBuffer.h"
#include "socket_test_support.h"
#include "../../test/wxn_test_util.h"

namespace keytooltest {

inline WXNSSLKeyTool& tool()
{
    return *WXNSSLKeyTool::instance();
}

inline const WXNSecureBuffer& none()
{
    return WXNSecureBuffer::emptyBuffer();
}

inline std::string text(const WXNSecureBuffer& b)
{
    return std::string(reinterpret_cast<const char*>(b.buffer()), b.size());
}

inline WXNSecureBuffer bytes(const std::string& s)
{
    return WXNSecureBuffer(s.data(), static_cast<uint32_t>(s.size()));
}

inline std::string str(const WXNString& s)
{
    return std::string(s.isNull() ? "" : s.data(), s.length());
}

using wxntest::run;

// "who|message|code" of the UtilityException body throws.
inline std::string failure(const std::function<void()>& body)
{
    return wxntest::utilityFailure(body);
}

inline bool startsWith(const std::string& s, const std::string& prefix)
{
    return s.compare(0, prefix.size(), prefix) == 0;
}

// The certificates directory "certs" holds server.crt, server.key and the
// trusted store ca.pem as the "Security" settings name them; the
// configuration directory holds the installation key. Make one before the
// first use of the security settings in the process: it reads them and
// starts the TLS adapter, so that their log lines come before a test's.
class Installation {
public:
    // certsBelow names a directory below "certs" to configure instead,
    // which the tool has to make itself.
    explicit Installation(const std::string& certsBelow = std::string())
    {
        ::setenv("PELK_QUMO_DIR_CONFIG", config.path().c_str(), 1);
        TestContextHandler::install();
        sockettest::logs();
        QumoConfigManager& c = *QumoConfigManager::getInstance();
        c.setBool("Security", "SecurityLoggingEnabled", false);
        const std::string directory = certsBelow.empty() ? certs.path() : certs / certsBelow;
        c.setString("Security", "CertificatesDirectory", directory.c_str());
        c.setString("Security", "SSLCertFile", "server.crt");
        c.setString("Security", "SSLKeyFile", "server.key");
        c.setString("Security", "SSLCAFile", "ca.pem");
        SslSettings settings;
        std::unique_ptr<ISSLEntropy>(SSLManager::createEntropy(SSL_RAND_ALG_RANDOM));
    }
    Installation(const Installation&) = delete;
    Installation& operator=(const Installation&) = delete;

    std::string certFile() const { return certs / "server.crt"; }
    std::string keyFile() const { return certs / "server.key"; }
    std::string file(const std::string& name) const { return certs / name; }

    // A self-signed certificate "<name>.crt" with its unencrypted key
    // "<name>.key" in the certificates directory, made by openssl.
    bool makePair(const std::string& name, const std::string& commonName = "other") const
    {
        int status = -1;
        run("openssl req -x509 -newkey rsa:2048 -nodes -sha256 -days 1 -subj /CN=" +
                commonName + " -keyout '" + file(name + ".key") + "' -out '" +
                file(name + ".crt") + "' 2>/dev/null",
            &status);
        return status == 0;
    }
    // The files of the certificates directory other than the pass phrase's.
    std::vector<std::string> files() const
    {
        std::vector<std::string> names;
        for (const std::string& n : wxntest::listDir(certs.path()))
            if (n != "Passphrase.dll")
                names.push_back(n);
        return names;
    }

    wxntest::TempDir certs;
    wxntest::TempDir config;
};

inline sockettest::Recorder& serverLog()
{
    return *sockettest::logs().server;
}

// The texts of the server log's lines since the last call, trace lines
// left out.
inline std::vector<std::string> takeLog()
{
    std::vector<std::string> out;
    for (const sockettest::Recorder::Line& l : serverLog().lines())
        if (l.severity != qumo::log::ILogDestination::LOGSEV_TRACE)
            out.push_back(l.text);
    serverLog().clear();
    return out;
}

}  // namespace keytooltest

#endif
