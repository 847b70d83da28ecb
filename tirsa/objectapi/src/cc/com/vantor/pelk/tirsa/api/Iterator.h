// The iterator interfaces through which the object layer hands out every
// collection. An iterator is created with new and handed out in a
// CI_AutoPtr_U; the receiver deletes it. Elements are references into their
// owner's storage (instances: counted references), valid while the owner
// lives. One thread uses an iterator at a time.
#ifndef COM_VANTOR_PELK_TIRSA_API_ITERATOR_H
#define COM_VANTOR_PELK_TIRSA_API_ITERATOR_H

#include "com/vantor/pelk/tirsa/api/InstanceRef.h"

namespace com::vantor::pelk::tirsa::api {

class ClassDef;
class MethodDef;
class ParameterDef;
class PropertyDef;
class Qualifier;
class Property;
class Parameter;
class NamedValue;

class Iterator {
public:
    Iterator() = default;
    Iterator(const Iterator&) = default;
    Iterator& operator=(const Iterator&) = default;
    virtual ~Iterator() = 0;
    virtual bool hasNext() const = 0;

protected:
    // "Attempt to iterate beyond end of collection."
    [[noreturn]] static void throwNoMoreElements();
};

class ConstClassDefIterator : public Iterator {
public:
    virtual const ClassDef& next() const = 0;
};
class ClassDefIterator : public ConstClassDefIterator {
public:
    using ConstClassDefIterator::next;
    virtual ClassDef& next() = 0;
};

class ConstMethodDefIterator : public Iterator {
public:
    virtual const MethodDef& next() const = 0;
};
class MethodDefIterator : public ConstMethodDefIterator {
public:
    using ConstMethodDefIterator::next;
    virtual MethodDef& next() = 0;
};

class ConstParameterDefIterator : public Iterator {
public:
    virtual const ParameterDef& next() const = 0;
};
class ParameterDefIterator : public ConstParameterDefIterator {
public:
    using ConstParameterDefIterator::next;
    virtual ParameterDef& next() = 0;
};

class ConstPropertyDefIterator : public Iterator {
public:
    virtual const PropertyDef& next() const = 0;
};
class PropertyDefIterator : public ConstPropertyDefIterator {
public:
    using ConstPropertyDefIterator::next;
    virtual PropertyDef& next() = 0;
};

class ConstQualifierIterator : public Iterator {
public:
    virtual const Qualifier& next() const = 0;
};
class QualifierIterator : public ConstQualifierIterator {
public:
    using ConstQualifierIterator::next;
    virtual Qualifier& next() = 0;
};

class ConstPropertyIterator : public Iterator {
public:
    virtual const Property& next() const = 0;
};
class PropertyIterator : public ConstPropertyIterator {
public:
    using ConstPropertyIterator::next;
    virtual Property& next() = 0;
};

class ConstParameterIterator : public Iterator {
public:
    virtual const Parameter& next() const = 0;
};
class ParameterIterator : public ConstParameterIterator {
public:
    using ConstParameterIterator::next;
    virtual Parameter& next() = 0;
};

class ConstNamedValueIterator : public Iterator {
public:
    virtual const NamedValue& next() const = 0;
};
class NamedValueIterator : public ConstNamedValueIterator {
public:
    using ConstNamedValueIterator::next;
    virtual NamedValue& next() = 0;
};

class ConstInstanceIterator : public Iterator {
public:
    typedef bexl::mem::ConstRcoRef<Instance> ConstInstanceRef;
    virtual ConstInstanceRef next() const = 0;
};
class InstanceIterator : public ConstInstanceIterator {
public:
    using ConstInstanceIterator::next;
    virtual InstanceRef next() = 0;
};

}  // namespace com::vantor::pelk::tirsa::api

#endif
