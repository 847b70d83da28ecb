// What the role, authorization and role-mapping tests share: a temporary
// installation (provider registration directory and configuration
// directory), the settings that point at it, a provider manager whose
// repository lists chosen "Wexa_Provider" instances, and the captured
// server log.
#ifndef ROLES_TEST_SUPPORT_H
#define ROLES_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "CWexaObject.h"
#include "CWexaProperty.h"
#include "CWexaValue.h"
#include "IWexaRepository.h"
#include "QumoConfigManager.h"
#include "QumoRoleMappingEntity.h"
#include "QumoRoleMapping_ElementHandler.h"
#include "QumoSecurityHelper.h"
#include "SecurityTestLog.h"
#include "TlsAdapterStart.h"
#include "WXNFileSecureOStream.h"
#include "WXNLog.h"
#include "WXNSAX.h"
#include "WexaProviderPluginManager.h"
#include "../../test/wxn_test_util.h"

namespace rolestest {

using wxntest::str;
typedef std::vector<std::string> Lines;

// The repository of the provider manager: one "Wexa_Provider" instance per
// (Name, PackagePath) pair; an empty text leaves that property out.
class ProviderRepository : public IWexaRepository {
public:
    std::vector<std::pair<std::string, std::string> > providers;

    WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaObject> > > enumerateInstances(
        WXNString nameSpace, WXNString className) override
    {
        WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaObject> > > list(
            new WXNValSlist<WXNSmrPtr<IWexaObject> >());
        if (str(nameSpace) != "root/vantor/qumo" || str(className) != "Wexa_Provider")
            return list;
        for (const auto& p : providers) {
            WXNSmrPtr<CWexaBaseObject::PropertyList> props(new CWexaBaseObject::PropertyList());
            if (!p.first.empty())
                props->append(property("Name", p.first));
            if (!p.second.empty())
                props->append(property("PackagePath", p.second));
            list->append(WXNSmrPtr<IWexaObject>(
                new CWexaObject("root/vantor/qumo", "Wexa_Provider", "", props)));
        }
        return list;
    }

private:
    static WXNSmrPtr<IWexaProperty> property(const char* name, const std::string& value)
    {
        return WXNSmrPtr<IWexaProperty>(new CWexaProperty(
            name, WXNSmrPtr<IWexaValue>(new CWexaValue(WXNString(value.c_str()))), false));
    }
};

// The installation of one test program. Settings fixed for the process
// (whether role files are encrypted) are set before the security settings
// singleton is created.
class Installation {
public:
    explicit Installation(bool encryptedRoleFiles)
    {
        ::setenv("PELK_QUMO_DIR_CONFIG", _config.path().c_str(), 1);
        QumoConfigManager& store = *QumoConfigManager::getInstance();
        store.setBool("Security", "EncryptedRoleFiles", encryptedRoleFiles);
        store.setBool("Security", "SecurityLoggingEnabled", false);
        store.setString("PluginManager", "PrgDir", _registrations.path().c_str());
        _log = new sectest::RecordingLog();
        WXNLog::Initialize(WXNLog::CIMOMLOG, _log, "cimomlog.txt");
        QumoSecurityHelper::getInstance();
        sectest::startTlsAdapter();
        _log->take();
    }

    const wxntest::TempDir& registrations() const { return _registrations; }
    const wxntest::TempDir& config() const { return _config; }
    std::string registrationPath(const std::string& name) const { return _registrations / name; }
    std::string configPath(const std::string& name) const { return _config / name; }

    // Server log lines since the last call, as "source|severity|text".
    Lines takeLog() { return _log->take(); }

private:
    wxntest::TempDir _registrations;
    wxntest::TempDir _config;
    sectest::RecordingLog* _log;  // owned by the log once registered
};

// Two defined roles: Administrator (1) and Monitor (2).
const char TwoRoles[] =
    "<DefinedRoles><Role Name=\"Administrator\"><Enum Value=\"1\"/></Role>"
    "<Role Name=\"Monitor\"><Enum Value=\"2\"/></Role></DefinedRoles>";

inline QumoSecurityHelper& helper()
{
    return *QumoSecurityHelper::getInstance();
}

// Writes text through the enciphering stream; whether it all got there.
inline bool writeEnciphered(const std::string& path, const std::string& text)
{
    WXNFileSecureOStream out(path.c_str(), std::ios::out | std::ios::binary, 0);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.close();
    return out.good();
}

inline bool contains(const Lines& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Lines that begin with prefix.
inline size_t countPrefix(const Lines& lines, const std::string& prefix)
{
    return static_cast<size_t>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
        return l.compare(0, prefix.size(), prefix) == 0;
    }));
}

inline std::string roleNames(const QumoSecurityHelper& helper)
{
    std::string out;
    WexaSecurityRoleListPtr roles = helper.getRoleList();
    if (roles.IsNull())
        return "<null>";
    WXNValSlistIterator<WexaSecurityRolePtr> it(*roles);
    while (it()) {
        if (!out.empty())
            out += ",";
        out += str(it.key()->name()) + "=" + std::to_string(it.key()->id());
    }
    return out;
}

// The role-mapping entries of an XML text, read as the server reads its
// mapping file.
inline qumo::QumoRoleMappingEntityList parseMappings(const std::string& xml)
{
    qumo::QumoRoleMappingEntityList list(
        new WXNValSlist<WXNSmrPtr<qumo::QumoRoleMappingEntity> >());
    std::istringstream in(xml);
    qumo::QumoRoleMapping_ElementHandler elements(list);
    qumo::QumoRoleMapping_BodyHandler bodies(&elements);
    WXNSAX reader(in);
    reader.setStartElementHandler(elements);
    reader.setEndElementHandler(elements);
    reader.setBodyHandler(bodies);
    reader.parse();
    return list;
}

// "type name|config|authority|role" per entry, ";" between them.
inline std::string describe(const qumo::QumoRoleMappingEntityList& list)
{
    static const char* const Types[] = {"group", "user", "unknown"};
    std::string out;
    WXNValSlistIterator<WXNSmrPtr<qumo::QumoRoleMappingEntity> > it(*list);
    while (it()) {
        WXNString name, config, authority, role;
        it.key()->getName(name);
        it.key()->getConfigName(config);
        it.key()->getAuthorityName(authority);
        it.key()->getQumoRole(role);
        if (!out.empty())
            out += ";";
        out += std::string(Types[it.key()->getMappingType()]) + " " + str(name) + "|" +
               str(config) + "|" + str(authority) + "|" + str(role);
    }
    return out;
}

}  // namespace rolestest

#endif
