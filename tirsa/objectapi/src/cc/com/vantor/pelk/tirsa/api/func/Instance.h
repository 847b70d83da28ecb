// com::vantor::pelk::tirsa::api::func::Instance: a companion of a provider
// instance that adds behaviour (population, cloning, collection, related
// instances) beside the data the instance holds. It borrows the instance,
// which must outlive it. The defaults refuse with "... is not implemented.".
#ifndef COM_VANTOR_PELK_TIRSA_API_FUNC_INSTANCE_H
#define COM_VANTOR_PELK_TIRSA_API_FUNC_INSTANCE_H

#include <string>
#include <vector>

#include "CI_AutoPtr_U.h"
#include "com/vantor/pelk/tirsa/api/InstanceRef.h"

namespace com::vantor::pelk::tirsa::api {
class ClassDef;
class InstanceCollector;
class PropertySet;
class Value;
namespace base {
class InstanceOps;
}
}  // namespace com::vantor::pelk::tirsa::api

namespace com::vantor::pelk::tirsa::api::func {

extern const char* const NAMESPACE_NAME;  // "com.vantor.pelk.tirsa.api.func"

class Instance {
public:
    static const char* const CLASS_NAME;  // "Instance"
    typedef CI_AutoPtr_U<Instance> InstanceRef;

    explicit Instance(base::InstanceOps& instance) : modeledInstance(instance) {}
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;
    virtual ~Instance();

    virtual void populate() = 0;
    // A companion of the same kind for instance.
    virtual InstanceRef clone(base::InstanceOps& instance) const;
    virtual void instCollect(api::InstanceCollector& instances,
                             const api::PropertySet& constraints);
    virtual void relatedInsts(api::InstanceCollector& instances,
                              const std::vector<api::ConstInstanceRef>& origins,
                              const api::ClassDef& assocClass, const std::string& role);

    base::InstanceOps& getInstanceOps() const { return modeledInstance; }

protected:
    // The accompanied instance's privileged write.
    virtual void privilegedSetProperty(const std::string& name, const api::Value& value);

private:
    base::InstanceOps& modeledInstance;
};

}  // namespace com::vantor::pelk::tirsa::api::func

#endif
