// What the Kesto plug-in's tests share: one installation per test program
// (settings directory, the roles files, the toolkit's directory, the TLS
// adapter that enciphers the pass phrase file), the captured server log,
// and a security manager started and stopped as the server would.
//
// Roles: administrator and securityadministrator may use every user-manager
// and LDAP administration method; monitor "ListUsers" and the class
// CIM_ComputerSystem of root/cimv2, which both others may use too; only the
// administrator "StopCIMOM". So, as shipped, the administrator's rights
// hold every other role's, the security administrator's the monitor's but
// not the administrator's. The default administrator's password is
// "Adm1n-pass".
#ifndef KESTO_TEST_SUPPORT_H
#define KESTO_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "KestoSecurityManager.h"
#include "QumoConfigManager.h"
#include "QumoSecurityHelper.h"
#include "SecurityTestLog.h"
#include "TlsAdapterStart.h"
#include "WXNLog.h"
#include "wxn_test_util.h"

namespace kestotest {

typedef std::vector<std::string> Lines;

const char AdminPassword[] = "Adm1n-pass";

inline std::string methodGrant(const std::string& method, const std::string& roles)
{
    std::string out = "<Method Name=\"" + method + "\">";
    size_t start = 0;
    while (start <= roles.size()) {
        const size_t comma = roles.find(',', start);
        const std::string role = roles.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        out += "<Role Name=\"" + role + "\"/>";
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return out + "</Method>";
}

class Installation {
public:
    Installation()
    {
        ::setenv("PELK_QUMO_DIR_CONFIG", _config.path().c_str(), 1);
        QumoConfigManager& store = *QumoConfigManager::getInstance();
        store.setBool("Security", "EncryptedRoleFiles", false);
        store.setBool("Security", "SecurityLoggingEnabled", false);
        store.setString("Security", "LocalUserAccountsDirectory", _config.path().c_str());
        store.setString("Security", "DefaultAdminPassword", AdminPassword);
        store.setString("PluginManager", "PrgDir", _config.path().c_str());
        _config.write("QumoRoles.xml",
                      "<Security><DefinedRoles>"
                      "<Role Name=\"administrator\"><Enum Value=\"1\"/></Role>"
                      "<Role Name=\"manager\"><Enum Value=\"2\"/></Role>"
                      "<Role Name=\"monitor\"><Enum Value=\"3\"/></Role>"
                      "<Role Name=\"securityadministrator\"><Enum Value=\"4\"/></Role>"
                      "</DefinedRoles></Security>");
        std::string grants;
        for (const char* method : {"CreateUser", "DeleteUser", "ChangeUserRole", "GetUserRoles",
                                   "CreateUserRole", "GetRoles", "GetIdentityName", "GetAuthorityName",
                                   "ChangePassword", "ResetPassword", "SetPasswordQuality", "GetPasswordQuality",
                                   "SetPasswordAge", "GetPasswordAge", "RegisterCertificate",
                                   "UnregisterCertificate", "ImportCertificate", "DeleteCertificate",
                                   "MarkCertificateTrusted", "AssignCertificatePurpose", "ListCertificates"})
            grants += methodGrant(method, "administrator,securityadministrator");
        grants += methodGrant("ListUsers", "administrator,securityadministrator,manager,monitor");
        grants += methodGrant("StopCIMOM", "administrator");
        for (const char* method : {"AddLDAPServer", "UpdateLDAPServer", "ListLDAPServers", "DeleteLDAPServer",
                                   "AddLDAPRoleMapping", "UpdateLDAPRoleMapping", "DeleteLDAPRoleMapping",
                                   "ListLDAPRoleMapping", "ListLDAPUsers", "ListLDAPGroups"})
            grants += methodGrant(method, "administrator,securityadministrator");
        for (const char* method : {"AddOSLoginRoleMapping", "UpdateOSLoginRoleMapping", "DeleteOSLoginRoleMapping",
                                   "GetOSLoginRoles", "mapUser", "mapGroup", "getUserRoles", "getGroupRoles"})
            grants += methodGrant(method, "administrator,securityadministrator");
        _config.write("SecurityPlugin_Roles.xml",
                      "<Roles><Authorization nameSpace=\"root/vantor/qumo\">" + grants +
                          "</Authorization><Authorization nameSpace=\"root/cimv2\">"
                          "<Object Name=\"CIM_ComputerSystem\"><Role Name=\"monitor\"/>"
                          "<Role Name=\"administrator\"/><Role Name=\"securityadministrator\"/></Object>"
                          "</Authorization></Roles>");
        _log = new sectest::RecordingLog();
        WXNLog::Initialize(WXNLog::CIMOMLOG, _log, "cimomlog.txt");
        QumoSecurityHelper::getInstance()->initializeResourceAuthorizationLists();
        sectest::startTlsAdapter();
        _log->take();
    }

    // A toolkit directory of its own for each test.
    std::string freshToolkitDirectory()
    {
        _toolkit.reset(new wxntest::TempDir());
        QumoConfigManager::getInstance()->setString("Security", "KestoConfigDirectory",
                                                    _toolkit->path().c_str());
        return _toolkit->path();
    }
    std::string toolkitDirectory() const { return _toolkit->path(); }
    std::string configDirectory() const { return _config.path(); }

    Lines takeLog() { return _log->take(); }

private:
    wxntest::TempDir _config;
    std::unique_ptr<wxntest::TempDir> _toolkit;
    sectest::RecordingLog* _log;  // owned by the log table
};

inline Installation& install()
{
    static Installation* installation = new Installation();
    return *installation;
}

// Starts a manager as the server does; stop() closes the toolkit's lockbox
// as the end of the process would.
inline std::unique_ptr<qumo::security::KestoSecurityManager> start()
{
    return std::unique_ptr<qumo::security::KestoSecurityManager>(new qumo::security::KestoSecurityManager());
}

inline void stop(std::unique_ptr<qumo::security::KestoSecurityManager>& manager)
{
    manager.reset();
    clb_close(nullptr);
}

inline std::string readAll(const std::string& path)
{
    std::ifstream in(path.c_str(), std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline bool contains(const Lines& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

inline size_t count(const Lines& lines, const std::string& line)
{
    return static_cast<size_t>(std::count(lines.begin(), lines.end(), line));
}

inline bool anyContains(const Lines& lines, const std::string& part)
{
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

}  // namespace kestotest

#endif
