#include "DynamicSettings.h"

DynamicSettings* DynamicSettings::_instance = 0;
pthread_once_t DynamicSettings::creationFlag = PTHREAD_ONCE_INIT;

DynamicSettings::DynamicSettings()
    : _map(hashKeyWXNString, 150), _types(hashKeyWXNString, 150), _cfgmgr(QumoConfigManager::getInstance())
{
    _add("QUMO", "CimTransactionTimeout", SINT);
    _add("QUMO", "WebTransactionTimeout", UINT);
    _add("QUMO", "HTTPTransferEncoding", STRING);
    _add("QUMO", "QumoConfigPageEnabled", BOOL);
    _add("QUMO", "AuthorizeLeafClass", BOOL);
    _add("QUMO", "DefaultPulledEnumOperationTimeout", UINT);
    _add("QUMO", "PullOpsMaxProviderBlockTimeout", UINT);
    _add("QUMO", "MaxPulledEnumSessions", UINT);
    _add("Indication", "IndicationSlicingEnabled", BOOL);
    _add("Indication", "DeliveryAttemptTimeout", UINT);
    // Listed for the pages although nothing reads them.
    _add("SLPReg", "interval", UINT);
    _add("SLPReg", "retrytimes", UINT);
    _add("Security", "CIMRequest_AuthenticationEnabled", BOOL);
    _add("Security", "NonCIMRequest_AuthenticationEnabled", BOOL);
    _add("Security", "SecurityLoggingEnabled", BOOL);
    _add("Security", "SSLClientAuthentication", STRING);
    _add("Security", "SendSSLClientCertificate", BOOL);
    _add("Security", "HTTPRealmIdentifier", STRING);
    _add("Security", "GenerateCertificate", BOOL);
    _add("Security", "WSTrustSessionTimeout", UINT);
    _add("ServerProfile", "ServerProfilePollingInterval", UINT);
}

DynamicSettings::~DynamicSettings()
{
}

void DynamicSettings::_add(const char* category, const char* name, QumoConfigManager::ValueType type)
{
    _types.insert(WXNString(category) + "/" + name, type);
    WXNSmrPtr<WXNValSlist<WXNString> > names;
    if (!_map.find(category, names)) {
        names = WXNSmrPtr<WXNValSlist<WXNString> >(new WXNValSlist<WXNString>());
        _map.insert(category, names);
    }
    names->append(WXNString(name));
}

void DynamicSettings::_createInstance()
{
    _instance = new DynamicSettings();
}

DynamicSettings* DynamicSettings::getInstance()
{
    pthread_once(&creationFlag, _createInstance);
    return _instance;
}

const DynamicSettings::SettingsMap& DynamicSettings::getMap() const
{
    return _map;
}

bool DynamicSettings::isDynamic(const WXNString& category, const WXNString& name) const
{
    WXNSmrPtr<WXNValSlist<WXNString> > names;
    if (!_map.find(category, names) || names.IsNull())
        return false;
    // WXNString's == is case-sensitive, as setting names are.
    return names->contains(name);
}

bool DynamicSettings::getString(const WXNString& category, const WXNString& name,
                                WXNString& value)
{
    return isDynamic(category, name) && _cfgmgr->getString(category, name, value);
}

bool DynamicSettings::getUint32(const WXNString& category, const WXNString& name,
                                uint32_t& value)
{
    return isDynamic(category, name) && _cfgmgr->getUint32(category, name, value);
}

bool DynamicSettings::getSint32(const WXNString& category, const WXNString& name,
                                int32_t& value)
{
    return isDynamic(category, name) && _cfgmgr->getSint32(category, name, value);
}

bool DynamicSettings::getBool(const WXNString& category, const WXNString& name, bool& value)
{
    return isDynamic(category, name) && _cfgmgr->getBool(category, name, value);
}

bool DynamicSettings::setString(const WXNString& category, const WXNString& name,
                                const WXNString& value)
{
    return isDynamic(category, name) && _cfgmgr->setString(category, name, value);
}

bool DynamicSettings::setUint32(const WXNString& category, const WXNString& name,
                                uint32_t value)
{
    return isDynamic(category, name) && _cfgmgr->setUint32(category, name, value);
}

bool DynamicSettings::setSint32(const WXNString& category, const WXNString& name,
                                int32_t value)
{
    return isDynamic(category, name) && _cfgmgr->setSint32(category, name, value);
}

bool DynamicSettings::setBool(const WXNString& category, const WXNString& name, bool value)
{
    return isDynamic(category, name) && _cfgmgr->setBool(category, name, value);
}

QumoConfigManager::ValueType DynamicSettings::getPropertyType(const WXNString& category,
                                                              const WXNString& name)
{
    if (!isDynamic(category, name))
        return UNKNOWN;
    return _cfgmgr->getPropertyType(category, name);
}

QumoConfigManager::ValueType DynamicSettings::declaredType(const WXNString& category,
                                                          const WXNString& name) const
{
    QumoConfigManager::ValueType type = UNKNOWN;
    if (!isDynamic(category, name) || !_types.find(category + "/" + name, type))
        return UNKNOWN;
    return type;
}

WXNString DynamicSettings::getProperty(const WXNString& category, const WXNString& name)
{
    if (!isDynamic(category, name))
        return WXNString();
    return QumoConfigManager::getProperty(name, category);
}

bool DynamicSettings::save(const WXNString& category,
                           const WXNValMap<WXNString, bool>* properties)
{
    WXNSmrPtr<WXNValSlist<WXNString> > names;
    if (!_map.find(category, names) || names.IsNull())
        return false;

    if (properties != 0) {
        // Whatever a name maps to, it must be ours: the pages must not be
        // able to write any other setting of the file.
        WXNValMapIterator<WXNString, bool> it(*properties);
        while (it()) {
            if (!names->contains(it.key()))
                return false;
        }
        return _cfgmgr->save(category, properties);
    }

    WXNValMap<WXNString, bool> all(hashKeyWXNString, 150);
    WXNValSlistIterator<WXNString> it(*names);
    while (it())
        all.insert(it.key(), true);
    return _cfgmgr->save(category, &all);
}
