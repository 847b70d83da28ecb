#include "WexaSecurityRoleFactory.h"

#include <fstream>

#include "QumoConfigManager.h"
#include "QumoSecurityHelper.h"
#include "SecurityStrings.h"
#include "WXNFileSecureIStream.h"
#include "WXNSAX.h"
#include "WexaSecurityRoles_ElementHandler.h"

namespace SS = qumo::SecurityStrings;

namespace {

const char PluginManagerCategory[] = "PluginManager";
const char PrgDirSetting[] = "PrgDir";

}  // namespace

std::unique_ptr<std::istream> WexaSecurityRoleFactory::openRoleFile(const WXNString& path,
                                                                   bool encrypted)
{
    const char* name = path.buffer() != nullptr ? path.buffer() : "";
    if (encrypted) {
        std::unique_ptr<WXNFileSecureIStream> in(
            new WXNFileSecureIStream(name, std::ios_base::in | std::ios_base::binary, 0));
        if (!in->is_open())
            return nullptr;
        return std::unique_ptr<std::istream>(in.release());
    }
    std::unique_ptr<std::ifstream> in(new std::ifstream(name));
    if (!in->is_open())
        return nullptr;
    return std::unique_ptr<std::istream>(in.release());
}

WexaSecurityRoleListPtr WexaSecurityRoleFactory::loadWexaRoles()
{
    WXNString dir;
    QumoConfigManager::getInstance()->getString(PluginManagerCategory, PrgDirSetting, dir);
    QumoConfigManager::cvtToAbsolutePath(dir);
    if (!dir.isNull())
        dir += "/";

    WexaSecurityRoleListPtr roles(new WexaSecurityRoleList());
    const bool encrypted = QumoSecurityHelper::getInstance()->areRoleFilesEncrypted();
    const WXNString path = dir + (encrypted ? SS::RolesEncryptedFile : SS::RolesFile);
    QumoSecurityHelper::log("Opening roles file: " + path, WexaTraceLog::WEXA_TRACE,
                            WexaTraceLog::WEXA_DEBUG_HIGH);
    std::unique_ptr<std::istream> in = openRoleFile(path, encrypted);
    if (!in) {
        QumoSecurityHelper::log("Could not open QUMO roles file.", WexaTraceLog::WEXA_ERROR,
                                WexaTraceLog::WEXA_DEBUG_LOW);
        return roles;
    }
    try {
        WexaSecurityRoles_ElementHandler elements(roles);
        WexaSecurityRoles_BodyHandler bodies;
        WXNSAX reader(*in);
        reader.setStartElementHandler(elements);
        reader.setEndElementHandler(elements);
        reader.setBodyHandler(bodies);
        reader.parse();
    } catch (const WXNXMLError& error) {
        roles->clear();
        QumoSecurityHelper::log("Error parsing Wexaline roles file: " + error.GetErrorMessage(),
                                WexaTraceLog::WEXA_ERROR, WexaTraceLog::WEXA_DEBUG_LOW);
    }
    return roles;
}
