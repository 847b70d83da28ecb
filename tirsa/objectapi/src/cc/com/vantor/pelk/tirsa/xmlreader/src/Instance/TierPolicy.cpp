// Tier policy rules tied to masking groups, the Rewindor flag of volumes
// and the refresh of a system. A tie lives in the group's "-policy" list
// and in the job map under the group's path, where the association lookups
// find it; the flag is a property of the volumes the session holds.
#include <cstdint>
#include <string>

#include "Instance/Instance.h"
#include "Instance/InstanceLog.h"
#include "Instance/MaskingSupport.h"
#include "Session.h"
#include "com/vantor/pelk/bexl/sys/StackTrack.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/MethodDef.h"
#include "com/vantor/pelk/tirsa/api/Parameter.h"
#include "com/vantor/pelk/tirsa/api/ParameterDef.h"
#include "com/vantor/pelk/tirsa/api/ParameterSet.h"
#include "com/vantor/pelk/tirsa/api/Value.h"

namespace com::vantor::pelk::tirsa::xmlreader {

using com::vantor::pelk::bexl::sys::StackTrack;
using masking::requireClass;

namespace {

const char TIER_METHOD[] = "ModifyStorageTierPolicyRule";
const char REWINDOR_METHOD[] = "VantorSetUnsetRewindor";
const char REFRESH_METHOD[] = "VantorRefreshSystem";
const char REWINDOR_FLAG[] = "VantorRewindorEnabled";

unsigned short operationOf(const api::ParameterSet& parameters)
{
    const api::Parameter* given = parameters.find("Operation");
    return given == nullptr ? 0 : given->getValue().getUint16();
}

}  // namespace

api::Value Instance::invokeMethodModifyStorageTierPolicyRule(CallStores& change,
                                                             api::ParameterSet& parameters)
{
    StackTrack track("invokeMethodModifyStorageTierPolicyRule()", CLASS_NAME, NAMESPACE_NAME,
                     __LINE__);
    Session& session = simulatedSession(getSession());
    bool completed = true;
    try {
        const api::Value::InstanceVector elements = masking::membersOf(parameters, "InElements");
        const unsigned short operation = operationOf(parameters);
        const api::Parameter* rule = parameters.find("PolicyRule");
        if (rule != nullptr && !elements.empty()) {
            const api::InstanceRef element = elements.front();
            const api::InstanceRef policy = masking::referenceOf(*rule);
            // Another element tied as the rule would answer the group's
            // tier policy queries.
            masking::requireKind(session, policy, "CIM_TierPolicyRule", "PolicyRule");
            const std::string list = masking::idOf(element) + "-policy";
            const std::string elementPath = element->instanceName();
            if (operation == 6) {
                session.AddInstanceRefToJobVolRefMap(change, elementPath, "");
                session.RemoveItemstrVecRefMap(change, list, "PolicyRuleName",
                                               masking::text(policy, "PolicyRuleName"));
            } else {
                session.InsertTostrVecRefMap(change, list, policy);
                const std::string policyPath = policy->instanceName();
                session.AddInstanceRefToInstIDMap(change, policyPath, policy);
                session.AddInstanceRefToJobVolRefMap(change, elementPath, policyPath);
                if (methodlog::debugging())
                    methodlog::debug(__FILE__, __LINE__,
                                     "associate group to policy " + elementPath);
                masking::persist(change, session, policy);
            }
        }
    } catch (const api::Exception& e) {
        methodlog::exception(__FILE__, __LINE__, "invokeMethodModifyStorageTierPolicyRule: ", e);
        completed = false;
    }
    masking::failOnDemand(session, failOnDemandKey(TIER_METHOD), TIER_METHOD);
    return masking::sint32Value(completed ? 0 : 4);
}

api::Value Instance::invokeMethodVantorSetUnsetRewindor(CallStores& change, api::ParameterSet& parameters)
{
    StackTrack track("invokeMethodVantorSetUnsetRewindor()", CLASS_NAME, NAMESPACE_NAME,
                     __LINE__);
    const std::string key = failOnDemandKey(REWINDOR_METHOD);
    const unsigned short operation = operationOf(parameters);
    Session& session = simulatedSession(getSession());
    const api::ClassDef& outputs = requireClass(session, CLASS_NAME_VANTOR_StorageConfigurationService);
    const unsigned short pending = session.getFailOnDemandOperation(key);
    const unsigned short left = pending == 0 ? 0 : static_cast<unsigned short>(pending - 1);
    for (const api::InstanceRef& element : masking::membersOf(parameters, "TheElements")) {
        const std::string deviceId = masking::text(element, "DeviceID");
        if (methodlog::debugging())
            methodlog::debug(__FILE__, __LINE__, std::string(REWINDOR_METHOD) + " " + deviceId);
        if (operation == 1) {
            change.set(element, REWINDOR_FLAG, api::Value(true, api::Type::TYPE_BOOLEAN));
        } else if (operation == 2) {
            change.set(element, REWINDOR_FLAG, api::Value(false, api::Type::TYPE_BOOLEAN));
            if (pending != 0) {
                session.setFailOnDemandOperation(key, left);
                masking::failedOnDemand("VantorRewindorEnabled UNSET ");
            }
        }
    }
    api::InstanceRef job = createJob(change, REFRESH_METHOD);
    parameters.add(api::Parameter(
        outputs.getMethod(REWINDOR_METHOD, false).getParameter(PARAM_NAME_Job),
        api::Value(job, api::Type::TYPE_REFERENCE)));
    if (pending != 0) {
        change.set(job, "ErrorDescription", masking::stringValue("failOnDemand"));
        job->assurePopulated();
        masking::persist(change, session, job);
        session.setFailOnDemandOperation(key, left);
        masking::failedOnDemand(REWINDOR_METHOD);
    }
    return masking::sint32Value(0);
}

api::Value Instance::invokeMethodVantorRefreshSystem(CallStores& change, api::ParameterSet& parameters)
{
    StackTrack track("invokeMethodVantorRefreshSystem()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    Session& session = simulatedSession(getSession());
    const api::ClassDef& outputs = requireClass(session, CLASS_NAME_VANTOR_SystemRegistrationService);
    bool completed = true;
    try {
        api::InstanceRef job = createJob(change, REFRESH_METHOD);
        parameters.add(api::Parameter(
            outputs.getMethod(REFRESH_METHOD, false).getParameter(PARAM_NAME_Job),
            api::Value(job, api::Type::TYPE_REFERENCE)));
    } catch (const api::Exception& e) {
        methodlog::exception(__FILE__, __LINE__, "invokeMethodVantorRefreshSystem: ", e);
        completed = false;
    }
    return masking::sint32Value(completed ? 4096 : 4);
}

}  // namespace com::vantor::pelk::tirsa::xmlreader
