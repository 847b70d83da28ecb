#include "com/vantor/pelk/tirsa/api/wrapper/Instance.h"

#include "com/vantor/pelk/bexl/type/StringOps.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/Property.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/SessionRef.h"
#include "com/vantor/pelk/tirsa/api/Value.h"
#include "com/vantor/pelk/tirsa/api/wrapper/Session.h"

namespace com::vantor::pelk::tirsa::api::wrapper {

const char* const Instance::CLASS_NAME = "Instance";
const char* const Association::CLASS_NAME = "Association";
const char* const Indication::CLASS_NAME = "Indication";

namespace {

// Whether a wrapper standing for className may hold an instance of type.
bool isa(const api::ClassDef& type, const std::string& className)
{
    for (const api::ClassDef* c = &type;; c = &c->getSuperClass()) {
        if (className == Instance::CLASS_NAME)
            return true;
        if (bexl::type::StringOps::compareIgnoreCase(c->getName(), className) == 0)
            return true;
        if (!c->hasSuperClass())
            return false;
    }
}

}  // namespace

// ---- Instance

Instance::Instance() {}

Instance::Instance(const Instance& other)
    : bexl::type::Object(other),
      bexl::mem::RefCntObject(other),
      api::Instance(other),
      wrapped(other.wrapped)
{
}

Instance::~Instance() {}

const wrapper::ClassDef& Instance::classDef()
{
    static const wrapper::ClassDef def(CLASS_NAME);
    return def;
}

const wrapper::ClassDef& Instance::nullClassDef()
{
    static const wrapper::ClassDef def{std::string()};
    return def;
}

void Instance::initialize(const api::Instance* inst, const std::string& className)
{
    if (inst == nullptr) {
        wrapped = bexl::mem::RcoRef<api::Instance>();
        return;
    }
    if (!isa(inst->getClass(), className))
        throw Exception(0, ERROR_CLASS_SOFTWARE, ERROR_FAMILY_TYPE_MISMATCH, 0, 0,
                        "source instance of " + inst->getClass().getName() +
                            " is not compatible with target wrapper for " + className + ".");
    if (const Instance* other = dynamic_cast<const Instance*>(inst))
        wrapped = other->wrapped;
    else
        wrapped = bexl::mem::RcoRef<api::Instance>(const_cast<api::Instance*>(inst));
}

const api::ClassDef& Instance::getClass() const
{
    return wrapped->getClass();
}

std::string Instance::getNamespace() const
{
    return wrapped->getNamespace();
}

SessionRef Instance::getSession() const
{
    return Session::wrap(wrapped->getSession(), InstanceWrapper::getWrapper());
}

void Instance::assurePopulated()
{
    wrapped->assurePopulated();
}

bool Instance::invalidate()
{
    return wrapped->invalidate();
}

bool Instance::equals(const api::Instance& target, CompareDepth depth) const
{
    return wrapped->equals(target, depth);
}

CI_AutoPtr_U<ConstPropertyIterator> Instance::getProperties(bool assurePopulated) const
{
    return wrapped->getProperties(assurePopulated);
}

bool Instance::hasProperty(const std::string& propName) const
{
    return wrapped->hasProperty(propName);
}

FoundProperty Instance::getProperty(const std::string& propName) const
{
    return wrapped->getProperty(propName);
}

FoundProperty Instance::findProperty(const std::string& propName) const
{
    return wrapped->findProperty(propName);
}

void Instance::removeProperty(const std::string& propName)
{
    wrapped->removeProperty(propName);
}

void Instance::setProperty(const std::string& propName, const Value& propVal)
{
    wrapped->setProperty(propName, propVal);
}

void Instance::setProperties(const PropertySet& props)
{
    wrapped->setProperties(props);
}

Value Instance::invokeMethod(const std::string& methodName, ParameterSet& methodParameters)
{
    return wrapped->invokeMethod(methodName, methodParameters);
}

std::string Instance::instanceName() const
{
    return wrapped->instanceName();
}

std::string Instance::marshal(bool full_representation) const
{
    return wrapped->marshal(full_representation);
}

std::ostream& Instance::displayFormatted(std::ostream& os, const std::string& indent) const
{
    return wrapped->displayFormatted(os, indent);
}

Association::Association() {}

Association::~Association() {}

Indication::Indication() {}

Indication::~Indication() {}

// ---- InstanceWrapper

InstanceWrapper::~InstanceWrapper() {}

InstanceWrapperRef InstanceWrapper::getWrapper()
{
    return InstanceWrapperRef(new InstanceWrapper);
}

InstanceWrapper::InstanceRef InstanceWrapper::wrap(const api::InstanceRef& instance)
{
    if (!instance)
        return InstanceRef();
    const InstanceRef made(new Instance);
    made->initialize(instance.get(), Instance::CLASS_NAME);
    return made;
}

InstanceWrapper::ConstInstanceRef InstanceWrapper::wrapConst(const api::ConstInstanceRef& instance)
{
    if (!instance)
        return ConstInstanceRef();
    const InstanceRef made(new Instance);
    made->initialize(instance.get(), Instance::CLASS_NAME);
    return made;
}

api::ConstInstanceRef InstanceWrapper::unwrapConst(const api::ConstInstanceRef& instance)
{
    if (const Instance* w = dynamic_cast<const Instance*>(instance.get()))
        return w->wrapped;
    return instance;
}

api::InstanceRef InstanceWrapper::unwrap(const api::InstanceRef& instance)
{
    if (const Instance* w = dynamic_cast<const Instance*>(instance.get()))
        return w->wrapped;
    return instance;
}

// ---- InstanceIterator

InstanceIterator::InstanceIterator(CI_AutoPtr_U<api::InstanceIterator> iteratorToWrap,
                                   const InstanceWrapperRef& instanceWrapper)
    : _rep(iteratorToWrap), _wrapper(instanceWrapper)
{
}

InstanceIterator::~InstanceIterator() {}

bool InstanceIterator::hasNext() const
{
    return _rep.get() != nullptr && _rep->hasNext();
}

api::ConstInstanceRef InstanceIterator::next() const
{
    if (_rep.get() == nullptr)
        throwNoMoreElements();
    // Advanced through the non-constant form, as next() does.
    const api::InstanceRef got = _rep->next();
    return _wrapper->wrapConst(api::ConstInstanceRef(got));
}

api::InstanceRef InstanceIterator::next()
{
    if (_rep.get() == nullptr)
        throwNoMoreElements();
    return _wrapper->wrap(_rep->next());
}

}  // namespace com::vantor::pelk::tirsa::api::wrapper
