// DynamicSettings: the fixed table of (category, setting) pairs that the
// administration pages may change while the server runs, and a gate in
// front of QumoConfigManager: its getters, setters and save work only for
// pairs in the table. Nobody is told of a change; code that uses a setting
// sees the new value when it reads it again from the manager.
//
// Thread safety: the single instance is created once, also under racing
// first calls, and its table never changes afterwards, so it is read
// without a lock. Getters, setters and saves inherit the manager's own
// locking.
#ifndef DYNAMIC_SETTINGS_H
#define DYNAMIC_SETTINGS_H

#include <cstdint>
#include <pthread.h>

#include "QumoConfigManager.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValMap.h"
#include "WXNValSlist.h"

class DynamicSettings
{
public:
    // Category -> names of its changeable settings, in table order.
    typedef WXNValMap<WXNString, WXNSmrPtr<WXNValSlist<WXNString> > > SettingsMap;

    // The manager's kinds, so results of getPropertyType compare with both.
    static constexpr QumoConfigManager::ValueType UINT = QumoConfigManager::UINT;
    static constexpr QumoConfigManager::ValueType SINT = QumoConfigManager::SINT;
    static constexpr QumoConfigManager::ValueType STRING = QumoConfigManager::STRING;
    static constexpr QumoConfigManager::ValueType BOOL = QumoConfigManager::BOOL;
    static constexpr QumoConfigManager::ValueType UNKNOWN = QumoConfigManager::UNKNOWN;

    // The single instance, created on first use and never destroyed.
    static DynamicSettings* getInstance();

    const SettingsMap& getMap() const;
    // Names are case-sensitive.
    bool isDynamic(const WXNString& category, const WXNString& name) const;

    // False for a pair outside the table; otherwise the manager's result.
    bool getString(const WXNString& category, const WXNString& name, WXNString& value);
    bool getUint32(const WXNString& category, const WXNString& name, uint32_t& value);
    bool getSint32(const WXNString& category, const WXNString& name, int32_t& value);
    bool getBool(const WXNString& category, const WXNString& name, bool& value);

    // In memory only, until save.
    bool setString(const WXNString& category, const WXNString& name, const WXNString& value);
    bool setUint32(const WXNString& category, const WXNString& name, uint32_t value);
    bool setSint32(const WXNString& category, const WXNString& name, int32_t value);
    bool setBool(const WXNString& category, const WXNString& name, bool value);

    // UNKNOWN for a pair outside the table.
    QumoConfigManager::ValueType getPropertyType(const WXNString& category,
                                                 const WXNString& name);
    // The kind its readers take the setting as, set or not; UNKNOWN for a
    // pair outside the table.
    QumoConfigManager::ValueType declaredType(const WXNString& category,
                                              const WXNString& name) const;
    // Category first, unlike the manager's getProperty; "$" references are
    // resolved. Empty for a pair outside the table.
    WXNString getProperty(const WXNString& category, const WXNString& name);

    // Selective save of the category's file. Every name in properties must
    // be a changeable setting of the category, or nothing is saved; a null
    // set saves all of the category's changeable settings.
    bool save(const WXNString& category, const WXNValMap<WXNString, bool>* properties);

private:
    DynamicSettings();
    ~DynamicSettings();
    DynamicSettings(const DynamicSettings&) = delete;
    DynamicSettings& operator=(const DynamicSettings&) = delete;

    static void _createInstance();
    void _add(const char* category, const char* name, QumoConfigManager::ValueType type);

    static DynamicSettings* _instance;
    static pthread_once_t creationFlag;

    SettingsMap _map;
    // "category/name" -> declared kind.
    WXNValMap<WXNString, QumoConfigManager::ValueType> _types;
    QumoConfigManager* _cfgmgr;
};

#endif
