// Two self-signed TLS identities made by the openssl tool in a temporary
// certificate directory, for the TLS socket and HTTPS tests: "a" and "b"
// both name localhost and 127.0.0.1; use() makes one the process's own
// identity and one the trusted store through the "Security" settings.
#ifndef TLS_TEST_CERTIFICATES_H
#define TLS_TEST_CERTIFICATES_H

#include <stdlib.h>

#include <cstdlib>
#include <string>

#include "QumoConfigManager.h"

namespace tlstest {

class Certificates {
public:
    Certificates()
    {
        char pattern[] = "/tmp/wxntlsXXXXXX";
        const char* made = ::mkdtemp(pattern);
        if (made != nullptr)
            dir = made;
        ok = made != nullptr && make("a") && make("b");
    }
    ~Certificates()
    {
        if (!dir.empty())
            std::system(("rm -rf '" + dir + "'").c_str());
    }
    Certificates(const Certificates&) = delete;
    Certificates& operator=(const Certificates&) = delete;

    // The security log is not kept by these tests.
    void use(const char* identity, const char* trusted) const
    {
        QumoConfigManager& c = *QumoConfigManager::getInstance();
        c.setBool("Security", "SecurityLoggingEnabled", false);
        c.setString("Security", "CertificatesDirectory", dir.c_str());
        c.setString("Security", "SSLCertFile", (std::string(identity) + ".crt").c_str());
        c.setString("Security", "SSLKeyFile", (std::string(identity) + ".key").c_str());
        if (trusted != nullptr)
            c.setString("Security", "SSLCAFile", (std::string(trusted) + ".crt").c_str());
    }
    std::string file(const char* name) const { return dir + "/" + name; }

    std::string dir;
    bool ok = false;

private:
    bool make(const std::string& name)
    {
        const std::string command =
            "openssl req -x509 -newkey rsa:2048 -nodes -sha256 -days 1 -subj /CN=localhost"
            " -addext subjectAltName=DNS:localhost,IP:127.0.0.1 -keyout '" +
            dir + "/" + name + ".key' -out '" + dir + "/" + name + ".crt' >/dev/null 2>&1";
        return std::system(command.c_str()) == 0;
    }
};

}  // namespace tlstest

#endif
