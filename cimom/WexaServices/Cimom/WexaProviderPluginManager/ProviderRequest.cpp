#include "ProviderRequest.h"

#include <atomic>

#include "WexaProviderPluginManager.h"

namespace {

std::atomic<bool> initialized(false);

}  // namespace

bool ProviderRequest::isInitialized()
{
    if (initialized.load())
        return true;
    if (WexaProviderPluginManager::getWexaProviderPluginManager() == nullptr)
        return false;
    initialized.store(true);
    return true;
}
