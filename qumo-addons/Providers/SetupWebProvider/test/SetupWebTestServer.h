// The real server of the setup web provider's end-to-end tests: a run
// directory made from the shipped configuration by
// scripts/make-run-config on free loop-back ports, the server started on it,
// and requests with curl over HTTPS with the server's Basic credentials and
// a cookie jar per client.
#ifndef SETUP_WEB_TEST_SERVER_H
#define SETUP_WEB_TEST_SERVER_H

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "QumoServerTestSupport.h"

namespace setuptest {

struct Reply {
    int status = 0;
    std::string head;
    std::string body;
};

class SetupServer {
public:
    // edit, when given, changes the run directory before the start.
    explicit SetupServer(const char* securityPlugin,
                         const std::function<void(const std::string& conf)>& edit = nullptr)
    {
        httpPort = servertest::freePort();
        httpsPort = servertest::freePort();
        run = _scratch.path() + "/run";
        conf = makeRunDir(securityPlugin, run, httpPort, httpsPort);
        if (conf.empty())
            return;
        if (edit)
            edit(conf);
        _server.reset(new servertest::Server(conf, run));
        started = servertest::startedUp(*_server, run);
        adminPassword = wxn_test::readFile(conf + "/DefaultAdminPassword.txt");
        if (!adminPassword.empty())
            adminPassword.pop_back();
    }
    ~SetupServer()
    {
        if (_server && _server->running())
            _server->terminate();
    }

    static std::string source() { return servertest::buildDir() + "/source"; }
    // The run directory made by scripts/make-run-config; its settings
    // directory, or empty when it could not be made.
    static std::string makeRunDir(const char* securityPlugin, const std::string& run, int httpPort, int httpsPort)
    {
        int status = -1;
        std::string conf = servertest::run("QUMO_BUILD_DIR=" + servertest::quoted(servertest::buildDir()) +
                                               " QUMO_SECURITY_PLUGIN=" + securityPlugin + " bash " +
                                               servertest::quoted(source() + "/scripts/make-run-config") + " " +
                                               servertest::quoted(run) + " " + std::to_string(httpPort) + " " +
                                               std::to_string(httpsPort) + " 2>/dev/null",
                                           &status);
        if (status != 0 || conf.empty())
            return std::string();
        conf.pop_back();
        return conf;
    }
    std::string base() const { return "https://127.0.0.1:" + std::to_string(httpsPort); }
    std::string diagnostics() const
    {
        return _server ? servertest::serverReport(*_server, {httpPort, httpsPort}, {servertest::serverLogPath(run)})
                       : std::string();
    }
    std::string settings(const char* category) const
    {
        return wxn_test::readFile(conf + "/" + category + "_settings.xml");
    }

    // One request with the server's Basic credentials; jar keeps the web
    // session's cookie of one client; data, when given, is posted.
    Reply request(const std::string& path, const std::string& jar, const std::string& data = "",
                  const std::string& extra = "") const
    {
        wxn_test::ScratchDir scratch;
        const std::string head = scratch.path() + "/head";
        const std::string body = scratch.path() + "/body";
        std::string command = "curl -s -k --max-time 30 -u " +
                              servertest::quoted("admin:" + adminPassword) + " -D " +
                              servertest::quoted(head) + " -o " + servertest::quoted(body) + " -w '%{http_code}' " + extra;
        if (!jar.empty())
            command += " -b " + servertest::quoted(jar) + " -c " + servertest::quoted(jar);
        // A post is followed through its "303 See Other" as a browser
        // follows it; the head holds both answers' heads.
        if (!data.empty())
            command += " -L --data-raw " + servertest::quoted(data);
        Reply r;
        r.status = atoi(servertest::run(command + " " + servertest::quoted(base() + path) + " 2>/dev/null").c_str());
        r.head = wxn_test::readFile(head);
        r.body = wxn_test::readFile(body);
        return r;
    }

    servertest::Server& server() { return *_server; }
    // Ends the server with SIGTERM and starts it again on the same run
    // directory (started says whether it came up); the status it ended
    // with, 4 after its whole shutdown.
    int restart()
    {
        const int status = _server->terminate();
        const size_t before = starts();
        _server.reset(new servertest::Server(conf, run));
        started = cimomtest::waitUntil([&] { return !_server->running() || starts() > before; }, 120) &&
                  _server->running();
        return status;
    }

    int httpPort = 0;
    int httpsPort = 0;
    bool started = false;
    std::string adminPassword;
    std::string run;
    std::string conf;

private:
    // The starts the server log tells of, each ended.
    size_t starts() const
    {
        const std::string log = servertest::serverLog(run);
        size_t seen = 0;
        for (size_t at = log.find("PostStartup Leaving."); at != std::string::npos;
             at = log.find("PostStartup Leaving.", at + 1))
            ++seen;
        return seen;
    }

    wxn_test::ScratchDir _scratch;
    std::unique_ptr<servertest::Server> _server;
};

// The value of the hidden field "SecurityToken" of the first form.
inline std::string formToken(const std::string& page)
{
    const std::string mark = "name=\"SecurityToken\" value=\"";
    const size_t at = page.find(mark);
    if (at == std::string::npos)
        return "";
    return page.substr(at + mark.size(), page.find('"', at + mark.size()) - at - mark.size());
}

// The page that refuses a live session what its account's role does not
// allow, with the way back to the account's menu and the site's logout
// carrying the session's form value.
inline std::string roleRefusal(const std::string& user, const std::string& formValue, const std::string& logout)
{
    return "<!DOCTYPE html>\n<html><head><title>Access Denied</title></head><body>\n<h2>Access Denied</h2>\n"
           "<p>The role of account \"" + user + "\" does not allow this page.</p>\n"
           "<p><a href=\"/QumoConfig/ChangePasswordPage\">Change the password of this account</a></p>\n"
           "<p><a href=\"/QumoConfig/Main\">Back to the menu of this account</a></p>\n"
           "<form method=\"POST\" action=\"" +
           logout + "\"><input type=\"hidden\" name=\"SecurityToken\" value=\"" + formValue +
           "\"><input type=\"submit\" value=\"Logout\"></form>\n</body></html>\n";
}

// The page of a site's path that names no page, with the way back.
inline std::string noSuchPage(const std::string& site, const std::string& path, const std::string& back,
                              const std::string& backText)
{
    return "<!DOCTYPE html>\n<html><head><title>Page Not Found</title></head><body>\n<h2>Page Not Found</h2>\n"
           "<p>" + site + " has no page \"" + path + "\".</p>\n<p><a href=\"" + back + "\">" + backText +
           "</a></p>\n</body></html>\n";
}

// What a login form says after refused credentials.
const char* const LoginFailed = "<b>Login failed: the user name or the password is not right.</b>";

}  // namespace setuptest

#endif
