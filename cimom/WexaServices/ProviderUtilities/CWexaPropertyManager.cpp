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

CWexaPropertyManager::Order::const_iterator CWexaPropertyManager::lowerBound(
    const Order& order, const WXNString& name) const
{
    const Less less;
    Order::const_iterator first = order.begin();
    size_t count = order.size();
    while (count > 0) {
        const size_t half = count / 2;
        const Order::const_iterator middle = first + static_cast<std::ptrdiff_t>(half);
        if (less(&index[*middle]->getName(), &name)) {
            first = middle + 1;
            count -= half + 1;
        } else {
            count = half;
        }
    }
    return first;
}

const CWexaPropertyManager::Property* CWexaPropertyManager::findIn(const Order& order,
                                                                   const WXNString& name) const
{
    const Order::const_iterator at = lowerBound(order, name);
    if (at == order.end() || Less()(&name, &index[*at]->getName()))
        return nullptr;
    return &index[*at];
}

void CWexaPropertyManager::add(const Property& property, Attributes attributes, bool clone)
{
    if (property.IsNull())
        return;
    bool isKey = property->isKey();
    if (isKey && attributes == AttributesIsNonKey)
        return;
    if (!isKey && attributes == AttributesIsKey)
        return;
    Order& target = isKey ? keys : nonKeys;

    Property stored = clone ? Property(new CWexaProperty(*property)) : property;
    const WXNString& name = stored->getName();
    if (name.isNull())
        return;
    const Order::const_iterator at = lowerBound(target, name);
    if (at != target.end() && !Less()(&name, &index[*at]->getName()))
        return;
    const std::ptrdiff_t place = at - target.cbegin();
    // Objects are filled one property at a time too: skip the smallest
    // steps of growth.
    if (index.size() == index.capacity())
        index.reserve(index.size() < 8 ? 8 : 2 * index.size());
    if (target.size() == target.capacity())
        target.reserve(target.size() < 8 ? 8 : 2 * target.size());
    target.insert(target.cbegin() + place, static_cast<unsigned int>(index.size()));
    index.push_back(stored);
}

void CWexaPropertyManager::add(const WXNSmrPtr<PropertyList>& properties, Attributes attributes,
                               bool clone)
{
    if (properties.IsNull())
        return;
    const size_t count = static_cast<size_t>(properties->entries());
    if (index.capacity() < index.size() + count)
        index.reserve(index.size() + count);
    if ((attributes & AttributesIsNonKey) && nonKeys.capacity() < nonKeys.size() + count)
        nonKeys.reserve(nonKeys.size() + count);
    for (WXNValSlistIterator<Property> it(*properties); it();)
        add(it.key(), attributes, clone);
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

void CWexaPropertyManager::reserve(size_t count)
{
    if (index.capacity() < count)
        index.reserve(count);
    if (nonKeys.capacity() < count)
        nonKeys.reserve(count);
}

WXNSmrPtr<CWexaPropertyManager::PropertyList> CWexaPropertyManager::get(Attributes attributes) const
{
    WXNSmrPtr<PropertyList> list = WXNSmrPtr<PropertyList>::make<PropertyList>();
    if (attributes & AttributesIsKey)
        for (unsigned int at : keys)
            list->append(index[at]);
    if (attributes & AttributesIsNonKey)
        for (unsigned int at : nonKeys)
            list->append(index[at]);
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
    return index[position];
}

const CWexaPropertyManager::Property& CWexaPropertyManager::operator[](const WXNString& name) const
{
    if (name.isNull())
        return nullProperty;
    if (const Property* found = findIn(keys, name))
        return *found;
    if (const Property* found = findIn(nonKeys, name))
        return *found;
    return nullProperty;
}

const CWexaPropertyManager::Property& CWexaPropertyManager::find(const WXNString& name,
                                                                 size_t& position) const
{
    if (name.isNull())
        return nullProperty;
    if (const Property* found = findIn(keys, name))
        return *found;
    // With no key of that name, a property of that name is the one non-key
    // property the search below would find.
    if (position < index.size()) {
        const Property& guess = index[position];
        const Less less;
        if (!guess.IsNull() && !less(&guess->getName(), &name) && !less(&name, &guess->getName()))
            return guess;
    }
    const Property* found = findIn(nonKeys, name);
    if (found == nullptr)
        return nullProperty;
    position = static_cast<size_t>(found - index.data());
    return *found;
}
