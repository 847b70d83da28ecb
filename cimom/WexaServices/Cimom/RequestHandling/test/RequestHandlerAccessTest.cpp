// The web access rules, driven directly: loop-back callers pass, remote
// callers need the server started and the web server's right, the upload
// rule always needs the Put right, and the request count is left as found
// on every path.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "HTTPTestStreams.h"
#include "RequestHandlerTestSupport.h"
#include "WXNHTTPException.h"
#include "WXNHTTPRequest.h"
#include "WXNHTTPResponse.h"

using qumo::IQumoServer;

namespace {

class TestToken : public qumo::security::ISecurityToken {
public:
    bool getAttributeByName(WXNString const&, WXNString&) override { return false; }
    WXNString toString() const override { return "user"; }
};

enum Rule { GET, PUT, POST, UI };

// Whether the caller of the next rule has a security token.
bool tokenPresent = true;

// "allowed", "refused", "code <n>: <message>" or "other exception".
std::string apply(rhtest::TestServer& server, Rule rule)
{
    rhtest::Handler handler(server);
    wxnhttptest::MemoryIStream in("");
    wxnhttptest::MemoryOStream out;
    WXNHTTPRequest request("HTTP/1.1", "/page", "GET");
    WXNHTTPResponse response("HTTP/1.1", "200", "OK");
    const RequestHandler::SecurityToken token = tokenPresent
                                                    ? RequestHandler::SecurityToken(new TestToken())
                                                    : RequestHandler::SecurityToken();
    try {
        switch (rule) {
            case GET:
                handler._checkGETAccess(in, out, request, response, "/page", token);
                break;
            case PUT:
                if (!handler._checkPUTAccess(in, out, request, response, "/page", token))
                    return "refused";
                break;
            case POST:
                handler._checkPOSTAccess(in, out, request, response, "/page", token);
                break;
            case UI:
                handler._checkUIAccess(in, out, request, response, "/page", token);
                break;
        }
    } catch (const WXNHTTPException& e) {
        if (e.getCode() == WXN_HTTP_ERROR_RETURNING_RESPONSE)
            return "refused";
        return "code " + std::to_string(e.getCode()) + ": " + wxnhttptest::text(e.getMessage());
    } catch (const std::runtime_error&) {
        return "other exception";
    }
    if (!out.text().empty())
        return "wrote a reply";
    return "allowed";
}

}  // namespace

TEST(RequestHandlerAccess, RulesByLocalityStateRightAndSwitch)
{
    fetest::serverLog();
    const IQumoServer::State S = IQumoServer::STARTED;
    const IQumoServer::State STARTING = IQumoServer::STARTING;
    const struct {
        const char* name;
        Rule rule;
        bool local;
        IQumoServer::State state;
        bool authEnabled;
        bool token;
        bool grant;
        bool throws;
        const char* outcome;
    } cases[] = {
        {"GET, switch off", GET, false, STARTING, false, false, false, false, "allowed"},
        {"GET, loop-back before start", GET, true, STARTING, true, true, false, false, "allowed"},
        {"GET, remote before start", GET, false, STARTING, true, true, true, false,
         "code 4: The CIMOM is not fully intialized."},
        {"GET, remote with the right", GET, false, S, true, true, true, false, "allowed"},
        {"GET, remote without the right", GET, false, S, true, true, false, false, "refused"},
        {"GET, remote without a token", GET, false, S, true, false, true, false, "refused"},
        {"GET, authorization throws", GET, false, S, true, true, true, true, "other exception"},
        {"UI, remote once started", UI, false, S, true, false, false, false, "allowed"},
        {"UI, remote before start", UI, false, STARTING, false, false, false, false,
         "code 4: The CIMOM is not fully intialized."},
        {"POST, switch off is not asked", POST, false, S, false, true, false, false, "refused"},
        {"POST, loop-back", POST, true, S, true, false, false, false, "allowed"},
        {"PUT, loop-back still needs the right", PUT, true, S, true, true, false, false, "refused"},
        {"PUT, loop-back with the right", PUT, true, STARTING, true, true, true, false, "allowed"},
        {"PUT, switch off and no token", PUT, true, S, false, false, true, false, "refused"},
        {"PUT, remote before start", PUT, false, STARTING, true, true, true, false,
         "code 4: The CIMOM is not fullly initialized."},
        {"PUT, remote with the right", PUT, false, S, true, true, true, false, "allowed"},
    };
    for (const auto& c : cases) {
        rhtest::TestServer server;
        server.local = c.local;
        server.state = c.state;
        server.grant = c.grant;
        server.throwOnCheck = c.throws;
        tokenPresent = c.token;
        QumoConfigManager::getInstance()->setBool("Security", "NonCIMRequest_AuthenticationEnabled",
                                                  c.authEnabled);
        EXPECT_EQ(c.outcome, apply(server, c.rule)) << c.name;
        EXPECT_EQ(server.registered.load(), server.deregistered.load()) << c.name;
        for (const std::string& check : server.takeChecks())
            EXPECT_EQ(0u, check.find("method root/vantor/qumo WexaCimom_WebServer ")) << c.name;
    }

    const std::vector<std::string> lines = fetest::serverLog().take();
    const char* const expected[] = {
        "_checkGETAccess|4|request authorized since authenticaion is not enabled",
        "RequestHandler::_checkGETAccess|1|A Get request for /page is being thrown out as the "
        "CIMOM is not started.",
        "WebServer|1|Access denied for GET operation of /page",
        "RequestHandler::_checkGETAccess|1|An exception occured /page is being thrown out as the "
        "CIMOM is not started.",
        "WebServer|1|Access denied for PUT operation of /page",
        "WebServer|1|Access denied for POST operation of /page",
    };
    for (const char* line : expected)
        EXPECT_TRUE(fetest::hasLine(lines, line)) << line;
}
