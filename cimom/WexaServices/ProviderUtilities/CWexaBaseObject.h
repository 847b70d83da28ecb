// CWexaBaseObject: the general-purpose CIM instance: a class name, an
// instance name it builds from its own key properties, a free-form key text
// and a property store that finds properties by name without regard to
// case and enumerates them in the order of addition.
//
// Complete when its constructor returns and only grows afterwards. No
// locks: built by one thread, then shared read-only through WXNObject.
// An object its maker marks as shared (handed to many readers, never
// changed again) keeps the texts that writers made of it, one per form, so
// that the next reply copies them; a change ends the sharing.
#ifndef CWEXA_BASE_OBJECT_H
#define CWEXA_BASE_OBJECT_H

#include <atomic>
#include <cstddef>
#include <string>

#include "CWexaPropertyManager.h"
#include "IWexaInstanceName.h"
#include "IWexaNameSpacePath.h"
#include "IWexaObject.h"
#include "IWexaProperty.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"

class CWexaBaseObject : public IWexaObject {
public:
    typedef WXNValSlist<WXNSmrPtr<IWexaProperty> > PropertyList;

    // The listed properties are shared; the path gets an empty host.
    CWexaBaseObject(const WXNString& nameSpace, const WXNString& className, const WXNString& key,
                    WXNSmrPtr<PropertyList> properties);
    CWexaBaseObject(WXNSmrPtr<IWexaNameSpacePath> nameSpacePath, const WXNString& className,
                    const WXNString& key, WXNSmrPtr<PropertyList> properties);
    // The name's keys, then the list's non-key properties, all shared.
    CWexaBaseObject(const IWexaInstanceName& instanceName, WXNSmrPtr<PropertyList> properties);
    // A copy; with copyProperties, copies of all the source's properties.
    CWexaBaseObject(const IWexaObject& source, bool copyProperties);
    // A copy of the filtered properties; a null filter copies all. The
    // instance name keeps the source's keys even when they are filtered out.
    CWexaBaseObject(const IWexaObject& source, WXNSmrPtr<WXNValSlist<WXNString> > propertyFilter,
                    bool filterOutKeyProperties);
    ~CWexaBaseObject() override;

    const WXNString& getClassName() const override;
    const WXNSmrPtr<IWexaInstanceName> getInstanceName() const override;
    size_t getNumberOfProperties(bool includeBaseclass = false) const override;
    // Both look-ups hand out the stored property itself.
    WXNSmrPtr<IWexaProperty> getPropertyAt(size_t position, bool includeBaseclass = false) override;
    WXNSmrPtr<IWexaProperty> getPropertyByName(const WXNString& name,
                                               bool includeBaseclass = false) override;
    // The stored handles themselves, for readers that go through many
    // objects and must not pay a counted copy per property (the reply
    // writers). Valid while the object lives and does not change.
    const WXNSmrPtr<IWexaProperty>& storedPropertyAt(size_t position) const
    {
        return (*static_cast<const CWexaPropertyManager*>(_propertyManager))[position];
    }
    const WXNSmrPtr<IWexaInstanceName>& storedInstanceName() const { return _instanceName; }
    // As getPropertyByName, position tried first (CWexaPropertyManager::find).
    const WXNSmrPtr<IWexaProperty>& storedPropertyNamed(const WXNString& name,
                                                       size_t& position) const
    {
        return _propertyManager->find(name, position);
    }

    virtual const WXNString& getKey() const;
    // Shared; a key property rebuilds the instance name.
    virtual void addProperty(WXNSmrPtr<IWexaProperty> property);
    // Room for count properties in all, for an object filled one property
    // at a time.
    void reserveProperties(size_t count);
    virtual WXNString getNameSpace() const;
    // Keeps the host of the current path.
    virtual void setNameSpace(const WXNString& nameSpace);
    virtual void setNameSpace(WXNSmrPtr<IWexaNameSpacePath> nameSpacePath);

    // By the maker only, once the object is complete.
    void markShared() { _shared.store(true, std::memory_order_release); }
    bool isShared() const { return _shared.load(std::memory_order_acquire); }
    // The text kept for the form (an address of the writer's own), or null;
    // valid while the object lives.
    const std::string* keptText(const void* form) const;
    // Kept only while the object is shared, and only the first text of a
    // form: readers may hold it.
    void keepText(const void* form, std::string text) const;

protected:
    // For derived classes that build everything themselves.
    CWexaBaseObject();

private:
    CWexaBaseObject(const CWexaBaseObject&);
    CWexaBaseObject& operator=(const CWexaBaseObject&);

    void setInstanceName(WXNSmrPtr<IWexaNameSpacePath> nameSpacePath, const WXNString& className,
                         WXNSmrPtr<PropertyList> keyProperties);

    WXNString _name;
    CWexaPropertyManager* _propertyManager;
    WXNString _key;
    WXNSmrPtr<IWexaInstanceName> _instanceName;
    struct KeptText;
    // Added to at the front, never taken from before the destructor.
    mutable std::atomic<KeptText*> _kept{nullptr};
    std::atomic<bool> _shared{false};
};

#endif
