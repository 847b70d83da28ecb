// The real program qumo with the WS-Trust plug-in and the tests' own
// security manager: curl runs Issue and both challenge rounds over HTTP
// with an account; the SAML assertion, signed beforehand with xmlsec1 and
// a key made for the run, comes out of RequestedSecurityToken untouched and
// verifies; Validate answers valid for it and invalid for a tampered copy;
// a wrong choice, a replayed exchange, an unknown RefId, a session past
// WSTrustSessionTimeout and stale timestamps get their faults. With the
// legacy security manager, Issue gets "Request failed for unknow reason";
// with the Kesto security manager its own sign-in and token run the same
// road.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <functional>
#include <string>

#include "QumoServerTestSupport.h"
#include "SlapdFixture.h"

namespace {

using servertest::quoted;

const std::string SOAP12 = "http://www.w3.org/2003/05/soap-envelope";
const std::string WST = "http://docs.oasis-open.org/ws-sx/ws-trust/200512";
const std::string WST14 = "http://docs.oasis-open.org/ws-sx/ws-trust/200802";
const std::string SAML2 = "http://docs.oasis-open.org/wss/oasis-wss-saml-token-profile-1.1#SAMLV2.0";
const std::string SAML_ID = " --id-attr:ID urn:oasis:names:tc:SAML:2.0:assertion:Assertion ";

// The WSTrustSessionTimeout (s) of the servers: long beside the rounds of
// an exchange, whose password checks take seconds under the sanitizers on
// a busy machine.
const unsigned SESSION_SECONDS = 120;
// That of the server whose test waits a session out: still several times
// what its rounds take there.
const unsigned SHORT_SESSION_SECONDS = 8;

// A server with the WS-Trust plug-in on a loop-back HTTP port.
class TrustServer {
public:
    // prepare, when given, adds to the configuration before the start.
    TrustServer(const char* securityPlugin, bool authentication, const std::string& assertionFile = "",
                const char* adapters = "wstrust_adapter", const std::string& moreSecurity = "",
                const std::function<void(const std::string& dir, const std::string& conf)>& prepare = nullptr,
                unsigned sessionSeconds = SESSION_SECONDS)
    {
        port = servertest::freePort();
        const std::string& dir = _scratch.path();
        servertest::Options options;
        options.authentication = authentication;
        _conf = servertest::writeServerConfig(dir, port, options);
        const std::string lib = servertest::buildDir() + "/lib";
        const char* on = authentication ? "true" : "false";
        cimomtest::writeSettings(
            _conf, "Security",
            cimomtest::setting("PluginName", "string", securityPlugin) +
                cimomtest::setting("SecurityLogDirectory", "string", "logs") +
                cimomtest::setting("EncryptedRoleFiles", "boolean", "false") +
                cimomtest::setting("NonCIMRequest_AuthenticationEnabled", "boolean", on) +
                cimomtest::setting("CIMRequest_AuthenticationEnabled", "boolean", on) +
                cimomtest::setting("CertificatesDirectory", "string", "certs") +
                cimomtest::setting("SSLCertFile", "string", "server.crt") +
                cimomtest::setting("SSLKeyFile", "string", "server.key") +
                cimomtest::setting("GenerateCertificate", "boolean", "true") +
                cimomtest::setting("WSTrustSessionTimeout", "uint32", std::to_string(sessionSeconds)) +
                moreSecurity);
        cimomtest::writeSettings(_conf, "FrontEndPluginManager",
                                 cimomtest::setting("PluginDir", "string", lib) +
                                     cimomtest::setting("PluginList", "string", adapters));
        if (prepare)
            prepare(dir, _conf);
        std::vector<std::pair<std::string, std::string>> env;
        if (!assertionFile.empty())
            env.push_back({"WSTRUST_TEST_ASSERTION", assertionFile});
        _server.reset(new servertest::Server(_conf, dir, env));
        started = servertest::startedUp(*_server, dir);
    }
    ~TrustServer()
    {
        if (_server)
            _server->terminate();
    }
    std::string dir() const { return _scratch.path(); }
    std::string diagnostics() const { return _server->output() + servertest::serverLog(dir()); }

    // The reply body to a SOAP request, sent with curl as user (alice).
    // The reply's body; its HTTP status in *status when asked.
    std::string post(const std::string& body, int* status = nullptr) const
    {
        const std::string file = dir() + "/request.xml";
        cimomtest::writeFile(file, body);
        std::string reply =
            servertest::run("curl -s --max-time 30 -u " + quoted(user) +
                            " -H 'Content-Type: application/soap+xml;charset=utf-8' "
                            "-w '\\n%{http_code}' --data-binary @" +
                            quoted(file) + " http://127.0.0.1:" + std::to_string(port) + "/wstrust");
        const size_t end = reply.rfind('\n');
        if (status != nullptr)
            *status = end == std::string::npos ? -1 : atoi(reply.c_str() + end + 1);
        return end == std::string::npos ? reply : reply.substr(0, end);
    }

    int port = 0;
    bool started = false;
    std::string user = "alice:pw";

private:
    wxn_test::ScratchDir _scratch;
    std::string _conf;
    std::unique_ptr<servertest::Server> _server;
};

// A request in the given WS-Addressing namespace and prefix.
std::string addressed(const std::string& body, const std::string& prefix, const std::string& addressing)
{
    return "<s:Envelope xmlns:s=\"" + SOAP12 + "\" xmlns:" + prefix + "=\"" + addressing + "\"><s:Header><" +
           prefix + ":Action>" + WST + "/RST/Issue</" + prefix + ":Action><" + prefix +
           ":MessageID>urn:uuid:first</" + prefix + ":MessageID></s:Header><s:Body>" + body +
           "</s:Body></s:Envelope>";
}

std::string envelope(const std::string& body, const std::string& header = "")
{
    return "<s:Envelope xmlns:s=\"" + SOAP12 + "\" xmlns:a=\"http://www.w3.org/2005/08/addressing\"><s:Header>" +
           "<a:Action>" + WST + "/RST/Issue</a:Action><a:MessageID>urn:uuid:e2e</a:MessageID>" + header +
           "</s:Header><s:Body>" + body + "</s:Body></s:Envelope>";
}

std::string rst(const std::string& type, const std::string& extra = "")
{
    return "<t:RequestSecurityToken xmlns:t=\"" + WST + "\"><t:TokenType>" + SAML2 + "</t:TokenType><t:RequestType>" +
           WST + type + "</t:RequestType>" + extra + "</t:RequestSecurityToken>";
}

std::string answer(const std::string& refId, const std::string& responses)
{
    return "<t:RequestSecurityTokenResponse xmlns:t=\"" + WST + "\" xmlns:i=\"" + WST14 +
           "\"><i:InteractiveChallengeResponse>" + responses + "<i:ContextData RefId=\"" + refId +
           "\"/></i:InteractiveChallengeResponse></t:RequestSecurityTokenResponse>";
}

std::string credentials()
{
    return "<i:TextChallengeResponse RefId=\"user\">alice</i:TextChallengeResponse>"
           "<i:TextChallengeResponse RefId=\"password\">secret</i:TextChallengeResponse>";
}

std::string choice(const std::string& selected)
{
    return "<i:ChoiceChallengeResponse RefId=\"domain\"><i:ChoiceSelected RefId=\"" + selected +
           "\"/></i:ChoiceChallengeResponse>";
}

using servertest::between;

std::string refIdOf(const std::string& reply) { return between(reply, "ContextData RefId=\"", "\""); }

// "subcode | detail" of a fault reply, "" for another reply.
std::string faultOf(const std::string& reply)
{
    if (reply.find(":Fault>") == std::string::npos)
        return "";
    return between(reply.substr(reply.find(":Subcode>")), ":Value>", "<") + " | " +
           between(reply, ":Detail>", "</");
}

}  // namespace

TEST(WSTrustEndToEnd, TokenServiceWithTheTestSecurityManager)
{
    wxn_test::ScratchDir keys;
    const std::string k = keys.path();
    int status = -1;
    servertest::run("openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:2048 -out " + k +
                        "/key.pem 2>&1 && openssl pkey -in " + k + "/key.pem -pubout -out " + k + "/pub.pem 2>&1",
                    &status);
    ASSERT_EQ(0, status);
    cimomtest::writeFile(
        k + "/template.xml",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<saml:Assertion xmlns:saml=\"urn:oasis:names:tc:SAML:2.0:assertion\" "
        "ID=\"_e2e\" IssueInstant=\"2023-11-14T22:13:20Z\" Version=\"2.0\"><saml:Issuer>qumo e2e</saml:Issuer>"
        "<ds:Signature xmlns:ds=\"http://www.w3.org/2000/09/xmldsig#\"><ds:SignedInfo><ds:CanonicalizationMethod "
        "Algorithm=\"http://www.w3.org/2001/10/xml-exc-c14n#\"/><ds:SignatureMethod "
        "Algorithm=\"http://www.w3.org/2001/04/xmldsig-more#rsa-sha256\"/><ds:Reference URI=\"#_e2e\"><ds:Transforms>"
        "<ds:Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\"/><ds:Transform "
        "Algorithm=\"http://www.w3.org/2001/10/xml-exc-c14n#\"/></ds:Transforms><ds:DigestMethod "
        "Algorithm=\"http://www.w3.org/2001/04/xmlenc#sha256\"/><ds:DigestValue/></ds:Reference></ds:SignedInfo>"
        "<ds:SignatureValue/></ds:Signature><saml:Subject><saml:NameID>alice</saml:NameID></saml:Subject>"
        "</saml:Assertion>\n");
    servertest::run("xmlsec1 --sign --privkey-pem " + k + "/key.pem" + SAML_ID + "--output " + k + "/signed.xml " + k +
                        "/template.xml 2>&1",
                    &status);
    ASSERT_EQ(0, status) << "xmlsec1 (scripts/install-deps) signs the assertion";

    TrustServer server("wstrust_test_security", true, k + "/signed.xml", "wstrust_adapter", "", nullptr,
                       SHORT_SESSION_SECONDS);
    ASSERT_TRUE(server.started) << server.diagnostics();

    // Issue and both rounds.
    const std::string issued = server.post(envelope(rst("/Issue")));
    const std::string refId = refIdOf(issued);
    ASSERT_EQ(0u, refId.find("uuid:")) << issued;
    // The request's WS-Addressing prefix and version; without the
    // WS-Management adapter's parsers there is no RelatesTo.
    EXPECT_NE(std::string::npos, issued.find("<a:Action>" + WST + "/RSTR/Issue</a:Action><a:MessageID>uuid:"))
        << issued;
    EXPECT_EQ(std::string::npos, issued.find("RelatesTo")) << issued;
    const std::string round1 = server.post(envelope(answer(refId, credentials())));
    EXPECT_NE(std::string::npos, round1.find("<wst14:Choice RefId=\"domain#Choice-1\"")) << round1;
    const std::string token = server.post(envelope(answer(refId, choice("domain#Choice-1"))));
    const std::string carried = between(token, "<wst:RequestedSecurityToken>", "</wst:RequestedSecurityToken>");
    ASSERT_FALSE(carried.empty()) << token;
    cimomtest::writeFile(k + "/carried.xml", carried);
    const std::string verify = "xmlsec1 --verify --pubkey-pem " + k + "/pub.pem" + SAML_ID;
    servertest::run(verify + k + "/carried.xml 2>&1", &status);
    EXPECT_EQ(0, status) << carried;
    std::string tampered = carried;
    tampered.replace(tampered.find("NameID>alice"), 12, "NameID>admin");
    cimomtest::writeFile(k + "/tampered.xml", tampered);
    servertest::run(verify + k + "/tampered.xml 2>&1", &status);
    EXPECT_NE(0, status);

    // Validate.
    EXPECT_NE(std::string::npos,
              server.post(envelope(rst("/Validate", "<t:ValidateTarget>" + carried + "</t:ValidateTarget>")))
                  .find(WST + "/status/valid<"));
    EXPECT_NE(std::string::npos,
              server.post(envelope(rst("/Validate", "<t:ValidateTarget>" + tampered + "</t:ValidateTarget>")))
                  .find(WST + "/status/invalid<"));

    // The faults, each with the HTTP status of its code: 400 for a Sender
    // fault.
    int httpStatus = 0;
    EXPECT_EQ("i:InvalidRequest | No ContextData@RefId element at InteractiveChallengeResponse or could not find the "
              "ContextData@RefId supplied.",
              faultOf(server.post(envelope(answer(refId, choice("domain#Choice-1"))), &httpStatus)));
    EXPECT_EQ(400, httpStatus);
    const std::string bogus = "<t:RequestSecurityToken xmlns:t=\"" + WST +
                              "\"><t:TokenType>urn:bogus</t:TokenType><t:RequestType>" + WST +
                              "/Issue</t:RequestType></t:RequestSecurityToken>";
    const std::string bogusReply = server.post(envelope(bogus), &httpStatus);
    EXPECT_EQ("t:InvalidRequest | Invalid TokenType", faultOf(bogusReply));
    EXPECT_EQ(400, httpStatus);
    EXPECT_NE(std::string::npos, bogusReply.find("<s:Value>s:Sender</s:Value>")) << bogusReply;
    std::string other = refIdOf(server.post(envelope(rst("/Issue"))));
    server.post(envelope(answer(other, credentials())));
    EXPECT_EQ("i:FailedAuthentication | Invalid choice: domain#Choice-7",
              faultOf(server.post(envelope(answer(other, choice("domain#Choice-7"))))));
    EXPECT_NE(std::string::npos,
              faultOf(server.post(envelope(answer("uuid:unknown", credentials())))).find("i:InvalidRequest"));
    other = refIdOf(server.post(envelope(rst("/Issue"))));
    // The session's countdown ends within its seconds and the next tick.
    sleep(SHORT_SESSION_SECONDS + 2);
    EXPECT_NE(std::string::npos, faultOf(server.post(envelope(answer(other, credentials())))).find("i:InvalidRequest"))
        << "past WSTrustSessionTimeout";
    const std::string wsse = "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-secext-1.0.xsd";
    const std::string wsu = "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-utility-1.0.xsd";
    const struct {
        const char* created;
        const char* expires;
        const char* detail;
    } stamps[] = {
        {"2010-01-01T10:00:00Z", "2010-01-01T10:05:00Z", "Expiration time reached"},
        {"2999-01-01T10:00:00Z", "2999-01-01T10:05:00Z", "Creation time greather than server time"},
        {"2010-01-01T10:00:00.5Z", "2999-01-01T10:05:00Z", "Timestamp format error"},
    };
    for (const auto& s : stamps) {
        const std::string header = "<wsse:Security xmlns:wsse=\"" + wsse + "\" xmlns:u=\"" + wsu +
                                   "\"><u:Timestamp><u:Created>" + s.created + "</u:Created><u:Expires>" + s.expires +
                                   "</u:Expires></u:Timestamp></wsse:Security>";
        EXPECT_EQ(std::string("wsse:MessageExpired | ") + s.detail,
                  faultOf(server.post(envelope(rst("/Issue"), header), &httpStatus)));
        EXPECT_EQ(400, httpStatus) << s.detail;
    }
}

// The Kesto security manager's own interactive sign-in: the user name,
// then the password (one authority, so no choice), then its own signed
// SAML 2.0 assertion, which xmlsec1 verifies with the certificate it
// carries and the server validates; a tampered copy is invalid; three wrong
// passwords end the exchange with the adapter's fault.
TEST(WSTrustEndToEnd, TokenServiceWithTheKestoSecurityManager)
{
    wxn_test::ScratchDir kesto;
    const std::string admin = "Adm1n-pass";
    TrustServer server("kesto_security", false, "", "wstrust_adapter",
                       cimomtest::setting("KestoConfigDirectory", "string", kesto.path()) +
                           cimomtest::setting("DefaultAdminPassword", "string", admin) +
                           // No PAM service: the local directory is the one authority.
                           cimomtest::setting("KestoOSLoginPAMService", "string", "no/such/service"));
    ASSERT_TRUE(server.started) << server.diagnostics();

    auto text = [](const std::string& refId, const std::string& value) {
        return "<i:TextChallengeResponse RefId=\"" + refId + "\">" + value + "</i:TextChallengeResponse>";
    };
    const std::string issued = server.post(envelope(rst("/Issue")));
    const std::string refId = refIdOf(issued);
    ASSERT_EQ(0u, refId.find("uuid:")) << issued;
    EXPECT_NE(std::string::npos, issued.find("RefId=\"UserNameCredential\"")) << issued;
    EXPECT_EQ(std::string::npos, issued.find("Choice")) << issued;
    EXPECT_EQ(std::string::npos, issued.find("PasswordCredential")) << issued;
    const std::string round1 = server.post(envelope(answer(refId, text("UserNameCredential", "admin"))));
    EXPECT_NE(std::string::npos, round1.find("RefId=\"PasswordCredential\"")) << round1;
    EXPECT_EQ(std::string::npos, round1.find("UserNameCredential")) << round1;
    EXPECT_EQ("", faultOf(round1)) << round1;
    const std::string token = server.post(envelope(answer(refId, text("PasswordCredential", admin))));
    const std::string carried = between(token, "<wst:RequestedSecurityToken>", "</wst:RequestedSecurityToken>");
    ASSERT_FALSE(carried.empty()) << token << server.diagnostics();
    EXPECT_NE(std::string::npos, carried.find("<saml:NameID>admin</saml:NameID>")) << carried;
    EXPECT_NE(std::string::npos,
              carried.find("<saml:Attribute Name=\"Role\"><saml:AttributeValue>administrator</saml:AttributeValue>"))
        << carried;

    wxn_test::ScratchDir k;
    // The carried certificate as PEM: its Base64 without the markup's line
    // ends, in lines of 64.
    std::string base64;
    for (char c : between(carried, "<ds:X509Certificate>", "</ds:X509Certificate>"))
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '/' || c == '=')
            base64 += c;
    ASSERT_FALSE(base64.empty()) << carried;
    std::string pem = "-----BEGIN CERTIFICATE-----\n";
    for (size_t i = 0; i < base64.size(); i += 64)
        pem += base64.substr(i, 64) + "\n";
    cimomtest::writeFile(k.path() + "/signer.pem", pem + "-----END CERTIFICATE-----\n");
    cimomtest::writeFile(k.path() + "/carried.xml", carried);
    std::string tampered = carried;
    tampered.replace(tampered.find("NameID>admin"), 12, "NameID>admun");
    cimomtest::writeFile(k.path() + "/tampered.xml", tampered);
    const std::string verify = "xmlsec1 --verify --pubkey-cert-pem " + k.path() + "/signer.pem" + SAML_ID;
    int status = -1;
    const std::string verified = servertest::run(verify + k.path() + "/carried.xml 2>&1", &status);
    EXPECT_EQ(0, status) << verified << carried;
    servertest::run(verify + k.path() + "/tampered.xml 2>&1", &status);
    EXPECT_NE(0, status);
    EXPECT_NE(std::string::npos,
              server.post(envelope(rst("/Validate", "<t:ValidateTarget>" + carried + "</t:ValidateTarget>")))
                  .find(WST + "/status/valid<"));
    EXPECT_NE(std::string::npos,
              server.post(envelope(rst("/Validate", "<t:ValidateTarget>" + tampered + "</t:ValidateTarget>")))
                  .find(WST + "/status/invalid<"));

    // A wrong password is asked again; the third ends the exchange.
    const std::string other = refIdOf(server.post(envelope(rst("/Issue"))));
    server.post(envelope(answer(other, text("UserNameCredential", "admin"))));
    for (const char* wrong : {"wrong-1", "wrong-2"}) {
        const std::string again = server.post(envelope(answer(other, text("PasswordCredential", wrong))));
        EXPECT_NE(std::string::npos, again.find("RefId=\"PasswordCredential\"")) << again;
        EXPECT_EQ("", faultOf(again)) << again;
    }
    EXPECT_EQ("i:FailedAuthentication | Authentication Failed.",
              faultOf(server.post(envelope(answer(other, text("PasswordCredential", "wrong-3"))))));
    EXPECT_EQ(std::string::npos, servertest::serverLog(server.dir()).find("wrong-3"));
}

// A directory user through the Kesto security manager: with an LDAP
// server configured there are two authorities, so the first round also
// asks which; the assertion names the directory user with the role its
// group's mapping gives. The directory is a slapd of the test's own, the
// server and mapping are made through the Kesto test provider.
TEST(WSTrustEndToEnd, TokenServiceWithTheKestoSecurityManagerForADirectoryUser)
{
    if (!slapdtest::Slapd::available())
        GTEST_SKIP() << "slapd, slapadd, ldapadd or the system schema files are not installed";
    slapdtest::Slapd slapd;
    ASSERT_TRUE(slapd.started()) << slapd.failure();
    std::string seeded;
    ASSERT_EQ(0, slapd.add(slapdtest::userEntry("lena", "lena-pass") + slapdtest::groupEntry("staff", {"lena"}),
                           &seeded))
        << seeded;

    wxn_test::ScratchDir kesto;
    const std::string admin = "Adm1n-pass";
    char* real = ::realpath(servertest::buildDir().c_str(), nullptr);
    ASSERT_NE(nullptr, real);
    const std::string build = real;
    ::free(real);
    // The test provider and the shipped rights of the administration calls.
    auto provider = [&](const std::string& dir, const std::string& conf) {
        const std::string from = build + "/source/qumo-addons/SecurityPlugins/Kesto/test/provider/";
        for (const char* file : {"KestoTestUserProvider_prg.xml", "KestoTestUserProvider_Roles.xml"})
            cimomtest::writeFile(dir + "/prg/" + file, wxn_test::readFile(from + file));
        cimomtest::writeFile(conf + "/SecurityPlugin_Roles.xml",
                             wxn_test::readFile(build + "/source/config/SecurityPlugin_Roles.xml"));
        cimomtest::writeSettings(conf, "PluginManager",
                                 cimomtest::setting("PrgDir", "string", dir + "/prg") +
                                     cimomtest::setting("PluginDir", "string", build + "/lib"));
    };
    TrustServer server("kesto_security", true, "", "cimxml_adapter,wstrust_adapter",
                       cimomtest::setting("KestoConfigDirectory", "string", kesto.path()) +
                           cimomtest::setting("DefaultAdminPassword", "string", admin) +
                           cimomtest::setting("KestoOSLoginPAMService", "string", "no/such/service"),
                       provider);
    ASSERT_TRUE(server.started) << server.diagnostics();
    server.user = "admin:" + admin;
    auto ldapCall = [&](const std::string& method) -> std::string {
        return servertest::run("timeout 30 wbemcli cm " +
                               quoted("http://admin:" + admin + "@127.0.0.1:" + std::to_string(server.port) +
                                      "/root/kestotest:KTU_LDAP.Id=\"ldap\"") +
                               " " + quoted(method) + " 2>&1");
    };
    const std::string at = "127.0.0.1:" + std::to_string(server.port) + "/root/kestotest:KTU_LDAP.Id=\"ldap\" ";
    // Values as the test provider reads them: "," and "=" %-escaped.
    auto escaped = [](const std::string& value) {
        std::string out;
        for (char c : value)
            out += c == ',' ? std::string("%2C") : c == '=' ? std::string("%3D") : std::string(1, c);
        return out;
    };
    EXPECT_EQ(at + "AddServer: done\n",
              ldapCall("AddServer.Config=corp,Protocol=ldap,Server=127.0.0.1,Port=" + std::to_string(slapd.ldapPort()) +
                       ",BindDN=" + escaped(slapdtest::RootDN) + ",BindPassword=" + slapdtest::RootPassword +
                       ",UserSearchPath=" + escaped(slapdtest::People) + ",GroupSearchPath=" +
                       escaped(slapdtest::Groups) +
                       ",UserIdAttribute=uid,UserNameAttribute=cn,GroupNameAttribute=cn,"
                       "UserObjectClass=inetOrgPerson,GroupObjectClass=groupOfUniqueNames,"
                       "GroupMemberAttribute=uniqueMember,CertificateFile=,ClientCertificate=,ClientKeyFile=,"
                       "ClientKeyPassword=,Timeout=3000,DebugLevel=0"))
        << server.diagnostics();
    EXPECT_EQ(at + "AddMapping: 1\n", ldapCall("AddMapping.Config=corp,Type=0,Name=staff,Role=monitor"));

    auto text = [](const std::string& refId, const std::string& value) {
        return "<i:TextChallengeResponse RefId=\"" + refId + "\">" + value + "</i:TextChallengeResponse>";
    };
    const std::string issued = server.post(envelope(rst("/Issue")));
    const std::string refId = refIdOf(issued);
    ASSERT_EQ(0u, refId.find("uuid:")) << issued;
    EXPECT_NE(std::string::npos, issued.find("<wst14:Choice RefId=\"AuthorityCredential#Choice-1\" Label=\"corp\"/>"))
        << issued;
    const std::string round1 =
        server.post(envelope(answer(refId, text("UserNameCredential", "lena") +
                                               "<i:ChoiceChallengeResponse RefId=\"AuthorityCredential\">"
                                               "<i:ChoiceSelected RefId=\"AuthorityCredential#Choice-1\"/>"
                                               "</i:ChoiceChallengeResponse>")));
    EXPECT_NE(std::string::npos, round1.find("RefId=\"PasswordCredential\"")) << round1;
    const std::string token = server.post(envelope(answer(refId, text("PasswordCredential", "lena-pass"))));
    const std::string carried = between(token, "<wst:RequestedSecurityToken>", "</wst:RequestedSecurityToken>");
    ASSERT_FALSE(carried.empty()) << token << server.diagnostics();
    EXPECT_NE(std::string::npos, carried.find("<saml:NameID>lena</saml:NameID>")) << carried;
    EXPECT_NE(std::string::npos,
              carried.find("<saml:Attribute Name=\"Role\"><saml:AttributeValue>monitor</saml:AttributeValue>"
                           "</saml:Attribute>"))
        << carried;
    EXPECT_NE(std::string::npos,
              server.post(envelope(rst("/Validate", "<t:ValidateTarget>" + carried + "</t:ValidateTarget>")))
                  .find(WST + "/status/valid<"));
}

TEST(WSTrustEndToEnd, LegacySecurityManagerHasNoInteractiveLogin)
{
    TrustServer server("legacy_security", false);
    ASSERT_TRUE(server.started) << server.diagnostics();
    int httpStatus = 0;
    const std::string reply = server.post(envelope(rst("/Issue")), &httpStatus);
    EXPECT_EQ("t:RequestFailed | Request failed for unknow reason", faultOf(reply));
    EXPECT_EQ(reply.find("<s:Value>s:Sender</s:Value>") != std::string::npos ? 400 : 500, httpStatus) << reply;
    EXPECT_NE(200, httpStatus);
}

// With the WS-Management adapter loaded first, a WS-Trust request still
// reaches the token service, and the reply takes the request's
// WS-Addressing version and prefix from the WS-Management adapter's parsers.
TEST(WSTrustEndToEnd, BehindTheWSManagementAdapter)
{
    TrustServer server("wstrust_test_security", true, "", "wsman_adapter,wstrust_adapter");
    ASSERT_TRUE(server.started) << server.diagnostics();
    const struct {
        const char* prefix;
        const char* addressing;
    } cases[] = {
        {"a", "http://www.w3.org/2005/08/addressing"},
        {"adr", "http://schemas.xmlsoap.org/ws/2004/08/addressing"},
    };
    for (const auto& c : cases) {
        const std::string p = c.prefix;
        const std::string reply = server.post(addressed(rst("/Issue"), p, c.addressing));
        // The first challenge round of the test security manager.
        EXPECT_EQ(0u, refIdOf(reply).find("uuid:")) << p << "\n" << reply;
        EXPECT_NE(std::string::npos, reply.find("RefId=\"user\"")) << p << "\n" << reply;
        EXPECT_NE(std::string::npos, reply.find("xmlns:" + p + "=\"" + c.addressing + "\"")) << p << "\n" << reply;
        EXPECT_NE(std::string::npos, reply.find("<" + p + ":Action>" + WST + "/RSTR/Issue</" + p + ":Action>"))
            << p << "\n" << reply;
        EXPECT_NE(std::string::npos, reply.find("<" + p + ":RelatesTo>urn:uuid:first</" + p + ":RelatesTo>"))
            << p << "\n" << reply;
        EXPECT_EQ(std::string::npos, reply.find(":Fault>")) << p << "\n" << reply;
    }
}
