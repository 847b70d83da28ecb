#include "QumoConfigManager.h"

#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "ConfigInMemoryMap.h"
#include "SecurityChangeLog.h"

typedef WXNValMap<WXNString, WXNSmrPtr<IConfigMap> > CategoryMap;

const WXNString QumoConfigManager::category_QUMO("QUMO");
const WXNString QumoConfigManager::property_BaseDir("BaseDir");
const WXNString QumoConfigManager::property_CimomDir("CimomDir");
const WXNString QumoConfigManager::property_CommonDir("CommonDir");

QumoConfigManager* QumoConfigManager::_theInstance = 0;

QumoConfigManager::QumoConfigManager()
    : _map(new CategoryMap(hashKeyWXNString, 150)), _platformManager(0)
{
}

QumoConfigManager::~QumoConfigManager()
{
}

QumoConfigManager* QumoConfigManager::getInstance()
{
    // A function-local static makes a racing first use harmless as well.
    static QumoConfigManager* const instance = (_theInstance = new QumoConfigManager());
    return instance;
}

bool QumoConfigManager::add(const WXNString& category, WXNSmrPtr<IConfigMap>& map)
{
    // The replaced category is released after the lock is given up.
    WXNSmrPtr<IConfigMap> previous;
    std::unique_lock<std::shared_mutex> guard(_mapLock);
    _map->find(category, previous);
    _map->insert(category, map);
    guard.unlock();
    return true;
}

void QumoConfigManager::addPlatformConfigManager(IPlatformConfigManager* mgr)
{
    std::unique_lock<std::shared_mutex> guard(_mapLock);
    _platformManager = mgr;
}

WXNString QumoConfigManager::getSourceName(const WXNString& category)
{
    WXNSmrPtr<IConfigMap> map;
    if (!_findCategory(category, map) || map.IsNull())
        return WXNString();
    return map->getSourceName();
}

bool QumoConfigManager::_findCategory(const WXNString& category, WXNSmrPtr<IConfigMap>& map)
{
    std::shared_lock<std::shared_mutex> guard(_mapLock);
    return _map->find(category, map);
}

bool QumoConfigManager::_get(const WXNString& category, const WXNString& name,
                             WXNSmrPtr<ConfigValue>& value)
{
    WXNSmrPtr<IConfigMap> map;
    IPlatformConfigManager* platform = 0;
    {
        std::shared_lock<std::shared_mutex> guard(_mapLock);
        if (!_map->find(category, map))
            platform = _platformManager;
    }
    // Categories are called without the table lock, so one that logs or
    // reads other settings cannot deadlock against a writer.
    if (!map.IsNull())
        return map->get(name, value);
    if (platform != 0)
        return platform->get(category, name, value);
    return false;
}

bool QumoConfigManager::_setLogged(const WXNString& category, const WXNString& name, WXNSmrPtr<ConfigValue>& value)
{
    // Only a request's change is someone's: the server's own settings at
    // start-up are not logged.
    if (!SecurityChangeLog::inRequest())
        return _set(category, name, value);
    WXNSmrPtr<ConfigValue> before;
    WXNString was;
    bool had = false;
    try {
        had = _get(category, name, before) && !before.IsNull();
        if (had)
            was = before->getAsString();
    } catch (ConfigValueException&) {
        had = false;
    }
    if (!_set(category, name, value))
        return false;
    SecurityChangeLog::settingChanged(category, name, was, had, value->getAsString());
    return true;
}

bool QumoConfigManager::_set(const WXNString& category, const WXNString& name,
                             WXNSmrPtr<ConfigValue>& value)
{
    WXNSmrPtr<IConfigMap> map;
    if (_findCategory(category, map))
        return map->set(name, value);

    WXNSmrPtr<IConfigMap> created(new ConfigInMemoryMap(category));
    if (!created->set(name, value))
        return false;
    {
        // Another thread may have registered the category meanwhile; its
        // map must not be replaced by ours.
        std::unique_lock<std::shared_mutex> guard(_mapLock);
        if (!_map->find(category, map)) {
            _map->insert(category, created);
            return true;
        }
    }
    return map->set(name, value);
}

bool QumoConfigManager::getString(const WXNString& category, const WXNString& name,
                                  WXNString& value)
{
    WXNSmrPtr<ConfigValue> v;
    if (!_get(category, name, v) || v.IsNull())
        return false;
    try {
        value = v->getAsString();
    } catch (ConfigValueException&) {
        return false;
    }
    return true;
}

bool QumoConfigManager::getUint32(const WXNString& category, const WXNString& name,
                                  uint32_t& value)
{
    WXNSmrPtr<ConfigValue> v;
    if (!_get(category, name, v) || v.IsNull())
        return false;
    try {
        value = v->getAsUInt();
    } catch (ConfigValueException&) {
        return false;
    }
    return true;
}

bool QumoConfigManager::getSint32(const WXNString& category, const WXNString& name,
                                  int32_t& value)
{
    WXNSmrPtr<ConfigValue> v;
    if (!_get(category, name, v) || v.IsNull())
        return false;
    try {
        value = v->getAsSInt();
    } catch (ConfigValueException&) {
        return false;
    }
    return true;
}

bool QumoConfigManager::getBool(const WXNString& category, const WXNString& name, bool& value)
{
    WXNSmrPtr<ConfigValue> v;
    if (!_get(category, name, v) || v.IsNull())
        return false;
    try {
        value = v->getAsBool();
    } catch (ConfigValueException&) {
        return false;
    }
    return true;
}

bool QumoConfigManager::getXMLNode(const WXNString& category, const WXNString& name,
                                   WXNSmrPtr<qumo::xml::INode>& value)
{
    WXNSmrPtr<ConfigValue> v;
    if (!_get(category, name, v) || v.IsNull())
        return false;
    try {
        value = v->getAsXMLNode();
    } catch (ConfigValueException&) {
        return false;
    }
    return true;
}

bool QumoConfigManager::setString(const WXNString& category, const WXNString& name,
                                  const WXNString& value)
{
    WXNSmrPtr<ConfigValue> v(new ConfigValue(value));
    return _setLogged(category, name, v);
}

bool QumoConfigManager::setUint32(const WXNString& category, const WXNString& name,
                                  uint32_t value)
{
    WXNSmrPtr<ConfigValue> v(new ConfigValue(value));
    return _setLogged(category, name, v);
}

bool QumoConfigManager::setSint32(const WXNString& category, const WXNString& name,
                                  int32_t value)
{
    WXNSmrPtr<ConfigValue> v(new ConfigValue(value));
    return _setLogged(category, name, v);
}

bool QumoConfigManager::setBool(const WXNString& category, const WXNString& name, bool value)
{
    WXNSmrPtr<ConfigValue> v(new ConfigValue(value));
    return _setLogged(category, name, v);
}

QumoConfigManager::ValueType QumoConfigManager::getPropertyType(const WXNString& category,
                                                                const WXNString& name)
{
    WXNSmrPtr<ConfigValue> v;
    if (!_get(category, name, v) || v.IsNull())
        return UNKNOWN;
    return static_cast<ValueType>(v->getValueType());
}

bool QumoConfigManager::save()
{
    std::vector<WXNSmrPtr<IConfigMap> > categories;
    {
        std::shared_lock<std::shared_mutex> guard(_mapLock);
        WXNValMapIterator<WXNString, WXNSmrPtr<IConfigMap> > it(*_map);
        while (it())
            categories.push_back(it.value());
    }
    for (size_t i = 0; i < categories.size(); ++i)
        categories[i]->save();
    return true;
}

bool QumoConfigManager::save(const WXNString& category)
{
    WXNSmrPtr<IConfigMap> map;
    if (!_findCategory(category, map))
        return false;
    return map->save();
}

bool QumoConfigManager::save(const WXNString& category,
                             const WXNValMap<WXNString, bool>* properties)
{
    WXNSmrPtr<IConfigMap> map;
    if (!_findCategory(category, map))
        return false;
    return map->save(properties);
}

WXNString QumoConfigManager::getProperty(const WXNString& name, const WXNString& category)
{
    WXNString result;
    getInstance()->getString(category, name, result);
    if (result.length() > 1 && result[0] == '$') {
        // Only a whole value is a reference, and it is not expanded again.
        const char* env = std::getenv(result.data() + 1);
        result = WXNString(env);
    }
    return result;
}

WXNString QumoConfigManager::getRunDirectory()
{
    const char* config = std::getenv("PELK_QUMO_DIR_CONFIG");
    if (config == nullptr || config[0] != '/')
        return WXNString();
    std::string dir(config);
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    const std::string::size_type slash = dir.rfind('/');
    dir.erase(slash == 0 ? 1 : slash);
    return WXNString(dir.c_str());
}

WXNString QumoConfigManager::getPropertyBaseDir()
{
    WXNString dir = getProperty(property_BaseDir, category_QUMO);
    const WXNString run = dir.length() > 0 && dir[0] != '/' ? getRunDirectory() : WXNString();
    if (!run.isNull()) {
        const std::string relative(dir.data(), dir.length());
        const std::string prefix = run == "/" ? "" : std::string(run.data(), run.length());
        if (relative == "." || relative == "./")
            dir = (prefix + "/").c_str();
        else
            dir = (prefix + "/" + (relative.compare(0, 2, "./") == 0 ? relative.substr(2) : relative)).c_str();
    }
    if (dir.length() > 0 && dir[dir.length() - 1] != '/')
        dir += "/";
    return dir;
}

WXNString QumoConfigManager::getPropertyCimomDir()
{
    return getPropertyBaseDir() + getProperty(property_CimomDir, category_QUMO);
}

WXNString QumoConfigManager::getPropertyCommonDir()
{
    return getPropertyBaseDir() + getProperty(property_CommonDir, category_QUMO);
}

void QumoConfigManager::cvtToAbsolutePath(WXNString& path)
{
    if (path.length() > 0 && path[0] != '/')
        path = getPropertyBaseDir() + path;
}
