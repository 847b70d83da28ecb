#include "com/vantor/pelk/tirsa/oopp/Instance.h"

#include "com/vantor/pelk/tirsa/api/InstanceConstraints.h"
#include "com/vantor/pelk/tirsa/api/ParameterSet.h"
#include "com/vantor/pelk/tirsa/api/Property.h"
#include "com/vantor/pelk/tirsa/api/PropertyDef.h"
#include "com/vantor/pelk/tirsa/api/Session.h"
#include "com/vantor/pelk/tirsa/oopp/SessionProxy.h"
#include "com/vantor/pelk/tirsa/oopp/SoftwareException.h"

namespace com::vantor::pelk::tirsa::oopp {

const char* const Instance::CLASS_NAME = "Instance";

namespace {

// The proxy session the instance is bound to; std::bad_cast otherwise.
SessionProxy& proxyOf(const api::SessionRef& session)
{
    return dynamic_cast<SessionProxy&>(*session);
}

}  // namespace

Instance::Instance(const api::SessionRef& session, const api::ClassDef& cls)
    : api::base::InstanceOps(session), cd(&cls), sparse(true)
{
}

Instance::~Instance() = default;

Instance& Instance::operator=(const Instance& other)
{
    if (&other == this)
        return *this;
    if (cd->getFqName() != other.cd->getFqName())
        throw SoftwareException("class mismatch: " + cd->getFqName() + " vs. " + other.cd->getFqName());
    // Class definitions are shared and never change: the same class is
    // taken by reference.
    cd = other.cd;
    api::base::InstanceOps::operator=(other);
    return *this;
}

bool Instance::invalidate()
{
    sparse = api::base::InstanceOps::invalidate();
    return sparse;
}

void Instance::setProperty(const std::string& name, const api::Value& value)
{
    api::PropertySet one;
    one.add(api::Property(cd->getProperty(name, false), value));
    // The host first: a write it refuses leaves this instance unchanged.
    proxyOf(getSession()).setProperties(instanceName(), one);
    api::base::InstanceOps::setProperties(one);
}

void Instance::setProperties(const api::PropertySet& properties)
{
    proxyOf(getSession()).setProperties(instanceName(), properties);
    api::base::InstanceOps::setProperties(properties);
}

api::Value Instance::invokeMethod(const std::string& name, api::ParameterSet& parameters)
{
    return proxyOf(getSession()).invokeMethod(*cd, instanceName(), name, parameters);
}

void Instance::setSparse(bool flag)
{
    if (sparse && !flag)
        privilegedPopulate();
    sparse = flag;
}

void Instance::populated()
{
    sparse = false;
    assurePopulated();  // clears the base's sparse mark; nothing is fetched now
}

void Instance::privilegedPopulate()
{
    if (!sparse)
        return;
    api::PropertySet constraints;
    constraints.add(api::Property(api::InstanceConstraints::getAssurePopulated(), api::Value(true, api::Type::TYPE_BOOLEAN)));
    const api::InstanceRef full = getSession()->getInstance(instanceName(), constraints);
    const Instance* same = dynamic_cast<const Instance*>(full.get());
    if (same == nullptr)
        throw SoftwareException("conversion error: getInstance() expected to return NS_PELK_TIRSA_OOPP::Instance");
    if (same != this)
        *this = *same;
    sparse = false;
}

}  // namespace com::vantor::pelk::tirsa::oopp
