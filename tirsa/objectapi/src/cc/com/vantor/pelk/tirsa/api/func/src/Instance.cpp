#include "com/vantor/pelk/tirsa/api/func/Instance.h"

#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/base/InstanceOps.h"

namespace com::vantor::pelk::tirsa::api::func {

const char* const NAMESPACE_NAME = "com.vantor.pelk.tirsa.api.func";
const char* const Instance::CLASS_NAME = "Instance";

namespace {

[[noreturn]] void notImplemented(const char* method)
{
    throw Exception(0, ERROR_CLASS_SOFTWARE, ERROR_FAMILY_OPERATION_NOT_FOUND, 0, 0,
                    std::string("Method NS_PELK_TIRSA_API_FUNC::Instance::") + method
                        + " is not implemented.");
}

}  // namespace

Instance::~Instance() {}

Instance::InstanceRef Instance::clone(base::InstanceOps&) const
{
    notImplemented("clone");
}

void Instance::instCollect(api::InstanceCollector&, const api::PropertySet&)
{
    notImplemented("instCollect");
}

void Instance::relatedInsts(api::InstanceCollector&, const std::vector<api::ConstInstanceRef>&,
                            const api::ClassDef&, const std::string&)
{
    notImplemented("relatedInsts");
}

void Instance::privilegedSetProperty(const std::string& name, const api::Value& value)
{
    modeledInstance.privilegedSetProperty(name, value);
}

}  // namespace com::vantor::pelk::tirsa::api::func
