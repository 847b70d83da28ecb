#include "com/vantor/pelk/tirsa/api/wrapper/ClassDef.h"

#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/Session.h"

namespace com::vantor::pelk::tirsa::api::wrapper {

const char* const NAMESPACE_NAME = "com.vantor.pelk.tirsa.api.wrapper";
const char* const ClassDef::CLASS_NAME = "ClassDef";

namespace {

[[noreturn]] void refuse(const char* operation)
{
    throw Exception(0, ERROR_CLASS_SOFTWARE, ERROR_FAMILY_OPERATION_NOT_AVAILABLE, 0, 0,
                    std::string("Operation not available '") + operation +
                        "' in wrapped ClassDef.");
}

}  // namespace

ClassDef::ClassDef(Type::String name) : className(std::move(name)) {}

ClassDef::~ClassDef() {}

uint64_t ClassDef::classFlags() const
{
    refuse("classFlags");
}

const Type::String& ClassDef::getNamespace() const
{
    refuse("getNamespace");
}

const Type::String& ClassDef::getFqName() const
{
    refuse("getFqName");
}

bool ClassDef::hasSuperClass() const
{
    refuse("hasSuperClass");
}

const api::ClassDef& ClassDef::getSuperClass() const
{
    refuse("getSuperClass");
}

const api::ClassDef* ClassDef::findSuperClass() const
{
    refuse("findSuperClass");
}

bool ClassDef::hasProperty(const Type::String&, bool) const
{
    refuse("hasProperty");
}

const PropertyDef& ClassDef::getProperty(const Type::String&, bool) const
{
    refuse("getProperty");
}

const PropertyDef* ClassDef::findProperty(const Type::String&, bool) const
{
    refuse("findProperty");
}

CI_AutoPtr_U<ConstPropertyDefIterator> ClassDef::getProperties(bool) const
{
    refuse("getProperties");
}

CI_AutoPtr_U<ConstPropertyDefIterator> ClassDef::getKeyProperties() const
{
    refuse("getKeyProperties");
}

bool ClassDef::hasMethod(const Type::String&, bool) const
{
    refuse("hasMethod");
}

const MethodDef& ClassDef::getMethod(const Type::String&, bool) const
{
    refuse("getMethod");
}

const MethodDef* ClassDef::findMethod(const Type::String&, bool) const
{
    refuse("findMethod");
}

CI_AutoPtr_U<ConstMethodDefIterator> ClassDef::getMethods(bool) const
{
    refuse("getMethods");
}

bool ClassDef::hasQualifier(const Type::String&, bool) const
{
    refuse("hasQualifier");
}

const Qualifier& ClassDef::getQualifier(const Type::String&, bool) const
{
    refuse("getQualifier");
}

const Qualifier* ClassDef::findQualifier(const Type::String&, bool) const
{
    refuse("findQualifier");
}

CI_AutoPtr_U<ConstQualifierIterator> ClassDef::getQualifiers(bool) const
{
    refuse("getQualifiers");
}

CI_AutoPtr_U<InstanceIterator> ClassDef::getInstances(const SessionRef&, const PropertySet&) const
{
    refuse("getInstances");
}

void ClassDef::getInstances(InstanceCollector&, const SessionRef&, const PropertySet&) const
{
    refuse("getInstances");
}

bool ClassDef::isAbstract() const
{
    refuse("isAbstract");
}

bexl::mem::RcoRef<Instance> ClassDef::newInstance(const SessionRef&, const PropertySet&,
                                                  const PropertySet&) const
{
    refuse("newInstance");
}

bexl::mem::RcoRef<Instance> ClassDef::createInstance(const SessionRef&, const PropertySet&,
                                                     const PropertySet&) const
{
    refuse("createInstance");
}

void ClassDef::deleteInstance(const SessionRef&, const PropertySet&) const
{
    refuse("deleteInstance");
}

bool ClassDef::isA(const api::ClassDef&) const
{
    refuse("isA");
}

bool ClassDef::equals(const api::ClassDef&) const
{
    refuse("equals");
}

Type::String ClassDef::getFqName(const Type::String&, const Type::String&)
{
    refuse("getFqName");
}

bool ClassDef::parseFqName(const Type::String&, Type::String&, Type::String&)
{
    refuse("parseFqName");
}

const api::ClassDef& ClassDef::unwrap(const api::Session& session, const api::ClassDef& classDef)
{
    const ClassDef* named = dynamic_cast<const ClassDef*>(&classDef);
    if (named == nullptr)
        return classDef;
    if (const api::ClassDef* found = session.findClass(named->className, true))
        return *found;
    throw Exception(0, ERROR_CLASS_SOFTWARE, ERROR_FAMILY_INVALID_CLASS, 0, 0,
                    "Class '" + named->className + "' not found in any namespace.");
}

}  // namespace com::vantor::pelk::tirsa::api::wrapper
