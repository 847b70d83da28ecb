// A category that no file provided: created by a setter for an unknown
// category. Loads and saves do nothing; it lives in memory only.
#ifndef QUMO_CONFIG_IN_MEMORY_MAP_H
#define QUMO_CONFIG_IN_MEMORY_MAP_H

#include "IConfigMap.h"

class ConfigInMemoryMap : public IConfigMap
{
public:
    explicit ConfigInMemoryMap(const WXNString& categoryName);
    virtual ~ConfigInMemoryMap();

    virtual bool load();
    virtual bool save();
    virtual bool save(const WXNValMap<WXNString, bool>* properties);
    virtual bool get(WXNString name, WXNSmrPtr<ConfigValue>& value);
    // Replaces any earlier value; does not mark the category modified.
    virtual bool set(WXNString name, WXNSmrPtr<ConfigValue> value);
};

#endif
