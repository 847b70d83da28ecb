// Elements made of other elements: a composite volume is requested as a
// volume-creation job whose first positions are the given members (the
// job's completion keeps those and makes only the rest), a composite's
// members are listed, and a pool's constituent volumes are found through
// its dependencies, per disk drive outside Corvanta arrays.
#include <cstdint>
#include <string>

#include "Instance/Instance.h"
#include "Instance/InstanceLog.h"
#include "Instance/MaskingSupport.h"
#include "Session.h"
#include "com/vantor/pelk/bexl/sys/StackTrack.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/Iterator.h"
#include "com/vantor/pelk/tirsa/api/MethodDef.h"
#include "com/vantor/pelk/tirsa/api/Parameter.h"
#include "com/vantor/pelk/tirsa/api/ParameterDef.h"
#include "com/vantor/pelk/tirsa/api/ParameterSet.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/Session.h"
#include "com/vantor/pelk/tirsa/api/Value.h"

namespace com::vantor::pelk::tirsa::xmlreader {

using com::vantor::pelk::bexl::sys::StackTrack;
using masking::requireClass;

namespace {

const char COMPOSITE_METHOD[] = "CreateOrModifyCompositeElement";
const char MEMBERS_METHOD[] = "GetCompositeElements";

// The dependencies of the element whose far end is of the class, in the
// order the session yields them.
api::Value::InstanceVector dependents(const Session& session, const api::InstanceRef& element,
                                      const api::ClassDef& dependency,
                                      const api::ClassDef& resultClass)
{
    api::Value::InstanceVector out;
    CI_AutoPtr_U<api::InstanceIterator> it = session.getAssociators(
        element, dependency, resultClass, std::string(), std::string(), api::PropertySet::EMPTY);
    while (it.get() != nullptr && it->hasNext())
        out.push_back(it->next());
    return out;
}

}  // namespace

api::Value Instance::invokeMethodCreateOrModifyCompositeElement(CallStores& change,
                                                                api::ParameterSet& parameters)
{
    StackTrack track("invokeMethodCreateOrModifyCompositeElement()", CLASS_NAME, NAMESPACE_NAME,
                     __LINE__);
    Session& session = simulatedSession(getSession());
    const api::ClassDef& outputs = requireClass(session, "VANTOR_ElementCompositionService");
    bool completed = true;
    try {
        // Without a size the composite is asked for with none.
        uint64_t size = 0;
        if (const api::Parameter* given = parameters.find(PARAM_NAME_Size))
            size = given->getValue().getUint64();
        api::InstanceRef job = createJob(change, Session::createVolume);
        const std::string jobPath = job->instanceName();
        change.set(job, "Name", masking::stringValue("Name"));
        const api::Value::InstanceVector pools = masking::membersOf(parameters, "VantorInPools");
        if (!pools.empty()) {
            const std::string poolPath = pools.front()->instanceName();
            change.set(job, "Name", masking::stringValue(poolPath));
            session.AddInstanceRefToInstIDMap(change, poolPath, pools.front());
        }
        const api::Value::InstanceVector members = masking::membersOf(parameters, "InElements");
        for (std::size_t n = 1; n <= members.size(); ++n)
            session.AddInstanceRefToJobVolRefMap(change, jobPath + "dev=" + std::to_string(n),
                                                 members[n - 1]->instanceName());
        std::string devices = "1";
        if (const api::Parameter* given = parameters.find("VantorNumberOfDevices"))
            devices = std::to_string(given->getValue().getUint32());
        change.set(job, "JobStatus", masking::stringValue(devices));
        change.set(job, "OtherRecoveryAction", masking::stringValue(std::to_string(size)));
        change.set(job, "ElementName", masking::stringValue("meta-" + std::to_string(size)));
        job->assurePopulated();
        masking::persist(change, session, job);
        parameters.add(api::Parameter(
            outputs.getMethod(COMPOSITE_METHOD, false).getParameter(PARAM_NAME_Job),
            api::Value(job, api::Type::TYPE_REFERENCE)));
    } catch (const api::Exception& e) {
        methodlog::exception(__FILE__, __LINE__,
                             "invokeMethodCreateOrModifyCompositeElement: ", e);
        completed = false;
    }
    masking::failOnDemand(session, failOnDemandKey(COMPOSITE_METHOD), COMPOSITE_METHOD);
    return masking::sint32Value(completed ? 4096 : 4);
}

api::Value Instance::invokeMethodGetCompositeElements(CallStores& /*change*/, api::ParameterSet& parameters)
{
    StackTrack track("invokeMethodGetCompositeElements()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    Session& session = simulatedSession(getSession());
    api::InstanceRef element;
    if (const api::Parameter* given = parameters.find("TheElement"))
        element = given->getValue().getReference();
    api::Value out(api::Type::TYPE_REFERENCE_ARRAY);
    out.getArray().push_back(api::Value(element, api::Type::TYPE_REFERENCE));
    out.getArray().push_back(api::Value(element, api::Type::TYPE_REFERENCE));
    parameters.add(api::Parameter(requireClass(session, "Corv_ElementCompositionService")
                                      .getMethod(MEMBERS_METHOD, false)
                                      .getParameter(PARAM_NAME_OutElements),
                                  out));
    masking::failOnDemand(session, failOnDemandKey(MEMBERS_METHOD), MEMBERS_METHOD);
    return masking::sint32Value(0);
}

api::Value Instance::invokeMethodVantorGetStoragePoolConstituentElements(
    CallStores& /*change*/, api::ParameterSet& parameters)
{
    StackTrack track("invokeMethodVantorGetStoragePoolConstituentElements()", CLASS_NAME,
                     NAMESPACE_NAME, __LINE__);
    Session& session = simulatedSession(getSession());
    const api::Parameter* poolParameter = parameters.find(PARAM_NAME_Pool);
    if (poolParameter == nullptr)
        return masking::sint32Value(0);
    const api::InstanceRef pool = masking::referenceOf(*poolParameter);
    unsigned short elementType = 2;
    if (const api::Parameter* given = parameters.find(PARAM_NAME_ElementType)) {
        elementType = given->getValue().getUint16();
    } else if (methodlog::debugging()) {
        methodlog::debug(__FILE__, __LINE__, "ElementType is null.. setting it to 2..");
    }
    if (elementType != 2)
        return masking::sint32Value(6448);

    const api::ClassDef& dependency = requireClass(session, ASSOC_NAME_VANTOR_ConcreteDependency);
    const api::ClassDef& volume = requireClass(session, CLASS_NAME_VANTOR_StorageVolume);
    const api::ClassDef* corvanta = session.findClass(CLASS_NAME_Corv_StorageConfigurationService, true);
    api::Value found(api::Type::TYPE_REFERENCE_ARRAY);
    found.getArray();
    if (corvanta != nullptr && getClass().isA(*corvanta)) {
        // A Corvanta pool's volumes are allocated from it.
        const api::ClassDef& allocated =
            requireClass(session, ASSOC_NAME_VANTOR_AllocatedFromStoragePool);
        for (const api::InstanceRef& v : dependents(session, pool, allocated, volume))
            found.getArray().push_back(api::Value(v, api::Type::TYPE_REFERENCE));
    } else {
        const api::ClassDef& drive = requireClass(session, CLASS_NAME_CIM_DiskDrive);
        for (const api::InstanceRef& d : dependents(session, pool, dependency, drive))
            for (const api::InstanceRef& v : dependents(session, d, dependency, volume))
                found.getArray().push_back(api::Value(v, api::Type::TYPE_REFERENCE));
    }
    if (found.getArray().empty())
        return masking::sint32Value(0);
    parameters.add(api::Parameter(requireClass(session, CLASS_NAME_VANTOR_StorageConfigurationService)
                                      .getMethod(METH_NAME_VantorGetStoragePoolConstituentElements,
                                                 false)
                                      .getParameter(PARAM_NAME_OutElements),
                                  found));
    return masking::sint32Value(0);
}

}  // namespace com::vantor::pelk::tirsa::xmlreader
