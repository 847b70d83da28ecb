// com::vantor::pelk::tirsa::api::NamedValue and NamedValueSet: a Value with
// a name, and a set of them keyed by name. A case-insensitive set keys its
// entries by the lower-cased name and keeps each name as given. getAll
// hands out a new iterator that the caller owns; it borrows the set, which
// must outlive it and must not change while it is used. Neither class is
// locked.
#ifndef COM_VANTOR_PELK_TIRSA_API_NAMEDVALUE_H
#define COM_VANTOR_PELK_TIRSA_API_NAMEDVALUE_H

#include <string>

#include "CI_AutoPtr_U.h"
#include "com/vantor/pelk/tirsa/api/Iterator.h"
#include "com/vantor/pelk/tirsa/api/Value.h"
#include "com/vantor/pelk/tirsa/api/meta/Iterators.h"

namespace com::vantor::pelk::tirsa::api {

class NamedValue : public Value {
public:
    static const char* const CLASS_NAME;  // "NamedValue"

    // Exception "NamedValue name is empty" for an empty name.
    NamedValue(const String& name, const Value& value, bool case_insensitive);
    NamedValue(const NamedValue& other) = default;
    // Name and value; this one's case rule stays.
    NamedValue& operator=(const NamedValue& other);
    // The value only.
    NamedValue& operator=(const Value& value);

    const String& getName() const { return name; }
    operator const String&() const { return name; }
    bool isCaseInsensitive() const { return caseInsensitive; }

    // Names ignoring case when either side does, values by Value ==.
    bool operator==(const NamedValue& other) const;
    bool operator!=(const NamedValue& other) const { return !operator==(other); }

private:
    String name;
    bool caseInsensitive;
};

typedef CI_AutoPtr_U<NamedValueIterator> NamedValueIteratorRef;
typedef CI_AutoPtr_U<ConstNamedValueIterator> ConstNamedValueIteratorRef;

class NamedValueSet {
public:
    typedef std::string String;
    typedef meta::NamedValueCollection NamedValueCollection;
    static const char* const CLASS_NAME;  // "NamedValueSet"

    explicit NamedValueSet(bool case_insensitive);
    NamedValueSet(const NamedValueSet& other) = default;

    // A new entry, or with force a new value for an existing one (its name
    // stays); false when the entry exists and force is not given.
    bool add(const String& name, const Value& value, bool force);
    // Every entry of other that this set lacks, in other's key order.
    void add(const NamedValueSet& other);
    bool remove(const String& name);
    // Null when absent.
    const NamedValue* find(const String& name) const;
    NamedValue* find(const String& name);
    // Exception (ERROR_FAMILY_NOT_FOUND, the name as detail) when absent.
    const NamedValue& get(const String& name) const;
    NamedValue& get(const String& name);
    ConstNamedValueIteratorRef getAll() const;
    NamedValueIteratorRef getAll();

    bool contains(const String& name) const { return find(name) != nullptr; }
    bool empty() const { return namedValueCollection.empty(); }
    size_t size() const { return namedValueCollection.size(); }
    void clear() { namedValueCollection.clear(); }
    bool isCaseInsensitive() const { return caseInsensitive; }

private:
    String keyOf(const String& name) const;

    bool caseInsensitive;
    NamedValueCollection namedValueCollection;
};

}  // namespace com::vantor::pelk::tirsa::api

#endif
