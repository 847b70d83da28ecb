// What the masking, path and hardware-identifier handlers share: reading
// inputs, class and property lookups that refuse what the schema lacks,
// kind tests, identifiers and group keys, output parameters, the
// persistent copy of what a handler made, the forced failure and the
// simulated wait.
#ifndef COM_VANTOR_PELK_TIRSA_XMLREADER_INSTANCE_MASKINGSUPPORT_H
#define COM_VANTOR_PELK_TIRSA_XMLREADER_INSTANCE_MASKINGSUPPORT_H

#include <cstdint>
#include <string>

#include "Instance/InstanceLog.h"
#include "Session.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/MethodDef.h"
#include "com/vantor/pelk/tirsa/api/Parameter.h"
#include "com/vantor/pelk/tirsa/api/ParameterDef.h"
#include "com/vantor/pelk/tirsa/api/ParameterSet.h"
#include "com/vantor/pelk/tirsa/api/Property.h"
#include "com/vantor/pelk/tirsa/api/Type.h"
#include "com/vantor/pelk/tirsa/api/Value.h"

namespace com::vantor::pelk::tirsa::xmlreader::masking {

// What a target masking group holds: the array's SCSI target endpoints,
// Fibre Channel and iSCSI alike.
const char TARGET_PORT_CLASS[] = "CIM_SCSIProtocolEndpoint";

// "<handler>: <text> @", a line feed and the trace.
inline void logCaught(const std::string& handler, const api::Exception& e)
{
    methodlog::exception(__FILE__, __LINE__, handler + ": ", e);
}

inline void debug(unsigned int line, const std::string& text)
{
    if (methodlog::debugging())
        methodlog::debug(__FILE__, line, text);
}

// The call cannot use an input: code 0, INVALID_PARAMETER, the text.
[[noreturn]] inline void refuse(const std::string& text)
{
    throw api::Exception(0, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_INVALID_PARAMETER, 0, 0,
                         text);
}

// A class the loaded schema lacks would make every test against it false
// and every definition read from it fail later; name it now instead.
inline const api::ClassDef& requireClass(const Session& session, const std::string& name)
{
    const api::ClassDef* found = session.findClass(name, true);
    if (found == nullptr)
        throw api::Exception(6, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_NOT_FOUND, 0, 0,
                             "class " + name + " not found\n");
    return *found;
}

inline const api::PropertyDef& requireProperty(const api::ClassDef& type, const std::string& name)
{
    const api::PropertyDef* found = type.findProperty(name, false);
    if (found == nullptr)
        throw api::Exception(0, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_NOT_FOUND, 0, 0,
                             "property " + name + " of " + type.getName() + " not found");
    return *found;
}

inline bool isA(const api::InstanceRef& instance, const api::ClassDef& type)
{
    return instance && instance->getClass().isA(type);
}

// A reference the handler changes lists or maps for must denote an
// instance of that class; another element's name must not reach them.
inline void requireKind(const Session& session, const api::InstanceRef& instance,
                        const std::string& className, const char* parameter)
{
    if (!instance->getClass().isA(requireClass(session, className)))
        refuse(std::string(parameter) + " is no " + className + ": " + instance->instanceName());
}

// The string property's text; the property must be there.
inline std::string text(const api::InstanceRef& instance, const std::string& name)
{
    return instance->getProperty(name).getValue().getString();
}

// The property's text; "" when the instance has no value.
inline std::string textOrEmpty(const api::InstanceRef& instance, const std::string& name)
{
    const api::FoundProperty p = instance->findProperty(name);
    if (p == nullptr || p->getValue().isNull())
        return "";
    return p->getValue().toString();
}

// The instance's SystemName; the property must be there.
inline std::string systemNameOf(const api::Instance& instance)
{
    return instance.getProperty("SystemName").getValue().getString();
}

// The instance a reference property holds; a property without one is
// refused as the object layer refuses any other unreadable value.
inline api::InstanceRef referenceAt(const api::InstanceRef& instance, const char* property)
{
    api::InstanceRef found = instance->getProperty(property).getValue().getReference();
    if (!found)
        refuse(std::string("no instance in ") + property + " of " + instance->instanceName());
    return found;
}

inline std::string idOf(const api::InstanceRef& instance)
{
    return text(instance, "InstanceID");
}

// A group is named in list keys by its id when that already carries the
// system's name.
inline std::string groupKey(const std::string& id, const std::string& systemName)
{
    if (id.find(systemName) != std::string::npos)
        return id;
    return systemName + Session::sharedText(Session::PLUS) + id;
}

// The last 16 characters of a hardware identifier's id; a shorter id is
// its own storage id.
inline std::string storageIdOf(const std::string& id)
{
    return id.size() <= 16 ? id : id.substr(id.size() - 16);
}

inline api::Value stringValue(const std::string& value)
{
    return api::Value(value, api::Type::TYPE_STRING);
}

inline api::Value sint32Value(int32_t value)
{
    return api::Value(static_cast<api::Value::sint32>(value), api::Type::TYPE_SINT32);
}

inline api::Value referenceValue(const api::InstanceRef& instance)
{
    return api::Value(instance, api::Type::TYPE_REFERENCE);
}

// The parameter's value when the call gave it.
inline const api::Value* given(const api::ParameterSet& parameters, const char* name)
{
    const api::Parameter* found = parameters.find(name);
    return found == nullptr ? nullptr : &found->getValue();
}

// True for an absent parameter or an array without elements: the input a
// handler needs the first element of is not there.
inline bool noFirstElement(const api::ParameterSet& parameters, const char* name)
{
    const api::Value* value = given(parameters, name);
    if (value == nullptr || value->isNull())
        return true;
    return value->isArray() && value->getArray().empty();
}

// The reference a parameter holds, refused when it holds none.
inline api::InstanceRef referenceOf(const api::Parameter& parameter)
{
    api::InstanceRef ref = parameter.getValue().getReference();
    if (!ref)
        refuse("no instance in " + parameter.getName());
    return ref;
}

// The first reference of a reference array (a single reference stands for
// an array of one); a null reference is refused.
inline api::InstanceRef firstReference(const api::Value& value, const char* name)
{
    api::InstanceRef first;
    if (value.isArray()) {
        const api::Value::InstanceVector refs = value.getReferenceArray();
        if (!refs.empty())
            first = refs.front();
    } else {
        first = value.getReference();
    }
    if (!first)
        refuse(std::string("no reference in ") + name);
    return first;
}

// The members of a reference array in order; absent counts as empty, a
// null element is refused.
inline api::Value::InstanceVector membersOf(const api::ParameterSet& parameters,
                                            const std::string& name)
{
    api::Value::InstanceVector members;
    const api::Parameter* found = parameters.find(name);
    if (found == nullptr || found->getValue().isNull())
        return members;
    members = found->getValue().getReferenceArray();
    for (const api::InstanceRef& member : members)
        if (!member)
            refuse("null element of " + name);
    return members;
}

// Adds the output parameter of the method's definition with the value.
inline void addOutput(const Session& session, api::ParameterSet& parameters,
                      const std::string& className, const std::string& method,
                      const std::string& parameter, const api::Value& value)
{
    const api::ParameterDef& definition =
        requireClass(session, className).getMethod(method, false).getParameter(parameter);
    parameters.add(api::Parameter(definition, value));
}

// With persistence on, the instance goes to the persistent cache.
inline void persist(Change& change, Session& session, const api::InstanceRef& instance)
{
    if (!instance || !Session::getPersistOperation())
        return;
    session.cacheInstance(change, instance, true, 1);
    session.flushCachedInstances(change);
}


// One forced failure under the key used up; false when none was pending.
inline bool failsOnDemand(Session& session, const std::string& key)
{
    if (session.takeFailOnDemandOperation(key) == 0)
        return false;
    debug(__LINE__, "set failed for " + key);
    return true;
}

[[noreturn]] inline void failedOnDemand(const std::string& text)
{
    throw api::Exception(6, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_FAILED, 0, 0,
                         "ERROR  Fail on Demand " + text + "\n");
}

// One pending failure under the key is used up and the call fails with
// "ERROR  Fail on Demand " + the text; nothing happens when none is
// pending.
inline void failOnDemand(Session& session, const std::string& key, const std::string& text)
{
    if (failsOnDemand(session, key))
        failedOnDemand(text);
}

// Whether the group goes once no view uses it: unless it was made to stay
// (DeleteWhenBecomesUnassociated false).
inline bool goesWithItsLastView(const api::InstanceRef& group)
{
    const api::FoundProperty p = group->findProperty("DeleteWhenBecomesUnassociated");
    return p == nullptr || !p->getValue().isAssigned() ||
           p->getValue().getType().getType() != api::Type::TYPE_BOOLEAN || p->getValue().getBoolean();
}

// A masking view leaves the array: its lists, its groups' lists of it and
// the instance map; it joins gone, which the cache loses at the call's
// end. An initiator or port group whose only view it was, and that goes
// with its last view, loses its members' lists, and a port group the
// instance map too.
void deleteView(CallStores& change, Session& session, const std::string& systemName,
                const api::InstanceRef& view,
                Session::InstanceVector& gone);
// With persistence on, what went leaves the cache.
void uncache(CallStores& change, Session& session, const Session::InstanceVector& gone);

}  // namespace com::vantor::pelk::tirsa::xmlreader::masking

#endif
