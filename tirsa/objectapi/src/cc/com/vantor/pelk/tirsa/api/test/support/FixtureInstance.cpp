#include "FixtureInstance.h"

#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/InstanceName.h"
#include "com/vantor/pelk/tirsa/api/Property.h"
#include "com/vantor/pelk/tirsa/api/PropertyDef.h"
#include "com/vantor/pelk/tirsa/api/Qualifier.h"
#include "com/vantor/pelk/tirsa/api/Session.h"
#include "com/vantor/pelk/tirsa/api/SessionRef.h"

namespace tirsatest {

using api::Value;

FixtureInstance::FixtureInstance(api::Session* session, const api::ClassDef& type,
                                 const api::PropertySet& properties, bool sparse)
    : session(session), type(type), props(properties), sparse(sparse)
{
}

api::InstanceRef FixtureInstance::make(const api::SessionRef& session, const api::ClassDef& type,
                                       const api::PropertySet& keys, const api::PropertySet&)
{
    // The identity only, as a class takes it from a creation's set.
    api::PropertySet own;
    CI_AutoPtr_U<api::ConstPropertyIterator> given = keys.getAll();
    while (given->hasNext()) {
        const api::Property& p = given->next();
        if (p.isKey())
            own.add(p);
    }
    return api::InstanceRef(new FixtureInstance(session.get(), type, own));
}

std::string FixtureInstance::getNamespace() const
{
    return type.getNamespace();
}

api::SessionRef FixtureInstance::getSession() const
{
    return api::SessionRef(session);
}

CI_AutoPtr_U<api::ConstPropertyIterator> FixtureInstance::getProperties(bool) const
{
    return props.getAll();
}

api::FoundProperty FixtureInstance::findProperty(const std::string& name) const
{
    return props.find(name);
}

void FixtureInstance::removeProperty(const std::string& name)
{
    if (props.find(name) == nullptr)
        Instance::removeProperty(name);
    props.remove(name);
}

void FixtureInstance::setProperty(const std::string& name, const Value& value)
{
    const api::PropertyDef& def = type.getProperty(name);
    const api::Qualifier* write = def.findQualifier("Write");
    if (def.isKey() || (write != nullptr && !write->getValue().getBoolean()))
        throw api::Exception(0, api::ERROR_CLASS_SECURITY, api::ERROR_FAMILY_ACCESS_DENIED, 0, 0,
                             "Property \"" + name + "\" is not writable.");
    props.insert(def) = value;
}

void FixtureInstance::privilegedSetProperty(const std::string& name, const Value& value)
{
    props.insert(type.getProperty(name)) = value;
    privileged.push_back(name);
}

std::string FixtureInstance::instanceName() const
{
    return api::InstanceName::encode(api::ConstInstanceRef(this));
}

api::InstanceRef makeInstance(api::Session& session, const api::ClassDef& type,
                              const std::vector<std::pair<std::string, Value>>& values)
{
    api::PropertySet props;
    for (const auto& v : values)
        props.insert(type.getProperty(v.first)) = v.second;
    return api::InstanceRef(new FixtureInstance(&session, type, props));
}

}  // namespace tirsatest
