// The process-wide store of every server-side setting, grouped in named
// categories (IConfigMap). Readers use the typed getters, which return false
// and leave their out argument alone when the setting is missing or of a
// kind that does not convert; request threads change and save settings
// through the setters and save operations.
//
// Thread safety: the category table is guarded by a reader-writer lock and
// each category by its own, so getters, setters and saves may run on any
// thread at once. No lock is held while a category loads, saves or logs.
#ifndef QUMO_CONFIG_MANAGER_H
#define QUMO_CONFIG_MANAGER_H

#include <cstdint>
#include <shared_mutex>

#include "ConfigValue.h"
#include "IConfigMap.h"
#include "INode.h"
#include "IPlatformConfigManager.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValMap.h"

class QumoConfigManager
{
public:
    // The kinds of getPropertyType; 0 to 4 equal ConfigValue's.
    enum ValueType { UINT = 0, SINT = 1, STRING = 2, BOOL = 3, XML_NODE = 4, UNKNOWN = 5 };

    static const WXNString category_QUMO;
    static const WXNString property_BaseDir;
    static const WXNString property_CimomDir;
    static const WXNString property_CommonDir;

    // The single instance, created on first use and never destroyed.
    static QumoConfigManager* getInstance();

    // Registers the map under the name, replacing a category of that name.
    bool add(const WXNString& category, WXNSmrPtr<IConfigMap>& map);
    // The fallback source for unknown categories; not owned.
    void addPlatformConfigManager(IPlatformConfigManager* mgr);

    bool getString(const WXNString& category, const WXNString& name, WXNString& value);
    bool getUint32(const WXNString& category, const WXNString& name, uint32_t& value);
    bool getSint32(const WXNString& category, const WXNString& name, int32_t& value);
    bool getBool(const WXNString& category, const WXNString& name, bool& value);
    // The QumoSetting element of an xmlnode setting, shared, not copied.
    bool getXMLNode(const WXNString& category, const WXNString& name,
                    WXNSmrPtr<qumo::xml::INode>& value);

    // A category that does not exist yet is created in memory only.
    bool setString(const WXNString& category, const WXNString& name, const WXNString& value);
    bool setUint32(const WXNString& category, const WXNString& name, uint32_t value);
    bool setSint32(const WXNString& category, const WXNString& name, int32_t value);
    bool setBool(const WXNString& category, const WXNString& name, bool value);

    ValueType getPropertyType(const WXNString& category, const WXNString& name);

    // Saves every category; their results are ignored.
    bool save();
    bool save(const WXNString& category);
    // Selective save: only settings mapped to true are written from memory;
    // a null set writes every setting that the file holds.
    bool save(const WXNString& category, const WXNValMap<WXNString, bool>* properties);

    // Note the order: setting name, then category. A value of the form
    // "$NAME" reads as the environment variable NAME (empty when unset).
    // Where the category's settings come from (its file); empty when the
    // category is unknown or kept in memory.
    WXNString getSourceName(const WXNString& category);

    static WXNString getProperty(const WXNString& name, const WXNString& category);
    // BaseDir of QUMO with a trailing "/"; empty when unset. A relative
    // BaseDir ("." in the shipped settings) is taken under the run
    // directory, so that a copy of a run directory runs on itself.
    static WXNString getPropertyBaseDir();
    // The run directory: the one above the settings directory that the
    // environment variable PELK_QUMO_DIR_CONFIG names, when that is an
    // absolute path; empty otherwise. No trailing "/" (but for "/").
    static WXNString getRunDirectory();
    static WXNString getPropertyCimomDir();
    static WXNString getPropertyCommonDir();
    // Puts the base directory in front of a non-empty relative path.
    static void cvtToAbsolutePath(WXNString& path);

private:
    QumoConfigManager();
    ~QumoConfigManager();
    QumoConfigManager(const QumoConfigManager&);
    QumoConfigManager& operator=(const QumoConfigManager&);

    bool _get(const WXNString& category, const WXNString& name, WXNSmrPtr<ConfigValue>& value);
    bool _set(const WXNString& category, const WXNString& name, WXNSmrPtr<ConfigValue>& value);
    // _set, and a change made for a request is logged (SecurityChangeLog.h).
    bool _setLogged(const WXNString& category, const WXNString& name, WXNSmrPtr<ConfigValue>& value);
    bool _findCategory(const WXNString& category, WXNSmrPtr<IConfigMap>& map);

    static QumoConfigManager* _theInstance;

    WXNSmrPtr<WXNValMap<WXNString, WXNSmrPtr<IConfigMap> > > _map;
    IPlatformConfigManager* _platformManager;
    // Guards _map and _platformManager; never held while calling a category.
    mutable std::shared_mutex _mapLock;
};

#endif
