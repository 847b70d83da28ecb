// CreateSynchronizationAspect of the replication service: a point-in-time
// copy's aspect for one source volume, the define state that ties the two,
// and a job, all registered where the associator rules and the define-state
// changes find them. Element replica creation calls it for each snapshot.
#include <cstdint>
#include <string>

#include "Instance/Instance.h"
#include "Instance/ReplicationSupport.h"
#include "Session.h"
#include "com/vantor/pelk/bexl/sys/StackTrack.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/DateTime.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/Parameter.h"
#include "com/vantor/pelk/tirsa/api/ParameterSet.h"
#include "com/vantor/pelk/tirsa/api/Property.h"
#include "com/vantor/pelk/tirsa/api/PropertyDef.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/Value.h"

namespace com::vantor::pelk::tirsa::xmlreader {

using com::vantor::pelk::bexl::sys::StackTrack;
using namespace replication;

namespace {

const char METHOD[] = "CreateSynchronizationAspect";
const char TAG[] = "CIM_SettingsDefineState";
const char PARAM_SourceElement[] = "SourceElement";
const char PARAM_Name[] = "Name";
const char PARAM_SettingsState[] = "SettingsState";

std::string micros()
{
    std::string digits = std::to_string(api::DateTime::getCurrentDateTime().getTime());
    if (digits.size() < 4)
        digits.insert(0, 4 - digits.size(), '0');
    return digits;
}

// The registered volume a reference input names; null when the input is
// absent, no reference, or names no volume the session knows.
api::InstanceRef sourceVolume(const Session& session, const api::ParameterSet& parameters)
{
    const api::Parameter* given = parameters.find(PARAM_SourceElement);
    if (given == nullptr || !given->getValue().isAssigned() ||
        given->getValue().getType().getType() != api::Type::TYPE_REFERENCE)
        return api::InstanceRef();
    const api::InstanceRef ref = given->getValue().getReference();
    if (!ref)
        return api::InstanceRef();
    const api::InstanceRef volume = session.findInstance(ref->instanceName(), api::PropertySet::EMPTY);
    const api::ClassDef* volumes = session.findClass("CIM_StorageVolume", true);
    if (!volume || volumes == nullptr || !volume->getClass().isA(*volumes))
        return api::InstanceRef();
    return volume;
}

}  // namespace

api::Value Instance::invokeMethodCreateSynchronizationAspect(CallStores& change,
                                                             api::ParameterSet& parameters)
{
    StackTrack track("invokeMethodCreateSynchronizationAspect()", CLASS_NAME, NAMESPACE_NAME,
                     __LINE__);
    Session& session = simulatedSession(getSession());
    // Inputs first: a call that cannot name its source or its aspect makes
    // nothing.
    api::InstanceRef source;
    try {
        source = sourceVolume(session, parameters);
    } catch (const api::Exception& e) {
        logCaught("invokeMethodCreateSynchronizationAspect", e);
    }
    const api::Parameter* givenName = parameters.find(PARAM_Name);
    const bool nameIsText = givenName == nullptr || !givenName->getValue().isAssigned() ||
                            givenName->getValue().getType().getType() == api::Type::TYPE_STRING;
    if (!source || !nameIsText) {
        debug(__LINE__, "CreateSynchronizationAspect without a known source volume or a text Name");
        return sint32Value(5);
    }
    const std::string name = givenName != nullptr && givenName->getValue().isAssigned()
                                 ? givenName->getValue().getString()
                                 : std::string();
    const bool named = !name.empty();

    std::string systemName;
    bool completed = true;
    try {
        systemName = textOrEmpty(source, "SystemName");
        const std::string sep = Session::sharedText(Session::PLUS);
        const std::string systemPrefix = split(systemName, sep, 0);
        const bool farlight = systemName.find("Farlight") != std::string::npos;
        const api::ClassDef& aspectClass = requireClass(
            session, farlight ? "Farl_SynchronizationAspectForSource"
                              : "Corv_SynchronizationAspectForSource");
        const api::ClassDef& stateClass = requireClass(
            session, farlight ? "Farl_SettingsDefineState_SV_SAFS" : "Corv_SettingsDefineState_SV_SAFS");

        const std::string deviceId = textOrEmpty(source, "DeviceID");
        std::string aspectId;
        if (named) {
            aspectId = systemName + sep + deviceId + sep + name + sep + micros();
        } else {
            // Without a Name, or with an empty one, the generated form.
            const std::string timeText = api::DateTime::getCurrentDateTime().toString(0);
            aspectId = systemName + sep + timeText + sep + "1" + sep + "1" + sep + "N" + sep +
                       deviceId + "+C+" + systemPrefix + sep + "0" + sep + "0" + sep + "0" + sep +
                       "0";
        }

        api::PropertySet aspectKeys(1);
        aspectKeys.add(api::Property(aspectClass.getProperty("InstanceID", false), stringValue(aspectId)));
        const api::InstanceRef aspect =
            NewInstance(api::SessionRef(&session), aspectClass, aspectKeys, aspectKeys);

        const api::PropertyDef& managed = stateClass.getProperty("ManagedElement", false);
        const api::Type::TypeE refType = managed.getType().getType();
        api::PropertySet stateKeys(2);
        stateKeys.add(api::Property(managed, api::Value(source, refType)));
        stateKeys.add(api::Property(stateClass.getProperty("SettingData", false),
                                    api::Value(aspect, refType)));
        const api::InstanceRef state =
            NewInstance(api::SessionRef(&session), stateClass, stateKeys, stateKeys);

        session.AddInstanceRefToInstIDMap(change, state->instanceName(), state);
        session.AddInstanceRefToInstIDMap(change, aspect->instanceName(), aspect);
        session.InsertTostrVecRefMap(change, aspectId + "-safs", source);

        debug(__LINE__, std::string("start ") + TAG + " job ");
        const api::InstanceRef job = createJob(change, TAG);
        session.AddInstanceRefToJobVolRefMap(change, job->instanceName(), state->instanceName());

        addOutput(session, parameters, SERVICE_CLASS, METHOD, PARAM_SettingsState,
                  api::Value(state, api::Type::TYPE_REFERENCE));
        addOutput(session, parameters, SERVICE_CLASS, METHOD, "Job",
                  api::Value(job, api::Type::TYPE_REFERENCE));
    } catch (const api::Exception& e) {
        logCaught("invokeMethodCreateSynchronizationAspect", e);
        completed = false;
    }
    // The source's system, not the service's.
    if (failsOnDemand(session, replication::failOnDemandKey(systemName, METHOD)))
        return sint32Value(4);
    return sint32Value(completed ? 0 : 4);
}

}  // namespace com::vantor::pelk::tirsa::xmlreader
