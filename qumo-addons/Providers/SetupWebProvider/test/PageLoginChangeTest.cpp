// The page logins over in-memory streams, with the test security plug-in
// (AuthTestSecurityPlugin.cpp) as the account store: an account changed
// while its password is checked (a password change, role change or
// deletion landing between the check and the session) gets no session on
// any login page, and the next login, checked after the change, gets one.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "CWebSessionManager.h"
#include "HTTPTestStreams.h"
#include "QumoConfigManager.h"
#include "SetupWebProvider.h"
#include "WXNHTTPException.h"
#include "WXNHTTPRequest.h"
#include "WXNHTTPResponse.h"
#include "dv_si_module.h"

namespace {

using wxnhttptest::MemoryIStream;
using wxnhttptest::MemoryOStream;

// The plug-in's next check of the user's right password changes the
// account while it runs.
void changeDuringCheck(const char* user)
{
    dv_lhandle_t handle = nullptr;
    if (dv_si_library_nload("testauthsecurityplugin", nullptr, &handle) != 0)
        std::abort();
    typedef void (*Change)(const char*);
    Change change = reinterpret_cast<Change>(dv_si_lib_entry(handle, "atp_change_during_check"));
    if (change == nullptr)
        std::abort();
    change(user);
}

// The head of the answer to a form posted to the page.
std::string post(const std::string& uri, const std::string& body)
{
    WXNHTTPRequest request(WXNString("HTTP/1.1"), WXNString(uri.c_str()), WXNString("POST"));
    request.recalculateMaxRequestSize("POST");
    request.setHeaderField("Content-Length", std::to_string(body.size()).c_str(), true);
    request.setHeaderField("Content-Type", "application/x-www-form-urlencoded", true);
    MemoryIStream in(body);
    MemoryOStream out;
    WXNHTTPResponse response;
    bool persist = true;
    try {
        SetupWebProvider::getInstance()->processHTTPRequest(in, out, request, response, persist, WXNTransaction());
    } catch (const WXNHTTPException&) {
        // The answer written is what the client gets.
    }
    const std::string text = out.text();
    return text.substr(0, text.find("\r\n\r\n"));
}

bool loggedIn(const char* user)
{
    WXNString host;
    return qumo::CWebSessionManager::getInstance()->isUserLoggedIn(user, host, false);
}

}  // namespace

TEST(PageLoginChange, AnAccountChangedWhileItsPasswordIsCheckedGetsNoSession)
{
    QumoConfigManager& settings = *QumoConfigManager::getInstance();
    settings.setString("Security", "PluginName", "testauthsecurityplugin");
    settings.setBool("Security", "SecurityLoggingEnabled", false);
    settings.setBool("QUMO", "QumoConfigPageEnabled", true);
    const struct {
        const char* page;
        const char* form;
    } pages[] = {
        {"/QumoConfig/WebLogin", "Username=admin&Password=secret"},
        {"/QumoDebug/webLogin", "Username=admin&Password=secret"},
        {"/qumosetup/login", "Username=admin&Password=secret"},
    };
    for (const auto& p : pages) {
        SCOPED_TRACE(p.page);
        qumo::CWebSessionManager::getInstance()->logOutByUserName("admin", "");
        changeDuringCheck("admin");
        const std::string refused = post(p.page, p.form);
        EXPECT_EQ(std::string::npos, refused.find("Set-Cookie: SecurityToken=")) << refused;
        EXPECT_FALSE(loggedIn("admin"));
        // Checked after the change: the login stands.
        const std::string admitted = post(p.page, p.form);
        EXPECT_TRUE(loggedIn("admin")) << admitted;
    }
    qumo::CWebSessionManager::getInstance()->logOutByUserName("admin", "");
}
