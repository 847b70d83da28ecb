#include "ConfigInMemoryMap.h"

#include <mutex>

ConfigInMemoryMap::ConfigInMemoryMap(const WXNString& categoryName)
{
    _categoryName = categoryName;
}

ConfigInMemoryMap::~ConfigInMemoryMap()
{
}

bool ConfigInMemoryMap::load()
{
    return true;
}

bool ConfigInMemoryMap::save()
{
    return true;
}

bool ConfigInMemoryMap::save(const WXNValMap<WXNString, bool>*)
{
    return true;
}

bool ConfigInMemoryMap::get(WXNString name, WXNSmrPtr<ConfigValue>& value)
{
    std::shared_lock<std::shared_mutex> guard(_lock);
    return _map.find(name, value);
}

bool ConfigInMemoryMap::set(WXNString name, WXNSmrPtr<ConfigValue> value)
{
    std::unique_lock<std::shared_mutex> guard(_lock);
    _map.insert(name, value);
    return true;
}
