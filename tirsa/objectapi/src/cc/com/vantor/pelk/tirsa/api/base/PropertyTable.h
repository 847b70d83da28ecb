// com::vantor::pelk::tirsa::api::base::PropertyTable: the properties of one
// instance by name, ignoring case, in name order. The properties themselves
// lie in one sorted array, each named by its definition: an instance holds
// no name of its own (its class's definitions hold them) and no node per
// property. Read as a map of names to properties (first, second); adding or
// erasing a member moves those after it and invalidates every iterator and
// reference into the table, changing a member's value none. A member's
// definition must not change its name. Not locked: one thread at a time.
#ifndef COM_VANTOR_PELK_TIRSA_API_BASE_PROPERTYTABLE_H
#define COM_VANTOR_PELK_TIRSA_API_BASE_PROPERTYTABLE_H

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "com/vantor/pelk/tirsa/api/Property.h"

namespace com::vantor::pelk::tirsa::api::base {

class PropertyTable {
public:
    // A member as a map's entry: its name, and the property.
    template <class P>
    struct Slot {
        const Type::String& first;
        P& second;
    };

    template <class P>
    class Iterator {
    public:
        Iterator() = default;
        explicit Iterator(P* at) : at(at) {}
        // A non-constant iterator reads as a constant one.
        operator Iterator<const P>() const { return Iterator<const P>(at); }

        Slot<P> operator*() const { return Slot<P>{at->getName(), *at}; }
        struct Arrow {
            Slot<P> slot;
            const Slot<P>* operator->() const { return &slot; }
        };
        Arrow operator->() const { return Arrow{**this}; }
        Iterator& operator++()
        {
            ++at;
            return *this;
        }
        Iterator operator++(int)
        {
            Iterator was = *this;
            ++at;
            return was;
        }
        bool operator==(const Iterator& other) const { return at == other.at; }
        bool operator!=(const Iterator& other) const { return at != other.at; }

    private:
        P* at = nullptr;
    };
    typedef Iterator<api::Property> iterator;
    typedef Iterator<const api::Property> const_iterator;

    std::size_t size() const { return members.size(); }
    bool empty() const { return members.empty(); }
    iterator begin() { return iterator(members.data()); }
    iterator end() { return iterator(members.data() + members.size()); }
    const_iterator begin() const { return const_iterator(members.data()); }
    const_iterator end() const { return const_iterator(members.data() + members.size()); }

    iterator find(const std::string& name);
    const_iterator find(const std::string& name) const;
    std::size_t count(const std::string& name) const { return find(name) != end() ? 1 : 0; }
    // The member of the name, made of property where there is none (the
    // second element tells); property's definition must have the name.
    std::pair<iterator, bool> emplace(const std::string& name, const api::Property& property);
    void insert_or_assign(const std::string& name, const api::Property& property);
    std::size_t erase(const std::string& name);

private:
    // The place of the first member not before name.
    std::size_t place(const std::string& name) const;
    bool at(std::size_t position, const std::string& name) const;

    std::vector<api::Property> members;
};

}  // namespace com::vantor::pelk::tirsa::api::base

#endif
