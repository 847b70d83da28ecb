// The setup web provider without a server: the entry and life cycle, the
// dispatch over in-memory streams (every request one complete answer), the
// body reader and line reader, the field parser, the login page and the
// 499 pages whole, the session check, and the administration site's
// blocks and refusals when no security manager is loaded.
#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "CIMOMWebPageTools.h"
#include "CimWriterTestUtil.h"
#include "CWebSessionManager.h"
#include "HTTPTestStreams.h"
#include "QumoConfig.h"
#include "QumoConfigManager.h"
#include "QumoConfigShownPages.h"
#include "SetupWebForm.h"
#include "SetupWebProvider.h"
#include "SetupWebProviderTransaction.h"
#include "WXNHTTPException.h"
#include "WXNHTTPRequest.h"
#include "WXNHTTPResponse.h"
#include "WexaProviderAuthorization.h"
#include "WexaTransactionInfo.h"

namespace {

using wxnhttptest::MemoryIStream;
using wxnhttptest::MemoryOStream;

std::string str(const WXNString& s)
{
    return s.isNull() ? std::string() : std::string(s.data(), s.length());
}

struct Answer {
    std::string statusLine;
    std::map<std::string, std::string> headers;  // lower-case names
    std::string body;
    bool thrown = false;
    int code = -1;
};

// Splits one written answer; fails the test when more than one is there.
Answer parse(const std::string& text)
{
    Answer a;
    const size_t end = text.find("\r\n\r\n");
    EXPECT_NE(std::string::npos, end) << text;
    if (end == std::string::npos)
        return a;
    const std::string head = text.substr(0, end);
    a.body = text.substr(end + 4);
    size_t start = 0;
    bool first = true;
    while (start <= head.size()) {
        size_t stop = head.find("\r\n", start);
        if (stop == std::string::npos)
            stop = head.size();
        const std::string line = head.substr(start, stop - start);
        if (first) {
            a.statusLine = line;
            first = false;
        } else {
            const size_t colon = line.find(':');
            std::string name = line.substr(0, colon);
            for (char& c : name)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            std::string value = line.substr(colon + 1);
            while (!value.empty() && value[0] == ' ')
                value.erase(0, 1);
            a.headers[name] = value;
        }
        start = stop + 2;
    }
    const auto length = a.headers.find("content-length");
    if (length != a.headers.end()) {
        const size_t n = std::stoul(length->second);
        EXPECT_EQ(n, a.body.size()) << "a second answer or a short body follows: " << text;
    }
    return a;
}

// One request through the provider, with the head as given and the body.
Answer dispatch(const std::string& method, const std::string& uri, const std::vector<std::string>& headers,
                const std::string& body = "")
{
    WXNHTTPRequest request(WXNString("HTTP/1.1"), WXNString(uri.c_str()), WXNString(method.c_str()));
    request.recalculateMaxRequestSize(method.c_str());
    for (const std::string& h : headers) {
        const size_t colon = h.find(':');
        request.setHeaderField(h.substr(0, colon).c_str(), h.substr(colon + 2).c_str(), true);
    }
    MemoryIStream in(body);
    MemoryOStream out;
    WXNHTTPResponse response;
    bool persist = true;
    Answer a;
    try {
        SetupWebProvider::getInstance()->processHTTPRequest(in, out, request, response, persist,
                                                            WXNTransaction());
    } catch (const WXNHTTPException& e) {
        a.thrown = true;
        a.code = e.getCode();
    }
    const std::string text = out.text();
    Answer parsed = parse(text);
    parsed.thrown = a.thrown;
    parsed.code = a.code;
    return parsed;
}

const char* const Denied =
    "<HTML><TITLE>Access Denied</TITLE><H2>QUMO Error. Access Denied.</H2><BODY>"
    "<P>Please check the typed URL.</P></BODY></HTML>";
// The management interface's refusal; the pages refuse with 403.
const char* const PageDeniedStatus = "HTTP/1.1 403 Forbidden";

// The server log of the whole program, captured.
class LogEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        log = new cimtest::ServerLog();
        // No security log is set up: its lines (refused logins) go to the
        // server log alone.
        QumoConfigManager::getInstance()->setBool("Security", "SecurityLoggingEnabled", false);
    }
    void TearDown() override
    {
        delete log;
        log = nullptr;
    }
    static inline cimtest::ServerLog* log = nullptr;
};

::testing::Environment* const logEnvironment = ::testing::AddGlobalTestEnvironment(new LogEnvironment());

class SetupWebPages : public ::testing::Test {
protected:
    void SetUp() override { QumoConfigManager::getInstance()->setBool("QUMO", "QumoConfigPageEnabled", true); }
};

// ---- entry and life cycle ---------------------------------------------------------

TEST_F(SetupWebPages, EntryGivesTheOneProviderWithItsName)
{
    SetupWebProvider* first = SetupWebProvider::getInstance();
    EXPECT_EQ(first, SetupWebProvider::getInstance());
    EXPECT_EQ("SetupWebProvider", str(first->getProviderName()));
    EXPECT_TRUE(first->getWexaRepository().IsNull());
    EXPECT_TRUE(first->deregisterObserver(WXNInstanceName(), WXNSmrPtr<IWexaSubscriber>(),
                                          IWexaIndication::IndicationType(), WXNSmrPtr<IWexaSubscriptionFilter>(),
                                          WXNTransaction())
                    .IsNull());
}

TEST_F(SetupWebPages, TransactionKeepsTheServersRecord)
{
    WXNSmrPtr<WexaTransactionInfo> info(new WexaTransactionInfo(WXNSmrPtr<WexaProviderAuthorization>(),
                                                                "SetupWebProvider", "/QumoConfig", -1, "", "", "",
                                                                "", ""));
    WXNTransaction transaction = SetupWebProvider::getInstance()->startTransaction(info);
    ASSERT_FALSE(transaction.IsNull());
    EXPECT_EQ(info.Get(), transaction->getTransactionInfo().Get());
}

// ---- the dispatch: one complete answer for every request ----------------------------

TEST_F(SetupWebPages, UnservedRequestsGetAnEmptyNotFound)
{
    const struct {
        const char* method;
        const char* uri;
    } cases[] = {{"GET", "/"},
                 {"GET", "/index.html"},
                 {"HEAD", "/help/helpSetupPage_EN_US.html"},
                 {"GET", "/QumoDebugX"},
                 {"GET", "/UtilityLog/other"},
                 {"PUT", "/QumoConfig/Main"},
                 {"DELETE", "/management/deleteUser"}};
    for (const auto& c : cases) {
        const Answer a = dispatch(c.method, c.uri, {});
        EXPECT_EQ("HTTP/1.1 404 File Not Found", a.statusLine) << c.method << " " << c.uri;
        EXPECT_EQ("0", a.headers.at("content-length"));
        EXPECT_EQ("close", a.headers.at("connection"));
        EXPECT_EQ("DENY", a.headers.at("x-frame-options"));
        EXPECT_EQ("", a.body);
        EXPECT_FALSE(a.thrown);
    }
}

TEST_F(SetupWebPages, AdministrationSwitchedOffAnswersNotFound)
{
    QumoConfigManager::getInstance()->setBool("QUMO", "QumoConfigPageEnabled", false);
    for (const char* uri : {"/QumoConfig", "/management/listUsers", "/QEQumoConfig/Main"})
        EXPECT_EQ("HTTP/1.1 404 File Not Found", dispatch("GET", uri, {}).statusLine) << uri;
    EXPECT_EQ("HTTP/1.1 404 File Not Found",
              dispatch("POST", "/QumoConfig/WebLogin", {"Content-Length: 3"}, "a=b").statusLine);
}

TEST_F(SetupWebPages, PostOnAnUnknownPrefixIsDeniedUnread)
{
    for (const char* uri : {"/UtilityLog", "/help/x", "/other"}) {
        const Answer a = dispatch("POST", uri, {"Content-Length: 5"}, "a=b&c");
        EXPECT_EQ(PageDeniedStatus, a.statusLine) << uri;
        EXPECT_EQ(Denied, a.body);
        EXPECT_EQ("close", a.headers.at("connection"));
        EXPECT_EQ("text/html", a.headers.at("content-type"));
        EXPECT_TRUE(a.thrown);
        EXPECT_EQ(4, a.code);
    }
}

TEST_F(SetupWebPages, BadBodiesGetTheBadRequestAnswer)
{
    const std::string big(90000, 'a');
    const struct {
        const char* name;
        std::vector<std::string> headers;
        std::string body;
        const char* status;
    } cases[] = {
        {"no length, not chunked", {}, "a=b", "HTTP/1.1 400 Bad Request"},
        {"short body", {"Content-Length: 10"}, "a=b", "HTTP/1.1 400 Bad Request"},
        {"negative chunk", {"Transfer-Encoding: chunked"}, "-5\r\nabcde\r\n0\r\n\r\n", "HTTP/1.1 400 Bad Request"},
        {"no chunk number", {"Transfer-Encoding: chunked"}, "zz\r\nab\r\n0\r\n\r\n", "HTTP/1.1 400 Bad Request"},
        {"chunk above 2^31", {"Transfer-Encoding: chunked"}, "80000001\r\nab\r\n", "HTTP/1.1 400 Bad Request"},
        {"chunked ends early", {"Transfer-Encoding: chunked"}, "5\r\nab", "HTTP/1.1 400 Bad Request"},
        {"chunked with a length", {"Transfer-Encoding: chunked", "Content-Length: 7"}, "3\r\na=b\r\n0\r\n\r\n",
         "HTTP/1.1 400 Bad Request"},
        {"past the budget", {"Content-Length: 90000"}, big, "HTTP/1.1 413 Payload Too Large"},
        {"chunked past the budget", {"Transfer-Encoding: chunked"}, "15f90\r\n" + big + "\r\n0\r\n\r\n",
         "HTTP/1.1 413 Payload Too Large"},
    };
    for (const auto& c : cases) {
        const Answer a = dispatch("POST", "/QumoConfig/WebLogin", c.headers, c.body);
        EXPECT_EQ(c.status, a.statusLine) << c.name;
        EXPECT_EQ("0", a.headers.at("content-length")) << c.name;
        EXPECT_EQ("close", a.headers.at("connection")) << c.name;
        EXPECT_TRUE(a.thrown) << c.name;
        EXPECT_EQ(4, a.code) << c.name;
    }
}

// The refusal names the field as sent (decoded) and says what to do.
TEST_F(SetupWebPages, PasswordsInAQueryAreRefusedBeforeUse)
{
    const struct {
        const char* uri;
        const char* field;
        const char* type;
    } cases[] = {
        {"/QumoConfig/WebLogin?Username=admin&Password=x", "Password", "text/html; charset=utf-8"},
        {"/management/addUser?Username=u&password=p&Role=monitor&PasswordNeverExpires=true", "password",
         "text/plain; charset=utf-8"},
        {"/QumoConfig/ChangePassword?NewPassword=a", "NewPassword", "text/html; charset=utf-8"},
        {"/qumosetup/login?%50assword=x", "Password", "text/html; charset=utf-8"},
    };
    for (const auto& c : cases) {
        const Answer a = dispatch("GET", c.uri, {});
        EXPECT_EQ("HTTP/1.1 405 Method Not Allowed", a.statusLine) << c.uri;
        EXPECT_EQ("POST", a.headers.at("allow"));
        EXPECT_EQ(c.type, a.headers.at("content-type")) << c.uri;
        EXPECT_EQ(std::to_string(a.body.size()), a.headers.at("content-length")) << c.uri;
        const std::string quote = std::string(c.type).compare(0, 9, "text/html") == 0 ? "&quot;" : "\"";
        EXPECT_NE(std::string::npos,
                  a.body.find("Nothing was done: the query of this address holds the field " + quote + c.field + quote +
                              ", and a password travels only in the body of a POST, never in an address, which logs "
                              "and browser histories keep. Send the fields as a form body by POST."))
            << a.body;
    }
}

TEST_F(SetupWebPages, CrossSitePostsAreForbidden)
{
    const std::vector<std::vector<std::string> > heads = {
        {"Host: 127.0.0.1:5988", "Origin: http://127.0.0.2:5988", "Content-Length: 3"},
        {"Host: 127.0.0.1:5988", "Origin: null", "Content-Length: 3"},
        {"Host: 127.0.0.1:5988", "Origin: https://127.0.0.1:5988", "Content-Length: 3"},
        {"Host: 127.0.0.1:5988", "Sec-Fetch-Site: cross-site", "Content-Length: 3"}};
    for (const auto& h : heads) {
        const Answer a = dispatch("POST", "/management/addUser", h, "a=b");
        EXPECT_EQ("HTTP/1.1 403 Forbidden", a.statusLine) << h[1];
        EXPECT_TRUE(a.thrown);
    }
    // The own origin passes on to the management calls (no caller: 403).
    const Answer own = dispatch("POST", "/management/addUser",
                                {"Host: 127.0.0.1:5988", "Origin: http://127.0.0.1:5988", "Content-Length: 3"}, "a=b");
    EXPECT_EQ(PageDeniedStatus, own.statusLine);
}

// Where the server authenticates no management request, every one of them
// is refused, saying why.
TEST_F(SetupWebPages, ManagementWithoutACallerIsRefusedInWords)
{
    for (const char* uri : {"/management/listUsers", "/MANAGEMENT/LISTUSERS", "/management", "/managementX",
                            "/management/updateGSSRoleMapping"}) {
        // A first segment other than "/management" is not the interface's
        // by GET; any path that begins so is by POST.
        const Answer a = dispatch(std::string(uri) == "/managementX" ? "POST" : "GET", uri, {"Content-Length: 0"});
        EXPECT_EQ(PageDeniedStatus, a.statusLine) << uri;
        EXPECT_EQ("The management calls need an authenticated caller, and the server authenticates none here: "
                  "NonCIMRequest_AuthenticationEnabled of the category Security is false.\n",
                  a.body);
        EXPECT_EQ("text/plain; charset=utf-8", a.headers.at("content-type"));
    }
}

// Without a live session (none, ended or logged out) every page of a site
// is that site's login form.
TEST_F(SetupWebPages, PagesWithoutASessionGetTheLoginForm)
{
    const Answer login = dispatch("GET", "/QumoConfig", {});
    EXPECT_EQ("HTTP/1.1 200 OK", login.statusLine);
    EXPECT_NE(std::string::npos, login.body.find("<form method=POST action=\"/QumoConfig/WebLogin\">"));
    const Answer qe = dispatch("GET", "/qequmoconfig/", {});
    EXPECT_NE(std::string::npos, qe.body.find("<form method=POST action=\"/QEQumoConfig/WebLogin\">"));
    const struct {
        const char* uri;
        const Answer& form;
    } pages[] = {{"/QumoConfig/GenSettings", login}, {"/QumoConfig/Main", login}, {"/QumoConfig/AddUserPage", login},
                 {"/qumoconfig/logout", login},      {"/QEQumoConfig/manageCertificates", qe},
                 {"/QEQumoConfig/Main", qe}};
    for (const auto& p : pages) {
        const Answer a = dispatch("GET", p.uri, {"Cookie: SecurityToken=unknown"});
        EXPECT_EQ("HTTP/1.1 200 OK", a.statusLine) << p.uri;
        EXPECT_EQ(p.form.body, a.body) << p.uri;
    }
    // The sub-pages of the other sites, and the certificate pages of this
    // one, lead to their site's login form as well.
    const struct {
        const char* uri;
        const char* action;
    } others[] = {{"/QumoDebug/log", "/QumoDebug/webLogin"},
                  {"/QumoDebug/stop", "/QumoDebug/webLogin"},
                  {"/qumosetup/main", "/qumosetup/login"},
                  {"/qumosetup/restartCIMOM", "/qumosetup/login"},
                  {"/QumoConfig/manageCertificates", "/QumoConfig/WebLogin"}};
    for (const auto& o : others) {
        const Answer a = dispatch("GET", o.uri, {"Cookie: SecurityToken=unknown"});
        EXPECT_EQ("HTTP/1.1 200 OK", a.statusLine) << o.uri;
        EXPECT_NE(std::string::npos, a.body.find(std::string("action=\"") + o.action + "\">")) << o.uri << "\n"
                                                                                               << a.body;
        EXPECT_NE(std::string::npos, a.body.find("name=\"Password\"")) << o.uri;
    }

    // HEAD gets the head of the GET answer alone.
    const std::string head = [] {
        WXNHTTPRequest request(WXNString("HTTP/1.1"), WXNString("/QumoConfig"), WXNString("HEAD"));
        MemoryIStream in("");
        MemoryOStream out;
        WXNHTTPResponse response;
        bool persist = true;
        SetupWebProvider::getInstance()->processHTTPRequest(in, out, request, response, persist, WXNTransaction());
        return out.text();
    }();
    EXPECT_EQ(head.size(), head.find("\r\n\r\n") + 4);
    EXPECT_NE(std::string::npos, head.find("Content-Length: " + std::to_string(login.body.size()) + "\r\n"));
    // The expired-password form: the new password twice, then the manager.
    const Answer mismatch = dispatch("POST", "/QumoConfig/ChangeExpiredPasswordLogin", {"Content-Length: 57"},
                                     "Username=a&Password=b&NewPassword=c&ConfirmNewPassword=C1");
    EXPECT_NE(std::string::npos, mismatch.body.find("<b>Change Expired Password operation Failed. Password mismatch, "
                                                    "please re-enter and reconfirm password</b>"));
    EXPECT_NE(std::string::npos, mismatch.body.find("action=\"/QumoConfig/ChangeExpiredPasswordLogin\""));
    const Answer noManager = dispatch("POST", "/QEQumoConfig/ChangeExpiredPasswordLogin", {"Content-Length: 56"},
                                      "Username=a&Password=b&NewPassword=c&ConfirmNewPassword=c");
    EXPECT_NE(std::string::npos, noManager.body.find("<b>Failure to retrieve the necessary security interface.</b>"));
    EXPECT_NE(std::string::npos, noManager.body.find("action=\"/QEQumoConfig/ChangeExpiredPasswordLogin\""));
    // A login refused without a security manager shows the form again.
    const Answer refused = dispatch("POST", "/QumoConfig/WebLogin", {"Content-Length: 25"}, "Username=a&Password=b%26c");
    EXPECT_EQ("HTTP/1.1 200 OK", refused.statusLine);
    EXPECT_NE(std::string::npos, refused.body.find("action=\"/QumoConfig/WebLogin\""));
    EXPECT_EQ(refused.headers.end(), refused.headers.find("set-cookie"));
    // No log line carries a body, a query or a password.
    for (const auto& line : LogEnvironment::log->lines) {
        EXPECT_EQ(std::string::npos, line.text.find("b%26c")) << line.text;
        EXPECT_EQ(std::string::npos, line.text.find("Password=")) << line.text;
    }
}

// A page that fails before it wrote anything: "500", empty, and the
// connection closed; one that fails after its answer passes the failure on.
TEST_F(SetupWebPages, AFailingPageIsAnsweredOnce)
{
    const qumo::webform::SetupSite* site = qumo::webform::setupSite();
    const qumo::webform::SetupSite kept = site != nullptr ? *site : qumo::webform::SetupSite();
    qumo::webform::SetupSite failing = kept;
    failing.displaySetupPage = [](WXNGenericHTTPOStream&, WXNHTTPRequest&, const WXNString&, bool) {
        throw std::runtime_error("page failed");
    };
    qumo::webform::registerSetupSite(failing);
    const Answer before = dispatch("GET", "/qumosetup/x", {});
    EXPECT_EQ("HTTP/1.1 500 Internal Server Error", before.statusLine);
    EXPECT_EQ("0", before.headers.at("content-length"));
    EXPECT_EQ("close", before.headers.at("connection"));
    EXPECT_TRUE(before.thrown);
    EXPECT_EQ(4, before.code);
    bool logged = false;
    for (const auto& line : LogEnvironment::log->lines)
        logged = logged || line.text == "Request for /qumosetup/x failed: page failed";
    EXPECT_TRUE(logged);

    failing.displaySetupPage = [](WXNGenericHTTPOStream& out, WXNHTTPRequest& request, const WXNString&, bool) {
        qumo::webform::sendPage(out, request, "200", "OK", "done");
        throw std::runtime_error("after the answer");
    };
    qumo::webform::registerSetupSite(failing);
    WXNHTTPRequest request(WXNString("HTTP/1.1"), WXNString("/qumosetup/y"), WXNString("GET"));
    MemoryIStream in("");
    MemoryOStream out;
    WXNHTTPResponse response;
    bool persist = true;
    EXPECT_THROW(SetupWebProvider::getInstance()->processHTTPRequest(in, out, request, response, persist,
                                                                     WXNTransaction()),
                 std::runtime_error);
    EXPECT_EQ("done", parse(out.text()).body);
    if (site != nullptr)
        qumo::webform::registerSetupSite(kept);
}

// ---- body and lines --------------------------------------------------------------------

TEST_F(SetupWebPages, BodiesAreReadWholeFromTheirFraming)
{
    const struct {
        std::vector<std::string> headers;
        std::string data;
        bool ok;
        bool negative;
        std::string body;
        std::string rest;
    } cases[] = {
        {{"Content-Length: 3"}, "a=bXYZ", true, false, "a=b", "XYZ"},
        {{"Content-Length: 0"}, "", true, false, "", ""},
        {{"Transfer-Encoding: chunked"}, "3;ext=1\r\na=b\r\n2\r\n&c\r\n0\r\n\r\nNEXT", true, false, "a=b&c", "NEXT"},
        {{"Transfer-Encoding: CHUNKED"}, "A\nabcdefghij\n0\n\n", true, false, "abcdefghij", ""},
        // Every byte, a NUL too: the dispatch refuses the field that holds it.
        {{"Content-Length: 5"}, std::string("ab\0cd", 5), true, false, std::string("ab\0cd", 5), ""},
        {{}, "a", false, true, "", "a"},
        {{"Transfer-Encoding: chunked"}, "-1\r\n", false, true, "", ""},
        {{"Transfer-Encoding: chunked"}, "\r\n", false, false, "", ""},
    };
    for (const auto& c : cases) {
        WXNHTTPRequest request(WXNString("HTTP/1.1"), WXNString("/QumoConfig/x"), WXNString("POST"));
        request.recalculateMaxRequestSize("POST");
        for (const std::string& h : c.headers) {
            const size_t colon = h.find(':');
            request.setHeaderField(h.substr(0, colon).c_str(), h.substr(colon + 2).c_str(), false);
        }
        MemoryIStream in(c.data);
        WXNString body;
        bool negative = true;
        EXPECT_EQ(c.ok, SetupWebProvider::_readData(in, request, body, negative)) << c.data;
        EXPECT_EQ(c.negative, negative) << c.data;
        if (c.ok) {
            EXPECT_EQ(c.body, str(body)) << c.data;
            EXPECT_EQ(c.rest, in.rest()) << c.data;
        }
    }
}

TEST_F(SetupWebPages, LinesEndAtAnyLineEnd)
{
    MemoryIStream in("one\r\ntwo\nthree\rfour\r\rfive");
    EXPECT_EQ("one", str(SetupWebProvider::_readLine(in)));
    EXPECT_EQ("two", str(SetupWebProvider::_readLine(in)));
    EXPECT_EQ("three", str(SetupWebProvider::_readLine(in)));
    EXPECT_EQ("four", str(SetupWebProvider::_readLine(in)));
    EXPECT_EQ("", str(SetupWebProvider::_readLine(in)));
    EXPECT_EQ("five", str(SetupWebProvider::_readLine(in)));
    EXPECT_EQ("", str(SetupWebProvider::_readLine(in)));
}

// ---- fields -------------------------------------------------------------------------

TEST_F(SetupWebPages, FieldsAreSplitThenDecoded)
{
    const struct {
        const char* target;
        std::vector<std::string> expected;  // Username, Password, Role
        unsigned count;
    } cases[] = {
        {"/p", {"", "", ""}, 3},
        {"/p?username=a&PASSWORD=b&Role=c", {"a", "b", "c"}, 3},
        {"/p?Username=first&Username=second", {"first", "", ""}, 3},
        {"/p?Username=a=b=c", {"a=b=c", "", ""}, 3},
        {"/p?Username", {"", "", ""}, 3},
        {"/p?Username=a&&Role=c", {"a", "", ""}, 3},
        {"/p?Username=a%26b&Role=x+y%3Dz", {"a&b", "", "x y=z"}, 3},
        {"/p?%55sername=coded", {"coded", "", ""}, 3},
        {"/p?q=1?Username=u&Role=r", {"", "", "r"}, 3},
    };
    const WXNString names[] = {"Username", "Password", "Role", WXNString()};
    for (const auto& c : cases) {
        WXNValSlist<WXNString> values;
        values.append("kept");
        EXPECT_EQ(c.count + 1, qumo::CIMOMWebPageTools::ParseParameters(c.target, names, values, true)) << c.target;
        ASSERT_EQ(c.count + 1, values.entries());
        EXPECT_EQ("kept", str(values.at(0)));
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ(c.expected[i], str(values.at(i + 1))) << c.target << " " << i;
    }
    WXNValSlist<WXNString> found;
    EXPECT_EQ(1u, qumo::CIMOMWebPageTools::ParseParameters("/p?Role=r", names, found, false));
    EXPECT_EQ("r", str(found.at(0)));
    WXNString one("x");
    EXPECT_EQ(0u, qumo::CIMOMWebPageTools::ParseParameters("/p?Role=", "role", one));
    EXPECT_EQ("", str(one));
    EXPECT_EQ(1u, qumo::CIMOMWebPageTools::ParseParameters("/p?Role=r", "role", one));
    EXPECT_EQ("r", str(one));
}

TEST_F(SetupWebPages, RoleAndSessionChecks)
{
    WXNValSlist<unsigned int> roles;
    EXPECT_FALSE(qumo::CIMOMWebPageTools::IsOnlySecAdmin(roles));
    roles.append(4);
    EXPECT_TRUE(qumo::CIMOMWebPageTools::IsOnlySecAdmin(roles));
    roles.append(2);
    EXPECT_FALSE(qumo::CIMOMWebPageTools::IsOnlySecAdmin(roles));
    EXPECT_FALSE(qumo::CIMOMWebPageTools::IsMaster());
    EXPECT_EQ(0u, qumo::CIMOMWebPageTools::ValidateUser("a", "b", "Local", WXNHTTPAuthentication::BASIC_METHOD, ""));

    WXNString empty;
    EXPECT_TRUE(qumo::CIMOMWebPageTools::CheckSecTokenForAccess(empty, "127.0.0.1", false, false));
    EXPECT_EQ("", str(empty));
    WXNString unknown("nosuchtoken");
    EXPECT_FALSE(qumo::CIMOMWebPageTools::CheckSecTokenForAccess(unknown, "127.0.0.1", false, true));

    // A known session on a service connection passes without a login; its
    // anti-forgery value is its own and checked in constant time.
    qumo::CWebSessionManager* sessions = qumo::CWebSessionManager::getInstance();
    const WXNString token = sessions->login("u", "p", "id", WXNSmrPtr<qumo::security::ISecurityToken>(), "10.0.0.1",
                                            AccountSessions::mark());
    ASSERT_FALSE(token.isNull());
    const std::string value = str(qumo::webform::antiForgeryValue(token));
    EXPECT_EQ(32u, value.size());
    EXPECT_TRUE(qumo::webform::checkAntiForgery(token, ("/a?x=1&SecurityToken=" + value).c_str()));
    EXPECT_FALSE(qumo::webform::checkAntiForgery(token, "/a?x=1"));
    EXPECT_FALSE(qumo::webform::checkAntiForgery(token, ("/a?SecurityToken=" + value + "0").c_str()));
    EXPECT_FALSE(qumo::webform::checkAntiForgery(token, "/a?SecurityToken="));
    EXPECT_FALSE(qumo::webform::checkAntiForgery("", "/a?SecurityToken="));
    WXNString renewed = token;
    EXPECT_TRUE(qumo::CIMOMWebPageTools::CheckSecTokenForAccess(renewed, "10.0.0.1", true, true));
    EXPECT_FALSE(renewed.isNull());
    EXPECT_NE(str(token), str(renewed));
    EXPECT_EQ(value, str(qumo::webform::antiForgeryValue(renewed)));
    WXNString user;
    WXNString id;
    EXPECT_TRUE(qumo::CIMOMWebPageTools::GetUsernameAndUniqueIdFromToken(renewed, user, id));
    EXPECT_EQ("u", str(user));
    sessions->logout(renewed);
}

// ---- pages whole ------------------------------------------------------------------------

std::string loginPage(bool changePassword, const std::string& message)
{
    MemoryOStream out;
    WXNHTTPRequest request(WXNString("HTTP/1.1"), WXNString("/QumoConfig"), WXNString("GET"));
    qumo::CIMOMWebPageTools::DisplayLoginPage(out, request, "Login", "/x", "", nullptr, true,
                                              "/QumoConfig/WebLogin", changePassword, message.c_str());
    return out.text();
}

TEST_F(SetupWebPages, LoginPageWhole)
{
    const std::string head =
        "<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\"><html><META HTTP-EQUIV=\"Pragma\" "
        "CONTENT=\"no-cache\"><META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=utf-8\"><head>      <script language=\"Javascript\" type=\"text/javascript\">\n"
        "\t\t\tif(top.frames.length > 0) \t\t\t{ \t\t\t\ttop.location.href=self.location; \t\t\t}   </script>\n"
        "  <title>QUMO Administration Login Page</title></head><body><form method=POST "
        "action=\"/QumoConfig/WebLogin\">Login<hr width=\"100%\" size=\"2\"><br>";
    const std::string table =
        "</div><br><table cellpadding=\"2\" cellspacing=\"2\" border=\"0\" width=\"100%\" align=\"Center\">  <tbody>"
        "    <tr>      <td valign=\"Top\">Username:</td><td valign=\"Top\"><input type=\"text\" name=\"Username\" "
        "value=\"\" size=\"20\" maxlength=\"64\"></td></tr>";
    const std::string tail =
        "<input type=\"hidden\" name=\"Language\" value=\"\">  </tbody></table><br><div align=\"Center\"><input "
        "type=\"submit\" value=\"Submit\"><br></div></form></body></html>";
    const std::string plainBody =
        head + "<div align=\"Center\"><b>Welcome to the QUMO Administration Web Server. Please log in.</b><br>"
               "QUMO Version " +
        str(qumo::webform::escape(qumo::webform::versionText())) + "<BR>" + table +
        "<tr><td valign=\"Top\">Password:</td><td valign=\"Top\"><input type=\"password\" name=\"Password\" "
        "size=\"20\" maxlength=\"64\"></td></tr>" +
        tail;
    const Answer plain = parse(loginPage(false, ""));
    EXPECT_EQ("HTTP/1.1 200 OK", plain.statusLine);
    EXPECT_EQ("no-cache", plain.headers.at("cache-control"));
    EXPECT_EQ("-1", plain.headers.at("expires"));
    EXPECT_EQ("DENY", plain.headers.at("x-frame-options"));
    EXPECT_EQ(plainBody, plain.body);
    EXPECT_NE(std::string::npos, plain.body.find("QUMO Version 2.7.3.1.0.5D (Build Date &amp; Time: "));

    const std::string changeBody =
        head + "<div align=\"Center\"><b>Bad &lt;name&gt;</b> </div><br>" +
        "<div align=\"Center\"><b>Welcome to the QUMO Administration Web Server. <br>Your password has expired. "
        "Please reset your password.</b><br>" +
        table +
        "<tr><td valign=\"Top\">Current Password:</td><td valign=\"Top\"><input type=\"password\" name=\"Password\" "
        "size=\"20\" maxlength=\"64\"></td></tr><tr><td valign=\"Top\">New Password:</td><td valign=\"Top\"><input "
        "type=\"password\" name=\"NewPassword\" size=\"20\" maxlength=\"64\"></td></tr><tr><td valign=\"Top\">Confirm "
        "New Password:</td><td valign=\"Top\"><input type=\"password\" name=\"ConfirmNewPassword\" size=\"20\" "
        "maxlength=\"64\"></td></tr>" +
        tail;
    EXPECT_EQ(changeBody, parse(loginPage(true, "Bad <name>")).body);
}

TEST_F(SetupWebPages, ErrorAndInformationBlocks)
{
    const qumo::QumoConfig& config = *qumo::QumoConfig::getInstance();
    WXNString out("before");
    config.getHTMLErrorMessage("Delete User Operation Failed", "No <such> user", -1, out);
    EXPECT_EQ("before<hr> <font size=\"3\"> <b>Error: Delete User Operation Failed </b></font><br /><br />Reason: No "
              "&lt;such&gt; user <br /> <hr>",
              str(out));
    WXNString shortForm;
    config.getHTMLErrorMessage("H: ", "why", shortForm);
    EXPECT_EQ("<hr> <font size=\"3\"> <b>Error: H:  </b></font><br /><br />Reason: why <br />", str(shortForm));
    WXNString located;
    config.getHTMLErrorMessage("H", "why", "here", "7", located);
    EXPECT_EQ("<hr> <font size=\"3\"> <b>Error: H </b></font><br /><br />Reason: why <br />Error Location: here "
              "<br />Error Code: 7<br /> <hr>",
              str(located));
    WXNString info("x");
    config.getHTMLMessage("done", info);
    EXPECT_EQ("x<hr> <font size=\"3\"><b>done</b></font><br /><hr>", str(info));
}

TEST_F(SetupWebPages, TextArraysStartEmpty)
{
    qumo::QumoConfig::WXNStringArray names(3);
    names[1] = "x";
    EXPECT_EQ("", str(names[0]));
    EXPECT_EQ("x", str(names[1]));
}

TEST_F(SetupWebPages, MarkupInValuesIsEscaped)
{
    EXPECT_EQ("&lt;script&gt;alert(&apos;x&apos;)&lt;/script&gt; &amp; &quot;q&quot;",
              str(qumo::webform::escape("<script>alert('x')</script> & \"q\"")));
    // The language page's action names the request escaped.
    MemoryOStream out;
    WXNHTTPRequest request(WXNString("HTTP/1.1"), WXNString("/qumosetup/\"><script>"), WXNString("GET"));
    qumo::webform::sendLanguageSelection(out, request, "");
    EXPECT_NE(std::string::npos, out.text().find("action=\"/qumosetup/&quot;&gt;&lt;script&gt;\""));
    EXPECT_EQ(std::string::npos, out.text().find("<script>"));
}

// The administration pages written directly, whole. The session is one of
// the manager's own, so the forms carry its anti-forgery value.
class AdministrationPages : public SetupWebPages {
protected:
    void SetUp() override
    {
        SetupWebPages::SetUp();
        token = qumo::CWebSessionManager::getInstance()->login("pageadmin", "p", "id",
                                                              WXNSmrPtr<qumo::security::ISecurityToken>(), "h",
                                                              AccountSessions::mark());
        field = "<input type=\"hidden\" name=\"SecurityToken\" value=\"" +
                str(qumo::webform::antiForgeryValue(token)) + "\">";
    }
    void TearDown() override { qumo::CWebSessionManager::getInstance()->logout(token); }
    // A changing form's answer, a redirect, is followed to its page
    // unless asked not to.
    template <class Page>
    Answer write(Page page, bool follow = true)
    {
        MemoryOStream out;
        WXNHTTPRequest request(WXNString("HTTP/1.1"), WXNString("/QumoConfig/x"), WXNString("GET"));
        qumo::webform::RequestScope scope(request, false);
        page(*qumo::QumoConfig::getInstance(), out, request);
        return parse(follow ? shownpages::followed(out.text(), token) : out.text());
    }
    WXNString token;
    std::string field;
};

const char* const Back = "<br /><a href=/QumoConfig/Main>Back to QUMO Config Page</a><br /><br /><hr></body></html>";

TEST_F(AdministrationPages, MainPagesWhole)
{
    const Answer main = write([this](const qumo::QumoConfig& c, MemoryOStream& out, WXNHTTPRequest& r) {
        c.displayQumoConfig(out, r, token);
    });
    EXPECT_EQ("HTTP/1.1 200 OK", main.statusLine);
    EXPECT_EQ("no-cache", main.headers.at("cache-control"));
    const std::string version = str(qumo::webform::escape(qumo::webform::versionText()));
    // Without a security manager no role holds any right: of the links
    // only the logout is left, and the page says why (the servers' tests
    // show the others).
    EXPECT_EQ("<html><head><title>QUMO Administration Page</title></head><body><h2>QUMO Administration</h2>QUMO "
              "Version " + version + "<br />Logged in as pageadmin<br /><br />"
              "<br /><a href=\"/QumoConfig/Logout\">Logout</a><br /><p>The role of this account opens no page of this "
              "site but the logout.</p></body></html>",
              main.body);
    const Answer reduced = write([this](const qumo::QumoConfig& c, MemoryOStream& out, WXNHTTPRequest& r) {
        c.displayQEQumoConfig(out, r, token);
    });
    EXPECT_EQ("<html><head><title>QE QUMO Administration Page</title></head><body><h2>QE QUMO Administration</h2>QUMO "
              "Version " + version + "<br />Logged in as pageadmin<br /><br />"
              "<br /><a href=\"/QEQumoConfig/Logout\">Logout</a><br /><p>The role of this account opens no page of "
              "this site but the logout.</p></body></html>",
              reduced.body);
}

TEST_F(AdministrationPages, FormPagesWhole)
{
    const std::string open = "<form method=\"POST\" action=\"/QumoConfig/";
    const std::string scope =
        "<tr><td>Scope:</td><td><select name=\"Scope\"><option value=\"1\" selected>Local</option></select></td></tr>";
    Answer a = write([this](const qumo::QumoConfig& c, MemoryOStream& out, WXNHTTPRequest& r) {
        c.displayQumoAddUser(out, r, token, WXNString("<hr>message"));
    });
    EXPECT_EQ("<html><head><title>QUMO Security Admin Add User</title></head><body><font size=\"3\"><b>Add User:</b>"
              "</font><br /><br />" + open + "AddUser\">" + field + "<table border=\"0\" cellspacing=\"3\">"
              "<tr><td>User Name:</td><td><input type=\"text\" name=\"Username\" value=\"\"></td></tr>"
              "<tr><td>Password:</td><td><input type=\"password\" name=\"Password\" value=\"\"></td></tr>"
              "<tr><td>Re-Enter Password:</td><td><input type=\"password\" name=\"ReEnterPassword\" value=\"\"></td>"
              "</tr><tr><td>Role:</td><td><select name=\"Role\"></select></td></tr>" + scope +
              "<tr><td>Password never expires:</td><td><input type=\"radio\" name=\"PasswordNeverExpires\" "
              "value=\"true\" checked>true<input type=\"radio\" name=\"PasswordNeverExpires\" value=\"false\">false"
              "</td></tr></table><input type=\"submit\" value=\"Add User\"></form><br/><br/><hr>message" + Back,
              a.body);
    a = write([this](const qumo::QumoConfig& c, MemoryOStream& out, WXNHTTPRequest& r) {
        c.displayQumoChangePassword(out, r, token, WXNString(""));
    });
    EXPECT_EQ("<html><head><title>QUMO Security Change Password</title></head><body><font size=\"3\"><b>Change "
              "Password:</b></font><br /><br />" + open + "ChangePassword\">" + field +
              "<table border=\"0\" cellspacing=\"3\">"
              "<tr><td>User Name:</td><td><input type=\"text\" name=\"Username\" value=\"\"></td></tr>"
              "<tr><td>Current Password:</td><td><input type=\"password\" name=\"CurrentPassword\" value=\"\"></td>"
              "</tr><tr><td>New Password: </td><td><input type=\"password\" name=\"NewPassword\" value=\"\"></td></tr>"
              "<tr><td>Re-Enter New Password: </td><td><input type=\"password\" name=\"ConfirmNewPassword\" "
              "value=\"\"></td></tr></table><input type=\"submit\" value=\"Change Password\"></form><br/><br/>" +
                  Back,
              a.body);
    a = write([this](const qumo::QumoConfig& c, MemoryOStream& out, WXNHTTPRequest& r) {
        c.displayQumoDeleteUser(out, r, token, WXNString(""));
    });
    EXPECT_EQ("<html><head><title>QUMO Security Admin Delete User</title></head><body><font size=\"3\"><b>Delete "
              "User:</b></font><br /><br />" + open +
                  "DeleteUser\" onsubmit=\"return confirm('Delete this user? The account and its sessions end at "
                  "once.')\">" + field +
              "<table border=\"0\" cellspacing=\"3\">"
              "<tr><td>User Name:</td><td><input type=\"text\" name=\"Username\" value=\"\"></td></tr>" + scope +
              "</table><input type=\"submit\" value=\"Delete User\"></form><br/><br/>" + Back,
              a.body);
    a = write([this](const qumo::QumoConfig& c, MemoryOStream& out, WXNHTTPRequest& r) {
        c.displayQumoLocalIPFiltering(out, r, token, WXNString(""));
    });
    const std::string radio = "<input type=\"radio\" name=\"LocalIPFilteringOperation\" value=\"";
    EXPECT_EQ("<html><head><title>Local IP Filtering</title></head><body><font size=\"3\"><b>Local IP Filtering</b>"
              "</font><br /><br />" + open + "LocalIPFilter\">" + field + "<table border=\"0\" cellspacing=\"3\">"
              "<tr><td>Local IP Filtering Mode:</td><td>" + radio + "LocalFilteringEnabled\">Enabled" + radio +
                  "LocalFilteringDisabled\" checked>Disabled</td></tr>"
              "<tr><td>Local IP Persistence Mode:</td><td><b>DISABLED</b></td></tr>"
              "<tr><td>Quarantine IP: </td><td><input type=\"text\" name=\"IPQuarantine\" value=\"\">" + radio +
                  "QuarantineIP\">Quarantine" + radio + "RemoveQuarantineIP\">Remove" + radio +
                  "ListQuarantineIPs\">List</td></tr></table><input type=\"submit\" value=\"Execute\"></form>"
                  "<br/><br/>" + Back,
              a.body);
}

// Post, redirect, get: the deletion's answer is a redirect to the page,
// which shows the session's outcome by its number, and a reload of it
// posts nothing.
TEST_F(AdministrationPages, DeleteUserAnswersByARedirect)
{
    WXNString url("/QumoConfig/DeleteUser?Username=someone&Scope=1");
    const Answer posted = write([&](const qumo::QumoConfig& c, MemoryOStream& out, WXNHTTPRequest& r) {
        c.deleteUser(out, r, token, url);
    }, false);
    EXPECT_EQ("HTTP/1.1 303 See Other", posted.statusLine);
    EXPECT_EQ("", posted.body);
    const std::string location = posted.headers.at("location");
    const std::string prefix = "/QumoConfig/DeleteUserPage?Outcome=";
    ASSERT_EQ(prefix, location.substr(0, prefix.size())) << location;
    const std::string error = "<hr> <font size=\"3\"> <b>Error: Delete User Operation Failed </b></font><br /><br />"
                              "Reason: Null UserManager Interface <br /> <hr>";
    // What the dispatcher hands the page for the redirected request.
    const auto shown = [&](WXNString session, const std::string& uri) {
        const WXNString kept = qumo::webform::keptOutcome(session, WXNString(uri.c_str()));
        return write([&](const qumo::QumoConfig& c, MemoryOStream& out,
                         WXNHTTPRequest& r) { c.displayQumoDeleteUser(out, r, session, kept); })
            .body;
    };
    for (int reload = 0; reload < 2; ++reload) {
        const std::string page = shown(token, location);
        EXPECT_NE(std::string::npos, page.find("</form><br/><br/>" + error + Back)) << page;
    }
    const WXNString other = qumo::CWebSessionManager::getInstance()->login(
        "pageother", "p", "id2", WXNSmrPtr<qumo::security::ISecurityToken>(), "h", AccountSessions::mark());
    const std::string stranger = shown(other, location);
    qumo::CWebSessionManager::getInstance()->logout(other);
    const std::string stale = shown(token, prefix + std::to_string(std::stoul(location.substr(prefix.size())) + 1));
    for (const std::string& page : {stranger, stale}) {
        EXPECT_EQ(std::string::npos, page.find("Error: Delete User")) << page;
        EXPECT_NE(std::string::npos, page.find(std::string("</form><br/><br/>") + Back)) << page;
    }
}

// A page without a title, or with an empty one, gets its site's name.
TEST(SetupWebPageTitles, APageWithoutATitleGetsItsSitesName)
{
    const struct {
        const char* path;
        const char* page;
        const char* titled;
    } cases[] = {
        {"/QumoDebug/logmarker", "<HTML>Marker.</HTML>", "<HTML><TITLE>QUMO Support Pages</TITLE>Marker.</HTML>"},
        {"/QumoConfig/setLogAll", "<html><head></head><body></body></html>",
         "<html><head><TITLE>QUMO Administration</TITLE></head><body></body></html>"},
        {"/qumosetup/login", "<html><head>  <title> </title></head></html>",
         "<html><head>  <title> QUMO Management Server Setup</title></head></html>"},
        {"/utilitylog", "<HTML lang=\"en\"><P>x</P></HTML>",
         "<HTML lang=\"en\"><TITLE>QUMO Management Server</TITLE><P>x</P></HTML>"},
        {"/QumoDebug", "<HTML><TITLE>Own</TITLE></HTML>", "<HTML><TITLE>Own</TITLE></HTML>"},
        {"/QumoDebug", "plain text, no element", "plain text, no element"},
    };
    for (const auto& c : cases) {
        WXNHTTPRequest request(WXNString("HTTP/1.1"), WXNString(c.path), WXNString("GET"));
        qumo::webform::RequestScope scope(request, false);
        EXPECT_EQ(c.titled, qumo::webform::titled(c.page)) << c.path << " " << c.page;
    }
}

TEST_F(AdministrationPages, PagesWithoutAUserManagerShowTheirErrors)
{
    const std::string nullManager = "Reason: Null UserManager Interface <br /> <hr>";
    WXNString url("/QumoConfig/ListUsers");
    Answer a = write([&](const qumo::QumoConfig& c, MemoryOStream& out, WXNHTTPRequest& r) {
        c.listUsers(out, r, token, url);
    });
    EXPECT_EQ(std::string("<html><head><title>Users List</title></head><body><hr> <font size=\"3\"> <b>Error: List "
                          "Users Operation Failed </b></font><br /><br />") + nullManager + Back,
              a.body);
    // Password quality: its own heading and the reason, then what the
    // change before it said; no other page's form.
    const std::string quality = "<html><head><title>QUMO Security Change Password Quality</title></head><body>"
                                "<font size=\"3\"><b>Change Password Quality:</b></font><br /><br /><hr> "
                                "<font size=\"3\"> <b>Error: Display security admin change password quality page "
                                "Failed </b></font><br /><br />" + nullManager;
    a = write([this](const qumo::QumoConfig& c, MemoryOStream& out, WXNHTTPRequest& r) {
        c.displayChangeLocalDirSettings(out, r, token, WXNString(""));
    });
    EXPECT_EQ(quality + Back, a.body);
    WXNString change("/QumoConfig/ChangeLocalDirectorySettings?PasswordExpiresAfter=30&MinPasswordLength=8");
    a = write([&](const qumo::QumoConfig& c, MemoryOStream& out, WXNHTTPRequest& r) {
        c.changeLocalDirSettings(out, r, token, change);
    });
    EXPECT_EQ(quality + "<hr> <font size=\"3\"> <b>Error: Change LocalDirectory settings Operation Failed </b></font>"
                        "<br /><br />Reason: Null Configuration Manager Interface <br /> <hr>" + Back,
              a.body);
    WXNString modify("/QumoConfig/ModifyUserPage?Username=u");
    a = write([&](const qumo::QumoConfig& c, MemoryOStream& out, WXNHTTPRequest& r) {
        c.displayQumoModifyUser(out, r, token, modify, WXNString(""));
    });
    EXPECT_NE(std::string::npos, a.body.find("<title>QUMO Security Admin Modify User</title>"));
    EXPECT_NE(std::string::npos, a.body.find("<b>Error: Modify user page Failed </b></font><br /><br />" + nullManager));
    EXPECT_NE(std::string::npos, a.body.find("<b>Error: Modify Users Operation Failed </b></font><br /><br />" +
                                             nullManager));
    WXNString add("/QumoConfig/AddUser?Username=%3Cb%3E&Password=a&ReEnterPassword=a&Role=x");
    a = write([&](const qumo::QumoConfig& c, MemoryOStream& out, WXNHTTPRequest& r) { c.addUser(out, r, token, add); });
    EXPECT_NE(std::string::npos, a.body.find("<b>Error: Add User Operation Failed </b></font><br /><br />" +
                                             nullManager));
    WXNString mismatch("/QumoConfig/ChangePassword?Username=u&CurrentPassword=a&NewPassword=b&ConfirmNewPassword=B");
    a = write([&](const qumo::QumoConfig& c, MemoryOStream& out, WXNHTTPRequest& r) {
        c.changePassword(out, r, token, mismatch);
    });
    EXPECT_NE(std::string::npos, a.body.find("Reason: Password mismatch, please re-enter and reconfirm password <br /> <hr>"));
    WXNString option("/QumoConfig/ModifyUser?Username=u&PasswordNeverExpires=True");
    a = write([&](const qumo::QumoConfig& c, MemoryOStream& out, WXNHTTPRequest& r) {
        c.modifyUser(out, r, token, option);
    });
    // The per-user page that follows cannot read the age either: the list
    // page with that failure alone.
    EXPECT_NE(std::string::npos, a.body.find("<title>QUMO Security Admin Modify User</title>"));
    EXPECT_NE(std::string::npos, a.body.find("<b>Error: Modify user page Failed </b></font><br /><br />" + nullManager));
    EXPECT_EQ(std::string::npos, a.body.find("Invalid Password Expiration Option"));
}

}  // namespace
