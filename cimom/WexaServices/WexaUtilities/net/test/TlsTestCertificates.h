// Two self-signed TLS identities made by the openssl tool in a temporary
// certificate directory, for the TLS socket and HTTPS tests: "a" and "b"
// both name localhost and 127.0.0.1; use() makes one the process's own
// identity and one the trusted store through the "Security" settings.
#ifndef TLS_TEST_CERTIFICATES_H
#define TLS_TEST_CERTIFICATES_H

#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "QumoConfigManager.h"

namespace tlstest {

// The security helper reads the certificate directory once per process, so
// every Certificates of a process shares one directory, made with its two
// identities at first use and removed when the process that made it exits.
class Certificates {
public:
    Certificates() : dir(shared().dir), ok(shared().ok) {}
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

    const std::string dir;
    const bool ok;

private:
    struct Directory {
        Directory() : owner(::getpid())
        {
            char pattern[] = "/tmp/wxntlsXXXXXX";
            const char* made = ::mkdtemp(pattern);
            if (made != nullptr)
                dir = made;
            ok = made != nullptr && make("a") && make("b");
        }
        // A forked child's exit leaves the parent's directory alone.
        ~Directory()
        {
            if (!dir.empty() && ::getpid() == owner)
                std::system(("rm -rf '" + dir + "'").c_str());
        }
        bool make(const std::string& name) const
        {
            const std::string command =
                "openssl req -x509 -newkey rsa:2048 -nodes -sha256 -days 1 -subj /CN=localhost"
                " -addext subjectAltName=DNS:localhost,IP:127.0.0.1 -keyout '" +
                dir + "/" + name + ".key' -out '" + dir + "/" + name + ".crt' >/dev/null 2>&1";
            return std::system(command.c_str()) == 0;
        }

        const pid_t owner;
        std::string dir;
        bool ok = false;
    };
    static const Directory& shared()
    {
        static const Directory directory;
        return directory;
    }
};

}  // namespace tlstest

#endif
