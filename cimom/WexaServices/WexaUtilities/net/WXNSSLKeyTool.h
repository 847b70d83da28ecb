// WXNSSLKeyTool: the process-wide owner of the server's TLS identity files
// (certificate, private key and trusted-authority store, in the
// certificates directory under the names the "Security" settings
// "SSLCertFile", "SSLKeyFile" and "SSLCAFile" give).
//
// This build holds what a TLS connection needs: loading the identity and
// the trusted authorities into a connection object. Generating a
// certificate is not available yet: generateCertificate says so in the log
// and answers false. Failures throw UtilityException with code 16528.
//
// One object per process; its operations may be called from any thread.
#ifndef WXN_SSL_KEY_TOOL_H
#define WXN_SSL_KEY_TOOL_H

#include "WXNString.h"

class ISSLSSL;

class WXNSSLKeyTool {
public:
    static WXNSSLKeyTool* instance();

    // The certificate and key files into the connection's context.
    void loadCertificateForTls(ISSLSSL* ssl);
    // The trusted-authority store file into the connection's context.
    void loadCA(ISSLSSL* ssl);
    // A new self-signed certificate for this host; false when none was made.
    static bool generateCertificate();

    WXNString certFileName() const;
    WXNString keyFileName() const;
    WXNString caStoreFileName() const;

private:
    WXNSSLKeyTool() {}
    WXNSSLKeyTool(const WXNSSLKeyTool&) = delete;
    WXNSSLKeyTool& operator=(const WXNSSLKeyTool&) = delete;
};

#endif
