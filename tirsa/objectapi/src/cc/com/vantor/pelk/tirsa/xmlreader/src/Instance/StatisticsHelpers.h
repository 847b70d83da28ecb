// Small helpers shared by the block-statistics methods of the simulated
// instance: log lines, property and parameter texts, out-parameters.
#ifndef COM_VANTOR_PELK_TIRSA_XMLREADER_STATISTICSHELPERS_H
#define COM_VANTOR_PELK_TIRSA_XMLREADER_STATISTICSHELPERS_H

#include <string>

#include "Instance/Instance.h"
#include "Session.h"
#include "XmlReaderLog.h"
#include "com/vantor/pelk/bexl/log/Module.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/MethodDef.h"
#include "com/vantor/pelk/tirsa/api/Parameter.h"
#include "com/vantor/pelk/tirsa/api/ParameterSet.h"
#include "com/vantor/pelk/tirsa/api/Property.h"
#include "com/vantor/pelk/tirsa/api/Value.h"

namespace com::vantor::pelk::tirsa::xmlreader::statistics {

inline bool debugOn()
{
    return xmlreaderModule().isSeveritySatisfied(bexl::log::Severity_DEBUG);
}

inline void debug(const char* file, unsigned int line, const std::string& text)
{
    if (debugOn())
        xmlreaderLog(bexl::log::Severity_DEBUG, file, line, text);
}

// The parameter's value, or null when it is absent or holds no value:
// both count as not given.
inline const api::Value* given(const api::ParameterSet& parameters, const char* name)
{
    const api::Parameter* p = parameters.find(name);
    if (p == nullptr || p->getValue().isNull())
        return nullptr;
    return &p->getValue();
}

// The property's text; empty when the instance lacks it or it holds no
// value.
inline std::string text(const api::Instance& instance, const std::string& name)
{
    const api::FoundProperty p = instance.findProperty(name);
    if (p == nullptr || p->getValue().isNull())
        return std::string();
    const api::Value& v = p->getValue();
    return v.getType().getType() == api::Type::TYPE_STRING ? v.getString() : v.toString();
}

// Stores without the write check; every instance these methods make or
// are handed is a simulated one.
inline void setPrivileged(const api::InstanceRef& instance, const std::string& name, const api::Value& value)
{
    Instance* simulated = dynamic_cast<Instance*>(instance.get());
    if (simulated == nullptr)
        throw api::Exception(0, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_FAILED, 0, 0,
                             "Not a simulated instance: " +
                                 (instance ? instance->instanceName() : std::string()));
    simulated->privilegedSetProperty(name, value);
}

// The class of that name in any namespace; an object-layer error when the
// loaded classes lack it.
inline const api::ClassDef& needClass(const Session& session, const std::string& name)
{
    const api::ClassDef* found = session.findClass(name, true);
    if (found == nullptr)
        throw api::Exception(0, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_NOT_FOUND, 0, 0,
                             "Class \"" + name + "\" not found.");
    return *found;
}

// Adds the out-parameter on the block statistics service's definition of
// the method; one the caller sent under that name is replaced.
inline void addOut(Session& session, api::ParameterSet& parameters, const char* method, const char* name,
                   const api::Value& value)
{
    const api::ParameterDef& def = needClass(session, Instance::CLASS_NAME_CIM_BlockStatisticsService)
                                       .getMethod(method, false)
                                       .getParameter(name);
    if (parameters.contains(name))
        parameters.remove(name);
    parameters.add(api::Parameter(def, value));
}

}  // namespace com::vantor::pelk::tirsa::xmlreader::statistics

#endif
