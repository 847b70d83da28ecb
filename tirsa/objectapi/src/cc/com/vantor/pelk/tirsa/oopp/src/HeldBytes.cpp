#include "com/vantor/pelk/tirsa/oopp/HeldBytes.h"

#include <map>
#include <string>
#include <unordered_set>
#include <utility>

#include "com/vantor/pelk/tirsa/api/Iterator.h"
#include "com/vantor/pelk/tirsa/api/Property.h"
#include "com/vantor/pelk/tirsa/api/Value.h"
#include "com/vantor/pelk/tirsa/api/base/InstanceOps.h"

namespace com::vantor::pelk::tirsa::oopp {

namespace {

typedef std::unordered_set<const api::Instance*> Seen;

// A map node: the tree's links and colour, then the entry.
constexpr std::size_t PROPERTY_NODE =
    4 * sizeof(void*) + sizeof(std::pair<const std::string, api::Property>);

// What a text holds beyond its own object: nothing while it is short
// enough to live inside it.
std::size_t textBytes(const std::string& text)
{
    const char* at = text.data();
    const char* self = reinterpret_cast<const char*>(&text);
    if (at >= self && at < self + sizeof(text))
        return 0;
    return text.capacity() + 1;
}

std::size_t instanceBytes(const api::Instance& instance, Seen& seen);

std::size_t valueBytes(const api::Value& value, Seen& seen)
{
    if (!value.isAssigned())
        return 0;
    if (value.isArray()) {
        const api::Value::ValueArray& array = value.getArray();
        std::size_t n = array.capacity() * sizeof(api::Value);
        for (const api::Value& element : array)
            n += valueBytes(element, seen);
        return n;
    }
    switch (value.getType().getType()) {
    case api::Type::TYPE_STRING:
        return textBytes(value.getString());
    case api::Type::TYPE_REFERENCE: {
        const api::InstanceRef held = value.getReference();
        return held ? instanceBytes(*held, seen) : 0;
    }
    default:
        return 0;
    }
}

std::size_t instanceBytes(const api::Instance& instance, Seen& seen)
{
    if (!seen.insert(&instance).second)
        return 0;
    std::size_t n = dynamic_cast<const api::base::InstanceOps*>(&instance) != nullptr
                        ? sizeof(api::base::InstanceOps)
                        : sizeof(api::Instance);
    CI_AutoPtr_U<api::ConstPropertyIterator> all = instance.getProperties(false);
    while (all->hasNext()) {
        const api::Property& property = all->next();
        n += PROPERTY_NODE + textBytes(property.getName()) + valueBytes(property.getValue(), seen);
    }
    return n;
}

}  // namespace

std::size_t heldBytes(const api::Instance& instance)
{
    Seen seen;
    return instanceBytes(instance, seen);
}

}  // namespace com::vantor::pelk::tirsa::oopp
