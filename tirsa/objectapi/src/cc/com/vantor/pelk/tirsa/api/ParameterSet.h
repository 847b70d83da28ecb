// com::vantor::pelk::tirsa::api::ParameterSet: the arguments of one method
// call, in order, with distinct names compared exactly (case included).
// Past a few members lookups go through a name index, so a member's name
// must not be changed through a reference into the set.
// Iterators from getAll borrow the set. Not locked: one thread at a time.
#ifndef COM_VANTOR_PELK_TIRSA_API_PARAMETERSET_H
#define COM_VANTOR_PELK_TIRSA_API_PARAMETERSET_H

#include <cstddef>
#include <vector>

#include "CI_AutoPtr_U.h"
#include "com/vantor/pelk/tirsa/api/Parameter.h"
#include "com/vantor/pelk/tirsa/api/src/MemberIndex.h"

namespace com::vantor::pelk::tirsa::api {

class ConstParameterIterator;
class ParameterIterator;

class ParameterSet {
public:
    static const char* const CLASS_NAME;  // "ParameterSet"

    ParameterSet() = default;
    explicit ParameterSet(unsigned capacity);
    ParameterSet(const ParameterSet& other) = default;
    ParameterSet& operator=(const ParameterSet& other) = default;

    std::size_t size() const { return data.size(); }
    const Parameter* find(const Type::String& name) const;
    Parameter* find(const Type::String& name);
    bool contains(const Type::String& name) const { return find(name) != nullptr; }
    // Exception (no such property) when there is none of that name.
    const Parameter& get(const Type::String& name) const;
    Parameter& get(const Type::String& name);
    void remove(const Type::String& name);
    Parameter& insert(const ParameterDef& definition);
    // Exception (already exists) when the name is taken.
    void add(const Parameter& parameter);
    CI_AutoPtr_U<ConstParameterIterator> getAll() const;
    CI_AutoPtr_U<ParameterIterator> getAll();

private:
    std::vector<Parameter> data;
    internal::MemberIndex<std::hash<Type::String>> index;
};

}  // namespace com::vantor::pelk::tirsa::api

#endif
