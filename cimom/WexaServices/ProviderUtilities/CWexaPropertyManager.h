// CWexaPropertyManager: the property store of one CWexaBaseObject. Every
// stored property is kept once in the order of addition; key and non-key
// properties each have an order by name without regard to case. The first
// property of a name wins; nothing is ever removed.
// Not guarded: filled by one thread, then read.
#ifndef CWEXA_PROPERTY_MANAGER_H
#define CWEXA_PROPERTY_MANAGER_H

#include <cstddef>
#include <map>
#include <vector>

#include "IWexaObject.h"
#include "IWexaProperty.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"

class CWexaPropertyManager {
public:
    enum Attributes { AttributesIsKey = 2, AttributesIsNonKey = 4, AttributesIsAny = 6 };

    typedef WXNSmrPtr<IWexaProperty> Property;
    typedef WXNValSlist<Property> PropertyList;

    // Orders names without regard to case; a missing or empty name raises
    // CWexaProviderException.
    struct Less {
        bool operator()(const WXNString* a, const WXNString* b) const;
    };

    CWexaPropertyManager();
    ~CWexaPropertyManager();

    // A clone stores a deep copy instead of sharing the property.
    void add(const Property& property, Attributes attributes, bool clone);
    void add(const WXNSmrPtr<PropertyList>& properties, Attributes attributes, bool clone);
    // Copies of the source's properties: its instance name's keys first,
    // then what getPropertyAt hands out.
    void add(IWexaObject& source, Attributes attributes);
    // Room for count properties in all, keys or not.
    void reserve(size_t count);
    // Keys, then non-keys, each in name order; shared.
    WXNSmrPtr<PropertyList> get(Attributes attributes) const;

    size_t size() const;
    // nullProperty when the position is not below size. Read-only: the
    // orders go by the stored property's name, so an entry is never
    // replaced. Valid until the next add.
    const Property& operator[](size_t position) const;
    // Keys first, then non-keys; nullProperty for an empty or unknown name.
    const Property& operator[](const WXNString& name) const;
    // The same look-up; position is tried first and set to where the name
    // was found, so that one name read from many objects built alike skips
    // most of the search. Any position is safe.
    const Property& find(const WXNString& name, size_t& position) const;

    static const Property nullProperty;

private:
    CWexaPropertyManager(const CWexaPropertyManager&);
    CWexaPropertyManager& operator=(const CWexaPropertyManager&);

    // Positions in index, ordered by the names of the properties there:
    // one block per object instead of a node per property.
    typedef std::vector<unsigned int> Order;

    Order::const_iterator lowerBound(const Order& order, const WXNString& name) const;
    // The stored property of that name in the order, or null.
    const Property* findIn(const Order& order, const WXNString& name) const;

    Order keys;
    Order nonKeys;
    std::vector<Property> index;
};

#endif
