// Request authentication under other scheme lists than Basic and
// Negotiate, and without a security plug-in. The scheme list is read once
// per process, so each case runs in a child process of its own; this
// program never authenticates itself. No child opens a timed session: a
// forked child must not start threads.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <functional>

#include "AuthTestSupport.h"
#include "QumoSecurityHelper.h"
#include "WexaBaseException.h"

using namespace authtest;

namespace {

// In the child: configures, runs check and exits 0 when it held, 1 (after
// saying why on standard error) otherwise.
[[noreturn]] void inChild(const char* schemes, const char* plugin,
                          const std::function<std::string(sectest::RecordingLog&)>& check)
{
    sectest::RecordingLog* log = configure(schemes, plugin);
    QumoSecurityHelper::getInstance();
    log->take();
    std::string why;
    try {
        why = check(*log);
    } catch (const std::exception& e) {
        why = std::string("exception: ") + e.what();
    } catch (const WexaBaseException& e) {
        why = "exception: " + str(e.getMessage());
    }
    if (!why.empty())
        std::fprintf(stderr, "%s\n", why.c_str());
    std::fflush(stderr);
    _exit(why.empty() ? 0 : 1);
}

std::string expect(bool ok, const std::string& what)
{
    return ok ? "" : what;
}

std::string show(const Lines& lines)
{
    std::string out;
    for (const std::string& l : lines)
        out += "  " + l + "\n";
    return out;
}

const std::string NoChallenge = "HTTP/1.1 401 Authorization Required\r\nContent-Length: 0\r\n\r\n";

}  // namespace

TEST(WxnAuthenticationHelperSchemes, WithoutASettingOnlyBasicIsOffered)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(inChild(nullptr, "testauthsecurityplugin",
                        [](sectest::RecordingLog&) {
                            const std::string want =
                                "HTTP/1.1 401 Authorization Required\r\nWWW-Authenticate: Basic realm=\"" +
                                realm() + "\"\r\nContent-Length: 0\r\n\r\n";
                            const Exchange e = run(get(""));
                            if (e.written != want)
                                return "401 was:\n" + e.written;
                            // Negotiate is not offered, so it is not tried.
                            const Exchange n = run(get("Authorization: Negotiate ok:x\r\n"));
                            if (n.result || n.written != want || !takeCalls().empty())
                                return "Negotiate was tried:\n" + n.written;
                            return std::string();
                        }),
                ::testing::ExitedWithCode(0), "");
}

TEST(WxnAuthenticationHelperSchemes, DigestIsNeverChallengedNorAccepted)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(
        inChild("Digest", "testauthsecurityplugin",
                [](sectest::RecordingLog& log) {
                    const Exchange none = run(get(""));
                    if (none.written != NoChallenge)
                        return "401 was:\n" + none.written;
                    // Well-formed credentials with a nonce the client chose.
                    const Exchange digest = run(get(
                        "Authorization: Digest username=\"admin\", realm=\"r\", nonce=\"made-up\", "
                        "uri=\"/x\", response=\"0123456789abcdef0123456789abcdef\"\r\n"));
                    const Exchange cso =
                        run(get("Authorization: cso username=\"YWRtaW4=\", response=\"c2VjcmV0\"\r\n"));
                    if (digest.result || cso.result || digest.written != NoChallenge ||
                        cso.written != NoChallenge)
                        return "digest or cso let in:\n" + digest.written + cso.written;
                    const Lines calls = takeCalls();
                    if (!calls.empty())
                        return "the plug-in was asked:\n" + show(calls);
                    const Lines lines = log.take();
                    for (const char* line :
                         {"QUMO|4|Authenticating user \"admin\" (digest authentication)",
                          "QUMO|4|Digest credentials refused: this server issues no digest nonce",
                          "QUMO|4|Authenticating http client (cso authentication)",
                          "QUMO|4|cso credentials refused: this server issues no digest nonce",
                          "QUMO|4|Authenticated failed."})
                        if (!anyContains(lines, line))
                            return std::string("missing line ") + line + "\n" + show(lines);
                    return std::string();
                }),
        ::testing::ExitedWithCode(0), "");
}

TEST(WxnAuthenticationHelperSchemes, BasicIsRefusedWhenOnlyNegotiateIsOffered)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(inChild("WindowsAuth", "testauthsecurityplugin",
                        [](sectest::RecordingLog& log) {
                            const Exchange e = run(get("Authorization: Basic YWRtaW46c2VjcmV0\r\n"));
                            const std::string want =
                                "HTTP/1.1 401 Authorization Required\r\nWWW-Authenticate: Negotiate "
                                "\r\nContent-Length: 0\r\n\r\n";
                            if (e.result || e.written != want)
                                return "answer was:\n" + e.written;
                            if (!takeCalls().empty())
                                return std::string("authenticate was called");
                            if (!anyContains(log.take(), "QUMO|4|Authenticated failed."))
                                return std::string("no failure line");
                            // Negotiate is tried (a plug-in without a context
                            // refuses it; no exchange is kept, so no store
                            // thread starts in this forked child).
                            run(get("Authorization: Negotiate null\r\n"));
                            return expect(takeCalls() == Lines{"startGss GSSToken=null"},
                                          "Negotiate was not tried");
                        }),
                ::testing::ExitedWithCode(0), "");
}

TEST(WxnAuthenticationHelperSchemes, WithoutASecurityPlugInNothingIsWritten)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(inChild(nullptr, "qumo_no_such_security_plugin",
                        [](sectest::RecordingLog&) {
                            wxnhttptest::MemoryIStream in(get("Authorization: Basic YWRtaW46c2VjcmV0\r\n"));
                            WXNHTTPRequest request;
                            request.readRequestFrom(in, true);
                            WXNHTTPResponse response("HTTP/1.1", "200", "OK");
                            wxnhttptest::MemoryOStream out;
                            TokenPtr token;
                            try {
                                AuthenticationHelper::authenticateRequest(request, response, true, in,
                                                                          out, token);
                            } catch (const WexaBaseException&) {
                                out.flush();
                                return expect(out.text().empty() && token.IsNull(),
                                              "written: " + out.text());
                            }
                            return std::string("no exception");
                        }),
                ::testing::ExitedWithCode(0), "");
}
