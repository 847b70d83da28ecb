// Steps the masking-view, protocol-controller and hardware-identifier
// handlers share: reading inputs, finding classes and output definitions,
// checking what a reference denotes, the forced failure, the simulated
// wait and the persistent copy of what a handler made.
#ifndef COM_VANTOR_PELK_TIRSA_XMLREADER_INSTANCE_PATHSTEPS_H
#define COM_VANTOR_PELK_TIRSA_XMLREADER_INSTANCE_PATHSTEPS_H

#include <cstdint>
#include <string>

#include "Instance/InstanceLog.h"
#include "Session.h"
#include "com/vantor/pelk/bexl/sys/System.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/MethodDef.h"
#include "com/vantor/pelk/tirsa/api/Parameter.h"
#include "com/vantor/pelk/tirsa/api/ParameterDef.h"
#include "com/vantor/pelk/tirsa/api/ParameterSet.h"
#include "com/vantor/pelk/tirsa/api/Property.h"
#include "com/vantor/pelk/tirsa/api/Value.h"

namespace com::vantor::pelk::tirsa::xmlreader::pathsteps {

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
        throw api::Exception(0, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_INVALID_PARAMETER, 0,
                             0, std::string("no reference in ") + name);
    return first;
}

inline const api::ClassDef& requireClass(const Session& session, const std::string& name)
{
    const api::ClassDef* found = session.findClass(name, true);
    if (found == nullptr)
        throw api::Exception(0, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_NOT_FOUND, 0, 0,
                             "class " + name + " not found");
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

// A reference the handler changes lists or maps for must denote an
// instance of that class; another element's name must not reach them.
inline void requireKind(const Session& session, const api::InstanceRef& instance,
                        const std::string& className, const char* parameter)
{
    if (!instance->getClass().isA(requireClass(session, className)))
        throw api::Exception(0, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_INVALID_PARAMETER, 0,
                             0, std::string(parameter) + " is no " + className + ": " +
                                    instance->instanceName());
}

// The string property's text; "" when the instance has no value.
inline std::string textOf(const api::InstanceRef& instance, const std::string& name)
{
    const api::Property* p = instance->findProperty(name);
    if (p == nullptr || p->getValue().isNull())
        return "";
    return p->getValue().toString();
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
inline void persist(Session& session, const api::InstanceRef& instance)
{
    if (!instance || !Session::getPersistOperation())
        return;
    session.cacheInstance(instance, true, 1);
    session.flushCachedInstances();
}

inline void sleepMilliseconds(int64_t milliseconds)
{
    if (milliseconds > 0)
        com::vantor::pelk::bexl::sys::System::sleep(static_cast<unsigned int>(milliseconds));
}

// One pending failure under the key is used up and the call fails with
// "ERROR  Fail on Demand " + the method's text; nothing happens when none
// is pending.
inline void failOnDemand(Session& session, const std::string& key, const std::string& text)
{
    if (session.takeFailOnDemandOperation(key) == 0)
        return;
    debug(__LINE__, "set failed for " + key);
    throw api::Exception(6, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_FAILED, 0, 0,
                         "ERROR  Fail on Demand " + text + "\n");
}

inline api::Value code(int32_t value)
{
    return api::Value(value, api::Type::TYPE_SINT32);
}

}  // namespace com::vantor::pelk::tirsa::xmlreader::pathsteps

#endif
