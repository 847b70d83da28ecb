// Makes an account as the server will find it, for the tests that need a
// second account: the settings of the configuration loaded, the configured
// security plug-in loaded, "admin" logged in and the account made through
// the user manager. A program of its own, so that the plug-in's threads run
// under every sanitizer as any program's do.
//
// qumo_test_account <conf> <dir> <admin password> <user> <password> <role>
// Exit status 0 when the account was made; the reason on standard error.
#include <stdio.h>
#include <sys/stat.h>

#include <exception>
#include <stdexcept>
#include <string>

#include "ConfigDirectoryLoader.h"
#include "ISecurityManager.h"
#include "ISecurityToken.h"
#include "QumoConfigManager.h"
#include "QumoSecurityHelper.h"
#include "QumoSecurityManager.h"
#include "WXNLog.h"
#include "WexaBaseException.h"
#include "wxn_test_util.h"

int main(int argc, char** argv)
{
    if (argc != 7) {
        fprintf(stderr, "usage: %s conf dir admin-password user password role\n", argv[0]);
        return 2;
    }
    const std::string conf = argv[1], dir = argv[2];
    const char* stage = "settings";
    try {
        setenv("PELK_QUMO_DIR_CONFIG", conf.c_str(), 1);
        ConfigDirectoryLoader loader(QumoConfigManager::getInstance(), conf.c_str(), "*_settings.xml");
        if (!loader.load(true))
            throw std::runtime_error("settings not loaded");
        // Its own log beside the server's.
        const std::string logDir = dir + "/account-logs";
        mkdir(logDir.c_str(), 0700);
        for (uint32_t id : {WXNLog::CIMOMLOG, WXNLog::SECURITYLOG})
            WXNLog::Initialize(id, logDir.c_str(), id == WXNLog::CIMOMLOG ? "cimomlog.txt" : "securitylog.txt",
                               "ENABLED", "TRACE_FILE", "WEXA_TRACE", "WEXA_DEBUG_HIGH", 3864000, 3);
        stage = "roles";
        QumoSecurityHelper::getInstance()->initializeResourceAuthorizationLists();
        stage = "security manager";
        WXNSmrPtr<qumo::security::ISecurityManager> manager =
            qumo::security::QumoSecurityManager::getSecurityManager();
        if (manager.IsNull())
            throw std::runtime_error("no security manager");
        stage = "administrator's login";
        WXNSmrPtr<qumo::security::ISecurityToken> admin =
            manager->getAuthenticator()->authenticate("admin", argv[3], "");
        if (admin.IsNull())
            throw std::runtime_error("admin not let in");
        stage = "account";
        manager->getUserManager()->createUser(argv[4], argv[5], argv[6], *admin, 0);
    } catch (const WexaBaseException& e) {
        fprintf(stderr, "%s: %s: %s\n", stage, wxntest::str(e.getWho()).c_str(), wxntest::str(e.getMessage()).c_str());
        return 1;
    } catch (const std::exception& e) {
        fprintf(stderr, "%s: %s\n", stage, e.what());
        return 1;
    }
    fflush(stdout);
    return 0;
}
