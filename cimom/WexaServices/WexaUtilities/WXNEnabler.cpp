#include "WXNEnabler.h"

#include <fstream>
#include <string>

#include "IQumoContextManager.h"
#include "IQumoContextUtilities.h"
#include "QumoConfigManager.h"
#include "QumoPluginLoader.h"
#include "WXNLog.h"
#include "WXNSmrPtr.h"

namespace {

void logLine(const WXNString& who, const WXNString& what, WexaTraceLog::Severity severity)
{
    WXNLog::log(who, what, severity, WexaTraceLog::WEXA_DEBUG_HIGH, 0, WXNLog::CIMOMLOG);
}

}  // namespace

bool WXNEnabler::IsPackageEnabled(const WXNString& providerKey)
{
    bool result = true;

    qumo::QumoPluginLoader* loader = qumo::QumoPluginLoader::getQumoPluginLoader();
    if (loader == nullptr) {
        logLine("WXNEnabler", "Could not get plugin loader.", WexaTraceLog::WEXA_WARNING);
        return true;
    }
    WXNSmrPtr<qumo::IQumoContextManager> manager = loader->getContextManager();
    if (manager.Get() == nullptr) {
        logLine("WXNEnabler", "Could not get context manager.", WexaTraceLog::WEXA_WARNING);
        return true;
    }
    // A handler without hooks cannot refuse; the omit list still applies.
    qumo::IQumoContextUtilities* utilities = manager->getContextUtilities();
    if (utilities != nullptr && !utilities->ShouldLoadProvider(providerKey)) {
        logLine("WXNEnabler",
                WXNString("Not loading provider \"") + providerKey + "\" : the provider is not enabled.",
                WexaTraceLog::WEXA_ERROR);
        return false;
    }

    QumoConfigManager* config = QumoConfigManager::getInstance();
    if (config == nullptr) {
        logLine("WXNEnabler::IsPackageEnabled", "Error While trying to obtain Configuraton Manager",
                WexaTraceLog::WEXA_TRACE);
        return true;
    }
    WXNString commonDir;
    config->getString(QumoConfigManager::category_QUMO, QumoConfigManager::property_CommonDir,
                      commonDir);
    QumoConfigManager::cvtToAbsolutePath(commonDir);
    WXNString omitList = commonDir + "/" + "provider_omit.conf";

    std::ifstream in(omitList.buffer());
    if (!in.is_open())
        return true;
    std::string line;
    while (in.good() && result) {
        std::getline(in, line);
        // The whole line is the name: no trimming, no comments.
        if (!line.empty() && WXNString(line.data(), line.size()).equalsIgnoreCase(providerKey))
            result = false;
    }
    in.close();
    return result;
}

bool WXNEnabler::IsPackageEnabledEx(const WXNString& providerKey)
{
    return IsPackageEnabled(providerKey);
}

bool WXNEnabler::GetEnabledPackageValue(const WXNString&, uint32_t&)
{
    return false;
}
