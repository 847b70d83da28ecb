// The concrete iterators of the object layer's collections, by kind:
// - owning vector: fills through getVector(), positioned by setBegin();
// - borrowed range: a range of another object's vector of definitions;
// - linked: a chain of definitions through their next pointers;
// - definition map, value vector, named-value map: walk a borrowed
//   collection and let go of it ("detach") once they have seen its end;
// - empty.
// Borrowed collections must outlive the iterator and stay unchanged while
// it is in use. Iterators never own the definitions or values they return.
// One thread uses an iterator at a time.
#ifndef COM_VANTOR_PELK_TIRSA_API_META_ITERATORS_H
#define COM_VANTOR_PELK_TIRSA_API_META_ITERATORS_H

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "com/vantor/pelk/bexl/type/StringOps.h"
#include "com/vantor/pelk/tirsa/api/Iterator.h"

namespace com::vantor::pelk::tirsa::api::meta {

class MethodDef;
class ParameterDef;
class PropertyDef;
class Qualifier;

typedef std::vector<const api::ClassDef*> ClassDefVector;
typedef std::vector<const api::MethodDef*> MethodDefVector;
typedef std::vector<const api::ParameterDef*> ParameterDefVector;
typedef std::vector<const api::PropertyDef*> PropertyDefVector;
typedef std::vector<const api::Qualifier*> QualifierVector;
typedef std::map<std::string, const api::MethodDef*, bexl::type::StringLessIgnoreCase>
    MethodDefMap;
typedef std::map<std::string, const api::ParameterDef*, bexl::type::StringLessIgnoreCase>
    ParameterDefMap;
typedef std::map<std::string, const api::PropertyDef*, bexl::type::StringLessIgnoreCase>
    PropertyDefMap;
typedef std::map<std::string, const api::Qualifier*, bexl::type::StringLessIgnoreCase>
    QualifierMap;
typedef std::map<std::string, api::NamedValue> NamedValueCollection;

namespace iter {

// Pushes the "next()" marker of the named class and throws the
// end-of-collection failure.
[[noreturn]] void throwAtEnd(const char* class_name);

// Owning vector of definition pointers. Keeps an index, so reading before
// setBegin() or appending after it is harmless.
template <class Self, class Iface, class Elem>
class OwningVector : public Iface {
public:
    typedef std::vector<const Elem*> Vector;

    OwningVector() : cur(0) {}
    OwningVector(const OwningVector&) = delete;
    OwningVector& operator=(const OwningVector&) = delete;

    Vector& getVector() { return data; }
    void setBegin() { cur = 0; }
    bool hasNext() const override { return cur < data.size(); }
    const Elem& next() const override
    {
        if (cur >= data.size())
            throwAtEnd(Self::CLASS_NAME);
        return *data[cur++];
    }

private:
    Vector data;
    mutable std::size_t cur;
};

template <class Self, class Iface, class Elem>
class BorrowedRange : public Iface {
public:
    typedef typename std::vector<const Elem*>::const_iterator Position;

    BorrowedRange(Position begin, Position end) : cur(begin), end(end) {}
    BorrowedRange(const BorrowedRange&) = default;
    BorrowedRange& operator=(const BorrowedRange&) = delete;

    bool hasNext() const override { return cur != end; }
    const Elem& next() const override
    {
        if (cur == end)
            throwAtEnd(Self::CLASS_NAME);
        return **cur++;
    }

private:
    mutable Position cur;
    const Position end;
};

// A chain of Def objects linked through getNext(); Elem is the interface a
// Def implements. The members are instantiated where Def is complete.
template <class Self, class Iface, class Elem, class Def>
class Linked : public Iface {
public:
    explicit Linked(const Def* first) : cur(first) {}
    Linked(const Linked&) = default;
    Linked& operator=(const Linked&) = delete;

    using Iface::next;
    bool hasNext() const override { return cur != nullptr; }
    const Elem& next() const override
    {
        if (cur == nullptr)
            throwAtEnd(Self::CLASS_NAME);
        const Def* at = cur;
        cur = at->getNext();
        return *at;
    }

private:
    mutable const Def* cur;
};

// Element readers of the detaching kinds.
struct MappedDef {  // the definition a map entry points to
    template <class It>
    static auto& get(It it) { return *it->second; }
};
struct InPlace {  // the set's own element
    template <class It>
    static auto& get(It it) { return *it; }
};
struct EntryValue {  // the value of a map entry
    template <class It>
    static auto& get(It it) { return it->second; }
};

// Gives up the borrowed collection at its end, for good. The members are
// instantiated where the element type is complete.
template <class Self, class Iface, class Elem, class Coll, class Iter, class Get>
class Detaching : public Iface {
public:
    explicit Detaching(Coll& c) : coll(&c), cur(c.begin()) {}
    Detaching(const Detaching&) = default;
    Detaching& operator=(const Detaching&) = delete;

    using Iface::next;
    bool hasNext() const override
    {
        if (coll == nullptr)
            return false;
        if (cur == coll->end()) {
            coll = nullptr;
            return false;
        }
        return true;
    }
    const Elem& next() const override { return step(); }

protected:
    Elem& step() const
    {
        if (coll == nullptr || cur == coll->end()) {
            coll = nullptr;
            throwAtEnd(Self::CLASS_NAME);
        }
        return Get::get(cur++);
    }

private:
    mutable Coll* coll;
    mutable Iter cur;
};

}  // namespace iter

// Modifiable forms of the linked and detaching kinds.
template <class Base, class Elem>
class Modifiable : public Base {
public:
    using Base::Base;
    using Base::next;
    Elem& next() override
    {
        return const_cast<Elem&>(static_cast<const Base&>(*this).next());
    }
};

// ---- owning vector

class ClassDefVectorIterator
    : public iter::OwningVector<ClassDefVectorIterator, api::ConstClassDefIterator,
                                api::ClassDef> {
public:
    static const char* const CLASS_NAME;
};
class MethodDefVectorIterator
    : public iter::OwningVector<MethodDefVectorIterator, api::ConstMethodDefIterator,
                                api::MethodDef> {
public:
    static const char* const CLASS_NAME;
};
class ParameterDefVectorIterator
    : public iter::OwningVector<ParameterDefVectorIterator, api::ConstParameterDefIterator,
                                api::ParameterDef> {
public:
    static const char* const CLASS_NAME;
};
class PropertyDefVectorIterator
    : public iter::OwningVector<PropertyDefVectorIterator, api::ConstPropertyDefIterator,
                                api::PropertyDef> {
public:
    static const char* const CLASS_NAME;
};
class QualifierVectorIterator
    : public iter::OwningVector<QualifierVectorIterator, api::ConstQualifierIterator,
                                api::Qualifier> {
public:
    static const char* const CLASS_NAME;
};

// The instances appended through getVector(), in that order; next() hands
// out counted references shared with the vector.
class InstanceVectorIterator : public api::InstanceIterator {
public:
    static const char* const CLASS_NAME;
    typedef std::vector<InstanceRef> InstanceVector;

    InstanceVectorIterator();
    InstanceVectorIterator(const InstanceVectorIterator&) = delete;
    InstanceVectorIterator& operator=(const InstanceVectorIterator&) = delete;
    ~InstanceVectorIterator() override;

    InstanceVector& getVector() { return data; }
    const InstanceVector& getVector() const { return data; }
    void setBegin() { cur = 0; }
    bool hasNext() const override { return cur < data.size(); }
    ConstInstanceRef next() const override;
    InstanceRef next() override;

private:
    InstanceVector data;
    mutable std::size_t cur;
};

// ---- borrowed range

class MethodDefConstVectorIterator
    : public iter::BorrowedRange<MethodDefConstVectorIterator, api::ConstMethodDefIterator,
                                 api::MethodDef> {
public:
    static const char* const CLASS_NAME;
    using BorrowedRange::BorrowedRange;
};
class PropertyDefConstVectorIterator
    : public iter::BorrowedRange<PropertyDefConstVectorIterator, api::ConstPropertyDefIterator,
                                 api::PropertyDef> {
public:
    static const char* const CLASS_NAME;
    using BorrowedRange::BorrowedRange;
};
class QualifierConstVectorIterator
    : public iter::BorrowedRange<QualifierConstVectorIterator, api::ConstQualifierIterator,
                                 api::Qualifier> {
public:
    static const char* const CLASS_NAME;
    using BorrowedRange::BorrowedRange;
};

// ---- linked

class ConstMethodDefIterator
    : public iter::Linked<ConstMethodDefIterator, api::ConstMethodDefIterator, api::MethodDef,
                          MethodDef> {
public:
    static const char* const CLASS_NAME;
    using Linked::Linked;
};
class MethodDefIterator
    : public Modifiable<iter::Linked<MethodDefIterator, api::MethodDefIterator, api::MethodDef,
                                     MethodDef>,
                        api::MethodDef> {
public:
    static const char* const CLASS_NAME;
    using Modifiable::Modifiable;
};
class ConstParameterDefIterator
    : public iter::Linked<ConstParameterDefIterator, api::ConstParameterDefIterator,
                          api::ParameterDef, ParameterDef> {
public:
    static const char* const CLASS_NAME;
    using Linked::Linked;
};
class ParameterDefIterator
    : public Modifiable<iter::Linked<ParameterDefIterator, api::ParameterDefIterator,
                                     api::ParameterDef, ParameterDef>,
                        api::ParameterDef> {
public:
    static const char* const CLASS_NAME;
    using Modifiable::Modifiable;
};
class ConstPropertyDefIterator
    : public iter::Linked<ConstPropertyDefIterator, api::ConstPropertyDefIterator,
                          api::PropertyDef, PropertyDef> {
public:
    static const char* const CLASS_NAME;
    using Linked::Linked;
};
class PropertyDefIterator
    : public Modifiable<iter::Linked<PropertyDefIterator, api::PropertyDefIterator,
                                     api::PropertyDef, PropertyDef>,
                        api::PropertyDef> {
public:
    static const char* const CLASS_NAME;
    using Modifiable::Modifiable;
};
class ConstQualifierIterator
    : public iter::Linked<ConstQualifierIterator, api::ConstQualifierIterator, api::Qualifier,
                          Qualifier> {
public:
    static const char* const CLASS_NAME;
    using Linked::Linked;
};
class QualifierIterator
    : public Modifiable<iter::Linked<QualifierIterator, api::QualifierIterator, api::Qualifier,
                                     Qualifier>,
                        api::Qualifier> {
public:
    static const char* const CLASS_NAME;
    using Modifiable::Modifiable;
};

// ---- definition maps, value vectors, named-value maps

class ConstMethodDefMapIterator
    : public iter::Detaching<ConstMethodDefMapIterator, api::ConstMethodDefIterator,
                             const api::MethodDef, const MethodDefMap,
                             MethodDefMap::const_iterator, iter::MappedDef> {
public:
    static const char* const CLASS_NAME;
    using Detaching::Detaching;
};
class ConstParameterDefMapIterator
    : public iter::Detaching<ConstParameterDefMapIterator, api::ConstParameterDefIterator,
                             const api::ParameterDef, const ParameterDefMap,
                             ParameterDefMap::const_iterator, iter::MappedDef> {
public:
    static const char* const CLASS_NAME;
    using Detaching::Detaching;
};
class ConstPropertyDefMapIterator
    : public iter::Detaching<ConstPropertyDefMapIterator, api::ConstPropertyDefIterator,
                             const api::PropertyDef, const PropertyDefMap,
                             PropertyDefMap::const_iterator, iter::MappedDef> {
public:
    static const char* const CLASS_NAME;
    using Detaching::Detaching;
};
class ConstQualifierMapIterator
    : public iter::Detaching<ConstQualifierMapIterator, api::ConstQualifierIterator,
                             const api::Qualifier, const QualifierMap,
                             QualifierMap::const_iterator, iter::MappedDef> {
public:
    static const char* const CLASS_NAME;
    using Detaching::Detaching;
};
class ConstPropertyIterator
    : public iter::Detaching<ConstPropertyIterator, api::ConstPropertyIterator,
                             const api::Property, const std::vector<api::Property>,
                             std::vector<api::Property>::const_iterator, iter::InPlace> {
public:
    static const char* const CLASS_NAME;
    using Detaching::Detaching;
};
class PropertyIterator
    : public iter::Detaching<PropertyIterator, api::PropertyIterator, api::Property,
                             std::vector<api::Property>,
                             std::vector<api::Property>::iterator, iter::InPlace> {
public:
    static const char* const CLASS_NAME;
    using Detaching::Detaching;
    using Detaching::next;
    api::Property& next() override;
};
class ConstParameterIterator
    : public iter::Detaching<ConstParameterIterator, api::ConstParameterIterator,
                             const api::Parameter, const std::vector<api::Parameter>,
                             std::vector<api::Parameter>::const_iterator, iter::InPlace> {
public:
    static const char* const CLASS_NAME;
    using Detaching::Detaching;
};
class ParameterIterator
    : public iter::Detaching<ParameterIterator, api::ParameterIterator, api::Parameter,
                             std::vector<api::Parameter>,
                             std::vector<api::Parameter>::iterator, iter::InPlace> {
public:
    static const char* const CLASS_NAME;
    using Detaching::Detaching;
    using Detaching::next;
    api::Parameter& next() override;
};
class ConstNamedValueIterator
    : public iter::Detaching<ConstNamedValueIterator, api::ConstNamedValueIterator,
                             const api::NamedValue, const NamedValueCollection,
                             NamedValueCollection::const_iterator, iter::EntryValue> {
public:
    static const char* const CLASS_NAME;
    using Detaching::Detaching;
};
class NamedValueIterator
    : public iter::Detaching<NamedValueIterator, api::NamedValueIterator, api::NamedValue,
                             NamedValueCollection, NamedValueCollection::iterator,
                             iter::EntryValue> {
public:
    static const char* const CLASS_NAME;
    using Detaching::Detaching;
    using Detaching::next;
    api::NamedValue& next() override;
};

// ---- empty

class EmptyInstanceIterator : public api::InstanceIterator {
public:
    static const char* const CLASS_NAME;
    bool hasNext() const override { return false; }
    ConstInstanceRef next() const override;
    InstanceRef next() override;
};

class EmptyPropertyIterator : public api::PropertyIterator {
public:
    static const char* const CLASS_NAME;
    bool hasNext() const override { return false; }
    const api::Property& next() const override;
    api::Property& next() override;
};

}  // namespace com::vantor::pelk::tirsa::api::meta

#endif
