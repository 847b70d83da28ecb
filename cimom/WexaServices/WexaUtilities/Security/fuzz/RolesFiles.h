// One input of the roles-file fuzz target, also run by the unit tests over
// its seeds: the bytes are the server's roles file (QumoRoles.xml) beside
// the shipped authorization file, then the authorization file
// (SecurityPlugin_Roles.xml) beside the shipped roles file, each loaded
// through the security helper and asked about resources of every kind for
// every role it defined. Needs settings (settings()) made once, before the
// security helper is first used.
#ifndef ROLES_FILES_H
#define ROLES_FILES_H

#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "QumoConfigManager.h"
#include "QumoSecurityHelper.h"
#include "WexaSecurityRole.h"

namespace rolesfuzz {

inline std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The directory both files are written into; the settings point at it.
inline const std::string& directory()
{
    static const std::string dir = [] {
        char pattern[] = "/tmp/fuzz_roles_XXXXXX";
        const char* made = mkdtemp(pattern);
        return std::string(made != nullptr ? made : "/tmp");
    }();
    return dir;
}

// Plain role files read from directory(); call once.
inline void settings()
{
    QumoConfigManager& store = *QumoConfigManager::getInstance();
    store.setBool("Security", "EncryptedRoleFiles", false);
    store.setBool("Security", "SecurityLoggingEnabled", false);
    store.setString("PluginManager", "PrgDir", directory().c_str());
    setenv("PELK_QUMO_DIR_CONFIG", directory().c_str(), 1);
}

inline void write(const std::string& name, const std::string& text)
{
    std::ofstream(directory() + "/" + name, std::ios::binary | std::ios::trunc) << text;
}

// "role resource type: granted" for every role defined and every resource
// asked about, after loading roles and acl.
inline std::vector<std::string> load(const std::string& roles, const std::string& acl)
{
    write("QumoRoles.xml", roles);
    write("SecurityPlugin_Roles.xml", acl);
    QumoSecurityHelper& helper = *QumoSecurityHelper::getInstance();
    helper.initializeResourceAuthorizationLists();
    static const char* const RESOURCES[][2] = {
        {"root/vantor/qumo:CreateUser", "method"},
        {"root/vantor/qumo:QUMO_Account", "class"},
        {"interop:CIM_RegisteredProfile", "object"},
        {"interop:CIM_RegisteredProfile.RegisteredName", "property"},
    };
    std::vector<std::string> answers;
    const WexaSecurityRoleListPtr list = helper.getRoleList();
    if (list.IsNull())
        return answers;
    WXNValSlistIterator<WexaSecurityRolePtr> it(*list);
    while (it()) {
        const WXNString role = it.key()->name();
        for (const auto& r : RESOURCES) {
            const bool granted = helper.canRoleAccess(role, r[0], r[1]);
            WXNSmrPtr<WXNValSlist<WXNString> > holders;
            helper.getAuthorizedRolesForResource(r[0], r[1], holders);
            answers.push_back(std::string(role.data(), role.length()) + " " + r[0] + " " + r[1] + ": " +
                              (granted ? "granted" : "refused"));
        }
        helper.roleHoldsRightsOf(role, "administrator");
    }
    return answers;
}

// Both loads of one input; shipped is the directory of the shipped files.
inline std::vector<std::string> exchange(const uint8_t* data, std::size_t size, const std::string& shipped)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    static const std::string roles = readAll(shipped + "/QumoRoles.xml");
    static const std::string acl = readAll(shipped + "/SecurityPlugin_Roles.xml");
    std::vector<std::string> answers = load(text, acl);
    answers.push_back("--");
    const std::vector<std::string> second = load(roles, text);
    answers.insert(answers.end(), second.begin(), second.end());
    return answers;
}

}  // namespace rolesfuzz

#endif
