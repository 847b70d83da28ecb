// The real program qumo with the toolkit security plug-in, driven with curl
// as a browser (cookie jar, form posts) and as a management program (Basic
// credentials), one server for the whole program, preloaded with
// pam_wrapper and nss_wrapper when they are installed: LDAP servers and
// LDAP role mappings against a directory server the test starts (slapd),
// with wbemcli signing in as "<config>/<uid>"; the certificate store fed
// from the import directory (PEM and PKCS#12); OS-login group mappings
// signing in as "OSLogin/<user>"; GSS mappings. Pages are compared whole.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <regex>
#include <set>

#include "KestoEndToEndSupport.h"
#include "QumoServerEnd.h"
#include "SlapdFixture.h"

namespace {

using namespace kestoe2e;

const char PamModule[] = "/usr/lib/x86_64-linux-gnu/pam_wrapper/pam_matrix.so";
const char PamWrapper[] = "/usr/lib/x86_64-linux-gnu/libpam_wrapper.so";
const char NssWrapper[] = "/usr/lib/x86_64-linux-gnu/libnss_wrapper.so";

struct Page {
    int status = 0;
    std::string body;
};

// A form or query value, %-escaped.
std::string enc(const std::string& value)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : value) {
        if (isalnum(c) || c == '-' || c == '_' || c == '.')
            out += static_cast<char>(c);
        else
            out += std::string("%") + hex[c >> 4] + hex[c & 15];
    }
    return out;
}

std::string form(const std::vector<std::pair<std::string, std::string>>& fields)
{
    std::string body;
    for (const auto& f : fields)
        body += (body.empty() ? "" : "&") + f.first + "=" + enc(f.second);
    return body;
}

struct World {
    wxn_test::ScratchDir scratch;
    std::unique_ptr<slapdtest::Slapd> slapd;
    std::string run, conf, identities, failure;
    int httpPort = 0;
    int httpsPort = 0;
    bool wrappers = false;
    std::unique_ptr<Server> server;
    std::string admin() const { return "admin:" + adminPassword(conf); }
};
World* world = nullptr;
// Every page and answer the program saw, searched for secrets at the end.
std::string seen;

class Client {
public:
    explicit Client(const std::string& credentials) : _credentials(credentials) {}

    Page send(const std::string& method, const std::string& path, const std::string& body)
    {
        const std::string out = _dir.path() + "/body";
        const std::string jar = _dir.path() + "/jar";
        // A form's post is answered by a redirect, which a browser follows
        // with a GET.
        std::string command = "curl -s -k --max-time 60 " + (method == "POST" ? std::string("-L") : "-X " + method) + " -o " + servertest::quoted(out) + " -b " + servertest::quoted(jar) +
                              " -c " + servertest::quoted(jar) + " -w '%{http_code}' -u " + servertest::quoted(_credentials);
        if (method == "POST") {
            servertest::writeFile(_dir.path() + "/post", body);
            command += " -H 'Content-Type: application/x-www-form-urlencoded' --data-binary @" +
                       servertest::quoted(_dir.path() + "/post");
        }
        Page page;
        page.status = atoi(servertest::run(command + " " +
                                           servertest::quoted("https://127.0.0.1:" + std::to_string(world->httpsPort) + path) +
                                           " 2>/dev/null")
                               .c_str());
        page.body = wxn_test::readFile(out);
        seen += page.body;
        return page;
    }
    Page get(const std::string& path) { return send("GET", path, ""); }
    Page post(const std::string& path, const std::string& body) { return send("POST", path, body); }

    // Logs in to the administration site; the session's form value.
    std::string login(const std::string& user, const std::string& password)
    {
        post("/QumoConfig/WebLogin", "Username=" + enc(user) + "&Password=" + enc(password));
        static const std::regex field("<input type=\"hidden\" name=\"SecurityToken\" value=\"([0-9a-f]{32})\">");
        const Page page = get("/QumoConfig/AddLDAPServerPage");
        std::smatch m;
        _form = std::regex_search(page.body, m, field) ? m[1].str() : std::string();
        return _form;
    }
    const std::string& formValue() const { return _form; }
    // The hidden field of the session's forms.
    std::string hidden() const { return "<input type=\"hidden\" name=\"SecurityToken\" value=\"" + _form + "\">"; }
    // A form post with the session's value.
    Page submit(const std::string& path, const std::vector<std::pair<std::string, std::string>>& fields)
    {
        auto all = fields;
        all.emplace_back("SecurityToken", _form);
        return post(path, form(all));
    }

private:
    std::string _credentials;
    std::string _form;
    wxn_test::ScratchDir _dir;
};

Page manage(const std::string& call, const std::string& body)
{
    Client c(world->admin());
    return body.empty() ? c.get("/management/" + call) : c.post("/management/" + call, body);
}

// The refusal of a call without all its fields.
std::string missing(const std::string& call, const std::string& fields, const std::string& left)
{
    return "Error: /management/" + call + " was not made\n\nReason: it needs the fields " + fields + "; missing: " +
           left + ". GET /management lists the calls and their fields.\n";
}

// The options of the server's roles, as every role selection holds them.
std::string roleOptions()
{
    std::string options;
    const std::string roles = manage("listQumoRoles", "").body;
    size_t start = 0;
    while (start < roles.size()) {
        const size_t end = roles.find('\n', start);
        const std::string role = roles.substr(start, end - start);
        options += "<option value=\"" + role + "\">" + role + "</option>";
        start = end + 1;
    }
    return "<select name=\"Role\">" + options + "</select>";
}

const char TypeSelect[] =
    "<select name=\"Type\"><option value=\"0\">Group</option><option value=\"1\">User</option></select>";

std::string infoBlock(const std::string& text)
{
    return "<hr> <font size=\"3\"><b>" + text + "</b></font><br /><hr>";
}
std::string errorBlock(const std::string& header, const std::string& reason)
{
    return "<hr> <font size=\"3\"> <b>Error: " + header + " </b></font><br /><br />Reason: " + reason + " <br />";
}
std::string codedError(const std::string& header, const std::string& reason, int code = -1)
{
    return errorBlock(header, reason) + (code == -1 ? "" : "Internal Error Code: " + std::to_string(code) + "<br />") +
           " <hr>";
}

// wbemcli signed in: the caller's roles, as the test provider reads them
// from the caller's token.
std::string myRoles(const std::string& credentials)
{
    return servertest::run("timeout 30 wbemcli cm " +
                           servertest::quoted("http://" + credentials + "@127.0.0.1:" +
                                              std::to_string(world->httpPort) +
                                              "/root/kestotest:KTU_Mappings.Id=\"mappings\"") +
                           " CallerRoles 2>&1");
}
std::string rolesAnswer(const std::string& roles)
{
    return "127.0.0.1:" + std::to_string(world->httpPort) +
           "/root/kestotest:KTU_Mappings.Id=\"mappings\" CallerRoles: " + roles + "\n";
}
// What wbemcli says of a caller who signed in without any role.
const char NoRole[] =
    "*\n* wbemcli: Cim: (2) CIM_ERR_ACCESS_DENIED: Access to a CIM resource is not available to the client. "
    "(Access denied)\n*\n";

class QumoConfigSecurityEndToEnd : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        world = new World();
        World& w = *world;
        if (slapdtest::Slapd::available()) {
            w.slapd.reset(new slapdtest::Slapd());
            if (!w.slapd->started() ||
                w.slapd->add(slapdtest::userEntry("alice", "Alice-ldap-1") + slapdtest::userEntry("bob", "Bob-ldap-1") +
                                 slapdtest::userEntry("carol", "Carol-ldap-1") +
                             slapdtest::groupEntry("admins", {"alice"})) != 0)
                w.failure += "slapd: " + w.slapd->failure();
        }
        w.run = w.scratch.path() + "/run";
        w.httpPort = servertest::freePort();
        int status = -1;
        w.httpsPort = servertest::freePort();
        w.conf = makeRun(w.run, w.httpPort, w.httpsPort, &status);
        if (status != 0) {
            w.failure += w.conf;
            return;
        }
        installTestProvider(w.run);
        std::vector<std::pair<std::string, std::string>> env;
        w.wrappers = ::access(PamModule, R_OK) == 0 && ::access(PamWrapper, R_OK) == 0 &&
                     ::access(NssWrapper, R_OK) == 0;
        if (w.wrappers) {
            const std::string id = w.scratch.path() + "/identities";
            servertest::run("mkdir -p " + servertest::quoted(id + "/pam"));
            servertest::writeFile(id + "/passwd", "olga:x:1001:1001:Olga:/nonexistent:/bin/false\n"
                                                  "carl:x:1003:1003:Carl:/nonexistent:/bin/false\n");
            servertest::writeFile(id + "/group", "olga:x:1001:\ncarl:x:1003:\nstaff:x:2001:olga\n");
            servertest::writeFile(id + "/passdb", "olga:Olga-pass-1:qumo\ncarl:Carl-pass-1:qumo\n");
            const std::string stack = std::string(PamModule) + " passdb=" + id + "/passdb\n";
            servertest::writeFile(id + "/pam/qumo", "auth required " + stack + "account required " + stack);
            const char* asan = std::getenv("ASAN_OPTIONS");
            env = {{"LD_PRELOAD", std::string(PamWrapper) + ":" + NssWrapper},
                   {"PAM_WRAPPER", "1"},
                   {"PAM_WRAPPER_SERVICE_DIR", id + "/pam"},
                   {"PAM_WRAPPER_DISABLE_DEEPBIND", "1"},
                   {"UID_WRAPPER_DISABLE_DEEPBIND", "1"},
                   {"NSS_WRAPPER_PASSWD", id + "/passwd"},
                   {"NSS_WRAPPER_GROUP", id + "/group"},
                   {"NSS_WRAPPER_DISABLE_DEEPBIND", "1"},
                   {"ASAN_OPTIONS", std::string(asan != nullptr ? asan : "") + (asan != nullptr && *asan ? ":" : "") +
                                        "verify_asan_link_order=0"},
                   qumo_test::threadSanitizerOffUnderTheWrappers()};
        }
        w.server.reset(new Server(w.conf, w.run, env));
        if (!ready(*w.server))
            w.failure += w.server->output() + serverLog(w.run);
    }
    static void TearDownTestSuite()
    {
        delete world;
        world = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(world != nullptr && world->failure.empty()) << (world ? world->failure : "");
    }
};

TEST_F(QumoConfigSecurityEndToEnd, LdapServersAndRoleMappingsLetDirectoryUsersSignIn)
{
    if (!world->slapd)
        GTEST_SKIP() << "slapd, slapadd, ldapadd or the system schema files are not installed";
    const int ldap = world->slapd->ldapPort();
    Client b(world->admin());
    ASSERT_EQ(32u, b.login("admin", adminPassword(world->conf)).size());
    const std::string back = "<br /><a href=/QumoConfig/LDAPConfigPage>Back to QUMO LDAP Config Page</a><br /><hr>";
    const std::string menu = [](const std::string& message) {
        return "<html><head><title>LDAP Configuration</title></head><body><font size=\"3\"><b>LDAP "
               "Configuration:</b></font><br /><br /><a href=/QumoConfig/AddLDAPServerPage>Add LDAP Server</a>"
               "<br /><a href=/QumoConfig/DeleteLDAPServerPage>Delete LDAP Server</a><br /><a "
               "href=/QumoConfig/UpdateLDAPServerPage>Update LDAP Server</a><br /><a "
               "href=/QumoConfig/AddLDAPServerRoleMappingPage>Add Role Mapping</a><br /><a "
               "href=/QumoConfig/DeleteLDAPServerRoleMappingPage>Delete Role Mapping</a><br /><a "
               "href=/QumoConfig/UpdateLDAPServerRoleMappingPage>Update Role Mapping</a><br /><a "
               "href=/QumoConfig/ListLDAPServerRoleMappingPage>List Role Mapping</a><br /><br />" +
               message + "<br /><a href=/QumoConfig/Main>Back To Main Menu</a><br /><br /><hr></body></html>";
    }("");
    Page p = b.get("/QumoConfig/LDAPConfigPage");
    EXPECT_EQ(200, p.status);
    EXPECT_EQ(menu, p.body);

    // The add form with its defaults.
    struct Row {
        const char* label;
        std::string control;
    };
    auto text = [](const char* name, const std::string& value) {
        return "<input type=\"text\" name=\"" + std::string(name) + "\" value=\"" + value + "\">";
    };
    auto masked = [](const char* name) { return "<input type=\"password\" name=\"" + std::string(name) + "\" value=\"\">"; };
    auto serverForm = [&](const char* action, const std::vector<Row>& rows, const char* button) {
        std::string table;
        for (const Row& r : rows)
            table += "<tr><td>" + std::string(r.label) + "</td><td>" + r.control + "</td></tr>";
        return "<font size=\"3\"><b>LDAP Server Information:</b></font><br /><br /><form method=\"POST\" "
               "action=\"" +
               std::string(action) + "\">" + b.hidden() +
               "Use the fields below to configure QUMO access to your LDAP server. <br />Consult the QUMO "
               "Deployment and Configuration Guide for more information about these fields<br /><br /><table "
               "border=\"0\" cellspacing=\"3\">" +
               table + "</table><input type=\"submit\" value=\"" + button + "\"></form>";
    };
    auto rows = [&](const std::string& name, const std::string& protocolOptions, const std::string& host,
                    const std::string& port, const std::string& bind, const std::string& users,
                    const std::string& groups, const std::string& timeout) {
        return std::vector<Row>{{"LDAP Authority Name:", text("authorityName", name)},
                                {"Server Type:", "<select name=\"ServerType\">" + protocolOptions + "</select>"},
                                {"IP Address:", text("IP", host)},
                                {"Port:", text("Port", port)},
                                {"bindDn:", text("bindDn", bind)},
                                {"bindPassword:", masked("bindPassword")},
                                {"userSearchPath:", text("userSearchPath", users)},
                                {"groupSearchPath:", text("groupSearchPath", groups)},
                                {"userIDAttribute:", text("userIDAttribute", "uid")},
                                {"userNameAttribute:", text("userNameAttribute", "cn")},
                                {"groupNameAttribute:", text("groupNameAttribute", "cn")},
                                {"userObjectClass:", text("userObjectClass", "inetOrgPerson")},
                                {"groupObjectClass:", text("groupObjectClass", "groupOfUniqueNames")},
                                {"groupMemberAttribute:", text("groupMemberAttribute", "uniqueMember")},
                                {"ldapTimeout:", text("ldapTimeout", timeout)},
                                {"ldapDebugLevel:", text("ldapDebugLevel", "0")},
                                {"Trusted Certs File:", text("certificateFile", "")},
                                {"Client Cert File:", text("clientCertificate", "")},
                                {"Client Cert Key File:", text("clientKeyFile", "")},
                                {"Client Key File Password:", masked("clientKeyPassword")}};
    };
    p = b.get("/QumoConfig/AddLDAPServerPage");
    EXPECT_EQ("<html><head><title>OpenLDAP Add Server</title></head><body>" +
                  serverForm("/QumoConfig/AddLDAPServer",
                             rows("", "<option value=\"ldap\" selected=\"selected\">ldap</option><option "
                                      "value=\"ldaps\">ldaps</option>",
                                  "", "", "cn=admin,dc=example,dc=com", "dc=example,dc=com", "dc=example,dc=com",
                                  "30000"),
                             "Add LDAP Server") +
                  back + "</body></html>",
              p.body);

    // No server yet.
    const std::string none = "<hr> <font size=\"3\"><b>No LDAP server is configured yet: add one with Add LDAP "
                             "Server.</b></font><br /><hr>\n";
    p = b.get("/QumoConfig/DeleteLDAPServerPage");
    EXPECT_EQ("<!DOCTYPE html><html><head><title>OpenLDAP Delete Server</title></head><body>" + none + back +
                  "</body></html>",
              p.body);
    Page m = manage("listLDAPServers", "");
    EXPECT_EQ(200, m.status);
    EXPECT_EQ("", m.body);

    // Added on the form (the port with letters after its digits).
    std::vector<std::pair<std::string, std::string>> fields = {
        {"authorityName", "corp"},           {"ServerType", "ldap"},
        {"IP", "127.0.0.1"},                 {"Port", std::to_string(ldap) + "x"},
        {"bindDn", slapdtest::RootDN},       {"bindPassword", slapdtest::RootPassword},
        {"userSearchPath", slapdtest::People}, {"groupSearchPath", slapdtest::Groups},
        {"userIDAttribute", "uid"},          {"userNameAttribute", "cn"},
        {"groupNameAttribute", "cn"},        {"userObjectClass", "inetOrgPerson"},
        {"groupObjectClass", "groupOfUniqueNames"}, {"groupMemberAttribute", "uniqueMember"},
        {"ldapTimeout", "20000"},            {"ldapDebugLevel", "0"},
        {"certificateFile", ""},             {"clientCertificate", ""},
        {"clientKeyFile", ""},               {"clientKeyPassword", ""}};
    p = b.submit("/QumoConfig/AddLDAPServer", fields);
    EXPECT_EQ(200, p.status);
    EXPECT_EQ(menu.substr(0, menu.find("<br /><a href=/QumoConfig/Main>")) + infoBlock("Added LDAP Server") +
                  "<br /><a href=/QumoConfig/Main>Back To Main Menu</a><br /><br /><hr></body></html>",
              p.body);
    m = manage("listLDAPServers", "");
    EXPECT_EQ(200, m.status);
    EXPECT_EQ("corp\n", m.body);

    // The chooser and the update form filled from the server.
    const std::string chooser = "<font size=\"3\"><b>Update LDAP Server:</b></font><br /><br /><form method=\"POST\" "
                                "action=\"/QumoConfig/UpdateLDAPServer\">" +
                                b.hidden() +
                                "<table border=\"0\" cellspacing=\"3\"><tr><td> LDAP Authority Name: </td><td><select "
                                "name=\"cfgName\"><option value=\"corp\">corp</option></select></td></tr></table><input "
                                "type=\"submit\" value=\"Update LDAP Server\"></form>";
    p = b.get("/QumoConfig/UpdateLDAPServerPage");
    EXPECT_EQ("<!DOCTYPE html><html><head><title>OpenLDAP Update Server</title></head><body>" + chooser + back +
                  "</body></html>",
              p.body);
    p = b.submit("/QumoConfig/UpdateLDAPServer", {{"cfgName", "corp"}});
    const std::string filled =
        serverForm("/QumoConfig/UpdateLDAPServer2",
                   rows("corp", "<option value=\"ldap\" selected=\"selected\">ldap</option><option "
                                "value=\"ldaps\">ldaps</option>",
                        "127.0.0.1", std::to_string(ldap), slapdtest::RootDN, slapdtest::People, slapdtest::Groups,
                        "20000"),
                   "Update LDAP Server");
    EXPECT_EQ("<html><head><title>OpenLDAP Update Server</title></head><body>" + filled + back + "</body></html>",
              p.body);
    p = b.submit("/QumoConfig/UpdateLDAPServer", {{"cfgName", "CORP"}});
    EXPECT_EQ("<html><head><title>OpenLDAP Update Server</title></head><body>" +
                  errorBlock("QUMO LDAP Server Error: ", "LDAP server not found") + "\n" + back + "</body></html>",
              p.body);

    // The role-mapping form, with the servers as authorities.
    const std::string mappingHead =
        "<html><head><title>OpenLDAP RoleMapping</title></head><body><font size=\"3\"><b>LDAP Server Role "
        "Mapping:</b></font><br /><br />";
    auto mappingForm = [&](const std::string& op, bool role) {
        return "<form method=\"POST\" action=\"/QumoConfig/" + op +
               "LDAPServerRoleMapping\">" + b.hidden() +
               (op == "Add" ? "You can map either a user or a group in your LDAP directory to an QUMO role <br />"
                              "Consult the QUMO Deployment and Configuration Guide for more information about "
                              "these fields<br /><br />"
                            : "") +
               "<table border=\"1\"><tr><th>LDAP field</th><th>LDAP value</th>" + (role ? "<th>QUMO Role</th>" : "") +
               "<th>LDAP Authority</th></tr><tr><td>" + TypeSelect +
               "</td><td><input type=\"text\" name=\"Value\" value=\"\"></td>" +
               (role ? "<td>" + roleOptions() + "</td>" : "") +
               "<td><select name=\"Authority\"><option value=\"corp\"> corp </option></select></td></tr></table>"
               "<input type=\"submit\" value=\"" +
               op + " Role Map\"></form>";
    };
    p = b.get("/QumoConfig/AddLDAPServerRoleMappingPage");
    EXPECT_EQ(mappingHead + mappingForm("Add", true) + back + "</body></html>", p.body);
    p = b.get("/QumoConfig/ListLDAPServerRoleMappingPage");
    EXPECT_EQ(mappingHead + mappingForm("List", false) + back + "</body></html>", p.body);

    // Nobody signs in without a mapping.
    EXPECT_EQ(NoRole, myRoles("corp/bob:Bob-ldap-1"));
    // The group on the form, the user through the management call.
    p = b.submit("/QumoConfig/AddLDAPServerRoleMapping",
                 {{"Type", "0"}, {"Value", "admins"}, {"Role", "administrator"}, {"Authority", "corp"}});
    EXPECT_EQ(mappingHead + mappingForm("Add", true) + infoBlock("Added LDAP Role mapping entity") + back +
                  "</body></html>",
              p.body);
    m = manage("addLDAPServerRoleMapping", "Type=User&Value=bob&Role=Monitor&Authority=corp");
    EXPECT_EQ(200, m.status);
    EXPECT_EQ("Added LDAP Role mapping entity", m.body);
    EXPECT_EQ(rolesAnswer("administrator"), myRoles("corp/alice:Alice-ldap-1"));
    EXPECT_EQ(rolesAnswer("monitor"), myRoles("corp/bob:Bob-ldap-1"));

    const struct {
        const char* call;
        std::string body;
        int status;
        std::string answer;
    } calls[] = {
        {"listLDAPServerRoleMapping", "Type=USER&Value=bob&Authority=corp", 200, "monitor\n"},
        {"listLDAPServerRoleMapping", "Type=group&Value=admins&Authority=corp", 200, "administrator\n"},
        {"listLDAPServerRoleMapping", "Type=user&Value=alice&Authority=corp", 200, ""},
        {"addLDAPServerRoleMapping", "Type=users&Value=bob&Role=monitor&Authority=corp", 400,
         "Error: QUMO LDAP RoleMapping Entity Add Error: \n\nReason: Invalid Value for field \"Type\"\n"},
        {"addLDAPServerRoleMapping", "Type=&Value=bob&Role=monitor&Authority=corp", 400,
         "Error: QUMO LDAP RoleMapping Entity Add Error: \n\nReason: Invalid Value for field \"Type\"\n"},
        {"addLDAPServerRoleMapping", "Type=user&Value=bob&Role=monitor", 400,
         missing("addLDAPServerRoleMapping", "Type, Value, Role, Authority", "Authority")},
        {"listLDAPServerRoleMapping", "Type=user&Value=bob", 400,
         missing("listLDAPServerRoleMapping", "Type, Value, Authority", "Authority")},
        {"updateLDAPServerRoleMapping", "Type=User&Value=bob&Role=MANAGER&Authority=corp", 200,
         "Updated LDAP Role mapping entity"},
        {"listLDAPServerRoleMapping", "Type=user&Value=bob&Authority=corp", 200, "manager\n"},
    };
    for (const auto& c : calls) {
        m = manage(c.call, c.body);
        EXPECT_EQ(c.status, m.status) << c.call << " " << c.body;
        EXPECT_EQ(c.answer, m.body) << c.call << " " << c.body;
    }
    EXPECT_EQ(rolesAnswer("manager"), myRoles("corp/bob:Bob-ldap-1"));
    // A state change by GET is refused.
    EXPECT_EQ(405, Client(world->admin()).get("/management/deleteLDAPServerRoleMapping?Type=user&Value=bob&Role="
                                              "manager&Authority=corp")
                       .status);

    // The list form answers the first role.
    p = b.submit("/QumoConfig/ListLDAPServerRoleMapping", {{"Type", "1"}, {"Value", "bob"}, {"Authority", "corp"}});
    EXPECT_EQ(mappingHead + mappingForm("List", false) + infoBlock("bob role: manager") + back + "</body></html>",
              p.body);

    // Updated on the form without retyping the passwords: the stored bind
    // password stays, sign-in keeps working.
    for (auto& f : fields)
        if (f.first == "ldapTimeout")
            f.second = "25000";
        else if (f.first == "bindPassword" || f.first == "clientKeyPassword")
            f.second = "";
        else if (f.first == "Port")
            f.second = std::to_string(ldap);
    p = b.submit("/QumoConfig/UpdateLDAPServer2", fields);
    EXPECT_EQ(menu.substr(0, menu.find("<br /><a href=/QumoConfig/Main>")) + infoBlock("Updated LDAP Server") +
                  "<br /><a href=/QumoConfig/Main>Back To Main Menu</a><br /><br /><hr></body></html>",
              p.body);
    EXPECT_EQ(rolesAnswer("administrator"), myRoles("corp/alice:Alice-ldap-1"));
    // A user never signed in before is found with the kept bind password.
    EXPECT_EQ("Added LDAP Role mapping entity",
              manage("addLDAPServerRoleMapping", "Type=user&Value=carol&Role=monitor&Authority=corp").body);
    EXPECT_EQ(rolesAnswer("monitor"), myRoles("corp/carol:Carol-ldap-1"));
    EXPECT_EQ(std::string("*\n* wbemcli: Http Exception: Invalid username/password.\n*\n"),
              myRoles("corp/carol:Alice-ldap-1"));

    // Deleted on the form; the mapping goes with it from the list.
    p = b.submit("/QumoConfig/DeleteLDAPServerRoleMapping",
                 {{"Type", "1"}, {"Value", "bob"}, {"Role", "manager"}, {"Authority", "corp"}});
    EXPECT_EQ(mappingHead + mappingForm("Delete", true) + infoBlock("Deleted LDAP Role mapping entity") + back +
                  "</body></html>",
              p.body);
    m = manage("listLDAPServerRoleMapping", "Type=user&Value=bob&Authority=corp");
    EXPECT_EQ("", m.body);
    EXPECT_EQ(NoRole, myRoles("corp/bob:Bob-ldap-1"));

    // A forged post changes nothing.
    p = b.post("/QumoConfig/DeleteLDAPServer", "cfgName=corp&SecurityToken=00000000000000000000000000000000");
    EXPECT_EQ(menu.substr(0, menu.find("<br /><a href=/QumoConfig/Main>")) +
                  codedError("QUMO LDAP Server Delete Error: ",
                             "The form was not sent from this session; nothing was changed") +
                  "<br /><a href=/QumoConfig/Main>Back To Main Menu</a><br /><br /><hr></body></html>",
              p.body);
    EXPECT_EQ("corp\n", manage("listLDAPServers", "").body);
    p = b.submit("/QumoConfig/DeleteLDAPServer", {{"cfgName", "corp"}});
    EXPECT_EQ(menu.substr(0, menu.find("<br /><a href=/QumoConfig/Main>")) + infoBlock("Deleted LDAP Server") +
                  "<br /><a href=/QumoConfig/Main>Back To Main Menu</a><br /><br /><hr></body></html>",
              p.body);
    EXPECT_EQ("", manage("listLDAPServers", "").body);
    // With no server the mapping pages say so, and no more.
    p = b.get("/QumoConfig/UpdateLDAPServerRoleMappingPage");
    EXPECT_EQ(mappingHead + "<hr> <font size=\"3\"><b>No LDAP server is configured yet: add one with Add LDAP "
                            "Server.</b></font><br /><hr>" + back + "</body></html>",
              p.body);
}

// The certificate store fed from the import directory: a PEM certificate
// added, listed, marked, given a purpose and removed; a PKCS#12 container
// with its three pass phrases, which no page and no log holds; names that
// lead out of the directory refused.
TEST_F(QumoConfigSecurityEndToEnd, CertificateStoreTakesFilesOfTheImportDirectoryOnly)
{
    const std::string import = world->run + "/certs/import";
    struct stat st;
    ASSERT_EQ(0, ::stat(import.c_str(), &st));
    EXPECT_EQ(0700u, st.st_mode & 0777u);
    const std::string work = world->scratch.path() + "/certs";
    int status = -1;
    const std::string made = servertest::run(
        "(mkdir -p " + servertest::quoted(work) + " && cd " + servertest::quoted(work) +
            " && openssl req -x509 -newkey rsa:2048 -nodes -keyout one.key -out one.pem -days 2 -subj "
            "'/O=Qumo/CN=Qumo Import Test' -set_serial 0x5A17 && openssl req -x509 -newkey rsa:2048 -nodes "
            "-keyout two.key -out two.pem -days 2 -subj '/O=Qumo/CN=Qumo Container Test' -set_serial 0x5A18 && "
            "openssl pkcs12 -export -in two.pem -inkey two.key -passout pass:P12-mac-pass-1 -out bundle.p12) 2>&1",
        &status);
    ASSERT_EQ(0, status) << made;
    servertest::run("cp " + servertest::quoted(work + "/one.pem") + " " + servertest::quoted(import + "/import.pem") +
                    " && cp " + servertest::quoted(work + "/bundle.p12") + " " +
                    servertest::quoted(import + "/bundle.p12") + " && cp " + servertest::quoted(work + "/one.pem") +
                    " " + servertest::quoted(world->run + "/certs/outside.pem") + " && ln -s " +
                    servertest::quoted(work + "/one.pem") + " " + servertest::quoted(import + "/link.pem") +
                    " && ln -s import.pem " + servertest::quoted(import + "/alias.pem") + " && mkdir " +
                    servertest::quoted(import + "/sub") + " && : > " + servertest::quoted(import + "/empty.pem") +
                    " && head -c 1048577 /dev/zero > " + servertest::quoted(import + "/big.pem") + " && grep -v -- ----- " +
                    servertest::quoted(work + "/one.pem") + " > " + servertest::quoted(import + "/import.b64") +
                    " && openssl x509 -in " + servertest::quoted(work + "/one.pem") + " -outform der -out " +
                    servertest::quoted(import + "/import.der"));
    const std::string pemId = "5A17$CN=Qumo Import Test,O=Qumo";
    const std::string p12Id = "5A18$CN=Qumo Container Test,O=Qumo";

    Client b(world->admin());
    ASSERT_EQ(32u, b.login("admin", adminPassword(world->conf)).size());
    const std::string back =
        "<br /><a href=/QumoConfig/manageCertificates>Back to SSL Certificate Management page </a><br />";
    auto addPage = [&](const std::string& message) {
        auto radio = [](const char* value, const char* label, bool checked) {
            return "<input type=\"radio\" name=\"CertificateFileType\" value=\"" + std::string(value) + "\"" +
                   (checked ? " checked" : "") + ">" + label + "<br />";
        };
        auto masked = [](const char* label, const char* name) {
            return "<tr><td>" + std::string(label) + "</td><td><input type=\"password\" name=\"" + name +
                   "\" value=\"\"></td></tr>";
        };
        return "<html><head><title>QUMO Security Admin Add Certificate</title></head><body><font size=\"3\"><b>Add "
               "Certificate:</b></font><br /><br /><form method=\"POST\" "
               "action=\"/QumoConfig/AddCertificate\">" +
               b.hidden() +
               "Certificate file:<br /><input type=\"file\" name=\"CertificateFile\" size=\"60\"><br /><br />"
               "Certificate file type:<br />" +
               radio("1", " DER format", true) + radio("2", " Base64 encoded DER format", false) +
               radio("3", " PEM format", false) + radio("7", " PKCS#7 container", false) +
               radio("12", " PKCS#12 container", false) +
               "<br />PKCS12 Passwords <i>(only applies to PKCS#12 container type)</i>:<br /><table border=\"0\" "
               "cellspacing=\"3\">" +
               masked("MAC password:", "MACPassword") + masked("Re-Enter MAC password: ", "ConfirmMACPassword") +
               masked("Package password: ", "PackagePassword") +
               masked("Re-Enter Package password: ", "ConfirmPackagePassword") +
               masked("Private key password: ", "PKPassword") +
               masked("Re-Enter Private key password: ", "ConfirmPKPassword") +
               "</table><input type=\"submit\" value=\"Add Certificate\"></form><br /><br />" + message + back +
               "</body></html>";
    };
    Page p = b.get("/QumoConfig/AddCertificatePage");
    EXPECT_EQ(200, p.status);
    EXPECT_EQ(addPage(""), p.body);

    // The identifiers a chooser offers.
    auto offered = [&](const std::string& page) {
        std::set<std::string> ids;
        static const std::regex option("<option value=\"([^\"]*)\">");
        for (std::sregex_iterator it(page.begin(), page.end(), option), end; it != end; ++it)
            ids.insert((*it)[1].str());
        return ids;
    };
    const std::set<std::string> before = offered(b.get("/QumoConfig/RemoveCertificatePage").body);

    auto add = [&](const std::string& file, const std::string& type, const std::string& mac,
                   const std::string& macAgain, const std::string& package, const std::string& packageAgain,
                   const std::string& key, const std::string& keyAgain) {
        return b.submit("/QumoConfig/AddCertificate", {{"CertificateFile", file},
                                                       {"CertificateFileType", type},
                                                       {"MACPassword", mac},
                                                       {"ConfirmMACPassword", macAgain},
                                                       {"PackagePassword", package},
                                                       {"ConfirmPackagePassword", packageAgain},
                                                       {"PKPassword", key},
                                                       {"ConfirmPKPassword", keyAgain}});
    };
    const std::string failed = "Add Certificate Operation Failed";
    // The refusal names the file and the import directory, and says what
    // to do (escaped, as the page writes it).
    const auto cannotOpen = [&import](const std::string& file) {
        return "Could not open the certificate file &quot;" + file + "&quot; in the import directory " + import +
               ": copy the file into that directory (a file of its own, not a link out of it) and choose it again";
    };
    const struct {
        const char* file;
        std::string reason;
    } refused[] = {
        {"../outside.pem", cannotOpen("../outside.pem")},
        {"sub/../import.pem", cannotOpen("sub/../import.pem")},
        {"link.pem", cannotOpen("link.pem")},
        {"none.pem", cannotOpen("none.pem")},
        {"sub", cannotOpen("sub")},
        {"", cannotOpen("")},
        {"big.pem", "Could not read the certificate file &quot;big.pem&quot; in the import directory " + import +
                        ": a certificate file or container is at most 1 MB and readable by the server"},
    };
    for (const auto& r : refused) {
        p = add(r.file, "3", "", "", "", "", "", "");
        EXPECT_EQ(addPage(codedError(failed, r.reason)), p.body) << r.file;
    }
    p = add(world->run + "/certs/outside.pem", "3", "", "", "", "", "", "");
    EXPECT_EQ(addPage(codedError(failed, cannotOpen(world->run + "/certs/outside.pem"))), p.body);
    // A file that holds no certificate of the format chosen is refused in
    // words, not reported as added; one of another form than the format
    // chosen is told which to choose.
    servertest::writeFile(import + "/garbage.pem",
                          "-----BEGIN CERTIFICATE-----\nbm90IGEgY2VydGlmaWNhdGU=\n-----END CERTIFICATE-----\n");
    const struct {
        const char* file;
        const char* type;
        const char* reason;
    } unreadable[] = {
        {"garbage.pem", "3",
         "Import certificate failed: the data holds no certificate in the format chosen: check that the file is a "
         "certificate and that the format chosen is its own."},
        {"import.pem", "1",
         "The certificate data cannot be read: the data is not a DER certificate; the file holds PEM text (it begins "
         "with &quot;-----BEGIN&quot;): choose PEM format."},
        {"import.b64", "1",
         "The certificate data cannot be read: the data is not a DER certificate; the file holds Base64 text: choose "
         "Base64 encoded DER format."},
        {"import.b64", "3",
         "Import certificate failed: the data holds no certificate in the format chosen: check that the file is a "
         "certificate and that the format chosen is its own; the file holds Base64 text without a "
         "&quot;-----BEGIN&quot; line: choose Base64 encoded DER format."},
        {"import.der", "2",
         "The certificate data cannot be read: the data is not Base64; the file holds binary data: choose DER "
         "format, or the PKCS#7 or PKCS#12 container it is."},
        {"import.der", "3",
         "Import certificate failed: the data holds no certificate in the format chosen: check that the file is a "
         "certificate and that the format chosen is its own; the file holds binary data: choose DER format, or the "
         "PKCS#7 or PKCS#12 container it is."},
        {"import.pem", "2",
         "The certificate data cannot be read: the data is not Base64; the file holds PEM text (it begins with "
         "&quot;-----BEGIN&quot;): choose PEM format."},
    };
    for (const auto& u : unreadable) {
        p = add(u.file, u.type, "", "", "", "", "", "");
        EXPECT_EQ(addPage(codedError(failed, u.reason)), p.body) << u.file;
    }
    EXPECT_EQ(before, offered(b.get("/QumoConfig/RemoveCertificatePage").body));

    // A link inside the directory is followed; the PEM file is added once.
    p = add("alias.pem", "3", "", "x", "", "", "", "");
    EXPECT_EQ(addPage(infoBlock("Certificate successfully added to the cert store database")), p.body);
    std::set<std::string> expected = before;
    expected.insert(pemId);
    p = b.get("/QumoConfig/RemoveCertificatePage");
    EXPECT_EQ(expected, offered(p.body));
    const size_t open = p.body.find("<select name=\"CertificateId\">");
    const size_t close = p.body.find("</select>", open);
    ASSERT_NE(std::string::npos, close) << p.body;
    EXPECT_EQ("<html><head><title>QUMO Security Admin Remove Certificate</title></head><body><font size=\"3\"><b>"
              "Remove Certificate:</b></font><br /><br /><form method=\"POST\" "
              "action=\"/QumoConfig/RemoveCertificate\" onsubmit=\"return confirm('Remove this certificate from "
              "the certificate store? It is deleted at once; only an import of its file brings it back.')\">" +
                  b.hidden() + "<table border=\"0\" cellspacing=\"3\"><tr><td>Certificate Id:</td><td>" +
                  p.body.substr(open, close + 9 - open) +
                  "</td></tr></table><input type=\"submit\" value=\"Remove Certificate\"></form><br /><br />" + back +
                  "</body></html>",
              p.body);

    // PKCS#12: the first mismatch is reported, then the container added
    // with its three pass phrases.
    const std::string mac = "P12-mac-pass-1", package = "P12-package-pass-2", key = "P12-key-pass-3";
    p = add("bundle.p12", "12", mac, mac + "x", package, package + "x", key, key);
    EXPECT_EQ(addPage(codedError(failed, "MAC Password mismatch, please re-enter and reconfirm password")), p.body);
    p = add("bundle.p12", "12", mac, mac, package, package, key, key + "x");
    EXPECT_EQ(addPage(codedError(failed, "Private Key Password mismatch, please re-enter and reconfirm password")),
              p.body);
    p = add("bundle.p12", "12", mac, mac, package, package, key, key);
    EXPECT_EQ(addPage(infoBlock("Certificate successfully added to the cert store database")), p.body);
    expected.insert(p12Id);
    EXPECT_EQ(expected, offered(b.get("/QumoConfig/MarkCertificateTrustedPage").body));

    // Marked, given a purpose, removed.
    const std::string quotedId = "\"" + pemId + "\"";
    auto markPage = [&](const std::string& message) {
        Page now = b.get("/QumoConfig/MarkCertificateTrustedPage");
        const size_t from = now.body.find("<select name=\"CertificateId\">");
        const size_t to = now.body.find("</select>", from);
        return "<html><head><title>QUMO Security Admin Mark Certificate Trusted/Untrusted</title></head><body><font "
               "size=\"3\"><b>Mark Certificate:</b></font><br /><br /><form method=\"POST\" "
               "action=\"/QumoConfig/MarkCertificateTrusted\">" +
               b.hidden() + "<table border=\"0\" cellspacing=\"3\"><tr><td>Certificate Id:</td><td>" +
               now.body.substr(from, to + 9 - from) +
               "</td></tr><tr><td>Option:</td><td><input type=\"radio\" name=\"TrustedCertificate\" "
               "value=\"trusted\" checked> Trusted<br /><input type=\"radio\" name=\"TrustedCertificate\" "
               "value=\"untrusted\"> Untrusted</td></tr></table><input type=\"submit\" value=\"Mark Certificate\">"
               "</form><br /><br />" +
               message + back + "</body></html>";
    };
    p = b.submit("/QumoConfig/MarkCertificateTrusted", {{"CertificateId", pemId}, {"TrustedCertificate", "Trusted"}});
    EXPECT_EQ(markPage(infoBlock("Certificate " + quotedId + " successfully marked as untrusted")), p.body);
    p = b.submit("/QumoConfig/MarkCertificateTrusted", {{"CertificateId", pemId}, {"TrustedCertificate", "trusted"}});
    EXPECT_EQ(markPage(infoBlock("Certificate " + quotedId + " successfully marked as trusted")), p.body);
    p = b.submit("/QumoConfig/MarkCertificateTrusted", {{"CertificateId", "5A17"}, {"TrustedCertificate", "trusted"}});
    EXPECT_EQ(markPage(codedError("Mark Certificate Trusted/Untrusted Operation Failed",
                                  "The certificate identifier &quot;5A17&quot; names no certificate: choose one from "
                                  "the list, which gives each as its serial number and issuer joined by &quot;$&quot;.")),
              p.body);
    p = b.submit("/QumoConfig/AssignCertificatePurpose", {{"CertificateId", pemId}, {"Purpose", "ClientAuthentication"}});
    EXPECT_TRUE(servertest::contains(p.body, infoBlock("Successfully assigned purpose to certificate " + quotedId)))
        << p.body;
    p = b.submit("/QumoConfig/RemoveCertificate", {{"CertificateId", pemId}});
    EXPECT_TRUE(servertest::contains(
        p.body, infoBlock("Certificate " + quotedId + " successfully removed from the cert store database") + back))
        << p.body;
    p = b.submit("/QumoConfig/RemoveCertificate", {{"CertificateId", p12Id}});
    EXPECT_EQ(before, offered(p.body));
    // The removed certificate is gone from the store.
    p = b.submit("/QumoConfig/RemoveCertificate", {{"CertificateId", pemId}});
    EXPECT_TRUE(servertest::contains(p.body, "<b>Error: Remove Certificate Operation Failed </b>")) << p.body;
    // A new store is empty.
    EXPECT_TRUE(before.empty());
    {
        p = b.get("/QumoConfig/AssignCertificatePurposePage");
        EXPECT_EQ("<html><head><title>QUMO Security Admin Assign Certificate Purpose</title></head><body><font "
                  "size=\"3\"><b>Assign Purpose to Certificate:</b></font><br /><br /><form method=\"POST\" "
                  "action=\"/QumoConfig/AssignCertificatePurpose\">" +
                      b.hidden() + "There are no certificates in the certificate store database.</form><br /><br />" +
                      back + "</body></html>",
                  p.body);
    }

    // The pass phrases are in no page and no log.
    const std::string logs = serverLog(world->run) + world->server->output();
    for (const std::string& secret : {mac, package, key}) {
        EXPECT_FALSE(servertest::contains(seen, secret)) << secret;
        EXPECT_FALSE(servertest::contains(logs, secret)) << secret;
    }
}

// OS-login group mappings under pam_wrapper and nss_wrapper: the menu and
// form pages, a group mapped on the form letting its member sign in with
// its role, and the management calls.
TEST_F(QumoConfigSecurityEndToEnd, OSLoginMappingsLetTheMachinesUsersSignIn)
{
    if (!world->wrappers)
        GTEST_SKIP() << "libpam-wrapper and libnss-wrapper (scripts/install-deps) are not installed";
    Client b(world->admin());
    ASSERT_EQ(32u, b.login("admin", adminPassword(world->conf)).size());
    // With the PAM service's file the manager has its OS-login authority:
    // the menu offers every page, the OS-login one too.
    const std::string menu = b.get("/QumoConfig/Main").body;
    static const std::regex link("<a href=\"([^\"]*)\">");
    std::vector<std::string> links;
    for (std::sregex_iterator it(menu.begin(), menu.end(), link), end; it != end; ++it)
        links.push_back((*it)[1].str());
    const std::vector<std::string> all = {
        "/QumoConfig/log", "/QumoConfig/LoggingOptions", "/QumoConfig/AddUserPage",
        "/QumoConfig/ModifyUserPageList", "/QumoConfig/ChangePasswordPage",
        "/QumoConfig/ChangeLocalDirectorySettingsPage", "/QumoConfig/DeleteUserPage", "/QumoConfig/ListUsers",
        "/QumoConfig/SecurityLog", "/QumoConfig/IPFilteringPage", "/QumoConfig/LocalIPFilteringPage",
        "/QumoConfig/manageCertificates", "/QumoConfig/LDAPConfigPage", "/QumoConfig/OSLoginConfigPage",
        "/QumoConfig/DynamicSettings", "/QumoConfig/Logout"};
    EXPECT_EQ(all, links) << menu;
    Page p = b.get("/QumoConfig/OSLoginConfigPage");
    EXPECT_EQ("<html><head><title>OSLogin Configuration</title></head><body><font size=\"3\"><b>OSLogin "
              "Configuration:</b></font><br /><br /><a href=/QumoConfig/AddOSLoginRoleMappingPage>Add Role "
              "Mapping</a><br /><a href=/QumoConfig/UpdateOSLoginRoleMappingPage>Update Role Mapping</a><br /><a "
              "href=/QumoConfig/DeleteOSLoginRoleMappingPage>Delete Role Mapping</a><br /><a "
              "href=/QumoConfig/ListOSLoginRoleMappingPage>List User's Role Mapping</a><br /><br /><br /><a "
              "href=/QumoConfig/Main>Back To Main Menu</a><br /><br /><hr></body></html>",
              p.body);
    auto page = [&](const std::string& verb, const std::string& lower, bool role, const std::string& message) {
        return "<html><head><title>OSLogin " + verb + " Role Mapping</title></head><body><font size=\"3\"><b>OSLogin " +
               verb + " Role Mapping:</b></font><br /><br /><form method=\"POST\" "
               "action=\"/QumoConfig/" + verb + "OSLoginRoleMapping\">" + b.hidden() + "You can " + lower +
               " a mapping between an OS user/group and an QUMO role (for \"domain users\", please use the "
               "following format: <i>domain\\userorgroupname</i>). <br /><br /><br /><table border=\"1\"><tr><th>"
               "OSLogin type</th><th>OSLogin value</th>" + (role ? "<th>QUMO Role</th>" : "") +
               "<th>OSLogin Authority</th></tr><tr><td>" + TypeSelect +
               "</td><td><input type=\"text\" name=\"Value\" value=\"\"></td>" +
               (role ? "<td>" + roleOptions() + "</td>" : "") +
               "<td><input type=\"text\" name=\"Authority\" value=\"OSLogin\" readonly></td></tr></table><input "
               "type=\"submit\" value=\"" + verb + " Role Map\"></form>" + message +
               "<br /><a href=/QumoConfig/OSLoginConfigPage>Back to QUMO OSLogin Config Page</a><br /><hr>"
               "</body></html>";
    };
    EXPECT_EQ(page("Add", "add", true, ""), b.get("/QumoConfig/AddOSLoginRoleMappingPage").body);
    EXPECT_EQ(page("List", "list", false, ""), b.get("/QumoConfig/ListOSLoginRoleMappingPage").body);

    EXPECT_EQ(NoRole, myRoles("OSLogin/olga:Olga-pass-1"));
    p = b.submit("/QumoConfig/AddOSLoginRoleMapping", {{"Type", "0"}, {"Value", "staff"}, {"Role", "manager"}});
    EXPECT_EQ(page("Add", "add", true, infoBlock("Role mapping \"manager\" has been successfully added to account.")),
              p.body);
    EXPECT_EQ(rolesAnswer("manager"), myRoles("OSLogin/olga:Olga-pass-1"));
    p = b.submit("/QumoConfig/ListOSLoginRoleMapping", {{"Type", "0"}, {"Value", "staff"}});
    EXPECT_EQ(page("List", "list", false,
                   infoBlock("<font size=\"3\"><b>Roles List for account:</b></font><table border=\"1\"><tr><td>"
                             "manager</td></tr></table>")),
              p.body);
    p = b.submit("/QumoConfig/AddOSLoginRoleMapping", {{"Type", "0"}, {"Value", "staff"}, {"Role", "monitor"}});
    EXPECT_TRUE(servertest::contains(p.body, "<b>Error: Error mapping role \"monitor\" to account \"staff\":  </b></font><br "
                                             "/><br />Reason: "))
        << p.body;

    const struct {
        const char* call;
        const char* body;
        int status;
        std::string answer;
    } calls[] = {
        {"listOSLoginRoleMapping", "Type=Group&Value=staff", 200, "manager\n"},
        {"listOSLoginRoleMapping", "Type=users&Value=staff", 400,
         "Error: QUMO listing roles associated to account: \n\nReason: Invalid Value for OSLogin Type\n"},
        {"addOSLoginRoleMapping", "Type=User&Value=carl", 400,
         missing("addOSLoginRoleMapping", "Type, Value, Role", "Role")},
        {"addOSLoginRoleMapping", "Type=USER&Value=carl&Role=Monitor", 200,
         "Role mapping \"monitor\" has been successfully added to account."},
        {"listOSLoginRoleMapping", "Type=user&Value=carl", 200, "monitor\n"},
        {"updateOSLoginRoleMapping", "Type=user&Value=carl&Role=manager", 200,
         "Role mapping \"manager\" has been successfully updated to account."},
        {"listOSLoginRoleMapping", "Type=user&Value=carl", 200, "manager\n"},
    };
    for (const auto& c : calls) {
        const Page m = manage(c.call, c.body);
        EXPECT_EQ(c.status, m.status) << c.call << " " << c.body;
        EXPECT_EQ(c.answer, m.body) << c.call << " " << c.body;
    }
    EXPECT_EQ(rolesAnswer("manager"), myRoles("OSLogin/carl:Carl-pass-1"));
    Page m = manage("deleteOSLoginRoleMapping", "Type=user&Value=carl&Role=manager");
    EXPECT_EQ("Role mapping \"manager\" has been successfully deleted to account.", m.body);

    p = b.submit("/QumoConfig/DeleteOSLoginRoleMapping", {{"Type", "0"}, {"Value", "staff"}, {"Role", "manager"}});
    EXPECT_EQ(page("Delete", "delete", true,
                   infoBlock("Role mapping \"manager\" has been successfully deleted to account.")),
              p.body);
    EXPECT_EQ(NoRole, myRoles("OSLogin/olga:Olga-pass-1"));
    m = manage("listOSLoginRoleMapping", "Type=group&Value=staff");
    EXPECT_EQ(200, m.status);
    EXPECT_EQ("", m.body);
}

// GSS mappings: the menu and form pages, one role at a time through the
// role set, the checks of the management calls, and changes of one set
// from several requests at once losing none.
TEST_F(QumoConfigSecurityEndToEnd, GSSMappingsChangeOneRoleOfTheSet)
{
    Client b(world->admin());
    ASSERT_EQ(32u, b.login("admin", adminPassword(world->conf)).size());
    Page p = b.get("/QumoConfig/GSSConfigPage");
    EXPECT_EQ("<html><head><title>Windows Authentication Protocol Configuration</title></head><body><font "
              "size=\"3\"><b>Windows Authentication Protocol Configuration:</b></font><br /><br /><a "
              "href=/QumoConfig/AddGSSRoleMappingPage>Add Role Mapping</a><br /><a "
              "href=/QumoConfig/DeleteGSSRoleMappingPage>Delete Role Mapping</a><br /><a "
              "href=/QumoConfig/ListGSSRoleMappingPage>List Role Mapping</a><br /><br /><br /><a "
              "href=/QumoConfig/Main>Back To Main Menu</a><br /><br /><hr></body></html>",
              p.body);
    auto page = [&](const std::string& verb, const std::string& introduction, bool role, const std::string& backText,
                    const std::string& message) {
        return "<html><head><title>Windows Authentication Protocol " + verb +
               " Role Mapping</title></head><body><font size=\"3\"><b>Windows Authentication Protocol " + verb +
               " Role Mapping:</b></font><br /><br /><form method=\"POST\" "
               "action=\"/QumoConfig/" + verb + "GSSRoleMapping\">" + b.hidden() + introduction +
               "<br /><br /><br /><table border=\"1\"><tr><th>User / Group</th><th>Name</th>" +
               (role ? "<th>QUMO Role</th>" : "") + "</tr><tr><td>" + TypeSelect +
               "</td><td><input type=\"text\" name=\"Value\" value=\"\"></td>" +
               (role ? "<td>" + roleOptions() + "</td>" : "") + "</tr></table><input type=\"submit\" value=\"" +
               verb + " Role Map\"></form>" + message + "<br /><a href=/QumoConfig/GSSConfigPage>" + backText +
               "</a><br /><hr></body></html>";
    };
    const std::string format = "(use user/group fully qualified names of following format: <i>domain\\username</i> "
                               "or <i>domain\\groupname</i> where <i>domain</i> must be present). ";
    const std::string addIntro = "You can map user/group to an QUMO role " + format;
    const std::string deleteIntro = "You can delete a mapping between an OS user/group and an QUMO role " + format;
    const std::string listIntro = "You can list a mapping between an OS user/group and an QUMO role " + format;
    const std::string addBack = "Back to QUMO Windows Authentication Page Config Page";
    const std::string otherBack = "Back to QUMO Windows Authentication Protocol Config Page";
    EXPECT_EQ(page("Add", addIntro, true, addBack, ""), b.get("/QumoConfig/AddGSSRoleMappingPage").body);
    EXPECT_EQ(page("Update", "You can update a mapping between a user/group and an QUMO role " + format, true,
                   otherBack, ""),
              b.get("/QumoConfig/UpdateGSSRoleMappingPage").body);
    EXPECT_EQ(page("List", listIntro, false, otherBack, ""), b.get("/QumoConfig/ListGSSRoleMappingPage").body);

    const std::string carol = "Type=User&Value=" + enc("CORP\\carol");
    const struct {
        const char* call;
        std::string body;
        int status;
        std::string answer;
    } calls[] = {
        {"listGSSRoleMapping", carol, 200, ""},
        {"addGSSRoleMapping", carol + "&Role=Monitor", 200,
         "Role mapping \"monitor\" has been successfully added to account."},
        {"addGSSRoleMapping", carol + "&Role=monitor", 400,
         "Error: Error mapping role \"monitor\" to account \"CORP\\carol\": \n\nReason: Role \"monitor\" already "
         "associated to "
         "account.\n"},
        {"addGSSRoleMapping", carol + "&Role=nosuchrole", 400,
         "Error: Error mapping role \"nosuchrole\" to account \"CORP\\carol\": \n\nReason: Cannot find "
         "\"nosuchrole\" role.\n"},
        {"addGSSRoleMapping", "Type=users&Value=x&Role=monitor", 400,
         "Error: Error mapping role \"monitor\" to account \"x\": \n\nReason: Invalid Value for field \"Type\"\n"},
        {"deleteGSSRoleMapping", carol + "&Role=manager", 400,
         "Error: Error mapping role \"manager\" to account \"CORP\\carol\": \n\nReason: Role \"manager\" is not "
         "associated to "
         "account.\n"},
        {"updateGSSRoleMapping", carol + "&Role=manager", 404,
         "There is no management call /management/updateGSSRoleMapping. GET /management lists the calls this account "
         "may make.\n"},
        {"addGSSRoleMapping", carol, 400, missing("addGSSRoleMapping", "Type, Value, Role", "Role")},
    };
    for (const auto& c : calls) {
        const Page m = manage(c.call, c.body);
        EXPECT_EQ(c.status, m.status) << c.call << " " << c.body;
        EXPECT_EQ(c.answer, m.body) << c.call << " " << c.body;
    }

    // On the forms: a role already there (in other letter case) is not
    // written again and still reported added.
    p = b.submit("/QumoConfig/AddGSSRoleMapping", {{"Type", "1"}, {"Value", "CORP\\carol"}, {"Role", "administrator"}});
    EXPECT_EQ(page("Add", addIntro, true, addBack,
                   infoBlock("Role mapping \"administrator\" has been successfully added to account.")),
              p.body);
    p = b.submit("/QumoConfig/AddGSSRoleMapping", {{"Type", "7"}, {"Value", "CORP\\carol"}, {"Role", "MONITOR"}});
    EXPECT_TRUE(servertest::contains(p.body, infoBlock("Role mapping \"MONITOR\" has been successfully added to account.")));
    EXPECT_EQ("administrator\nmonitor\n", manage("listGSSRoleMapping", carol).body);
    p = b.submit("/QumoConfig/ListGSSRoleMapping", {{"Type", "1"}, {"Value", "CORP\\carol"}});
    EXPECT_EQ(page("List", listIntro, false, otherBack,
                   infoBlock("<font size=\"3\"><b>Roles List for account: </b></font><table border=\"1\"><tr><td>"
                             "administrator</td></tr><tr><td>monitor</td></tr></table>")),
              p.body);
    p = b.submit("/QumoConfig/DeleteGSSRoleMapping", {{"Type", "1"}, {"Value", "CORP\\carol"}, {"Role", "monitor"}});
    EXPECT_EQ(page("Delete", deleteIntro, true, otherBack,
                   infoBlock("Role mapping \"monitor\" has been successfully deleted to account.")),
              p.body);
    EXPECT_EQ("Role mapping \"administrator\" has been successfully deleted to account.",
              manage("deleteGSSRoleMapping", carol + "&Role=administrator").body);
    EXPECT_EQ("", manage("listGSSRoleMapping", carol).body);

    // A group, without a type on the form.
    p = b.submit("/QumoConfig/AddGSSRoleMapping", {{"Value", "CORP\\admins"}, {"Role", "manager"}});
    EXPECT_EQ("manager\n", manage("listGSSRoleMapping", "Type=Group&Value=" + enc("CORP\\admins")).body);
    p = b.submit("/QumoConfig/DeleteGSSRoleMapping", {{"Type", "0"}, {"Value", "CORP\\admins"}, {"Role", "manager"}});
    EXPECT_EQ("", manage("listGSSRoleMapping", "Type=group&Value=" + enc("CORP\\admins")).body);

    // Four roles of one user added at once: none is lost.
    const std::string roles = manage("listQumoRoles", "").body;
    std::vector<std::string> names;
    for (size_t at = 0; at < roles.size();) {
        const size_t end = roles.find('\n', at);
        names.push_back(roles.substr(at, end - at));
        at = end + 1;
    }
    std::string all = "";
    std::string each;
    for (const std::string& role : names) {
        each += "curl -s -k -o /dev/null --max-time 60 -u " + servertest::quoted(world->admin()) + " --data-binary " +
                servertest::quoted("Type=user&Value=CORP%5Cdan&Role=" + role) + " https://127.0.0.1:" +
                std::to_string(world->httpsPort) + "/management/addGSSRoleMapping & ";
        all += role + "\n";
    }
    servertest::run("(" + each + "wait)");
    std::vector<std::string> sorted = names;
    std::sort(sorted.begin(), sorted.end());
    std::string listed;
    for (const std::string& role : sorted)
        listed += role + "\n";
    EXPECT_EQ(listed, manage("listGSSRoleMapping", "Type=user&Value=" + enc("CORP\\dan")).body);
}

}  // namespace
