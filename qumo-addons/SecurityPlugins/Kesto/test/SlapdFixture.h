// A directory server of a test's own: slapd on two free loopback ports
// (ldap:// and ldaps://), with a test CA and a server certificate made at
// start (names "localhost" and this machine's host name, no address), a
// configuration file and a database made by slapadd from the system's
// core, cosine and inetorgperson schemas under "dc=example,dc=org", with
// "ou=people" and "ou=groups". Only bound users read entries (a search
// needs the configuration's bind), and the log of every operation (slapd's
// "stats" level) is kept. Entries are seeded with ldapadd as the
// directory's root "cn=admin,dc=example,dc=org". stop() ends slapd and
// start() runs it again on the same ports and database; the destructor
// stops it. With demandClientCertificate, ldaps:// takes only clients
// whose certificate the test CA signed (clientCertificate makes one).
//
// Tests that need it skip when available() is false.
#ifndef KESTO_SLAPD_FIXTURE_H
#define KESTO_SLAPD_FIXTURE_H

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "wxn_test_ports.h"
#include "wxn_test_util.h"

namespace slapdtest {

const char Suffix[] = "dc=example,dc=org";
const char RootDN[] = "cn=admin,dc=example,dc=org";
const char RootPassword[] = "root-secret";
const char People[] = "ou=people,dc=example,dc=org";
const char Groups[] = "ou=groups,dc=example,dc=org";

inline std::string shellQuoted(const std::string& text)
{
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// An attribute value as a DN holds it.
inline std::string dnValue(const std::string& value)
{
    std::string out;
    for (char c : value) {
        if (c == ',' || c == '+' || c == '"' || c == '\\' || c == '<' || c == '>' || c == ';' || c == '=')
            out += '\\';
        out += c;
    }
    return out;
}

inline std::string userDN(const std::string& uid)
{
    return "uid=" + dnValue(uid) + "," + People;
}

// An inetOrgPerson under ou=people.
inline std::string userEntry(const std::string& uid, const std::string& password)
{
    return "dn: " + userDN(uid) + "\nobjectClass: inetOrgPerson\nuid: " + uid + "\ncn: " + uid + "\nsn: " + uid +
           "\nuserPassword: " + password + "\n\n";
}

// A groupOfUniqueNames under ou=groups with these users as uniqueMember.
inline std::string groupEntry(const std::string& cn, const std::vector<std::string>& members)
{
    std::string entry = "dn: cn=" + cn + "," + Groups + "\nobjectClass: groupOfUniqueNames\ncn: " + cn + "\n";
    for (const std::string& uid : members)
        entry += "uniqueMember: " + userDN(uid) + "\n";
    return entry + "\n";
}

class Slapd {
public:
    static bool available()
    {
        for (const char* tool : {"/usr/sbin/slapd", "/usr/sbin/slapadd", "/usr/bin/ldapadd", "/usr/bin/openssl"})
            if (::access(tool, X_OK) != 0)
                return false;
        for (const char* schema : {"core", "cosine", "inetorgperson"})
            if (::access(("/etc/ldap/schema/" + std::string(schema) + ".schema").c_str(), R_OK) != 0)
                return false;
        return true;
    }

    explicit Slapd(bool demandClientCertificate = false)
        : _ldapPort(wxntest::freeLoopbackPort()), _ldapsPort(wxntest::freeLoopbackPort())
    {
        const std::string d = _dir.path();
        ::mkdir((d + "/db").c_str(), 0700);
        char host[256] = {0};
        ::gethostname(host, sizeof host - 1);
        wxntest::writeFile(d + "/ext.cnf", "subjectAltName=DNS:localhost,DNS:" + std::string(host) + "\n");
        _must("openssl req -x509 -newkey rsa:2048 -nodes -keyout " + d + "/ca.key -out " + d +
              "/ca.pem -days 2 -subj '/CN=Qumo Test CA' && openssl req -newkey rsa:2048 -nodes -keyout " + d +
              "/server.key -out " + d + "/server.csr -subj '/CN=localhost' && openssl x509 -req -in " + d +
              "/server.csr -CA " + d + "/ca.pem -CAkey " + d + "/ca.key -CAcreateserial -out " + d +
              "/server.pem -days 2 -extfile " + d + "/ext.cnf");
        wxntest::writeFile(d + "/slapd.conf",
                           "include /etc/ldap/schema/core.schema\n"
                           "include /etc/ldap/schema/cosine.schema\n"
                           "include /etc/ldap/schema/inetorgperson.schema\n"
                           "pidfile " + d + "/slapd.pid\n"
                           "modulepath /usr/lib/ldap\nmoduleload back_mdb\n"
                           "TLSCACertificateFile " + d + "/ca.pem\n"
                           "TLSCertificateFile " + d + "/server.pem\n"
                           "TLSCertificateKeyFile " + d + "/server.key\n" +
                           (demandClientCertificate ? "TLSVerifyClient demand\n" : "") +
                           "database mdb\nmaxsize 10485760\n"
                           "suffix \"" + Suffix + "\"\nrootdn \"" + RootDN + "\"\nrootpw " + RootPassword + "\n"
                           "directory " + d + "/db\n"
                           "access to attrs=userPassword by anonymous auth by * none\n"
                           "access to * by users read by * none\n");
        wxntest::writeFile(d + "/base.ldif", std::string("dn: ") + Suffix +
                                                 "\nobjectClass: dcObject\nobjectClass: organization\no: Example\n"
                                                 "dc: example\n\ndn: " + People +
                                                 "\nobjectClass: organizationalUnit\nou: people\n\ndn: " + Groups +
                                                 "\nobjectClass: organizationalUnit\nou: groups\n");
        _must("/usr/sbin/slapadd -f " + d + "/slapd.conf -l " + d + "/base.ldif");
        _started = start();
    }

    ~Slapd() { stop(); }

    bool started() const { return _started; }
    int ldapPort() const { return _ldapPort; }
    int ldapsPort() const { return _ldapsPort; }
    std::string caFile() const { return _dir.path() + "/ca.pem"; }
    std::string directory() const { return _dir.path(); }
    const std::string& failure() const { return _failure; }

    // Runs slapd; true once it answers on its ldap:// port.
    bool start()
    {
        const std::string d = _dir.path();
        ::unlink((d + "/slapd.pid").c_str());
        // A child in the foreground for its log, with no signal blocked
        // that the test process may block.
        const std::string urls = "ldap://127.0.0.1:" + std::to_string(_ldapPort) + "/ ldaps://127.0.0.1:" +
                                 std::to_string(_ldapsPort) + "/";
        const std::string conf = d + "/slapd.conf";
        const std::string log = d + "/slapd.log";
        std::vector<std::string> args = {"/usr/sbin/slapd", "-d", "stats", "-f", conf, "-h", urls};
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(&arg[0]);
        argv.push_back(nullptr);
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&files, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        posix_spawn_file_actions_adddup2(&files, 1, 2);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t none;
        sigemptyset(&none);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
        pid_t child = -1;
        const int spawned = posix_spawn(&child, argv[0], &files, &attributes, argv.data(), environ);
        posix_spawn_file_actions_destroy(&files);
        posix_spawnattr_destroy(&attributes);
        if (spawned != 0) {
            _failure += "slapd could not be started\n";
            return false;
        }
        _pid = child;
        for (int i = 0; i < 200; ++i) {
            int status = -1;
            wxntest::run("ldapsearch -x -LLL -H ldap://127.0.0.1:" + std::to_string(_ldapPort) + " -D " +
                             shellQuoted(RootDN) + " -w " + RootPassword + " -b " + shellQuoted(Suffix) +
                             " -s base dn >/dev/null 2>&1",
                         &status);
            if (status == 0)
                return true;
            if (::waitpid(_pid, nullptr, WNOHANG) == _pid) {
                _pid = -1;
                _failure += "slapd ended: " + wxntest::readFile(log) + "\n";
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        _failure += "slapd did not answer\n";
        stop();
        return false;
    }

    // Ends slapd and waits until it is gone.
    void stop()
    {
        if (_pid <= 0)
            return;
        ::kill(_pid, SIGTERM);
        bool ended = false;
        for (int i = 0; i < 200 && !ended; ++i) {
            ended = ::waitpid(_pid, nullptr, WNOHANG) == _pid;
            if (!ended)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (!ended) {
            ::kill(_pid, SIGKILL);
            ::waitpid(_pid, nullptr, 0);
        }
        _pid = -1;
    }

    // A client certificate of the test CA and its key, the key enciphered
    // under keyPassword unless that is empty: the paths of both.
    std::pair<std::string, std::string> clientCertificate(const std::string& name, const std::string& keyPassword)
    {
        const std::string d = _dir.path();
        const std::string key = d + "/" + name + ".key";
        const std::string certificate = d + "/" + name + ".pem";
        _must("openssl req -newkey rsa:2048 -nodes -keyout " + d + "/" + name + ".plain -out " + d + "/" + name +
              ".csr -subj '/CN=" + name + "' && openssl x509 -req -in " + d + "/" + name + ".csr -CA " + d +
              "/ca.pem -CAkey " + d + "/ca.key -CAcreateserial -out " + certificate + " -days 2");
        if (keyPassword.empty())
            _must("cp " + d + "/" + name + ".plain " + key);
        else
            _must("openssl pkey -in " + d + "/" + name + ".plain -aes256 -passout pass:" + keyPassword + " -out " + key);
        return std::make_pair(certificate, key);
    }

    // The operations slapd has logged so far, one line each without its
    // time stamp and thread: "conn=1000 op=0 BIND dn=\"...\" method=128".
    std::vector<std::string> operations() const
    {
        std::vector<std::string> lines;
        const std::string text = wxntest::readFile(_dir.path() + "/slapd.log");
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos)
                end = text.size();
            const std::string line = text.substr(start, end - start);
            const size_t conn = line.find(" conn=");
            if (conn != std::string::npos)
                lines.push_back(line.substr(conn + 1));
            start = end + 1;
        }
        return lines;
    }

    // Adds the entries of the LDIF text; its exit status and output.
    int add(const std::string& ldif, std::string* output = nullptr)
    {
        const std::string file = _dir.write("add.ldif", ldif);
        int status = -1;
        const std::string out = wxntest::run("ldapadd -x -H ldap://127.0.0.1:" + std::to_string(_ldapPort) +
                                                 " -D " + shellQuoted(RootDN) + " -w " + RootPassword + " -f " +
                                                 file + " 2>&1",
                                             &status);
        if (output != nullptr)
            *output = out;
        return status;
    }

private:
    void _must(const std::string& command)
    {
        int status = -1;
        const std::string out = wxntest::run("(" + command + ") 2>&1", &status);
        if (status != 0)
            _failure += command + ": " + out + "\n";
    }

    wxntest::TempDir _dir;
    int _ldapPort;
    int _ldapsPort;
    int _pid = -1;
    bool _started = false;
    std::string _failure;
};

}  // namespace slapdtest

#endif
