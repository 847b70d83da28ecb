// What the end-to-end tests of the Kesto plug-in share: a run directory
// made by make-run-config for the plug-in, wbemcli calls, the server's
// readiness, its log lines by source, settings added to a settings file, the
// test provider, the first administrator's password, and calls of the test
// provider's KTU_Admin methods.
#ifndef KESTO_END_TO_END_SUPPORT_H
#define KESTO_END_TO_END_SUPPORT_H

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "QumoServerTestSupport.h"

namespace kestoe2e {

using servertest::contains;
using servertest::quoted;
using servertest::Server;
using servertest::serverLog;

inline std::string makeRun(const std::string& run, int httpPort, int httpsPort, int* status)
{
    std::string conf = servertest::run(
        "QUMO_SECURITY_PLUGIN=kesto_security QUMO_BUILD_DIR=" + quoted(servertest::buildDir()) + " bash " +
            quoted(servertest::buildDir() + "/source/scripts/make-run-config") + " " + quoted(run) + " " +
            std::to_string(httpPort) + " " + std::to_string(httpsPort) + " 2>&1",
        status);
    if (!conf.empty())
        conf.pop_back();
    return conf;
}

inline std::string wbemcli(const std::string& credentials, int port, const std::string& command,
                    const std::string& path)
{
    return servertest::run("timeout 30 wbemcli " + command + " " +
                           quoted("http://" + credentials + "127.0.0.1:" + std::to_string(port) + path) +
                           " 2>&1");
}

// The log of an earlier start would answer startedUp at once: the console
// of this one says when it is ready.
inline bool ready(Server& server)
{
    return cimomtest::waitUntil(
        [&] { return !server.running() || contains(server.output(), "-I- QUMO is ready to answer requests on "); },
        120) &&
           server.running();
}

// The severity mark and text of every line of the log from offset on
// whose source is one of sources ("-T- KestoAuthenticator: ...").
inline std::vector<std::string> logLines(const std::string& run, size_t offset, const std::vector<std::string>& sources)
{
    static const std::regex line("^\\S+ \\S+ -?[0-9]+(-[A-Z]- )([^:]+): (.*)$");
    const std::string logs = serverLog(run);
    std::vector<std::string> lines;
    size_t start = std::min(offset, logs.size());
    while (start < logs.size()) {
        size_t end = logs.find('\n', start);
        if (end == std::string::npos)
            end = logs.size();
        std::smatch m;
        const std::string text = logs.substr(start, end - start);
        if (std::regex_match(text, m, line) &&
            std::find(sources.begin(), sources.end(), m[2].str()) != sources.end())
            lines.push_back(m[1].str() + m[2].str() + ": " + m[3].str());
        start = end + 1;
    }
    return lines;
}

// Appends settings to a settings file of the run directory.
inline void addSettings(const std::string& file, const std::string& settings)
{
    std::string text = wxn_test::readFile(file);
    const size_t at = text.rfind("</QumoSettings>");
    ASSERT_NE(std::string::npos, at) << text;
    text.insert(at, settings);
    servertest::writeFile(file, text);
}

// The server logs its trace lines too.
inline void logAtTrace(const std::string& conf)
{
    std::string logSettings = wxn_test::readFile(conf + "/Log_settings.xml");
    const size_t severity = logSettings.find("\"WEXA_INFORMATION\"");
    ASSERT_NE(std::string::npos, severity) << logSettings;
    logSettings.replace(severity, 18, "\"WEXA_TRACE\"");
    servertest::writeFile(conf + "/Log_settings.xml", logSettings);
}

inline void installTestProvider(const std::string& run)
{
    const std::string providerDir = servertest::buildDir() + "/source/qumo-addons/SecurityPlugins/Kesto/test/provider/";
    for (const char* file : {"KestoTestUserProvider_prg.xml", "KestoTestUserProvider_Roles.xml"})
        servertest::writeFile(run + "/providers/" + file, wxn_test::readFile(providerDir + file));
}

inline std::string adminPassword(const std::string& conf)
{
    std::string password = wxn_test::readFile(conf + "/DefaultAdminPassword.txt");
    if (!password.empty())
        password.pop_back();
    return password;
}

// A method of KTU_Admin.Id="users" called with wbemcli.
inline std::string callAdmin(const std::string& credentials, int port, const std::string& method)
{
    return servertest::run("timeout 30 wbemcli cm " +
                           quoted("http://" + credentials + "127.0.0.1:" + std::to_string(port) +
                                  "/root/kestotest:KTU_Admin.Id=\"users\"") +
                           " " + quoted(method) + " 2>&1");
}

}  // namespace kestoe2e

#endif
