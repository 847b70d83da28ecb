// The one-time carrying over of the older LDAP role-mapping file into the
// toolkit's role memberships.
#include <sys/stat.h>

#include <cstdlib>

#include "KestoException.h"
#include "KestoLDAPConfigurationManager.h"
#include "KestoLDAPSupport.h"
#include "KestoSecurityManager.h"
#include "KestoText.h"
#include "QumoRoleMappingManager.h"
#include "QumoSecurityHelper.h"
#include "RoleMappingConsts.h"
#include "SecurityException.h"
#include "WXNPort.h"

namespace qumo {
namespace security {

using namespace ldap;

namespace {

const char kUpgradeSource[] = "KestoLDAPConfigurationManager::upgradeRoleMapping";

void upgradeLog(const WXNString& text, WexaTraceLog::Severity severity)
{
    log(kUpgradeSource, text, severity);
}

bool fileExists(const WXNString& path)
{
    struct stat status;
    return ::stat(path.buffer(), &status) == 0;
}

}  // namespace

void KestoLDAPConfigurationManager::upgradeRoleMapping()
{
    // Outside the server there is no configuration directory: nothing is
    // looked for, least of all at the file-system root.
    const char* directory = std::getenv("PELK_QUMO_DIR_CONFIG");
    if (directory == nullptr) {
        upgradeLog("The configuration directory (PELK_QUMO_DIR_CONFIG) is not set: no legacy role mappings "
                   "file is looked for.",
                   WexaTraceLog::WEXA_INFORMATION);
        return;
    }
    const WXNString filename = WXNString(directory) + "/" + RoleMappingConsts::QUMO_ROLE_MAPPING_FILENAME;
    const WXNString filenameBkp = filename + ".bkp";
    if (!upgradeIsNeeded(filename, filenameBkp))
        return;
    upgradeLog("Starting role mappings upgrade process ...", WexaTraceLog::WEXA_INFORMATION);
    bool no_errors = true;
    QumoRoleMappingEntityList entries = QumoRoleMappingManager::getInstance()->listLDAPRoleMapping();
    const uint64_t count = entries.Get() == nullptr ? 0 : entries->entries();
    for (uint64_t i = 0; i < count; ++i) {
        const WXNSmrPtr<QumoRoleMappingEntity> entry = entries->at(i);
        if (entry.Get() == nullptr) {
            upgradeLog("Role mapping entity is NULL.", WexaTraceLog::WEXA_WARNING);
            no_errors = false;
            continue;
        }
        WXNString name, role, configName, authorityName;
        entry->getName(name);
        entry->getQumoRole(role);
        entry->getConfigName(configName);
        entry->getAuthorityName(authorityName);
        const RoleMappingType type = entry->getMappingType();
        const WXNString type_text = getRoleMappingTypeString(type);
        const WXNString description = WXNString::sprintf(
            "Identifier=%d, Name=%s, Role=%s, Type=%s, ConfigName=%s, AuthorityName=%s",
            static_cast<int>(entry->getIdentifier()), name.buffer() ? name.buffer() : "",
            role.buffer() ? role.buffer() : "", type_text.buffer() ? type_text.buffer() : "",
            configName.buffer() ? configName.buffer() : "", authorityName.buffer() ? authorityName.buffer() : "");
        try {
            addLDAPRoleMapping(authorityName, type, name, role);
            upgradeLog(WXNString("Successfully created new KESTO-based role mapping for (") + description + ").",
                       WexaTraceLog::WEXA_INFORMATION);
        } catch (UserDoesntExistException& e) {
            postRecord(6, WXNString("The user ") + quoted(name) +
                              " is not a valid LDAP user and has been removed from the system.");
            logUpgradeRoleMappingException(e.getMessage(), description);
        } catch (GroupDoesntExistException& e) {
            postRecord(6, WXNString("The group ") + quoted(name) +
                              " is not a valid LDAP group and has been removed from the system.");
            logUpgradeRoleMappingException(e.getMessage(), description);
        } catch (WexaBaseException& e) {
            logUpgradeRoleMappingException(e.getMessage(), description);
            no_errors = false;
        } catch (...) {
            logUpgradeRoleMappingException("Unknown exception. ", description);
            no_errors = false;
        }
    }
    handleOldRoleMappingFile(no_errors, filename, filenameBkp);
    upgradeLog("Role mappings upgrade process is complete ...", WexaTraceLog::WEXA_INFORMATION);
}

bool KestoLDAPConfigurationManager::upgradeIsNeeded(const WXNString& filename, const WXNString& filenameBkp) const
{
    if (fileExists(filename))
        return true;
    upgradeLog("No legacy role mappings file found ...", WexaTraceLog::WEXA_INFORMATION);
    if (fileExists(filenameBkp))
        upgradeLog(WXNString("Backup role mappings file found: ") + filenameBkp +
                       " (please check its contents, since an error occured during the upgrade process).",
                   WexaTraceLog::WEXA_INFORMATION);
    return false;
}

void KestoLDAPConfigurationManager::handleOldRoleMappingFile(const bool& no_errors, const WXNString& filename,
                                                             const WXNString& filenameBkp) const
{
    if (no_errors) {
        const int error = WXNPort::deleteFile(filename.buffer());
        if (error == 0)
            upgradeLog(WXNString("Successfully removed file ") + filename, WexaTraceLog::WEXA_INFORMATION);
        else
            upgradeLog(WXNString("Error removing file ") + filename + " (error=" + std::to_string(error).c_str() + ")",
                       WexaTraceLog::WEXA_ERROR);
        return;
    }
    const int error = WXNPort::renameFile(filename.buffer(), filenameBkp.buffer());
    if (error == 0)
        upgradeLog(WXNString("Successfully renamed file ") + filename + " to " + filenameBkp,
                   WexaTraceLog::WEXA_WARNING);
    else
        upgradeLog(WXNString("Error renaming file ") + filename + " to " + filenameBkp + " (error=" +
                       std::to_string(error).c_str() + ")",
                   WexaTraceLog::WEXA_ERROR);
}

void KestoLDAPConfigurationManager::logUpgradeRoleMappingException(const WXNString& errorMessage,
                                                                   const WXNString& oldRoleMapping) const
{
    upgradeLog(WXNString("Exception while upgrading KESTO-based role mapping for role mapping: ") + errorMessage +
                   " (" + oldRoleMapping + ").",
               WexaTraceLog::WEXA_WARNING);
}

void KestoLDAPConfigurationManager::postRecord(const int& severity, const WXNString& text) const
{
    // The toolkit's log knows four levels; 6 and above are information.
    const KESPA::LOG::Level level = severity <= 3   ? KESPA::LOG::KESPA_LOG_ERROR
                                    : severity == 4 ? KESPA::LOG::KESPA_LOG_WARNING
                                    : severity <= 6 ? KESPA::LOG::KESPA_LOG_INFO
                                                    : KESPA::LOG::KESPA_LOG_DEBUG;
    try {
        m_pSecurityManager->getKestoLogSvc()->log(level, toStd(text));
    } catch (KESPA::EXCEPTIONS::InvalidArgumentException& e) {
        log(kWho, WXNString("Error posting message: Invalid argument: ") + KestoException::getMessage(e),
            WexaTraceLog::WEXA_TRACE);
    } catch (KESPA::EXCEPTIONS::KespaException& e) {
        log(kWho, WXNString("Error posting message: ") + KestoException::getMessage(e), WexaTraceLog::WEXA_TRACE);
    }
}

}  // namespace security
}  // namespace qumo
