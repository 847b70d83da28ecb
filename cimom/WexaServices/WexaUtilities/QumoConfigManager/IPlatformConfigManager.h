// Hook for a platform-specific source of settings, asked by the
// configuration manager only for categories it does not hold.
#ifndef QUMO_IPLATFORM_CONFIG_MANAGER_H
#define QUMO_IPLATFORM_CONFIG_MANAGER_H

#include "ConfigValue.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"

class QumoConfigManager;

class IPlatformConfigManager
{
public:
    explicit IPlatformConfigManager(const QumoConfigManager& mgr) : _mgr(mgr) {}
    virtual ~IPlatformConfigManager() {}

    virtual bool get(WXNString category, WXNString name, WXNSmrPtr<ConfigValue>& value) = 0;

protected:
    const QumoConfigManager& _mgr;
};

#endif
