#include "com/vantor/pelk/tirsa/api/base/PropertyTable.h"

#include "com/vantor/pelk/bexl/type/StringOps.h"

namespace com::vantor::pelk::tirsa::api::base {

using bexl::type::StringOps;

std::size_t PropertyTable::place(const std::string& name) const
{
    std::size_t low = 0;
    std::size_t high = members.size();
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        if (StringOps::compareIgnoreCase(members[middle].getName(), name) < 0)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

bool PropertyTable::at(std::size_t position, const std::string& name) const
{
    return position < members.size() && StringOps::compareIgnoreCase(members[position].getName(), name) == 0;
}

PropertyTable::iterator PropertyTable::find(const std::string& name)
{
    const std::size_t position = place(name);
    return at(position, name) ? iterator(members.data() + position) : end();
}

PropertyTable::const_iterator PropertyTable::find(const std::string& name) const
{
    const std::size_t position = place(name);
    return at(position, name) ? const_iterator(members.data() + position) : end();
}

std::pair<PropertyTable::iterator, bool> PropertyTable::emplace(const std::string& name,
                                                                const api::Property& property)
{
    const std::size_t position = place(name);
    if (at(position, name))
        return {iterator(members.data() + position), false};
    members.insert(members.begin() + static_cast<std::ptrdiff_t>(position), property);
    return {iterator(members.data() + position), true};
}

void PropertyTable::insert_or_assign(const std::string& name, const api::Property& property)
{
    const std::size_t position = place(name);
    if (at(position, name))
        members[position] = property;
    else
        members.insert(members.begin() + static_cast<std::ptrdiff_t>(position), property);
}

std::size_t PropertyTable::erase(const std::string& name)
{
    const std::size_t position = place(name);
    if (!at(position, name))
        return 0;
    members.erase(members.begin() + static_cast<std::ptrdiff_t>(position));
    return 1;
}

}  // namespace com::vantor::pelk::tirsa::api::base
