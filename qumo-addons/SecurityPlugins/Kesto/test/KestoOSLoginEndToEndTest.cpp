// The real server with the Kesto plug-in and operating-system logins, whose
// PAM and user and group lookups are those of pam_wrapper (its pam_matrix
// module, a service file and a password file this test writes) and
// nss_wrapper (passwd and group files this test writes), preloaded into
// the server: OS-login role mappings through the test provider, sign-in
// as "OSLogin/<user>" with the roles of the user's groups and its own, the
// OS-login calls without the PAM service, and a "Negotiate" request
// refused with a bare challenge.
#include <unistd.h>

#include <cstdlib>
#include <memory>

#include "KestoEndToEndSupport.h"
#include "QumoServerEnd.h"

namespace {

using namespace kestoe2e;

// The whole wbemcli answer of a call that failed with that CIM status.
std::string failed(const std::string& message, int status = 1)
{
    const char* text = status == 6 ? "CIM_ERR_NOT_FOUND: The requested object cannot be found."
                                   : "CIM_ERR_FAILED: A general error occurred that is not covered by a more "
                                     "specific error code.";
    return "*\n* wbemcli: Cim: (" + std::to_string(status) + ") " + text + " (" + message + ")\n*\n";
}

const char PamModule[] = "/usr/lib/x86_64-linux-gnu/pam_wrapper/pam_matrix.so";
const char PamWrapper[] = "/usr/lib/x86_64-linux-gnu/libpam_wrapper.so";
const char NssWrapper[] = "/usr/lib/x86_64-linux-gnu/libnss_wrapper.so";

class KestoOSLoginEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (::access(PamModule, R_OK) != 0 || ::access(PamWrapper, R_OK) != 0 || ::access(NssWrapper, R_OK) != 0)
            GTEST_SKIP() << "libpam-wrapper and libnss-wrapper (scripts/install-deps) are not installed";
        _run = _scratch.path() + "/run";
        _httpPort = servertest::freePort();
        int status = -1;
        _conf = makeRun(_run, _httpPort, servertest::freePort(), &status);
        ASSERT_EQ(0, status) << _conf;
        installTestProvider(_run);
        addSettings(_conf + "/Security_settings.xml",
                    "<QumoSetting Name=\"HTTPChallengeMechanism\" Type=\"string\" Value=\"Basic,WindowsAuth\"/>\n");
        // The WS-Trust service beside the CIM-XML adapter.
        servertest::writeFile(_conf + "/FrontEndPluginManager_settings.xml",
                              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<QumoSettings>\n"
                              "  <QumoSetting Name=\"PluginDir\" Type=\"string\" Value=\"" +
                                  servertest::buildDir() + "/lib\"/>\n"
                                  "  <QumoSetting Name=\"PluginList\" Type=\"string\" "
                                  "Value=\"cimxml_adapter,wstrust_adapter\"/>\n</QumoSettings>\n");

        const std::string id = _scratch.path() + "/identities";
        servertest::run("mkdir -p " + quoted(id + "/pam") + " " + quoted(id + "/nopam"));
        servertest::writeFile(id + "/passwd",
                              "olga:x:1001:1001:Olga:/nonexistent:/bin/false\n"
                              "bob:x:1002:1002:Bob:/nonexistent:/bin/false\n"
                              "carl:x:1003:1003:Carl:/nonexistent:/bin/false\n");
        servertest::writeFile(id + "/group",
                              "olga:x:1001:\nbob:x:1002:\ncarl:x:1003:\nstaff:x:2001:olga,carl\n");
        servertest::writeFile(id + "/passdb", "olga:Olga-pass-1:qumo\nbob:Bob-pass-1:qumo\ncarl:Carl-pass-1:qumo\n");
        const std::string stack = std::string(PamModule) + " passdb=" + id + "/passdb\n";
        servertest::writeFile(id + "/pam/qumo", "auth required " + stack + "account required " + stack);
        _identities = id;
    }

    // The server with the wrappers; the PAM service files in pamDir.
    std::unique_ptr<Server> startServer(const std::string& pamDir)
    {
        const char* asan = std::getenv("ASAN_OPTIONS");
        std::vector<std::pair<std::string, std::string>> env = {
            {"LD_PRELOAD", std::string(PamWrapper) + ":" + NssWrapper},
            {"PAM_WRAPPER", "1"},
            {"PAM_WRAPPER_SERVICE_DIR", pamDir},
            {"PAM_WRAPPER_DISABLE_DEEPBIND", "1"},
            // The name the packaged pam_wrapper 1.1 reads for the same.
            {"UID_WRAPPER_DISABLE_DEEPBIND", "1"},
            {"NSS_WRAPPER_PASSWD", _identities + "/passwd"},
            {"NSS_WRAPPER_GROUP", _identities + "/group"},
            {"NSS_WRAPPER_DISABLE_DEEPBIND", "1"},
            // The wrappers come before the sanitizer's runtime.
            {"ASAN_OPTIONS", std::string(asan != nullptr ? asan : "") + (asan != nullptr && *asan ? ":" : "") +
                                 "verify_asan_link_order=0"},
            qumo_test::threadSanitizerOffUnderTheWrappers(),
        };
        std::unique_ptr<Server> server(new Server(_conf, _run, env));
        EXPECT_TRUE(ready(*server)) << server->output() << serverLog(_run);
        return server;
    }

    std::string url(const std::string& credentials, const std::string& path) const
    {
        return "http://" + credentials + "127.0.0.1:" + std::to_string(_httpPort) + path;
    }
    // A method of KTU_Mappings called as the administrator (or as who);
    // the answer without the object path in front.
    std::string call(const std::string& method, const std::string& who = "")
    {
        const std::string path = "/root/kestotest:KTU_Mappings.Id=\"mappings\"";
        const std::string credentials = who.empty() ? "admin:" + adminPassword(_conf) + "@" : who;
        std::string answer = servertest::run("timeout 30 wbemcli cm " + quoted(url(credentials, path)) + " " +
                                             quoted(method) + " 2>&1");
        const std::string prefix = "127.0.0.1:" + std::to_string(_httpPort) + path + " ";
        if (answer.compare(0, prefix.size(), prefix) == 0)
            answer = answer.substr(prefix.size());
        return answer;
    }
    // A CIM-XML request signed in as user, the whole answer's status line
    // and its CIM error or instance names.
    std::string enumerate(const std::string& user, const std::string& password)
    {
        const std::string body =
            "<?xml version=\"1.0\" encoding=\"utf-8\"?><CIM CIMVERSION=\"2.0\" DTDVERSION=\"2.0\"><MESSAGE ID=\"1\" "
            "PROTOCOLVERSION=\"1.0\"><SIMPLEREQ><IMETHODCALL NAME=\"EnumerateInstanceNames\"><LOCALNAMESPACEPATH>"
            "<NAMESPACE NAME=\"root\"/><NAMESPACE NAME=\"kestotest\"/></LOCALNAMESPACEPATH><IPARAMVALUE "
            "NAME=\"ClassName\"><CLASSNAME NAME=\"KTU_Admin\"/></IPARAMVALUE></IMETHODCALL></SIMPLEREQ></MESSAGE>"
            "</CIM>";
        const std::string file = _scratch.path() + "/request.xml";
        servertest::writeFile(file, body);
        const std::string reply = servertest::run(
            "curl -s --max-time 30 -o " + quoted(_scratch.path() + "/reply.xml") +
            " -w '%{http_code}' -u " + quoted(user + ":" + password) +
            " -H 'Content-Type: application/xml; charset=utf-8' -H 'CIMOperation: MethodCall' -H "
            "'CIMMethod: EnumerateInstanceNames' -H 'CIMObject: root%2Fkestotest' --data-binary @" +
            quoted(file) + " " + quoted(url("", "/cimom")));
        const std::string xml = wxn_test::readFile(_scratch.path() + "/reply.xml");
        if (reply != "200")
            return reply;
        if (contains(xml, "<ERROR CODE=\"2\""))
            return "200 access denied";
        if (contains(xml, "<INSTANCENAME CLASSNAME=\"KTU_Admin\">\n<KEYBINDING NAME=\"Id\"><KEYVALUE VALUETYPE=\"string\" "
                          "TYPE=\"string\">users</KEYVALUE></KEYBINDING>\n</INSTANCENAME>\n</IRETURNVALUE>"))
            return "200 users";
        return "200 " + xml;
    }

    wxn_test::ScratchDir _scratch;
    std::string _run, _conf, _identities;
    int _httpPort = 0;
};

TEST_F(KestoOSLoginEndToEnd, MappedGroupsAndUsersSignInWithTheirRoles)
{
    std::unique_ptr<Server> server = startServer(_identities + "/pam");
    ASSERT_TRUE(server->running());

    EXPECT_EQ("OSLoginAuthority: OSLogin\n", call("OSLoginAuthority")) << server->output();
    // Signed in, but no role yet.
    EXPECT_EQ("200 access denied", enumerate("OSLogin/olga", "Olga-pass-1"));

    const struct {
        const char* method;
        std::string answer;
    } steps[] = {
        {"AddOSLogin.Name=staff,Type=0,Role=manager", "AddOSLogin: \n"},
        {"AddOSLogin.Name=staff,Type=0,Role=monitor",
         failed("Add OSLogin Role Mapping failed: Role \"manager\" already associated to account "
                "staff@OSLogin:OSLogin")},
        {"AddOSLogin.Name=carl,Type=1,Role=Monitor",
         failed("Add OSLogin Role Mapping failed: Cannot find \"Monitor\" role.")},
        {"AddOSLogin.Name=carl,Type=2,Role=monitor", failed("Invalid account type: 2")},
        {"OSLoginRoles.Name=staff,Type=0", "OSLoginRoles: manager\n"},
        {"AddOSLogin.Name=bob,Type=1,Role=monitor", "AddOSLogin: \n"},
        {"UpdateOSLogin.Name=bob,Type=1,Role=monitor",
         failed("Update OSLogin Role Mapping failed: Role \"monitor\" already associated to account "
                "bob@OSLogin:OSLogin")},
        {"UpdateOSLogin.Name=carl,Type=1,Role=monitor",
         failed("Update OSLogin Role Mapping failed: No roles exist for user carl@OSLogin:OSLogin", 6)},
        {"DeleteOSLogin.Name=carl,Type=1,Role=monitor",
         failed("Delete OSLogin Role Mapping failed: Role \"monitor\" is not associated to account "
                "carl@OSLogin:OSLogin",
                6)},
        {"OSLoginRoles.Name=bob,Type=1", "OSLoginRoles: monitor\n"},
    };
    for (const auto& step : steps)
        EXPECT_EQ(step.answer, call(step.method)) << step.method << "\n" << serverLog(_run);

    // olga and carl through their group, bob through his own mapping.
    EXPECT_EQ("200 users", enumerate("OSLogin/olga", "Olga-pass-1"));
    EXPECT_EQ("200 users", enumerate("oslogin/carl", "Carl-pass-1"));
    EXPECT_EQ("200 users", enumerate("OSLogin/bob", "Bob-pass-1"));
    // The token service's roles of an OS-login caller: its groups', then its
    // own.
    EXPECT_EQ("AddOSLogin: \n", call("AddOSLogin.Name=carl,Type=1,Role=monitor"));
    EXPECT_EQ("CallerRoles: manager,monitor\n", call("CallerRoles", "OSLogin/carl:Carl-pass-1@"));
    EXPECT_EQ("CallerRoles: manager\n", call("CallerRoles", "OSLogin/olga:Olga-pass-1@"));
    EXPECT_EQ("CallerRoles: monitor\n", call("CallerRoles", "OSLogin/bob:Bob-pass-1@"));
    EXPECT_EQ("401", enumerate("OSLogin/olga", "Olga-pass-2"));
    EXPECT_EQ("401", enumerate("OSLogin/olga", ""));
    EXPECT_EQ("401", enumerate("OSLogin/nobody", "Olga-pass-1"));
    // A domain is no machine the authority serves.
    EXPECT_EQ("401", enumerate("OSLogin/HOST\\olga", "Olga-pass-1"));
    // The local directory's users are not the machine's.
    EXPECT_EQ("401", enumerate("olga", "Olga-pass-1"));

    // The group's mapping moves and goes; olga loses her access with it.
    EXPECT_EQ("UpdateOSLogin: \n", call("UpdateOSLogin.Name=staff,Type=0,Role=monitor"));
    EXPECT_EQ("OSLoginRoles: monitor\n", call("OSLoginRoles.Name=staff,Type=0"));
    EXPECT_EQ("DeleteOSLogin: \n", call("DeleteOSLogin.Name=staff,Type=0,Role=monitor"));
    EXPECT_EQ("OSLoginRoles: \n", call("OSLoginRoles.Name=staff,Type=0"));
    EXPECT_EQ("200 access denied", enumerate("OSLogin/olga", "Olga-pass-1"));
    EXPECT_FALSE(contains(serverLog(_run), "Olga-pass-1"));
}

// A WS-Trust client of the machine: two authorities, so the first round
// also asks which; the token names the OS-login user with its group's role.
TEST_F(KestoOSLoginEndToEnd, WSTrustSignInChoosesTheOSLoginAuthority)
{
    std::unique_ptr<Server> server = startServer(_identities + "/pam");
    ASSERT_TRUE(server->running());
    EXPECT_EQ("AddOSLogin: \n", call("AddOSLogin.Name=staff,Type=0,Role=manager"));
    const std::string wst = "http://docs.oasis-open.org/ws-sx/ws-trust/200512";
    auto post = [&](const std::string& body) {
        const std::string file = _scratch.path() + "/trust.xml";
        servertest::writeFile(
            file, "<s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\" "
                  "xmlns:a=\"http://www.w3.org/2005/08/addressing\"><s:Header><a:Action>" +
                      wst + "/RST/Issue</a:Action><a:MessageID>urn:uuid:os</a:MessageID></s:Header><s:Body>" + body +
                      "</s:Body></s:Envelope>");
        // The request itself is the administrator's; the token is olga's.
        return servertest::run("curl -s --max-time 30 -u " + quoted("admin:" + adminPassword(_conf)) +
                               " -H 'Content-Type: application/soap+xml;charset=utf-8' --data-binary @" +
                               quoted(file) + " " + quoted(url("", "/wstrust")));
    };
    auto answer = [&](const std::string& refId, const std::string& responses) {
        return post("<t:RequestSecurityTokenResponse xmlns:t=\"" + wst +
                    "\" xmlns:i=\"http://docs.oasis-open.org/ws-sx/ws-trust/200802\"><i:InteractiveChallengeResponse>" +
                    responses + "<i:ContextData RefId=\"" + refId +
                    "\"/></i:InteractiveChallengeResponse></t:RequestSecurityTokenResponse>");
    };
    const std::string issued = post("<t:RequestSecurityToken xmlns:t=\"" + wst +
                                    "\"><t:TokenType>http://docs.oasis-open.org/wss/"
                                    "oasis-wss-saml-token-profile-1.1#SAMLV2.0</t:TokenType><t:RequestType>" +
                                    wst + "/Issue</t:RequestType></t:RequestSecurityToken>");
    const size_t at = issued.find("ContextData RefId=\"");
    ASSERT_NE(std::string::npos, at) << issued << serverLog(_run);
    const std::string refId = issued.substr(at + 19, issued.find('"', at + 19) - at - 19);
    EXPECT_NE(std::string::npos, issued.find("RefId=\"UserNameCredential\"")) << issued;
    EXPECT_NE(std::string::npos, issued.find("<wst14:Choice RefId=\"AuthorityCredential#Choice-1\" "
                                             "Label=\"OSLogin\"/>"))
        << issued;
    const std::string round = answer(refId, "<i:TextChallengeResponse RefId=\"UserNameCredential\">olga"
                                            "</i:TextChallengeResponse><i:ChoiceChallengeResponse "
                                            "RefId=\"AuthorityCredential\"><i:ChoiceSelected "
                                            "RefId=\"AuthorityCredential#Choice-1\"/></i:ChoiceChallengeResponse>");
    EXPECT_NE(std::string::npos, round.find("RefId=\"PasswordCredential\"")) << round;
    const std::string token =
        answer(refId, "<i:TextChallengeResponse RefId=\"PasswordCredential\">Olga-pass-1</i:TextChallengeResponse>");
    EXPECT_NE(std::string::npos, token.find("<saml:NameID>olga</saml:NameID>")) << token;
    EXPECT_NE(std::string::npos,
              token.find("<saml:Attribute Name=\"AuthorityType\"><saml:AttributeValue>OSLogin</saml:AttributeValue>"))
        << token;
    EXPECT_NE(std::string::npos,
              token.find("<saml:Attribute Name=\"Role\"><saml:AttributeValue>manager</saml:AttributeValue>"
                         "</saml:Attribute>"))
        << token;
}

TEST_F(KestoOSLoginEndToEnd, WithoutThePamServiceThereIsNoOSLoginAuthority)
{
    std::unique_ptr<Server> server = startServer(_identities + "/nopam");
    ASSERT_TRUE(server->running());
    const std::string missing =
        failed("No OS-login authority is configured: the machine's accounts sign in through the PAM service that the "
               "setting KestoOSLoginPAMService names (\"qumo\" when it is not set), and that service is not installed "
               "(no file of its name in /etc/pam.d).");
    for (const char* method : {"OSLoginAuthority", "AddOSLogin.Name=staff,Type=0,Role=manager",
                               "UpdateOSLogin.Name=staff,Type=0,Role=manager",
                               "DeleteOSLogin.Name=staff,Type=0,Role=manager", "OSLoginRoles.Name=staff,Type=0"})
        EXPECT_EQ(missing, call(method)) << method;
    EXPECT_EQ("401", enumerate("OSLogin/olga", "Olga-pass-1"));
    // A domain names its authority without asking the toolkit.
    EXPECT_EQ("AddOSLogin: \n", call("AddOSLogin.Name=HOST\\\\staff,Type=0,Role=manager"));
}

TEST_F(KestoOSLoginEndToEnd, NegotiateIsRefusedWithABareChallenge)
{
    std::unique_ptr<Server> server = startServer(_identities + "/pam");
    ASSERT_TRUE(server->running());
    const size_t mark = serverLog(_run).size();
    const std::string headers = servertest::run(
        "curl -s --max-time 30 -o /dev/null -D - -H 'Authorization: Negotiate YWJjZGVm' -H 'Content-Type: "
        "application/xml' -H 'CIMOperation: MethodCall' --data-binary '<CIM/>' " +
        quoted(url("", "/cimom")) + " | tr -d '\\r'");
    // The refusal's own bare challenge; beside it the server offers its
    // configured schemes again (Basic, and Negotiate without a token).
    std::vector<std::string> negotiate, others;
    size_t at = 0;
    while ((at = headers.find("\nWWW-Authenticate:", at)) != std::string::npos) {
        const size_t end = headers.find('\n', at + 1);
        std::string value = headers.substr(at + 19, end - at - 19);
        while (!value.empty() && value.back() == ' ')
            value.pop_back();
        (value.compare(0, 9, "Negotiate") == 0 ? negotiate : others).push_back(value);
        at = end;
    }
    EXPECT_EQ((std::vector<std::string>{"Negotiate", "Negotiate"}), negotiate) << headers;
    ASSERT_EQ(1u, others.size()) << headers;
    EXPECT_EQ(0u, others[0].find("Basic realm=\"")) << headers;
    EXPECT_EQ(0u, headers.find("HTTP/1.1 401 Authorization Required\nWWW-Authenticate: Negotiate\n")) << headers;
    const std::string added = serverLog(_run).substr(mark);
    EXPECT_FALSE(contains(added, "Exception")) << added;
    EXPECT_FALSE(contains(added, "exception")) << added;
}

}  // namespace
