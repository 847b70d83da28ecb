#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"

namespace com::vantor::pelk::tirsa::api {

using bexl::sys::StackTrace;

const char* const MultiException::CLASS_NAME = "MultiException";

MultiException::MultiException()
    : Exception(0, ERROR_CLASS_UNKNOWN, ERROR_FAMILY_UNKNOWN, 0, 0, "")
{
}

MultiException::MultiException(const MultiException& other) = default;

MultiException::MultiException(const Exception& other, const InstanceRef& instance)
    : Exception(other), instances(1, instance)
{
}

MultiException::MultiException(const Exception& other, const InstanceVector& more)
    : Exception(other), instances(more)
{
}

MultiException::MultiException(ErrorFamily error_family, const String& description,
                               const InstanceRef& instance)
    : Exception(0, ERROR_CLASS_SOFTWARE, error_family, 0, 0, description), instances(1, instance)
{
}

MultiException::MultiException(ErrorFamily error_family, const String& description,
                               const InstanceVector& more)
    : Exception(0, ERROR_CLASS_SOFTWARE, error_family, 0, 0, description), instances(more)
{
}

MultiException& MultiException::operator=(const MultiException& other)
{
    if (this != &other) {
        Exception::operator=(other);
        instances = other.instances;
    }
    return *this;
}

MultiException::~MultiException() {}

MultiException& MultiException::set(ErrorFamily error_family, const String& description)
{
    assign(reason(), classification(), error_family, flags(), location(), description,
           StackTrace());
    return *this;
}

const MultiException::InstanceVector& MultiException::getInstances() const { return instances; }

bool MultiException::hasInstances() const { return !instances.empty(); }

MultiException::InstanceVector& MultiException::getInstances() { return instances; }

MultiException& MultiException::addInstance(const InstanceRef& instance)
{
    instances.push_back(instance);
    return *this;
}

MultiException& MultiException::addInstances(const InstanceVector& more)
{
    instances.insert(instances.end(), more.begin(), more.end());
    return *this;
}

MultiException& MultiException::addInstances(const MultiException& other)
{
    // Copied first: other may be this exception.
    const InstanceVector more(other.instances);
    return addInstances(more);
}

MultiException& MultiException::clear()
{
    instances.clear();
    return *this;
}

MultiException& MultiException::operator+=(const InstanceRef& instance)
{
    return addInstance(instance);
}

MultiException& MultiException::operator+=(const InstanceVector& more) { return addInstances(more); }

MultiException& MultiException::operator+=(const MultiException& other)
{
    return addInstances(other);
}

MultiException MultiException::operator+(const MultiException& other) const
{
    MultiException sum(*this);
    sum.addInstances(other);
    return sum;
}

MultiException MultiException::operator+(const InstanceVector& more) const
{
    MultiException sum(*this);
    sum.addInstances(more);
    return sum;
}

MultiException MultiException::operator+(const InstanceRef& instance) const
{
    MultiException sum(*this);
    sum.addInstance(instance);
    return sum;
}

bexl::type::Cloneable* MultiException::clone(bool) const { return new MultiException(*this); }

void MultiException::raise() const
{
    MultiException copy(*this);
    if (copy.family() == ERROR_FAMILY_UNKNOWN)
        copy.set(ERROR_FAMILY_FAILED, copy.detailText());
    throw copy;
}

}  // namespace com::vantor::pelk::tirsa::api
