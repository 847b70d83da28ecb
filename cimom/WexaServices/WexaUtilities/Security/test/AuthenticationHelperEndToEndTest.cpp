// Request authentication end to end: an HTTP server on a free loop-back
// port whose processor authenticates every request and then checks the
// caller's roles against the authorization tables, driven by curl. No
// credentials, good and wrong Basic credentials, the session cookie until
// it times out, a role without the right and a failing plug-in.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <stdlib.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "../../net/test/HTTPTestServer.h"
#include "../../test/wxn_child_process.h"
#include "../../test/wxn_test_util.h"
#include "AuthTestSupport.h"
#include "CI_Exception.h"
#include "NX_IPAddress.h"
#include "QumoSecurityHelper.h"

using namespace authtest;

namespace {

const char* const CURL = "/usr/bin/curl";

// Authenticates, then lets the caller use the class the path names
// ("/<namespace>/<class>") only when one of its roles may.
class GuardedProcessor : public WXNHTTPRequestProcessor {
public:
    void process(WXNSocket*, WXNGenericHTTPIStream& in, WXNGenericHTTPOStream& out,
                 WXNHTTPRequest& request, WXNHTTPResponse& response, bool& persistConnection, bool&,
                 const qumo::PortData&, const std::vector<qumo::PortData>&) override
    {
        TokenPtr token;
        if (!AuthenticationHelper::authenticateRequest(request, response, true, in, out, token))
            return;
        WXNString user;
        const WXNSmrPtr<WXNValSlist<WXNString> > roles =
            AuthenticationHelper::getUserNameRoles(token, user);
        const std::string path = str(request.getUri()).substr(1);
        const WXNString resource = path.substr(0, path.rfind('/')).c_str() + WXNString(":") +
                                   path.substr(path.rfind('/') + 1).c_str();
        bool allowed = false;
        for (WXNValSlistIterator<WXNString> it(*roles); it();)
            allowed = allowed || QumoSecurityHelper::getInstance()->canRoleAccess(it.key(), resource, "class");
        if (!allowed) {
            persistConnection = false;
            response.setStatus("403");
            response.setReasonPhrase("Forbidden");
            response.setConnection("close");
            response.setContentLength(0);
            out.setStreamType(WXNGenericHTTPStreamBuf::NotEncoded);
            response.writeResponseTo(out);
            return;
        }
        const std::string body = "hello " + str(user) + "\n";
        out.setStreamType(WXNGenericHTTPStreamBuf::Full);
        response.setContentType("text/plain");
        response.writeResponseTo(out);
        out.markStartOfContent();
        out.write(body.data(), static_cast<std::streamsize>(body.size()));
    }
};

class GuardedFactory : public WXNHTTPRequestProcessorFactory {
public:
    WXNHTTPRequestProcessor* createRequestProcessor() const override { return new GuardedProcessor(); }
};

// Roles administrator and monitor; CIM_Account for administrators only,
// CIM_ComputerSystem for both.
class Installation {
public:
    Installation()
    {
        ::setenv("PELK_QUMO_DIR_CONFIG", _config.path().c_str(), 1);
        QumoConfigManager& store = *QumoConfigManager::getInstance();
        store.setBool("Security", "EncryptedRoleFiles", false);
        store.setString("PluginManager", "PrgDir", _registrations.path().c_str());
        store.setUint32("QUMO", "HTTPConnectionTimeout", 5);
        store.setUint32("Security", "ExternalConnectionLimit", 100);
        store.setUint32("Security", "ExternalConnectionLimitPerHost", 100);
        _registrations.write("QumoRoles.xml",
                             "<DefinedRoles>\n"
                             "  <Role Name=\"Administrator\"><Enum Value=\"1\"/></Role>\n"
                             "  <Role Name=\"Monitor\"><Enum Value=\"2\"/></Role>\n"
                             "</DefinedRoles>\n");
        _config.write("SecurityPlugin_Roles.xml",
                      "<Authorization nameSpace=\"cimv2\">\n"
                      "  <Object Name=\"CIM_Account\"><Role Name=\"administrator\"/></Object>\n"
                      "  <Object Name=\"CIM_ComputerSystem\"><Role Name=\"administrator\"/>"
                      "<Role Name=\"monitor\"/></Object>\n"
                      "</Authorization>\n");
        log = configure("Basic,WindowsAuth");
        QumoSecurityHelper::getInstance()->initializeResourceAuthorizationLists();
        log->take();
    }

    sectest::RecordingLog* log;

private:
    wxntest::TempDir _registrations;
    wxntest::TempDir _config;
};

Installation& installation()
{
    static Installation* const once = new Installation();
    return *once;
}

typedef wxnhttptest::BasicTestServer<GuardedFactory> GuardedServer;

class WxnAuthenticationEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        signal(SIGPIPE, SIG_IGN);
        installation();
    }
    // curl with a bounded time, the head of each answer on standard output.
    wxn_test::ChildResult curl(std::vector<std::string> args)
    {
        args.insert(args.begin(), {CURL, "-sS", "--max-time", "20", "-D", "-"});
        return wxn_test::runChild(args, _dir.path(), {}, 30);
    }
    std::string jar() const { return _dir.path() + "/cookies.txt"; }
    // Waits (bounded) for the line of a session timing out.
    bool sessionTimedOut()
    {
        for (int i = 0; i < 200; ++i) {
            for (const std::string& l : installation().log->take())
                if (l.find("timed out") != std::string::npos)
                    return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    static std::string challenge()
    {
        return "HTTP/1.1 401 Authorization Required\r\nWWW-Authenticate: Basic realm=\"" + realm() +
               "\"\r\nWWW-Authenticate: Negotiate \r\nContent-Length: 0\r\n\r\n";
    }

    wxn_test::ScratchDir _dir;
};

}  // namespace

TEST_F(WxnAuthenticationEndToEnd, CredentialsThenTheCookieUntilItTimesOut)
{
    // Four ticks: between three and four seconds after the last use.
    Helper::setSessionLifetimeTicks(4);
    GuardedServer server;
    ASSERT_GT(server.port, 0);
    const std::string url = server.url("/cimv2/CIM_ComputerSystem");

    wxn_test::ChildResult none = curl({url});
    ASSERT_EQ(0, none.status) << none.err;
    EXPECT_EQ(challenge(), none.out);

    wxn_test::ChildResult wrong = curl({"-u", "admin:wrong", url});
    ASSERT_EQ(0, wrong.status) << wrong.err;
    EXPECT_EQ(challenge(), wrong.out);

    wxn_test::ChildResult good = curl({"-u", "admin:secret", "-c", jar(), url});
    ASSERT_EQ(0, good.status) << good.err;
    const std::string id = sessionCookie(good.out);
    ASSERT_EQ(36u, id.size()) << good.out;
    EXPECT_EQ("HTTP/1.1 200 OK\r\nSet-Cookie: QumoSecurity=" + id +
                  "; HttpOnly; SameSite=Strict\r\nContent-Type: text/plain\r\nContent-Length: 12\r\n\r\n"
                  "hello admin\n",
              good.out);

    // The cookie alone, from curl's jar, several times within the time-out.
    for (int i = 0; i < 3; ++i) {
        wxn_test::ChildResult byCookie = curl({"-b", jar(), url});
        ASSERT_EQ(0, byCookie.status) << byCookie.err;
        EXPECT_EQ("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 12\r\n\r\nhello admin\n",
                  byCookie.out)
            << "use " << i;
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
    }
    installation().log->take();

    ASSERT_TRUE(sessionTimedOut());
    wxn_test::ChildResult late = curl({"-b", jar(), url});
    ASSERT_EQ(0, late.status) << late.err;
    EXPECT_EQ(challenge(), late.out);

    // A login that sends a cookie back keeps them: it is given a device
    // token beside its session; one that comes with it is given none
    // again; one of another account is given one of its own.
    wxn_test::ChildResult kept = curl({"-u", "admin:secret", "-b", jar(), "-c", jar(), url});
    ASSERT_EQ(0, kept.status) << kept.err;
    const std::string device = sessionCookie(kept.out, "QumoDevice");
    ASSERT_EQ(110u, device.size()) << kept.out;
    EXPECT_EQ("HTTP/1.1 200 OK\r\nSet-Cookie: QumoSecurity=" + sessionCookie(kept.out) +
                  "; HttpOnly; SameSite=Strict" + deviceField(device) +
                  "\r\nContent-Type: text/plain\r\nContent-Length: 12\r\n\r\nhello admin\n",
              kept.out);
    wxn_test::ChildResult again = curl({"-u", "admin:secret", "-b", jar(), url});
    ASSERT_EQ(0, again.status) << again.err;
    EXPECT_EQ("HTTP/1.1 200 OK\r\nSet-Cookie: QumoSecurity=" + sessionCookie(again.out) +
                  "; HttpOnly; SameSite=Strict\r\nContent-Type: text/plain\r\nContent-Length: 12\r\n\r\n"
                  "hello admin\n",
              again.out);
    wxn_test::ChildResult other = curl({"-u", "viewer:look", "-b", jar(), url});
    ASSERT_EQ(0, other.status) << other.err;
    const std::string viewers = sessionCookie(other.out, "QumoDevice");
    EXPECT_EQ(110u, viewers.size()) << other.out;
    EXPECT_NE(device, viewers);
}

TEST_F(WxnAuthenticationEndToEnd, ARoleWithoutTheRightAndAFailingPlugInGet403)
{
    Helper::setSessionLifetimeTicks(50);
    GuardedServer server;
    ASSERT_GT(server.port, 0);
    // Refused by the plug-in: the helper's own answer.
    const std::string refused = "HTTP/1.1 403 Forbidden\r\nConnection: close\r\nContent-Length: 0\r\n\r\n";
    // Refused for the role: the caller's answer, which keeps the cookie of
    // the authenticated session.
    const std::string noRight = "\r\nConnection: close\r\nContent-Length: 0\r\n\r\n";
    struct {
        const char* name;
        const char* credentials;
        const char* path;
        std::string answer;
    } cases[] = {
        {"administrator on an administrators' class", "admin:secret", "/cimv2/CIM_Account", "hello admin\n"},
        {"monitor on a shared class", "viewer:look", "/cimv2/CIM_ComputerSystem", "hello viewer\n"},
        {"monitor on an administrators' class", "viewer:look", "/cimv2/CIM_Account", noRight},
        {"unknown class", "admin:secret", "/cimv2/CIM_Unknown", noRight},
        {"user without roles", "ghost:boo", "/cimv2/CIM_ComputerSystem", noRight},
        {"plug-in failure", "broken:x", "/cimv2/CIM_ComputerSystem", refused},
    };
    for (const auto& c : cases) {
        wxn_test::ChildResult r = curl({"-u", c.credentials, server.url(c.path)});
        ASSERT_EQ(0, r.status) << c.name << ": " << r.err;
        if (c.answer == refused) {
            EXPECT_EQ(refused, r.out) << c.name;
            continue;
        }
        const std::string id = sessionCookie(r.out);
        EXPECT_EQ(36u, id.size()) << c.name << r.out;
        if (c.answer == noRight) {
            EXPECT_EQ("HTTP/1.1 403 Forbidden\r\nSet-Cookie: QumoSecurity=" + id +
                          "; HttpOnly; SameSite=Strict" + noRight,
                      r.out)
                << c.name;
        } else {
            EXPECT_EQ(0u, r.out.find("HTTP/1.1 200 OK\r\n")) << c.name << r.out;
            EXPECT_EQ(c.answer, r.out.substr(r.out.size() - c.answer.size())) << c.name;
        }
    }
}

TEST_F(WxnAuthenticationEndToEnd, AClientSendingItsPasswordEachTimeHoldsOneSession)
{
    Helper::setSessionLifetimeTicks(50);
    GuardedServer server;
    ASSERT_GT(server.port, 0);
    const std::string url = server.url("/cimv2/CIM_ComputerSystem");
    const size_t before = Helper::sessionCount();
    // One curl, 300 requests on its kept connection, the cookie never sent back.
    std::vector<std::string> args = {"-u", "admin:secret"};
    for (int i = 0; i < 300; ++i)
        args.push_back(url);
    const wxn_test::ChildResult many = curl(args);
    ASSERT_EQ(0, many.status) << many.err;
    const std::string id = sessionCookie(many.out);
    ASSERT_EQ(36u, id.size()) << many.out.substr(0, 400);
    size_t answers = 0;
    for (size_t at = 0; (at = many.out.find("Set-Cookie: QumoSecurity=" + id + ";", at)) !=
                        std::string::npos;
         ++at)
        ++answers;
    EXPECT_EQ(300u, answers);
    EXPECT_LE(Helper::sessionCount(), before + 1);

    // The same account from another address of this machine gets its own.
    const wxn_test::ChildResult other =
        curl({"--interface", "127.0.0.2", "-u", "admin:secret", url});
    ASSERT_EQ(0, other.status) << other.err;
    const std::string otherId = sessionCookie(other.out);
    EXPECT_EQ(36u, otherId.size()) << other.out;
    EXPECT_NE(id, otherId);
}

// The peer's name, which costs a reverse look-up, goes to a plug-in that
// reads it; one that says it does not is given the address.
TEST_F(WxnAuthenticationEndToEnd, TheClientsNameIsLookedUpOnlyForAPlugInThatReadsIt)
{
    Helper::setSessionLifetimeTicks(50);
    GuardedServer server;
    ASSERT_GT(server.port, 0);
    const std::string url = server.url("/cimv2/CIM_ComputerSystem");
    struct Restore {
        ~Restore() { setPluginReadsHost(true); }
    } restore;
    // The name of 127.0.0.1 as the connection's socket finds it.
    std::string name = "Unknown Peer Name";
    try {
        struct in_addr loopback;
        loopback.s_addr = htonl(INADDR_LOOPBACK);
        const CI_String text = NX_IPAddress(loopback).getName(1);
        name.assign(text.data(), text.length());
    } catch (const CI_Exception&) {
    }
    const struct {
        bool reads;
        std::string host;
    } cases[] = {{true, name}, {false, "127.0.0.1"}, {true, name}};
    for (const auto& c : cases) {
        setPluginReadsHost(c.reads);
        takeCalls();
        const wxn_test::ChildResult answer = curl({"-u", "admin:secret", url});
        ASSERT_EQ(0, answer.status) << answer.err;
        EXPECT_EQ("hello admin\n", answer.out.substr(answer.out.size() < 12 ? 0 : answer.out.size() - 12))
            << answer.out;
        const Lines calls = takeCalls();
        Lines authentications;
        for (const std::string& call : calls)
            if (call.compare(0, 13, "authenticate ") == 0)
                authentications.push_back(call);
        EXPECT_EQ(Lines{"authenticate admin|" + c.host}, authentications) << (c.reads ? "reads" : "does not read");
    }
}

TEST_F(WxnAuthenticationEndToEnd, ManyClientsAtOnce)
{
    Helper::setSessionLifetimeTicks(5);
    GuardedServer server;
    ASSERT_GT(server.port, 0);
    const std::string url = server.url("/cimv2/CIM_ComputerSystem");
    // Each client signs in, then goes on with its cookie; one refused.
    std::string line;
    for (int i = 0; i < 8; ++i) {
        const std::string own = _dir.path() + "/jar" + std::to_string(i);
        line += "(" + std::string(CURL) + " -sS --max-time 20 -u " +
                (i == 7 ? "admin:bad" : i % 2 ? "viewer:look" : "admin:secret") + " -c " + own +
                " " + url + " && for n in 1 2 3 4 5; do " + CURL + " -sS --max-time 20 -b " + own +
                " " + url + " || exit 1; done) > " + own + ".out 2>&1 &\n";
    }
    line += "wait\n";
    wxn_test::ChildResult r = wxn_test::runChild({"/bin/sh", "-c", line}, _dir.path(), {}, 60);
    ASSERT_EQ(0, r.status) << r.err;
    for (int i = 0; i < 8; ++i) {
        const std::string out = wxn_test::readFile(_dir.path() + "/jar" + std::to_string(i) + ".out");
        const std::string hello = i == 7 ? "" : i % 2 ? "hello viewer\n" : "hello admin\n";
        std::string expected;
        for (int n = 0; n < 6 && !hello.empty(); ++n)
            expected += hello;
        EXPECT_EQ(expected, out) << "client " << i;
    }
}
