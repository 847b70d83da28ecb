#include "CWexaPropertyManager.h"

#include <cstring>
#include <strings.h>

#include "CWexaProperty.h"
#include "CWexaProviderException.h"
#include "IWexaInstanceName.h"
#include "WXNLog.h"

const CWexaPropertyManager::Property CWexaPropertyManager::nullProperty;

namespace {

// strcasecmp's order, read here without a call per comparison: property
// names are ASCII, where the server's C locale folds only A to Z. A byte
// outside ASCII leaves the whole comparison to strcasecmp.
bool lessIgnoringCase(const char* a, const char* b)
{
    const unsigned char* x = reinterpret_cast<const unsigned char*>(a);
    const unsigned char* y = reinterpret_cast<const unsigned char*>(b);
    for (;; ++x, ++y) {
        unsigned int cx = *x;
        unsigned int cy = *y;
        if ((cx | cy) >= 0x80)
            return strcasecmp(a, b) < 0;
        if (cx - 'A' < 26u)
            cx += 'a' - 'A';
        if (cy - 'A' < 26u)
            cy += 'a' - 'A';
        if (cx != cy)
            return cx < cy;
        if (cx == 0)
            return false;
    }
}

}  // namespace

bool CWexaPropertyManager::Less::operator()(const WXNString* a, const WXNString* b) const
{
    if (!a || !b || a->isNull() || b->isNull())
        throw CWexaProviderException("Null string value",
                                     "CWexaPropertyManager::Less has detected a null or empty string "
                                     "while attempting to cache a property name.",
                                     0);
    if (a->data() == b->data())
        return false;
    // A look-up that finds its name compares it in full twice: the same
    // bytes are equal without folding each of them.
    if (a->length() == b->length() && std::memcmp(a->data(), b->data(), a->length()) == 0)
        return false;
    return lessIgnoringCase(a->data(), b->data());
}

CWexaPropertyManager::CWexaPropertyManager() {}

CWexaPropertyManager::~CWexaPropertyManager() {}

void CWexaPropertyManager::add(const Property& property, Attributes attributes, bool clone)
{
    if (property.IsNull())
        return;
    bool isKey = property->isKey();
    if (isKey && attributes == AttributesIsNonKey)
        return;
    if (!isKey && attributes == AttributesIsKey)
        return;
    Map& target = isKey ? keys : nonKeys;

    Property stored = clone ? Property(new CWexaProperty(*property)) : property;
    const WXNString& name = stored->getName();
    if (name.isNull())
        return;
    std::pair<Map::iterator, bool> inserted = target.insert(Map::value_type(&name, stored));
    if (inserted.second)
        index.push_back(&inserted.first->second);
}

void CWexaPropertyManager::add(const WXNSmrPtr<PropertyList>& properties, Attributes attributes,
                               bool clone)
{
    if (properties.IsNull())
        return;
    uint64_t count = properties->entries();
    for (uint64_t i = 0; i < count; ++i)
        add(properties->at(i), attributes, clone);
}

void CWexaPropertyManager::add(IWexaObject& source, Attributes attributes)
{
    if (attributes & AttributesIsKey) {
        WXNSmrPtr<IWexaInstanceName> instanceName = source.getInstanceName();
        if (!instanceName.IsNull())
            add(instanceName->getKeyProperties(), attributes, true);
    }
    if (attributes & AttributesIsNonKey) {
        size_t count = source.getNumberOfProperties(true);
        for (size_t i = 0; i < count; ++i) {
            Property property;
            try {
                property = source.getPropertyAt(i, true);
            } catch (...) {
                WXNLog::log("CWexaBaseObject",
                            "Unable to get a property for classname " + source.getClassName(),
                            WexaTraceLog::WEXA_ERROR, WexaTraceLog::WEXA_DEBUG_HIGH, 0,
                            WXNLog::CIMOMLOG);
                continue;
            }
            add(property, attributes, true);
        }
    }
}

WXNSmrPtr<CWexaPropertyManager::PropertyList> CWexaPropertyManager::get(Attributes attributes) const
{
    WXNSmrPtr<PropertyList> list(new PropertyList);
    if (attributes & AttributesIsKey)
        for (Map::const_iterator it = keys.begin(); it != keys.end(); ++it)
            list->append(it->second);
    if (attributes & AttributesIsNonKey)
        for (Map::const_iterator it = nonKeys.begin(); it != nonKeys.end(); ++it)
            list->append(it->second);
    return list;
}

size_t CWexaPropertyManager::size() const
{
    return index.size();
}

const CWexaPropertyManager::Property& CWexaPropertyManager::operator[](size_t position) const
{
    if (position >= index.size())
        return nullProperty;
    return *index[position];
}

const CWexaPropertyManager::Property& CWexaPropertyManager::operator[](const WXNString& name) const
{
    if (name.isNull())
        return nullProperty;
    Map::const_iterator it = keys.find(&name);
    if (it != keys.end())
        return it->second;
    it = nonKeys.find(&name);
    if (it != nonKeys.end())
        return it->second;
    return nullProperty;
}

const CWexaPropertyManager::Property& CWexaPropertyManager::find(const WXNString& name,
                                                                 size_t& position) const
{
    if (name.isNull())
        return nullProperty;
    Map::const_iterator it = keys.find(&name);
    if (it != keys.end())
        return it->second;
    // With no key of that name, a property of that name is the one non-key
    // property the search below would find.
    if (position < index.size()) {
        const Property& guess = *index[position];
        const Less less;
        if (!guess.IsNull() && !less(&guess->getName(), &name) && !less(&name, &guess->getName()))
            return guess;
    }
    it = nonKeys.find(&name);
    if (it == nonKeys.end())
        return nullProperty;
    for (size_t i = 0; i < index.size(); ++i) {
        if (index[i] == &it->second) {
            position = i;
            break;
        }
    }
    return it->second;
}
