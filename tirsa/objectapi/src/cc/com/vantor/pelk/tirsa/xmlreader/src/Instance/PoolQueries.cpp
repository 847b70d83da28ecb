// What a pool tells a client before it asks for volumes: the fixed size
// limits of every simulated pool and the extents associated with it. Both
// answer at once and change nothing but a pending forced failure.
#include <cstdint>
#include <string>

#include "Instance/Instance.h"
#include "Instance/InstanceLog.h"
#include "Instance/MaskingSupport.h"
#include "Session.h"
#include "com/vantor/pelk/bexl/sys/StackTrack.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/Iterator.h"
#include "com/vantor/pelk/tirsa/api/MethodDef.h"
#include "com/vantor/pelk/tirsa/api/Parameter.h"
#include "com/vantor/pelk/tirsa/api/ParameterDef.h"
#include "com/vantor/pelk/tirsa/api/ParameterSet.h"
#include "com/vantor/pelk/tirsa/api/Property.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/Session.h"
#include "com/vantor/pelk/tirsa/api/Value.h"

namespace com::vantor::pelk::tirsa::xmlreader {

using com::vantor::pelk::bexl::sys::StackTrack;
using masking::requireClass;

namespace {

const uint64_t MINIMUM_VOLUME_SIZE = 0x1E0000;  // 1920 KiB
const uint64_t MAXIMUM_VOLUME_SIZE = 0x1000000E0000;  // 16 TiB and 896 KiB
const uint64_t VOLUME_SIZE_DIVISOR = 0x1E0000;

void addOutput(const api::MethodDef& method, api::ParameterSet& parameters, const char* name,
               const api::Value& value)
{
    parameters.add(api::Parameter(method.getParameter(name), value));
}

}  // namespace

api::Value Instance::invokeMethodGetSupportedSizeRange(CallStores& /*change*/, api::ParameterSet& parameters)
{
    StackTrack track("invokeMethodGetSupportedSizeRange()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    Session& session = simulatedSession(getSession());
    const api::MethodDef& method =
        requireClass(session, CLASS_NAME_CIM_StoragePool)
            .getMethod(METH_NAME_GetSupportedSizeRange, false);
    addOutput(method, parameters, PARAM_NAME_MinimumVolumeSize,
              api::Value(static_cast<api::Value::uint64>(MINIMUM_VOLUME_SIZE),
                         api::Type::TYPE_UINT64));
    addOutput(method, parameters, PARAM_NAME_MaximumVolumeSize,
              api::Value(static_cast<api::Value::uint64>(MAXIMUM_VOLUME_SIZE),
                         api::Type::TYPE_UINT64));
    addOutput(method, parameters, PARAM_NAME_VolumeSizeDivisor,
              api::Value(static_cast<api::Value::uint64>(VOLUME_SIZE_DIVISOR),
                         api::Type::TYPE_UINT64));
    // Counts are stored per system; a pool that names none cannot have one.
    const api::FoundProperty system = findProperty(PARAM_NAME_SystemName);
    if (system != nullptr && !system->getValue().isNull() &&
        session.takeFailOnDemandOperation(system->getValue().getString() + "+" +
                                          METH_NAME_GetSupportedSizeRange) != 0)
        return masking::sint32Value(4);
    return masking::sint32Value(0);
}

api::Value Instance::invokeMethodGetAvailableExtents(CallStores& /*change*/, api::ParameterSet& parameters)
{
    StackTrack track("invokeMethodGetAvailableExtents()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    Session& session = simulatedSession(getSession());
    const api::Parameter* goal = parameters.find(PARAM_NAME_Goal);
    if (goal == nullptr) {
        if (methodlog::debugging())
            methodlog::debug(__FILE__, __LINE__, "Goal is null");
    } else {
        (void)goal->getValue().getReference();
    }
    const std::string path = instanceName();
    const api::InstanceRef pool = session.findInstance(path, api::PropertySet::EMPTY);
    if (!pool)
        throw api::Exception(6, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_NOT_FOUND, 0, 0,
                             "pool " + path + " not found\n");
    const api::ClassDef& extent = requireClass(session, CLASS_NAME_CIM_StorageExtent);
    const char* const associations[] = {ASSOC_NAME_CIM_AssociatedRemainingExtent,
                                        ASSOC_NAME_CIM_AssociatedComponentExtent,
                                        ASSOC_NAME_CIM_ConcreteComponent};
    api::Value found(api::Type::TYPE_REFERENCE_ARRAY);
    found.getArray();
    std::size_t count = 0;
    for (const char* association : associations) {
        const api::ClassDef& type = requireClass(session, association);
        CI_AutoPtr_U<api::InstanceIterator> it = session.getAssociators(pool, type, extent, std::string(),
                                                             std::string(), api::PropertySet::EMPTY);
        while (it.get() != nullptr && it->hasNext()) {
            found.getArray().push_back(api::Value(it->next(), api::Type::TYPE_REFERENCE));
            ++count;
        }
    }
    if (count == 0)
        return masking::sint32Value(0);
    addOutput(requireClass(session, CLASS_NAME_CIM_StoragePool)
                  .getMethod(METH_NAME_GetAvailableExtents, false),
              parameters, PARAM_NAME_AvailableExtents, found);
    const std::string key =
        pool->getProperty(PARAM_NAME_SystemName).getValue().getString() + "+" +
        METH_NAME_GetAvailableExtents;
    masking::failOnDemand(session, key, METH_NAME_GetAvailableExtents);
    return masking::sint32Value(0);
}

}  // namespace com::vantor::pelk::tirsa::xmlreader
