// com::vantor::pelk::tirsa::api::PropertySet: an ordered collection of
// properties with distinct names (compared ignoring case): instance
// contents, key sets and operation constraints. Lookups find the first
// member of the name; past a few members they go through a name index, so a
// member's name must not be changed through a reference into the set.
// Iterators from getAll borrow the set, which must outlive them and not
// change while they are read. Not locked: one thread at a time.
#ifndef COM_VANTOR_PELK_TIRSA_API_PROPERTYSET_H
#define COM_VANTOR_PELK_TIRSA_API_PROPERTYSET_H

#include <cstddef>
#include <vector>

#include "CI_AutoPtr_U.h"
#include "com/vantor/pelk/tirsa/api/Property.h"
#include "com/vantor/pelk/tirsa/api/src/MemberIndex.h"

namespace com::vantor::pelk::tirsa::api {

class ConstPropertyIterator;
class PropertyIterator;

class PropertySet {
public:
    static const char* const CLASS_NAME;  // "PropertySet"
    // For operations whose caller has no constraints or properties.
    static const PropertySet EMPTY;

    PropertySet() = default;
    explicit PropertySet(unsigned capacity);
    PropertySet(const PropertySet& other) = default;
    PropertySet& operator=(const PropertySet& other) = default;

    std::size_t size() const { return data.size(); }
    bool empty() const { return data.empty(); }
    const Property* find(const Type::String& name) const;
    Property* find(const Type::String& name);
    bool contains(const Type::String& name) const { return find(name) != nullptr; }
    // Exception (no such property) when there is none of that name.
    const Property& get(const Type::String& name) const;
    Property& get(const Type::String& name);
    void remove(const Type::String& name);
    // The member of the definition's name, appended unassigned when missing.
    // Appending may invalidate references obtained earlier.
    Property& insert(const PropertyDef& definition);
    // Exception (already exists) when the name is taken.
    void add(const Property& property);
    CI_AutoPtr_U<ConstPropertyIterator> getAll() const;
    CI_AutoPtr_U<PropertyIterator> getAll();
    // Appends every member to target and returns it.
    std::vector<Property>& store(std::vector<Property>& target) const;
    // Appends every element, or none when one repeats a name of the input
    // or of the set (Exception).
    PropertySet& load(const std::vector<Property>& source);

private:
    std::vector<Property> data;
    internal::MemberIndex<internal::HashIgnoreCase> index;
};

}  // namespace com::vantor::pelk::tirsa::api

#endif
