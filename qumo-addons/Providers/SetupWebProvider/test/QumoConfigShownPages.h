// What the administration site shows at the address a changing form's
// "303 See Other" names: the page of that address with the session's kept
// outcome, as the dispatcher hands it; for the pages tests that write the
// pages directly.
#ifndef QUMO_CONFIG_SHOWN_PAGES_H
#define QUMO_CONFIG_SHOWN_PAGES_H

#include <string>

#include "HTTPTestStreams.h"
#include "QumoConfig.h"
#include "SetupWebForm.h"
#include "WXNHTTPRequest.h"

namespace shownpages {

// The head's Location, or empty.
inline std::string locationOf(const std::string& answer)
{
    const std::string name = "\r\nLocation: ";
    const size_t at = answer.find(name);
    if (at == std::string::npos)
        return "";
    const size_t start = at + name.size();
    return answer.substr(start, answer.find("\r\n", start) - start);
}

// The whole answer the site gives a GET of location in the session.
inline std::string shownAt(const std::string& location, WXNString& session)
{
    static const struct {
        const char* path;
        qumo::QumoConfig::ShownPage page;
    } Pages[] = {
        {"/QumoConfig/AddUserPage", &qumo::QumoConfig::displayQumoAddUser},
        {"/QumoConfig/ModifyUserPageList", &qumo::QumoConfig::displayQumoModifyUserList},
        {"/QumoConfig/ChangePasswordPage", &qumo::QumoConfig::displayQumoChangePassword},
        {"/QumoConfig/ChangeLocalDirectorySettingsPage", &qumo::QumoConfig::displayChangeLocalDirSettings},
        {"/QumoConfig/DeleteUserPage", &qumo::QumoConfig::displayQumoDeleteUser},
        {"/QumoConfig/LocalIPFilteringPage", &qumo::QumoConfig::displayQumoLocalIPFiltering},
        {"/QumoConfig/IPFilteringPage", &qumo::QumoConfig::displayQumoIPFiltering},
        {"/QumoConfig/LogLevel", &qumo::QumoConfig::displayLogLevel},
        {"/QumoConfig/LoggingOptions", &qumo::QumoConfig::displayLoggingOptions},
        {"/QumoConfig/GenSettings", &qumo::QumoConfig::displayQumoSettings},
        {"/QumoConfig/DynamicSettings", &qumo::QumoConfig::_displayDynamicSettingsPage},
    };
    const std::string path = location.substr(0, location.find('?'));
    WXNString uri(location.c_str());
    const WXNString kept = qumo::webform::keptOutcome(session, uri);
    wxnhttptest::MemoryOStream out;
    WXNHTTPRequest request(WXNString("HTTP/1.1"), uri, WXNString("GET"));
    qumo::webform::RequestScope scope(request, false);
    const qumo::QumoConfig& config = *qumo::QumoConfig::getInstance();
    if (path == "/QumoConfig/ModifyUserPage") {
        config.displayQumoModifyUser(out, request, session, uri, kept);
        return out.text();
    }
    for (const auto& p : Pages)
        if (path == p.path) {
            (config.*(p.page))(out, request, session, kept);
            return out.text();
        }
    ADD_FAILURE() << "no page at " << location;
    return "";
}

// The answer, or the page its "303 See Other" leads to.
inline std::string followed(const std::string& answer, WXNString& session)
{
    if (answer.compare(0, 22, "HTTP/1.1 303 See Other") != 0)
        return answer;
    const std::string location = locationOf(answer);
    EXPECT_NE(std::string::npos, location.find("Outcome=")) << answer;
    return shownAt(location, session);
}

}  // namespace shownpages

#endif
