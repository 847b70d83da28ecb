#include "CWexaBaseObject.h"

#include "CWexaInstanceName.h"
#include "CWexaNameSpacePath.h"
#include "WXNLog.h"

typedef CWexaPropertyManager PM;

CWexaBaseObject::CWexaBaseObject() : _propertyManager(new CWexaPropertyManager) {}

CWexaBaseObject::CWexaBaseObject(const WXNString& nameSpace, const WXNString& className,
                                 const WXNString& key, WXNSmrPtr<PropertyList> properties)
    : _propertyManager(new CWexaPropertyManager), _key(key)
{
    _propertyManager->add(properties, PM::AttributesIsAny, false);
    setInstanceName(WXNSmrPtr<IWexaNameSpacePath>(new CWexaNameSpacePath(WXNString(), nameSpace)),
                    className, WXNSmrPtr<PropertyList>());
}

CWexaBaseObject::CWexaBaseObject(WXNSmrPtr<IWexaNameSpacePath> nameSpacePath,
                                 const WXNString& className, const WXNString& key,
                                 WXNSmrPtr<PropertyList> properties)
    : _propertyManager(new CWexaPropertyManager), _key(key)
{
    _propertyManager->add(properties, PM::AttributesIsAny, false);
    setInstanceName(nameSpacePath, className, WXNSmrPtr<PropertyList>());
}

CWexaBaseObject::CWexaBaseObject(const IWexaInstanceName& instanceName,
                                 WXNSmrPtr<PropertyList> properties)
    : _propertyManager(new CWexaPropertyManager), _key(instanceName.toString())
{
    _propertyManager->add(instanceName.getKeyProperties(), PM::AttributesIsKey, false);
    _propertyManager->add(properties, PM::AttributesIsNonKey, false);
    setInstanceName(instanceName.getNameSpacePath(), instanceName.getClassname(),
                    WXNSmrPtr<PropertyList>());
}

CWexaBaseObject::CWexaBaseObject(const IWexaObject& source, bool copyProperties)
    : _propertyManager(new CWexaPropertyManager)
{
    try {
        WXNSmrPtr<IWexaInstanceName> sourceName = source.getInstanceName();
        _key = sourceName->toString();
        // Reading properties does not change the source.
        if (copyProperties)
            _propertyManager->add(const_cast<IWexaObject&>(source), PM::AttributesIsAny);
        setInstanceName(sourceName->getNameSpacePath(), source.getClassName(),
                        WXNSmrPtr<PropertyList>());
    } catch (...) {
        delete _propertyManager;
        throw;
    }
}

CWexaBaseObject::CWexaBaseObject(const IWexaObject& source,
                                 WXNSmrPtr<WXNValSlist<WXNString> > propertyFilter,
                                 bool filterOutKeyProperties)
    : _propertyManager(new CWexaPropertyManager)
{
    try {
        IWexaObject& from = const_cast<IWexaObject&>(source);
        WXNSmrPtr<IWexaInstanceName> sourceName = source.getInstanceName();
        _key = sourceName->toString();
        if (propertyFilter.IsNull()) {
            _propertyManager->add(from, PM::AttributesIsAny);
            setInstanceName(sourceName->getNameSpacePath(), source.getClassName(),
                            WXNSmrPtr<PropertyList>());
            return;
        }
        WXNSmrPtr<PropertyList> sourceKeys = sourceName->getKeyProperties();
        if (!filterOutKeyProperties)
            _propertyManager->add(sourceKeys, PM::AttributesIsKey, true);
        uint64_t count = propertyFilter->entries();
        for (uint64_t i = 0; i < count; ++i) {
            WXNSmrPtr<IWexaProperty> property;
            try {
                property = from.getPropertyByName(propertyFilter->at(i), true);
            } catch (...) {
                WXNLog::log("CWexaBaseObject",
                            "Unable to get a property for classname " + source.getClassName(),
                            WexaTraceLog::WEXA_ERROR, WexaTraceLog::WEXA_DEBUG_HIGH, 0,
                            WXNLog::CIMOMLOG);
                continue;
            }
            if (!property.IsNull())
                _propertyManager->add(property, PM::AttributesIsAny, true);
        }
        setInstanceName(sourceName->getNameSpacePath(), source.getClassName(), sourceKeys);
    } catch (...) {
        delete _propertyManager;
        throw;
    }
}

struct CWexaBaseObject::KeptText {
    const void* form;
    std::string text;
    KeptText* next;
};

CWexaBaseObject::~CWexaBaseObject()
{
    for (KeptText* k = _kept.load(std::memory_order_acquire); k != nullptr;) {
        KeptText* const next = k->next;
        delete k;
        k = next;
    }
    delete _propertyManager;
}

const std::string* CWexaBaseObject::keptText(const void* form) const
{
    if (!isShared())
        return nullptr;
    for (const KeptText* k = _kept.load(std::memory_order_acquire); k != nullptr; k = k->next)
        if (k->form == form)
            return &k->text;
    return nullptr;
}

void CWexaBaseObject::keepText(const void* form, std::string text) const
{
    if (!isShared())
        return;
    KeptText* const added = new KeptText{form, std::move(text), _kept.load(std::memory_order_acquire)};
    for (;;) {
        for (const KeptText* k = added->next; k != nullptr; k = k->next) {
            if (k->form == form) {
                delete added;
                return;
            }
        }
        if (_kept.compare_exchange_weak(added->next, added, std::memory_order_acq_rel,
                                        std::memory_order_acquire))
            return;
    }
}

void CWexaBaseObject::setInstanceName(WXNSmrPtr<IWexaNameSpacePath> nameSpacePath,
                                      const WXNString& className,
                                      WXNSmrPtr<PropertyList> keyProperties)
{
    _name = className;
    if (!keyProperties.IsNull()) {
        _instanceName = WXNSmrPtr<IWexaInstanceName>::make<CWexaInstanceName>(
            className, keyProperties, nameSpacePath);
        return;
    }
    // The store's keys come in a list of their own, which the name keeps.
    _instanceName = WXNSmrPtr<IWexaInstanceName>::make<CWexaInstanceName>(
        className, _propertyManager->get(PM::AttributesIsKey), nameSpacePath,
        CWexaInstanceName::TakeKeys());
}

const WXNString& CWexaBaseObject::getClassName() const
{
    return _name;
}

const WXNSmrPtr<IWexaInstanceName> CWexaBaseObject::getInstanceName() const
{
    return _instanceName;
}

size_t CWexaBaseObject::getNumberOfProperties(bool) const
{
    return _propertyManager->size();
}

WXNSmrPtr<IWexaProperty> CWexaBaseObject::getPropertyAt(size_t position, bool)
{
    return (*static_cast<const CWexaPropertyManager*>(_propertyManager))[position];
}

WXNSmrPtr<IWexaProperty> CWexaBaseObject::getPropertyByName(const WXNString& name, bool)
{
    return (*static_cast<const CWexaPropertyManager*>(_propertyManager))[name];
}

const WXNString& CWexaBaseObject::getKey() const
{
    return _key;
}

void CWexaBaseObject::reserveProperties(size_t count)
{
    _shared.store(false, std::memory_order_release);
    _propertyManager->reserve(count);
}

void CWexaBaseObject::addProperty(WXNSmrPtr<IWexaProperty> property)
{
    if (property.IsNull())
        return;
    _shared.store(false, std::memory_order_release);
    _propertyManager->add(property, PM::AttributesIsAny, false);
    if (property->isKey())
        setInstanceName(_instanceName->getNameSpacePath(), _name, WXNSmrPtr<PropertyList>());
}

WXNString CWexaBaseObject::getNameSpace() const
{
    return _instanceName->getNameSpacePath()->getLocalNameSpacePath();
}

void CWexaBaseObject::setNameSpace(const WXNString& nameSpace)
{
    _shared.store(false, std::memory_order_release);
    WXNString host = _instanceName->getNameSpacePath()->getHost();
    _instanceName->setNameSpacePath(
        WXNSmrPtr<IWexaNameSpacePath>(new CWexaNameSpacePath(host, nameSpace)));
}

void CWexaBaseObject::setNameSpace(WXNSmrPtr<IWexaNameSpacePath> nameSpacePath)
{
    _shared.store(false, std::memory_order_release);
    _instanceName->setNameSpacePath(nameSpacePath);
}
