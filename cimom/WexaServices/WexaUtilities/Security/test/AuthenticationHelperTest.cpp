// Request authentication over in-memory streams with the test security
// plug-in, offering Basic and then Negotiate: the 401 and 403 answers byte
// for byte, the session cookie and its store, Negotiate over several
// steps, the roles of a token, and many workers at once.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "../fuzz/NegotiateExchange.h"
#include "AuthTestSupport.h"
#include "LoginThrottle.h"
#include "QumoSecurityHelper.h"

using namespace authtest;

namespace {

const std::string BasicAdmin = "Authorization: Basic YWRtaW46c2VjcmV0\r\n";   // admin:secret
const std::string BasicWrong = "Authorization: Basic YWRtaW46d3Jvbmc=\r\n";   // admin:wrong
const std::string BasicBroken = "Authorization: Basic YnJva2VuOng=\r\n";      // broken:x
const std::string BasicViewer = "Authorization: Basic dmlld2VyOmxvb2s=\r\n";  // viewer:look

sectest::RecordingLog* g_log = nullptr;

class WxnAuthenticationHelper : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (g_log == nullptr) {
            g_log = configure("Basic,WindowsAuth");
            QumoSecurityHelper::getInstance();
        }
    }
    void SetUp() override
    {
        Helper::setSessionLifetimeTicks(50);
        takeCalls();
        g_log->take();
    }

    static std::string challenge(const std::string& protocol = "HTTP/1.1")
    {
        return protocol + " 401 Authorization Required\r\nWWW-Authenticate: Basic realm=\"" +
               realm() + "\"\r\nWWW-Authenticate: Negotiate \r\nContent-Length: 0\r\n\r\n";
    }
    static std::string cookieHeader(const std::string& id)
    {
        return "Cookie: QumoSecurity=" + id + "\r\n";
    }
    // A fresh cookie session of admin.
    static std::string login()
    {
        const Exchange e = run(get(BasicAdmin));
        return sessionCookie(e.answer);
    }
};

}  // namespace

TEST_F(WxnAuthenticationHelper, DisabledAuthenticationLetsInWithoutLookingAtAnything)
{
    QumoConfigManager& store = *QumoConfigManager::getInstance();
    struct {
        bool cim;
        bool cimEnabled;
        bool nonCimEnabled;
        bool letIn;
    } cases[] = {{true, false, true, true},
                 {false, true, false, true},
                 {true, true, false, false},
                 {false, false, true, false}};
    for (const auto& c : cases) {
        store.setBool("Security", "CIMRequest_AuthenticationEnabled", c.cimEnabled);
        store.setBool("Security", "NonCIMRequest_AuthenticationEnabled", c.nonCimEnabled);
        Options options;
        options.cim = c.cim;
        // A wrong password would be refused if anything were checked.
        const Exchange e = run(get(BasicWrong + cookieHeader("nothing")), options);
        const std::string name = std::string(c.cim ? "cim" : "non-cim") + " request, enabled " +
                                 (c.cim ? (c.cimEnabled ? "yes" : "no") : (c.nonCimEnabled ? "yes" : "no"));
        EXPECT_EQ(c.letIn, e.result) << name;
        if (c.letIn) {
            EXPECT_TRUE(e.token.IsNull()) << name;
            EXPECT_EQ("", e.written) << name;
            EXPECT_TRUE(takeCalls().empty()) << name;
            EXPECT_EQ(Lines{"QUMO|4|Authentication disabled. Allowing request"}, g_log->take()) << name;
        } else {
            EXPECT_EQ(challenge(), e.written) << name;
        }
        takeCalls();
        g_log->take();
    }
    store.setBool("Security", "CIMRequest_AuthenticationEnabled", true);
    store.setBool("Security", "NonCIMRequest_AuthenticationEnabled", true);
}

TEST_F(WxnAuthenticationHelper, NoCredentialsGetTheConfiguredChallengesAndTheBodyIsDrained)
{
    struct {
        const char* name;
        std::string request;
        std::string answer;
    } cases[] = {
        {"no header", get(""), challenge()},
        {"empty header", get("Authorization: \r\n"), challenge()},
        {"HTTP/1.0", get("", "HTTP/1.0"), challenge("HTTP/1.0")},
        {"with a body", "POST /cimom HTTP/1.1\r\nHost: h\r\nContent-Length: 5\r\n\r\nhello", challenge()},
        {"chunked body",
         "POST /cimom HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n",
         challenge()},
        // A body that cannot be read through ends the connection.
        {"body too large", "POST /cimom HTTP/1.1\r\nHost: h\r\nContent-Length: 999999999\r\n\r\n",
         "HTTP/1.1 401 Authorization Required\r\nConnection: close\r\n" +
             challenge().substr(challenge().find("\r\n") + 2)},
    };
    for (const auto& c : cases) {
        const Exchange e = run(c.request);
        EXPECT_FALSE(e.result) << c.name;
        EXPECT_TRUE(e.token.IsNull()) << c.name;
        EXPECT_EQ(c.answer, e.written) << c.name;
        // The chunked reader leaves the trailer's empty line.
        EXPECT_LE(e.unread.size(), 2u) << c.name;
        EXPECT_TRUE(takeCalls().empty()) << c.name;
    }
    const Lines log = g_log->take();
    EXPECT_TRUE(anyContains(log, "QUMO|4|Request does not have a session ID token. Challenging client"));
    EXPECT_TRUE(anyContains(log, "QUMO|4|No credentials received. Challenging client for credentials"));
}

TEST_F(WxnAuthenticationHelper, BasicCredentialsOpenACookieSessionThatStandsInForThem)
{
    const Exchange first = run(get(BasicAdmin));
    ASSERT_TRUE(first.result);
    EXPECT_EQ("admin", first.user);
    EXPECT_EQ("", first.written);
    EXPECT_EQ(Lines{"authenticate admin|"}, takeCalls());
    const std::string id = sessionCookie(first.answer);
    ASSERT_EQ(36u, id.size()) << first.answer;
    EXPECT_EQ("HTTP/1.1 200 OK\r\nSet-Cookie: QumoSecurity=" + id +
                  "; HttpOnly; SameSite=Strict\r\nContent-Length: 0\r\n\r\n",
              first.answer);

    const Exchange again = run(get(cookieHeader(id)));
    EXPECT_TRUE(again.result);
    EXPECT_EQ("admin", again.user);
    EXPECT_EQ("", again.written);
    EXPECT_EQ("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", again.answer);
    EXPECT_TRUE(takeCalls().empty()) << "the cookie stands in for the credentials";

    // Only a tag of the identifier is ever logged, the same one in each
    // line and for either letter case, and it holds no piece of it.
    const std::string masked =
        str(HTTPAuthenticationSessionCookieManager::maskSessionId(id.c_str()));
    std::string upper = id;
    for (char& ch : upper)
        ch = static_cast<char>(toupper(static_cast<unsigned char>(ch)));
    EXPECT_EQ(masked, str(HTTPAuthenticationSessionCookieManager::maskSessionId(upper.c_str())));
    EXPECT_EQ(9u, masked.size());
    EXPECT_EQ(std::string::npos, masked.find_first_of("0123456789abcdefABCDEF-")) << masked;
    const std::string other = sessionCookie(run(get(BasicViewer)).answer);
    EXPECT_NE(masked, str(HTTPAuthenticationSessionCookieManager::maskSessionId(other.c_str())));
    const Lines log = g_log->take();
    EXPECT_TRUE(anyContains(log, "QUMO|4|Authenticated succeeded. context = " + masked));
    EXPECT_TRUE(anyContains(log, "QUMO|4|Authenticating client based on a valid session ID " + masked));
    for (size_t at = 0; at + 6 <= id.size(); ++at)
        EXPECT_FALSE(anyContains(log, id.substr(at, 6))) << id.substr(at, 6);
}

TEST_F(WxnAuthenticationHelper, RepeatedPasswordLoginsShareOneSessionPerAccount)
{
    // A client that sends its password with every request and never
    // returns the cookie.
    const std::string id = login();
    ASSERT_EQ(36u, id.size());
    const std::string viewer = sessionCookie(run(get(BasicViewer)).answer);
    EXPECT_NE(id, viewer);
    const size_t sessions = Helper::sessionCount();
    takeCalls();
    Exchange last;
    for (int i = 0; i < 500; ++i) {
        last = run(get(BasicAdmin));
        ASSERT_TRUE(last.result) << "request " << i;
        ASSERT_EQ(id, sessionCookie(last.answer)) << "request " << i;
    }
    EXPECT_EQ(sessions, Helper::sessionCount());
    // Each login still proves the password and leaves its own token.
    EXPECT_EQ(500u, takeCalls().size());
    const Exchange byCookie = run(get(cookieHeader(id)));
    ASSERT_TRUE(byCookie.result);
    EXPECT_EQ(last.token.Get(), byCookie.token.Get());
    EXPECT_EQ("viewer", run(get(cookieHeader(viewer))).user);
    // A wrong password is refused and changes nothing.
    EXPECT_FALSE(run(get(BasicWrong)).result);
    EXPECT_EQ(sessions, Helper::sessionCount());
}

TEST_F(WxnAuthenticationHelper, TheCookieIsSecureOnTlsConnections)
{
    Options tls;
    tls.secure = true;
    const Exchange e = run(get(BasicAdmin), tls);
    ASSERT_TRUE(e.result);
    EXPECT_NE(std::string::npos,
              e.answer.find("; secure; HttpOnly; SameSite=Strict\r\n"))
        << e.answer;
}

TEST_F(WxnAuthenticationHelper, RefusedCredentialsAndUnknownSessionsAreChallenged)
{
    const std::string good = login();
    takeCalls();
    g_log->take();
    struct {
        const char* name;
        std::string headers;
        Lines calls;
        std::string logLine;
    } cases[] = {
        {"wrong password", BasicWrong, {"authenticate admin|"}, "QUMO|4|Authenticated failed."},
        {"unknown scheme", "Authorization: Bearer abc\r\n", {}, "QUMO|4|Authenticated failed."},
        // Digest is not offered here, so it is refused as unsupported.
        {"digest not offered", "Authorization: Digest username=\"admin\", nonce=\"n\"\r\n", {},
         "QUMO|4|Authenticated failed."},
        {"unknown session", cookieHeader("zNoSuchSession"), {},
         "found in the request header does not point to a valid authentication session. "
         "Challenging client"},
        {"wrong password beats a good cookie", BasicWrong + cookieHeader(good),
         {"authenticate admin|"}, "QUMO|4|Authenticated failed."},
    };
    LoginThrottle::instance().takeSummary(true);
    for (const auto& c : cases) {
        const Exchange e = run(get(c.headers));
        EXPECT_FALSE(e.result) << c.name;
        EXPECT_TRUE(e.token.IsNull()) << c.name;
        EXPECT_EQ(challenge(), e.written) << c.name;
        EXPECT_EQ(c.calls, takeCalls()) << c.name;
        EXPECT_TRUE(anyContains(g_log->take(), c.logLine)) << c.name;
    }
    // Every failure is in the throttle's sums, those of the schemes refused
    // unchecked too; an unknown session is none.
    const std::vector<WXNString> sums = LoginThrottle::lines(LoginThrottle::instance().takeSummary(true));
    // The schemes of no user name are summed under a name of their own.
    EXPECT_EQ((Lines{"Failed logins in 0 s for no user name: 0 refused after checking, 2 refused unchecked, from 1 "
                     "client",
                     "Failed logins in 0 s for user \"admin\": 2 refused after checking, 0 refused unchecked, from 1 "
                     "client",
                     "Failed logins in 0 s from client unknown: 2 refused after checking, 2 refused unchecked, for 2 "
                     "users"}),
              Lines(sums.begin(), sums.end()));
}

TEST_F(WxnAuthenticationHelper, NamesFromTheRequestReachTheLogEscaped)
{
    // eve, a line feed and a line of the sender's choosing; a wrong password.
    const Exchange e = run(get("Authorization: Basic ZXZlClFVTU98MXxmb3JnZWQ6d3Jvbmc=\r\n"));
    EXPECT_FALSE(e.result);
    takeCalls();
    const Lines log = g_log->take();
    const std::string escaped = "eve\\x0aQUMO|1|forged";
    EXPECT_TRUE(anyContains(log, "QUMO|4|Authenticating user \"" + escaped + "\" (basic"));
    // The failure names the client's address (none over these streams).
    EXPECT_TRUE(anyContains(log, "QUMO|4|Authenticated failed. User \"" + escaped +
                                     "\" from client unknown"));
    for (const std::string& line : log)
        EXPECT_EQ(std::string::npos, line.find('\n')) << line;
}

TEST_F(WxnAuthenticationHelper, HeaderWinsOverCookieAndHandsOutANewSession)
{
    const std::string old = login();
    const Exchange e = run(get(BasicViewer + cookieHeader(old)));
    ASSERT_TRUE(e.result);
    EXPECT_EQ("viewer", e.user);
    const std::string fresh = sessionCookie(e.answer);
    EXPECT_EQ(36u, fresh.size());
    EXPECT_NE(old, fresh);
    // Both sessions stay usable; letter case of the identifier does not matter.
    EXPECT_EQ("admin", run(get(cookieHeader(old))).user);
    std::string upper = fresh;
    for (char& ch : upper)
        ch = static_cast<char>(toupper(static_cast<unsigned char>(ch)));
    EXPECT_EQ("viewer", run(get(cookieHeader(upper))).user);
}

TEST_F(WxnAuthenticationHelper, PlugInFailuresAreRefusedWith403)
{
    struct {
        const char* name;
        std::string protocol;
        std::string headers;
        std::string answer;
        std::string errorLine;
    } cases[] = {
        {"HTTP/1.1", "HTTP/1.1", BasicBroken,
         "HTTP/1.1 403 Forbidden\r\nConnection: close\r\nContent-Length: 0\r\n\r\n",
         "Authenticator:AuthTestSecurityPlugin.cpp|1|account store unavailable"},
        {"HTTP/1.0", "HTTP/1.0", BasicBroken, "HTTP/1.0 403 Forbidden\r\nContent-Length: 0\r\n\r\n",
         "Authenticator:AuthTestSecurityPlugin.cpp|1|account store unavailable"},
        {"Negotiate without a token", "HTTP/1.1", "Authorization: Negotiate\r\n",
         "HTTP/1.1 403 Forbidden\r\nConnection: close\r\nContent-Length: 0\r\n\r\n",
         "|1|count is larger than length"},
        {"GSS failure", "HTTP/1.1", "Authorization: Negotiate throw\r\n",
         "HTTP/1.1 403 Forbidden\r\nConnection: close\r\nContent-Length: 0\r\n\r\n",
         "Context::step:AuthTestSecurityPlugin.cpp|1|GSS library failure"},
    };
    for (const auto& c : cases) {
        const Exchange e = run(get(c.headers, c.protocol));
        EXPECT_FALSE(e.result) << c.name;
        EXPECT_TRUE(e.token.IsNull()) << c.name;
        EXPECT_EQ(c.answer, e.written) << c.name;
        const Lines log = g_log->take();
        EXPECT_TRUE(anyContains(log, c.errorLine)) << c.name;
        EXPECT_TRUE(anyContains(log, "AuthenticationHelper::sendForbidden|1|Forbidden request: " +
                                         c.protocol + "h/x"))
            << c.name;
    }
    takeCalls();
}

TEST_F(WxnAuthenticationHelper, NegotiateRunsOverSeveralStepsOnOneWorker)
{
    const Exchange step = run(get("Authorization: Negotiate more\r\n"));
    EXPECT_FALSE(step.result);
    EXPECT_EQ("HTTP/1.1 401 unauthorized\r\nWWW-Authenticate: Negotiate srv-more\r\n"
              "Content-Length: 0\r\n\r\n",
              step.written);

    const Exchange done = run(get("Authorization: Negotiate  ok:gssuser \r\n"));
    ASSERT_TRUE(done.result);
    EXPECT_EQ("gssuser", done.user);
    EXPECT_EQ("", done.written);
    const std::string id = sessionCookie(done.answer);
    EXPECT_EQ("HTTP/1.1 200 OK\r\nWWW-Authenticate: Negotiate srv-done\r\nSet-Cookie: QumoSecurity=" +
                  id + "; HttpOnly; SameSite=Strict\r\nContent-Length: 0\r\n\r\n",
              done.answer);
    EXPECT_EQ((Lines{"startGss GSSToken=more", "update ok:gssuser", "continueGss ok:gssuser"}),
              takeCalls());

    // The exchange is over: the next header starts a new one.
    const Exchange single = run(get("Authorization: Kerberos bare:solo\r\n"));
    EXPECT_TRUE(single.result);
    EXPECT_EQ("solo", single.user);
    EXPECT_NE(std::string::npos, single.answer.find("WWW-Authenticate: Negotiate\r\n"))
        << single.answer;
    EXPECT_EQ(Lines{"startGss GSSToken=bare:solo"}, takeCalls());
}

TEST_F(WxnAuthenticationHelper, AFailedNegotiateStepEndsTheExchangeWithTheChallenges)
{
    run(get("Authorization: Negotiate more\r\n"));
    const Exchange e = run(get("Authorization: Negotiate bad\r\n"));
    EXPECT_FALSE(e.result);
    EXPECT_EQ("HTTP/1.1 401 Authorization Required\r\nWWW-Authenticate: Negotiate\r\n"
              "Content-Length: 0\r\nWWW-Authenticate: Basic realm=\"" +
                  realm() + "\"\r\nWWW-Authenticate: Negotiate \r\n\r\n",
              e.written);
    EXPECT_EQ((Lines{"startGss GSSToken=more", "update bad", "continueGss bad"}), takeCalls());

    // A success that names no caller is a failure too.
    const Exchange nobody = run(get("Authorization: Negotiate bare:\r\n"));
    EXPECT_FALSE(nobody.result);
    EXPECT_EQ(0u, nobody.written.find("HTTP/1.1 401 Authorization Required\r\n")) << nobody.written;
    takeCalls();

    // A refused first step, and one that broke the exchange, leave nothing
    // behind for the next request of this worker.
    run(get("Authorization: Negotiate more\r\n"));
    EXPECT_FALSE(run(get("Authorization: Negotiate throw\r\n")).result);
    EXPECT_FALSE(run(get("Authorization: Negotiate null\r\n")).result);
    EXPECT_TRUE(run(get("Authorization: Negotiate ok:after\r\n")).result);
    EXPECT_EQ((Lines{"startGss GSSToken=more", "update throw", "continueGss throw",
                     "startGss GSSToken=null", "startGss GSSToken=ok:after"}),
              takeCalls());
}

TEST_F(WxnAuthenticationHelper, TheOverloadWithoutAResponseHandsOutNoCookie)
{
    Options noResponse;
    noResponse.ownResponse = false;
    const Exchange ok = run(get(BasicAdmin), noResponse);
    EXPECT_TRUE(ok.result);
    EXPECT_EQ("admin", ok.user);
    EXPECT_EQ("", ok.written);
    EXPECT_EQ(challenge(), run(get(BasicWrong), noResponse).written);
    EXPECT_EQ("HTTP/1.1 401 unauthorized\r\nWWW-Authenticate: Negotiate srv-more\r\n"
              "Content-Length: 0\r\n\r\n",
              run(get("Authorization: Negotiate more\r\n"), noResponse).written);
    EXPECT_TRUE(run(get("Authorization: Negotiate bare:x\r\n"), noResponse).result);
}

TEST_F(WxnAuthenticationHelper, RolesOfAToken)
{
    struct {
        const char* name;
        std::string headers;
        std::string user;
        Lines roles;
        std::string logLine;
    } cases[] = {
        {"administrator", BasicAdmin, "admin", {"administrator"}, ""},
        {"monitor", BasicViewer, "viewer", {"monitor"}, ""},
        {"roles not found", "Authorization: Basic Z2hvc3Q6Ym9v\r\n", "ghost", {},
         "AuthenticationHelper::getUserNameRoles|1|no roles for ghost"},
    };
    for (const auto& c : cases) {
        const Exchange e = run(get(c.headers));
        ASSERT_TRUE(e.result) << c.name;
        g_log->take();
        WXNString user;
        const WXNSmrPtr<WXNValSlist<WXNString> > roles = AuthenticationHelper::getUserNameRoles(e.token, user);
        ASSERT_FALSE(roles.IsNull()) << c.name;
        Lines names;
        for (WXNValSlistIterator<WXNString> it(*roles); it();)
            names.push_back(str(it.key()));
        EXPECT_EQ(c.roles, names) << c.name;
        EXPECT_EQ(c.user, str(user)) << c.name;
        if (!c.logLine.empty()) {
            EXPECT_TRUE(anyContains(g_log->take(), c.logLine)) << c.name;
        }
    }

    WXNString untouched("before");
    EXPECT_TRUE(AuthenticationHelper::getUserNameRoles(TokenPtr(), untouched)->isEmpty());
    EXPECT_EQ("before", str(untouched));
}

TEST_F(WxnAuthenticationHelper, ASessionLivesWhileUsedAndTimesOutWhenIdle)
{
    // Three ticks: between two and three seconds after the last use.
    Helper::setSessionLifetimeTicks(3);
    const std::string id = login();
    ASSERT_FALSE(id.empty());
    for (int i = 0; i < 8; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        ASSERT_TRUE(run(get(cookieHeader(id))).result) << "use " << i;
    }
    // Left idle, it times out; the line names it masked.
    const std::string line =
        "QUMO|4|Authentication context " +
        str(HTTPAuthenticationSessionCookieManager::maskSessionId(id.c_str())) + " timed out";
    bool seen = false;
    Lines all;
    for (int i = 0; i < 200 && !seen; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        for (const std::string& l : g_log->take()) {
            all.push_back(l);
            seen = seen || l == line;
        }
    }
    EXPECT_TRUE(seen);
    EXPECT_FALSE(anyContains(all, id.substr(0, 9)));
    const Exchange e = run(get(cookieHeader(id)));
    EXPECT_FALSE(e.result);
    EXPECT_EQ(challenge(), e.written);
}

TEST_F(WxnAuthenticationHelper, ManyWorkersAtOnce)
{
    // Sessions expire while the workers use and open others.
    const size_t before = Helper::sessionCount();
    Helper::setSessionLifetimeTicks(1);
    const int Workers = 8;
    const int Rounds = 40;
    std::atomic<int> failures(0);
    std::vector<std::string> wrong;
    for (int w = 0; w < Workers; ++w) {
        WXNString encoded;
        QumoSecurityHelper::getInstance()->base64Encode(("worker" + std::to_string(w) + ":wrong").c_str(), encoded);
        wrong.push_back("Authorization: Basic " + std::string(encoded.data(), encoded.length()) + "\r\n");
    }
    std::vector<std::thread> threads;
    for (int w = 0; w < Workers; ++w) {
        threads.emplace_back([&failures, &wrong, w] {
            for (int r = 0; r < Rounds; ++r) {
                const Exchange basic = run(get(w % 2 == 0 ? BasicAdmin : BasicViewer));
                const std::string id = sessionCookie(basic.answer);
                const Exchange byCookie = run(get("Cookie: QumoSecurity=" + id + "\r\n"));
                // Within one tick the session may just have expired.
                if (byCookie.result && byCookie.user != basic.user)
                    ++failures;
                // A few refusals per worker, each for an account of its
                // own: more within a minute would be slowed down on purpose.
                if (r < 2 && run(get(wrong[w])).result)
                    ++failures;
                if (run(get("Cookie: QumoSecurity=zNone\r\n")).result)
                    ++failures;
                const std::string user = "w" + std::to_string(w) + "r" + std::to_string(r);
                const Exchange step = run(get("Authorization: Negotiate more\r\n"));
                const Exchange done = run(get("Authorization: Negotiate ok:" + user + "\r\n"));
                if (step.result || !done.result || done.user != user)
                    ++failures;
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(0, failures.load());
    takeCalls();
    // The short sessions end now, not while the process exits and the
    // log they write to is being torn down.
    for (int i = 0; i < 100 && Helper::sessionCount() > before; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_LE(Helper::sessionCount(), before);
}

// The Negotiate fuzz target's seeds as unit inputs: how each request of a
// seed ended, the closing request's refusal last. A field without a blank
// after the scheme is forbidden; one whose scheme runs into the token is
// no Negotiate at all.
TEST_F(WxnAuthenticationHelper, TheNegotiateFuzzSeedsGiveTheirAnswers)
{
    const std::string refused = "HTTP/1.1 401 Authorization Required";
    const std::string more = "HTTP/1.1 401 unauthorized";
    const std::string forbidden = "HTTP/1.1 403 Forbidden";
    const struct Case {
        const char* seed;
        Lines statuses;
    } cases[] = {
        {"more.txt", {more, refused}},
        {"ok.txt", {"accepted gssuser", refused}},
        {"two_steps.txt", {more, "accepted gssuser", forbidden, refused}},
        {"throw.txt", {forbidden, refused}},
        {"empty.txt", {forbidden, refused}},
        {"null.txt", {refused, refused}},
        {"bare_nobody.txt", {forbidden, refused}},
        {"refused_step.txt", {more, more, refused, "accepted late", refused}},
        {"no_blank.txt", {refused, refused}},
        {"nine_legs.txt", {more, more, more, more, more, more, more, more, refused}},
        // A token of 70,000 bytes is a step like any other (the plug-in
        // refuses it); the next starts a new exchange.
        {"long_token.txt", {more, refused, "accepted after", refused}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seed);
        std::ifstream in(std::string(NEGOTIATE_SEEDS) + "/" + c.seed, std::ios::binary);
        ASSERT_TRUE(in.good());
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(c.statuses, negotiatefuzz::exchange(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    }
}
