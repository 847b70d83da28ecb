#include "WXNExternalSecurityPolicy.h"

#include "QumoConfigManager.h"
#include "SecurityStrings.h"

namespace {

const int MaxRequestSize = 80000;
const uint32_t DefaultConnectionLimit = 100;

long readLimit(const char* key)
{
    uint32_t limit = DefaultConnectionLimit;
    QumoConfigManager::getInstance()->getUint32(qumo::SecurityStrings::Security, key, limit);
    if (limit == 0 || limit > WXNExternalSecurityPolicy::maxConnectionLimit)
        limit = WXNExternalSecurityPolicy::maxConnectionLimit;
    return static_cast<long>(limit);
}

}  // namespace

const uint32_t WXNExternalSecurityPolicy::maxConnectionLimit;

int WXNExternalSecurityPolicy::getMaxRequestSize(WXNString)
{
    return MaxRequestSize;
}

long WXNExternalSecurityPolicy::getConnectionLimit()
{
    return readLimit("ExternalConnectionLimit");
}

long WXNExternalSecurityPolicy::getConnectionLimitPerHost()
{
    return readLimit("ExternalConnectionLimitPerHost");
}
