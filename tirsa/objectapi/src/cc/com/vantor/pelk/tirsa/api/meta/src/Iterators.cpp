#include "com/vantor/pelk/tirsa/api/meta/Iterators.h"

#include "com/vantor/pelk/bexl/sys/StackTrack.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/meta/InstanceVectorCollector.h"
#include "com/vantor/pelk/tirsa/api/meta/MetaNames.h"

namespace com::vantor::pelk::tirsa::api::meta {

using bexl::sys::StackTrack;

const char* const ClassDefVectorIterator::CLASS_NAME = "ClassDefVectorIterator";
const char* const MethodDefVectorIterator::CLASS_NAME = "MethodDefVectorIterator";
const char* const ParameterDefVectorIterator::CLASS_NAME = "ParameterDefVectorIterator";
const char* const PropertyDefVectorIterator::CLASS_NAME = "PropertyDefVectorIterator";
const char* const QualifierVectorIterator::CLASS_NAME = "QualifierVectorIterator";
const char* const InstanceVectorIterator::CLASS_NAME = "InstanceVectorIterator";
const char* const MethodDefConstVectorIterator::CLASS_NAME = "MethodDefConstVectorIterator";
const char* const PropertyDefConstVectorIterator::CLASS_NAME = "PropertyDefConstVectorIterator";
const char* const QualifierConstVectorIterator::CLASS_NAME = "QualifierConstVectorIterator";
const char* const ConstMethodDefIterator::CLASS_NAME = "ConstMethodDefIterator";
const char* const MethodDefIterator::CLASS_NAME = "MethodDefIterator";
const char* const ConstParameterDefIterator::CLASS_NAME = "ConstParameterDefIterator";
const char* const ParameterDefIterator::CLASS_NAME = "ParameterDefIterator";
const char* const ConstPropertyDefIterator::CLASS_NAME = "ConstPropertyDefIterator";
const char* const PropertyDefIterator::CLASS_NAME = "PropertyDefIterator";
const char* const ConstQualifierIterator::CLASS_NAME = "ConstQualifierIterator";
const char* const QualifierIterator::CLASS_NAME = "QualifierIterator";
const char* const ConstMethodDefMapIterator::CLASS_NAME = "ConstMethodDefMapIterator";
const char* const ConstParameterDefMapIterator::CLASS_NAME = "ConstParameterDefMapIterator";
const char* const ConstPropertyDefMapIterator::CLASS_NAME = "ConstPropertyDefMapIterator";
const char* const ConstQualifierMapIterator::CLASS_NAME = "ConstQualifierMapIterator";
const char* const ConstPropertyIterator::CLASS_NAME = "ConstPropertyIterator";
const char* const PropertyIterator::CLASS_NAME = "PropertyIterator";
const char* const ConstParameterIterator::CLASS_NAME = "ConstParameterIterator";
const char* const ParameterIterator::CLASS_NAME = "ParameterIterator";
const char* const ConstNamedValueIterator::CLASS_NAME = "ConstNamedValueIterator";
const char* const NamedValueIterator::CLASS_NAME = "NamedValueIterator";
const char* const EmptyInstanceIterator::CLASS_NAME = "EmptyInstanceIterator";
const char* const EmptyPropertyIterator::CLASS_NAME = "EmptyPropertyIterator";
const char* const InstanceVectorCollector::CLASS_NAME = "InstanceVectorCollector";
const char* const InstanceVectorCollectorIterator::CLASS_NAME = "InstanceVectorCollectorIterator";

namespace {

// The instance at cur, advancing; the marker covers the whole step.
InstanceRef takeInstance(const std::vector<InstanceRef>& data, std::size_t& cur,
                         const char* class_name)
{
    StackTrack mark("next()", class_name, NAMESPACE_NAME, __LINE__);
    if (cur >= data.size())
        iter::throwAtEnd(class_name);
    return data[cur++];
}

}  // namespace

namespace iter {

// Reached through a derived iterator, which may call the protected thrower.
struct EndThrower : api::Iterator {
    [[noreturn]] static void raise() { throwNoMoreElements(); }
};

void throwAtEnd(const char* class_name)
{
    StackTrack mark("next()", class_name, NAMESPACE_NAME, __LINE__);
    EndThrower::raise();
}

}  // namespace iter

InstanceVectorIterator::InstanceVectorIterator() : cur(0) {}

InstanceVectorIterator::~InstanceVectorIterator() {}

ConstInstanceIterator::ConstInstanceRef InstanceVectorIterator::next() const
{
    return takeInstance(data, cur, CLASS_NAME);
}

InstanceRef InstanceVectorIterator::next()
{
    return takeInstance(data, cur, CLASS_NAME);
}

ConstInstanceIterator::ConstInstanceRef EmptyInstanceIterator::next() const
{
    iter::throwAtEnd(CLASS_NAME);
}

InstanceRef EmptyInstanceIterator::next()
{
    iter::throwAtEnd(CLASS_NAME);
}

const api::Property& EmptyPropertyIterator::next() const
{
    iter::throwAtEnd(CLASS_NAME);
}

api::Property& EmptyPropertyIterator::next()
{
    iter::throwAtEnd(CLASS_NAME);
}

InstanceVectorCollector::~InstanceVectorCollector() {}

bool InstanceVectorCollector::add(const InstanceRef& instance)
{
    data.push_back(instance);
    return true;
}

InstanceVectorCollectorIterator::~InstanceVectorCollectorIterator() {}

ConstInstanceIterator::ConstInstanceRef InstanceVectorCollectorIterator::next() const
{
    return takeInstance(coll.getVector(), cur, CLASS_NAME);
}

InstanceRef InstanceVectorCollectorIterator::next()
{
    return takeInstance(getVector(), cur, CLASS_NAME);
}

}  // namespace com::vantor::pelk::tirsa::api::meta
