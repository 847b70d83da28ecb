// What the replication tests share: a session over the shipped class
// definitions and the method tests' small instance data in the mode a
// version text gives ("80": separator "-+-"; anything else "+"), volumes and
// services made and registered from key texts, calls through the
// instance's method dispatch, and the texts of answers and outputs.
#ifndef XMLSIM_TEST_REPLICATIONTESTSUPPORT_H
#define XMLSIM_TEST_REPLICATIONTESTSUPPORT_H

#include <memory>
#include <string>
#include <vector>

#include "AssocTestSupport.h"
#include "Instance/Instance.h"
#include "MethodArgs.h"
#include "Session.h"
#include "com/vantor/pelk/tirsa/api/Iterator.h"
#include "com/vantor/pelk/tirsa/api/MethodDef.h"
#include "com/vantor/pelk/tirsa/api/Parameter.h"
#include "com/vantor/pelk/tirsa/api/ParameterDef.h"
#include "com/vantor/pelk/tirsa/api/ParameterSet.h"
#include "com/vantor/pelk/tirsa/api/Property.h"
#include "com/vantor/pelk/tirsa/api/Value.h"
#include "com/vantor/pelk/tirsa/api/meta/ParameterDef.h"

namespace replicationtest {

namespace tapi = com::vantor::pelk::tirsa::api;
namespace xr = com::vantor::pelk::tirsa::xmlreader;
using assoctest::Texts;
using methodargs::addParameter;
using methodargs::answer;

inline assoctest::DataFiles replicationFiles()
{
    const std::string data = XMLSIM_DATA_DIR;
    return {std::string(XMLSIM_TEST_DIR) + "/fixtures/methods/methods_instances.xml",
            data + "/SimArray_prg.xml", data + "/SimArray_pdc.xml"};
}

class ReplicationArray : public assoctest::AssocSession {
public:
    explicit ReplicationArray(const std::string& version = "80")
        : AssocSession(version, "ReplicationTest", true, Texts(), replicationFiles())
    {
    }
    // A registered volume of the class on the system.
    tapi::InstanceRef volume(const std::string& system, const std::string& device,
                             const std::string& className = "Corv_StorageVolume")
    {
        return add(className, {{"CreationClassName", className},
                               {"SystemCreationClassName", "Corv_StorageSystem"},
                               {"SystemName", system},
                               {"DeviceID", device}});
    }
    // A registered service of the class on the system.
    tapi::InstanceRef service(const std::string& system,
                              const std::string& className = "Corv_ReplicationService")
    {
        return add(className, {{"CreationClassName", className},
                               {"Name", "RS"},
                               {"SystemCreationClassName", "Corv_StorageSystem"},
                               {"SystemName", system}});
    }
    std::string sep() const { return xr::Session::sharedText(xr::Session::PLUS); }
};

inline tapi::Value call(const tapi::InstanceRef& target, const std::string& method,
                        tapi::ParameterSet& parameters)
{
    return dynamic_cast<xr::Instance&>(*target).invokeMethod(method, parameters);
}

// The names of the set's parameters, in order.
inline std::vector<std::string> parameterNames(const tapi::ParameterSet& set)
{
    std::vector<std::string> out;
    CI_AutoPtr_U<tapi::ConstParameterIterator> all = set.getAll();
    while (all->hasNext())
        out.push_back(all->next().getName());
    return out;
}

inline tapi::InstanceRef outputRef(const tapi::ParameterSet& set, const std::string& name)
{
    const tapi::Parameter* p = set.find(name);
    return p == nullptr ? tapi::InstanceRef() : p->getValue().getReference();
}

inline std::string nameOf(const tapi::InstanceRef& instance)
{
    return instance ? instance->instanceName() : "<none>";
}

// The property's text, "<unset>" when the instance has no value.
inline std::string shown(const tapi::InstanceRef& instance, const std::string& name)
{
    const tapi::FoundProperty p = instance->findProperty(name);
    if (p == nullptr || !p->getValue().isAssigned())
        return "<unset>";
    return p->getValue().toString();
}

}  // namespace replicationtest

#endif
