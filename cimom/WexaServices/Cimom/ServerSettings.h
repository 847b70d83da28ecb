// Reading one server setting with the value to use when it is absent; the
// server core's start-up and life cycle read theirs this way. Safe from any
// thread the settings manager is.
#ifndef QUMO_SERVER_SETTINGS_H
#define QUMO_SERVER_SETTINGS_H

#include <stdint.h>

#include "QumoConfigManager.h"
#include "WXNString.h"

namespace qumo {
namespace settings {

inline WXNString getString(const char* category, const char* key, const char* fallback)
{
    WXNString value(fallback);
    QumoConfigManager::getInstance()->getString(category, key, value);
    return value;
}

inline bool getBool(const char* category, const char* key, bool fallback)
{
    bool value = fallback;
    QumoConfigManager::getInstance()->getBool(category, key, value);
    return value;
}

inline uint32_t getUint32(const char* category, const char* key, uint32_t fallback)
{
    uint32_t value = fallback;
    QumoConfigManager::getInstance()->getUint32(category, key, value);
    return value;
}

}  // namespace settings
}  // namespace qumo

#endif
