// What the masking-group handlers share: class lookups that refuse a class
// the schema lacks, the kind tests, identifiers and group keys, the Job
// output, the persistent cache and the forced failures.
#ifndef COM_VANTOR_PELK_TIRSA_XMLREADER_INSTANCE_MASKINGSUPPORT_H
#define COM_VANTOR_PELK_TIRSA_XMLREADER_INSTANCE_MASKINGSUPPORT_H

#include <cstdint>
#include <string>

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

inline bool isA(const api::InstanceRef& instance, const api::ClassDef& type)
{
    return instance && instance->getClass().isA(type);
}

inline std::string text(const api::InstanceRef& instance, const std::string& name)
{
    return instance->getProperty(name).getValue().getString();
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

// The reference a parameter holds, refused when it holds none.
inline api::InstanceRef referenceOf(const api::Parameter& parameter)
{
    api::InstanceRef ref = parameter.getValue().getReference();
    if (!ref)
        throw api::Exception(0, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_INVALID_PARAMETER, 0,
                             0, "no instance in " + parameter.getName());
    return ref;
}

// The members of a reference array in order; absent counts as empty, a
// null element is refused.
inline api::Value::InstanceVector membersOf(const api::ParameterSet& parameters,
                                            const std::string& name)
{
    api::Value::InstanceVector members;
    const api::Parameter* given = parameters.find(name);
    if (given == nullptr || given->getValue().isNull())
        return members;
    members = given->getValue().getReferenceArray();
    for (const api::InstanceRef& member : members)
        if (!member)
            throw api::Exception(0, api::ERROR_CLASS_SOFTWARE,
                                 api::ERROR_FAMILY_INVALID_PARAMETER, 0, 0,
                                 "null element of " + name);
    return members;
}

// Adds the reference output of the method of that class.
inline void addOutput(const Session& session, api::ParameterSet& parameters,
                      const std::string& className, const std::string& method,
                      const std::string& parameter, const api::InstanceRef& instance)
{
    const api::ParameterDef& definition =
        requireClass(session, className).getMethod(method, false).getParameter(parameter);
    parameters.add(api::Parameter(definition, api::Value(instance, api::Type::TYPE_REFERENCE)));
}

inline void cache(Session& session, const api::InstanceRef& instance)
{
    if (!Session::getPersistOperation())
        return;
    session.cacheInstance(instance, true, 1);
    session.flushCachedInstances();
}

// One forced failure under the key used up; false when none was pending.
inline bool failsOnDemand(Session& session, const std::string& key)
{
    return session.takeFailOnDemandOperation(key) != 0;
}

[[noreturn]] inline void failedOnDemand(const std::string& method)
{
    throw api::Exception(6, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_FAILED, 0, 0,
                         "ERROR  Fail on Demand " + method + "\n");
}

}  // namespace com::vantor::pelk::tirsa::xmlreader::masking

#endif
