// What the legacy security plug-in's tests share: one installation per
// test program (settings directory, accounts directory, roles and the
// plug-in's authorization file, the TLS adapter that enciphers the
// accounts file), the captured server log, and helpers that read and
// write the accounts file's clear text.
//
// Roles: administrator may use every user-manager method and the class
// CIM_ComputerSystem; securityadministrator the user-manager methods but
// not that class; monitor "ListUsers" and that class. So, as shipped, the
// administrator's rights hold every other role's, and the security
// administrator's neither the administrator's nor the monitor's. The default administrator's password is "Adm1n-pass" unless
// a test clears the setting.
#ifndef LEGACY_TEST_SUPPORT_H
#define LEGACY_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "QumoConfigManager.h"
#include "QumoSecurityHelper.h"
#include "SecurityTestLog.h"
#include "TlsAdapterStart.h"
#include "WXNFileSecureIStream.h"
#include "WXNFileSecureOStream.h"
#include "WXNLog.h"
#include "wxn_test_util.h"

namespace legacytest {

typedef std::vector<std::string> Lines;

const char AdminPassword[] = "Adm1n-pass";

class Installation {
public:
    Installation()
    {
        ::setenv("PELK_QUMO_DIR_CONFIG", _config.path().c_str(), 1);
        QumoConfigManager& store = *QumoConfigManager::getInstance();
        store.setBool("Security", "EncryptedRoleFiles", false);
        store.setBool("Security", "SecurityLoggingEnabled", false);
        store.setString("Security", "LocalUserAccountsDirectory", _accounts.path().c_str());
        store.setString("Security", "DefaultAdminPassword", AdminPassword);
        store.setString("PluginManager", "PrgDir", _config.path().c_str());
        _config.write("QumoRoles.xml",
                      "<Security><DefinedRoles>"
                      "<Role Name=\"administrator\"><Enum Value=\"1\"/></Role>"
                      "<Role Name=\"monitor\"><Enum Value=\"2\"/></Role>"
                      "<Role Name=\"securityadministrator\"><Enum Value=\"3\"/></Role>"
                      "</DefinedRoles></Security>");
        _config.write("SecurityPlugin_Roles.xml",
                      "<Roles><Authorization nameSpace=\"root/vantor/qumo\">"
                      "<Method Name=\"CreateUser\"><Role Name=\"administrator\"/>"
                      "<Role Name=\"securityadministrator\"/></Method>"
                      "<Method Name=\"DeleteUser\"><Role Name=\"administrator\"/>"
                      "<Role Name=\"securityadministrator\"/></Method>"
                      "<Method Name=\"ChangePassword\"><Role Name=\"administrator\"/>"
                      "<Role Name=\"securityadministrator\"/></Method>"
                      "<Method Name=\"ListUsers\"><Role Name=\"administrator\"/>"
                      "<Role Name=\"securityadministrator\"/><Role Name=\"monitor\"/></Method>"
                      "</Authorization><Authorization nameSpace=\"root/cimv2\">"
                      "<Object Name=\"CIM_ComputerSystem\"><Role Name=\"monitor\"/>"
                      "<Role Name=\"administrator\"/></Object>"
                      "</Authorization></Roles>");
        _log = new sectest::RecordingLog();
        WXNLog::Initialize(WXNLog::CIMOMLOG, _log, "cimomlog.txt");
        QumoSecurityHelper::getInstance()->initializeResourceAuthorizationLists();
        sectest::startTlsAdapter();
        _log->take();
    }

    std::string accountsFile() const { return _accounts / "SecurityLocalAccounts.xml"; }
    std::string passwordFile() const { return _config / "DefaultAdminPassword.txt"; }
    const wxntest::TempDir& accounts() const { return _accounts; }

    // Back to no accounts file and no leftovers.
    void reset()
    {
        std::system(("rm -rf '" + _accounts.path() + "'/* '" + passwordFile() + "'").c_str());
        QumoConfigManager::getInstance()->setString("Security", "DefaultAdminPassword",
                                                    AdminPassword);
        QumoConfigManager::getInstance()->setBool("Security", "ClassAuthorizationEnabled", true);
        _log->take();
    }

    // Server log lines since the last call, as "source|severity|text".
    Lines takeLog() { return _log->take(); }

private:
    wxntest::TempDir _config;
    wxntest::TempDir _accounts;
    sectest::RecordingLog* _log;  // owned by the log table
};

inline Installation& install()
{
    static Installation* installation = new Installation();
    return *installation;
}

inline std::string readClear(const std::string& path)
{
    WXNFileSecureIStream in(path.c_str(), std::ios::in | std::ios::binary, 0);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return text;
}

inline bool writeClear(const std::string& path, const std::string& text)
{
    WXNFileSecureOStream out(path.c_str(), std::ios::out | std::ios::binary, 0);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.close();
    return out.good();
}

// One account line as the writer forms it.
inline std::string accountLine(const std::string& name, const std::string& digest,
                               const std::string& role)
{
    return "   <AccountInformation><AccountParam Name=\"username\"><Value>" + name +
           "</Value></AccountParam><AccountParam Name=\"digest\"><Value>" + digest +
           "</Value></AccountParam><AccountParam Name=\"role\"><Value>" + role +
           "</Value></AccountParam></AccountInformation>\n";
}

inline std::string accountsText(const std::string& lines)
{
    return "<?xml version=\"1.0\" ?>\n<SecurityLocalAccounts>\n" + lines +
           "</SecurityLocalAccounts>\n";
}

inline std::string base64(const std::string& text)
{
    WXNString out;
    QumoSecurityHelper::getInstance()->base64Encode(text.c_str(), out);
    return wxntest::str(out);
}

inline bool contains(const Lines& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

inline bool anyContains(const Lines& lines, const std::string& part)
{
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

}  // namespace legacytest

#endif
