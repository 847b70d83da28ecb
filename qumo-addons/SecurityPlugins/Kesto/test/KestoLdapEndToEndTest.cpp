// The real server with the Kesto plug-in against a directory server of the
// test's own (slapd, ldap:// and ldaps://): LDAP servers and role mappings
// administered through the test provider, LDAP users signing in through
// wbemcli ("<config>/<uid>") and curl ("<uid>@<config>") with the roles of
// their groups and their own, a stopped directory, and the older
// role-mapping file carried over at the next start. Skips when slapd is
// not installed.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <regex>

#include "KestoEndToEndSupport.h"
#include "SlapdFixture.h"

namespace {

using namespace kestoe2e;

class Calls {
public:
    Calls(int port, const std::string& credentials) : _port(port), _credentials(credentials) {}

    // wbemcli's whole answer to a method of KTU_LDAP.Id="ldap".
    std::string operator()(const std::string& method, const std::string& arguments = "") const
    {
        return call(_credentials, method, arguments);
    }
    std::string call(const std::string& credentials, const std::string& method, const std::string& arguments) const
    {
        return servertest::run("timeout 30 wbemcli cm " +
                               quoted("http://" + credentials + "127.0.0.1:" + std::to_string(_port) +
                                      "/root/kestotest:KTU_LDAP.Id=\"ldap\"") +
                               " " + quoted(arguments.empty() ? method : method + "." + arguments) + " 2>&1");
    }

    // wbemcli's answer when the method returns text.
    std::string answer(const std::string& method, const std::string& text) const
    {
        return "127.0.0.1:" + std::to_string(_port) + "/root/kestotest:KTU_LDAP.Id=\"ldap\" " + method + ": " + text +
               "\n";
    }

private:
    int _port;
    std::string _credentials;
};

// Arguments as wbemcli passes them, each value %-escaped.
std::string arguments(const std::vector<std::pair<std::string, std::string>>& values)
{
    std::string out;
    for (const auto& value : values) {
        out += (out.empty() ? "" : ",") + value.first + "=";
        for (char c : value.second)
            out += c == ',' ? std::string("%2C") : c == '=' ? std::string("%3D") : c == '%' ? std::string("%25")
                                                                                          : std::string(1, c);
    }
    return out;
}

std::string serverArguments(const std::string& config, const std::string& protocol, const std::string& host, int port,
                            const std::string& bindPassword, const std::string& caFile, int timeout)
{
    return arguments({{"Config", config},
                      {"Protocol", protocol},
                      {"Server", host},
                      {"Port", std::to_string(port)},
                      {"BindDN", slapdtest::RootDN},
                      {"BindPassword", bindPassword},
                      {"UserSearchPath", slapdtest::People},
                      {"GroupSearchPath", slapdtest::Groups},
                      {"UserIdAttribute", "uid"},
                      {"UserNameAttribute", "cn"},
                      {"GroupNameAttribute", "cn"},
                      {"UserObjectClass", "inetOrgPerson"},
                      {"GroupObjectClass", "groupOfUniqueNames"},
                      {"GroupMemberAttribute", "uniqueMember"},
                      {"CertificateFile", caFile},
                      {"ClientCertificate", ""},
                      {"ClientKeyFile", ""},
                      {"ClientKeyPassword", ""},
                      {"Timeout", std::to_string(timeout)},
                      {"DebugLevel", "0"}});
}

std::string mapping(const std::string& config, int type, const std::string& name, const std::string& role)
{
    return arguments({{"Config", config}, {"Type", std::to_string(type)}, {"Name", name}, {"Role", role}});
}

std::string record(const std::string& config, const std::string& protocol, const std::string& host, int port,
                   const std::string& caFile, int timeout)
{
    return config + "|" + config + "|" + protocol + "|" + host + "|" + slapdtest::RootDN + "|" + slapdtest::People +
           "|" + slapdtest::Groups + "|uid|cn|inetOrgPerson|groupOfUniqueNames|uniqueMember|" + caFile + "|||" +
           std::to_string(port) + "|" + std::to_string(timeout) + "|0;";
}

const char kFailed[] =
    "*\n* wbemcli: Cim: (1) CIM_ERR_FAILED: A general error occurred that is not covered by a more specific error "
    "code. (";
const char kRefused[] = "*\n* wbemcli: Http Exception: Invalid username/password.\n*\n";

// curl's status code and body for EnumerateInstanceNames of a class of
// root/kestotest over CIM-XML.
std::string curlNames(int port, const std::string& user, const std::string& className)
{
    const std::string body =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?><CIM CIMVERSION=\"2.0\" DTDVERSION=\"2.0\"><MESSAGE ID=\"1\" "
        "PROTOCOLVERSION=\"1.0\"><SIMPLEREQ><IMETHODCALL NAME=\"EnumerateInstanceNames\"><LOCALNAMESPACEPATH>"
        "<NAMESPACE NAME=\"root\"/><NAMESPACE NAME=\"kestotest\"/></LOCALNAMESPACEPATH><IPARAMVALUE "
        "NAME=\"ClassName\"><CLASSNAME NAME=\"" +
        className + "\"/></IPARAMVALUE></IMETHODCALL></SIMPLEREQ></MESSAGE></CIM>";
    return servertest::run("timeout 30 curl -s -u " + quoted(user) +
                           " -H 'Content-Type: application/xml; charset=utf-8' -H 'CIMOperation: MethodCall' "
                           "-H 'CIMMethod: EnumerateInstanceNames' -H 'CIMObject: root%2Fkestotest' --data-binary " +
                           quoted(body) + " -w '\n%{http_code}' http://127.0.0.1:" + std::to_string(port) + "/cimom");
}

}  // namespace

TEST(KestoLdapEndToEnd, DirectoryServersMappingsSignInAndTheOlderMappingFile)
{
    if (!slapdtest::Slapd::available())
        GTEST_SKIP() << "slapd, slapadd, ldapadd or the system schema files are not installed";
    slapdtest::Slapd slapd;
    ASSERT_TRUE(slapd.started()) << slapd.failure();
    std::string seeded;
    ASSERT_EQ(0, slapd.add(slapdtest::userEntry("alice", "alice-pass") + slapdtest::userEntry("bob", "bob-pass") +
                               slapdtest::userEntry("carol", "carol-pass") + slapdtest::groupEntry("admins", {"alice"}),
                           &seeded))
        << seeded;

    wxn_test::ScratchDir scratch;
    const std::string run = scratch.path() + "/run";
    const int httpPort = servertest::freePort();
    int status = -1;
    const std::string conf = makeRun(run, httpPort, servertest::freePort(), &status);
    ASSERT_EQ(0, status) << conf;
    installTestProvider(run);
    // The toolkit's posted records are trace lines.
    logAtTrace(conf);

    std::unique_ptr<Server> server(new Server(conf, run));
    ASSERT_TRUE(ready(*server)) << server->output() << serverLog(run);
    const Calls admin(httpPort, "admin:" + adminPassword(conf) + "@");
    const int ldap = slapd.ldapPort();
    const int ldaps = slapd.ldapsPort();
    const std::string ca = slapd.caFile();

    // Servers of both protocols: added, listed, updated (an empty bind
    // password keeps the stored one) and deleted.
    EXPECT_EQ(admin.answer("ListServers", ""), admin("ListServers"));
    EXPECT_EQ(admin.answer("AddServer", "done"),
              admin("AddServer", serverArguments("corp", "ldap", "127.0.0.1", ldap, slapdtest::RootPassword, "", 2000)));
    EXPECT_EQ(admin.answer("AddServer", "done"),
              admin("AddServer", serverArguments("corps", "ldaps", "localhost", ldaps, slapdtest::RootPassword, ca, 3000)));
    EXPECT_EQ(admin.answer("ListServers", record("corp", "ldap", "127.0.0.1", ldap, "", 2000) +
                                              record("corps", "ldaps", "localhost", ldaps, ca, 3000)),
              admin("ListServers"));
    EXPECT_EQ(admin.answer("UpdateServer", "done"),
              admin("UpdateServer", serverArguments("corps", "ldaps", "localhost", ldaps, "", ca, 4000)));
    EXPECT_EQ(admin.answer("ListServers", record("corp", "ldap", "127.0.0.1", ldap, "", 2000) +
                                              record("corps", "ldaps", "localhost", ldaps, ca, 4000)),
              admin("ListServers"));

    // Mappings of a group and of users.
    for (const std::string& m : {mapping("corp", 0, "admins", "administrator"), mapping("corp", 1, "alice", "monitor"),
                                 mapping("corp", 1, "bob", "manager"), mapping("corps", 1, "carol", "monitor")})
        EXPECT_EQ(admin.answer("AddMapping", "1"), admin("AddMapping", m)) << m;
    std::string answer = admin("AddMapping", mapping("corp", 1, "alice", "manager"));
    EXPECT_TRUE(contains(answer, "(Add LDAP Role Mapping failed: Role \"monitor\" already associated to account.)\n"))
        << answer;
    EXPECT_EQ(admin.answer("ListMapping", "administrator;"),
              admin("ListMapping", arguments({{"Config", "corp"}, {"Type", "0"}, {"Name", "admins"}})));
    EXPECT_EQ(admin.answer("UpdateMapping", "done"), admin("UpdateMapping", mapping("corp", 1, "bob", "monitor")));
    EXPECT_EQ(admin.answer("ListMapping", "monitor;"),
              admin("ListMapping", arguments({{"Config", "corp"}, {"Type", "1"}, {"Name", "bob"}})));
    // In the directory's order.
    answer = admin("ListUsers", "Config=corp");
    const std::string listed = admin.answer("ListUsers", "");
    ASSERT_EQ(0u, answer.find(listed.substr(0, listed.size() - 1))) << answer;
    std::vector<std::string> users;
    for (size_t at = listed.size() - 1; at < answer.size() - 1;) {
        const size_t end = answer.find(';', at);
        ASSERT_NE(std::string::npos, end) << answer;
        users.push_back(answer.substr(at, end - at));
        at = end + 1;
    }
    std::sort(users.begin(), users.end());
    EXPECT_EQ((std::vector<std::string>{"alice", "bob", "carol"}), users) << answer;
    EXPECT_EQ(admin.answer("ListGroups", "admins;"), admin("ListGroups", "Config=corp"));

    // Sign-in: alice has her group's administrator role and her own
    // monitor role, bob his own only; a wrong password is refused.
    answer = wbemcli("corp/alice:alice-pass@", httpPort, "ei", "/root/kestotest:KTU_Secret");
    EXPECT_TRUE(contains(answer, "KTU_Secret.Id=\"s\" Id=\"s\"")) << answer << serverLog(run);
    const Calls alice(httpPort, "corp/alice:alice-pass@");
    EXPECT_EQ(alice.answer("MyRoles", "administrator;monitor;"), alice("MyRoles"));
    EXPECT_EQ(kRefused, wbemcli("corp/alice:bob-pass@", httpPort, "ei", "/root/kestotest:KTU_Secret"));
    answer = wbemcli("corp/bob:bob-pass@", httpPort, "ei", "/root/kestotest:KTU_Admin");
    EXPECT_TRUE(contains(answer, "KTU_Admin.Id=\"users\" Id=\"users\"")) << answer;
    answer = wbemcli("corp/bob:bob-pass@", httpPort, "ei", "/root/kestotest:KTU_Secret");
    EXPECT_TRUE(contains(answer, "(2) CIM_ERR_ACCESS_DENIED")) << answer;
    EXPECT_EQ("<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<CIM CIMVERSION=\"2.0\" DTDVERSION=\"2.0\"><MESSAGE "
              "ID=\"1\" PROTOCOLVERSION=\"1.0\">\n<SIMPLERSP><IMETHODRESPONSE NAME=\"EnumerateInstanceNames\">"
              "<IRETURNVALUE><INSTANCENAME CLASSNAME=\"KTU_Secret\">\n<KEYBINDING NAME=\"Id\"><KEYVALUE "
              "VALUETYPE=\"string\" TYPE=\"string\">s</KEYVALUE></KEYBINDING>\n</INSTANCENAME>\n</IRETURNVALUE>"
              "</IMETHODRESPONSE></SIMPLERSP></MESSAGE></CIM>\n\n\n200",
              curlNames(httpPort, "alice@corp:alice-pass", "KTU_Secret"));
    answer = curlNames(httpPort, "alice@corp:carol-pass", "KTU_Secret");
    EXPECT_EQ("\n401", answer.substr(answer.size() - 4)) << answer;
    // Over ldaps, with the bind password the update kept.
    answer = wbemcli("corps/carol:carol-pass@", httpPort, "ei", "/root/kestotest:KTU_Admin");
    EXPECT_TRUE(contains(answer, "KTU_Admin.Id=\"users\" Id=\"users\"")) << answer;

    EXPECT_EQ(admin.answer("DeleteMapping", "done"), admin("DeleteMapping", mapping("corp", 1, "bob", "monitor")));
    EXPECT_EQ(admin.answer("ListMapping", ""),
              admin("ListMapping", arguments({{"Config", "corp"}, {"Type", "1"}, {"Name", "bob"}})));
    answer = wbemcli("corp/bob:bob-pass@", httpPort, "ei", "/root/kestotest:KTU_Admin");
    EXPECT_TRUE(contains(answer, "(2) CIM_ERR_ACCESS_DENIED")) << answer;
    EXPECT_EQ(admin.answer("DeleteServer", "done"), admin("DeleteServer", "Config=corps"));
    EXPECT_EQ(admin.answer("ListServers", record("corp", "ldap", "127.0.0.1", ldap, "", 2000)), admin("ListServers"));

    // The directory stopped: sign-in fails within the time-out and the
    // mapping calls say why.
    slapd.stop();
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(kRefused, wbemcli("corp/alice:alice-pass@", httpPort, "ei", "/root/kestotest:KTU_Secret"));
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(2000 + 3000));
    answer = admin("AddMapping", mapping("corp", 1, "carol", "monitor"));
    EXPECT_EQ(std::string(kFailed) + "LDAP Authority could not connect to LDAP server: the LDAP server 127.0.0.1:" +
                  std::to_string(ldap) + " of corp cannot be reached (bind: Can't contact LDAP server).)\n*\n",
              answer);
    ASSERT_TRUE(slapd.start()) << slapd.failure();
    EXPECT_EQ(4, server->terminate()) << server->output();

    // The older mapping file: one good entry, one for a user the directory
    // lacks, one for a configuration no authority carries.
    const std::string older = conf + "/qumo-role-mapping.xml";
    servertest::writeFile(older,
                          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<QumoRoleMapping>\n<QumoRoles>\n"
                          "<QumoRole name=\"manager\"><Users><User><Name>carol</Name><Config>corp</Config>"
                          "<Authority>corp</Authority></User><User><Name>zed</Name><Config>corp</Config>"
                          "<Authority>corp</Authority></User><User><Name>alice</Name><Config>gone</Config>"
                          "<Authority>gone</Authority></User></Users><Groups></Groups></QumoRole>\n"
                          "</QumoRoles>\n</QumoRoleMapping>");
    // The upgrade's lines and the toolkit's posted records, as severity
    // mark and text.
    auto upgradeLines = [&]() {
        static const std::regex line("^\\S+ \\S+ -?[0-9]+(-[A-Z]- )(.*)$");
        static const std::regex identifier("Identifier=[0-9]+");
        std::vector<std::string> lines;
        const std::string logs = serverLog(run);
        size_t start = 0;
        while (start < logs.size()) {
            size_t end = logs.find('\n', start);
            if (end == std::string::npos)
                end = logs.size();
            const std::string text = logs.substr(start, end - start);
            std::smatch m;
            if (std::regex_match(text, m, line) &&
                (m[2].str().compare(0, 51, "KestoLDAPConfigurationManager::upgradeRoleMapping: ") == 0 ||
                 (m[2].str().compare(0, 7, "Kesto: ") == 0 && contains(text, " is not a valid LDAP "))))
                lines.push_back(std::regex_replace(m[1].str() + m[2].str(), identifier, "Identifier=N"));
            start = end + 1;
        }
        return lines;
    };
    ::unlink((run + "/logs/cimomlog.txt").c_str());
    server.reset(new Server(conf, run));
    ASSERT_TRUE(ready(*server)) << server->output() << serverLog(run);
    const std::string source = "KestoLDAPConfigurationManager::upgradeRoleMapping: ";
    std::vector<std::string> lines = upgradeLines();
    ASSERT_EQ(7u, lines.size()) << ::testing::PrintToString(lines);
    EXPECT_EQ("-I- " + source + "Starting role mappings upgrade process ...", lines[0]);
    EXPECT_EQ("-I- " + source +
                  "Successfully created new KESTO-based role mapping for (Identifier=N, Name=carol, Role=manager, "
                  "Type=USER, ConfigName=corp, AuthorityName=corp).",
              lines[1]);
    EXPECT_EQ("-T- Kesto: The user \"zed\" is not a valid LDAP user and has been removed from the system.", lines[2]);
    EXPECT_EQ("-W- " + source +
                  "Exception while upgrading KESTO-based role mapping for role mapping: User account name does not "
                  "exist: the LDAP server of corp holds no account zed. (Identifier=N, Name=zed, Role=manager, "
                  "Type=USER, ConfigName=corp, AuthorityName=corp).",
              lines[3]);
    EXPECT_EQ("-W- " + source +
                  "Exception while upgrading KESTO-based role mapping for role mapping: There is no LDAP server "
                  "configuration named \"gone\": check the name, or add the LDAP server first. "
                  "(Identifier=N, Name=alice, Role=manager, Type=USER, ConfigName=gone, AuthorityName=gone).",
              lines[4]);
    EXPECT_EQ("-W- " + source + "Successfully renamed file " + older + " to " + older + ".bkp", lines[5]);
    EXPECT_EQ("-I- " + source + "Role mappings upgrade process is complete ...", lines[6]);
    EXPECT_FALSE(wxntest::exists(older));
    EXPECT_TRUE(wxntest::exists(older + ".bkp"));
    EXPECT_EQ(admin.answer("ListMapping", "manager;"),
              admin("ListMapping", arguments({{"Config", "corp"}, {"Type", "1"}, {"Name", "carol"}})));
    EXPECT_EQ(4, server->terminate()) << server->output();

    // The next start finds the backup only and changes nothing.
    ::unlink((run + "/logs/cimomlog.txt").c_str());
    server.reset(new Server(conf, run));
    ASSERT_TRUE(ready(*server)) << server->output() << serverLog(run);
    EXPECT_EQ((std::vector<std::string>{"-I- " + source + "No legacy role mappings file found ...",
                                        "-I- " + source + "Backup role mappings file found: " + older +
                                            ".bkp (please check its contents, since an error occured during the "
                                            "upgrade process)."}),
              upgradeLines());
    EXPECT_TRUE(wxntest::exists(older + ".bkp"));
    EXPECT_EQ(4, server->terminate()) << server->output();
}

