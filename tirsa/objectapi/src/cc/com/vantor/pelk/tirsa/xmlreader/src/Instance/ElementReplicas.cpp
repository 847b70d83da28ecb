// CreateElementReplica of the replication service: one replica of one
// source volume. Given a target, the pair is linked at once: the record
// (mirrors and snapshots only), a job, a snapshot slot and its aspect.
// Without one only a job is started, whose completion makes the target in
// the chosen pool and the record. The whole work runs under the
// replication lock; the forced failure comes after it, so that a failed
// call leaves its work in place.
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "Instance/Instance.h"
#include "Instance/InstanceLog.h"
#include "Instance/ReplicaInputs.h"
#include "Instance/ReplicationSupport.h"
#include "Session.h"
#include "com/vantor/pelk/bexl/mt/MutexHolder.h"
#include "com/vantor/pelk/bexl/mt/SysMutex.h"
#include "com/vantor/pelk/bexl/sys/StackTrack.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/DateTime.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/MethodDef.h"
#include "com/vantor/pelk/tirsa/api/Parameter.h"
#include "com/vantor/pelk/tirsa/api/ParameterDef.h"
#include "com/vantor/pelk/tirsa/api/ParameterSet.h"
#include "com/vantor/pelk/tirsa/api/Property.h"
#include "com/vantor/pelk/tirsa/api/Value.h"

namespace com::vantor::pelk::tirsa::xmlreader {

namespace {

using com::vantor::pelk::bexl::sys::StackTrack;
using namespace replication;
using replicainputs::Given;
typedef com::vantor::pelk::bexl::mt::MutexHolder<com::vantor::pelk::bexl::mt::MutexOps> Hold;

const char METHOD[] = "CreateElementReplica";
const char ASPECT_METHOD[] = "CreateSynchronizationAspect";
// The job-to-volume value that marks a snapshot slot taken.
const char SLOT_TAKEN[] = "snap";
// The synchronization type a replica job carries when the call names none.
const uint16_t DEFAULT_SYNC_TYPE = 6;

// Microseconds since the epoch, at least nine digits.
std::string creationTimeText()
{
    char digits[32];
    std::snprintf(digits, sizeof digits, "%09lld",
                  static_cast<long long>(api::DateTime::getCurrentDateTime().getTime()));
    return digits;
}

struct Inputs {
    std::optional<uint16_t> syncType;
    std::string elementName;
    api::InstanceRef source;
    api::InstanceRef target;
    api::InstanceRef pool;
    api::InstanceRef collection;
};

// False for a call this method cannot serve: no source, or an input of the
// wrong type or kind.
bool readInputs(const Session& session, const api::ParameterSet& parameters, Inputs& in)
{
    uint16_t syncType = 0;
    switch (replicainputs::uint16(parameters, "SyncType", syncType)) {
    case Given::Invalid: return false;
    case Given::Valid: in.syncType = syncType; break;
    case Given::Absent: break;
    }
    if (replicainputs::text(parameters, "ElementName", in.elementName) == Given::Invalid)
        return false;
    using replicainputs::reference;
    if (reference(session, parameters, "SourceElement", replicainputs::VOLUME_CLASS, in.source) !=
        Given::Valid)
        return false;
    return reference(session, parameters, "TargetElement", replicainputs::VOLUME_CLASS,
                     in.target) != Given::Invalid &&
           reference(session, parameters, "TargetPool", replicainputs::POOL_CLASS, in.pool) !=
               Given::Invalid &&
           reference(session, parameters, "ConnectivityCollection",
                     replicainputs::COLLECTION_CLASS, in.collection) != Given::Invalid;
}

// The instance the map holds under the name of the given one; null for an
// instance without a name or one that is not registered.
api::InstanceRef registeredAs(Session& session, const api::InstanceRef& given)
{
    const std::string name = given->instanceName();
    if (name.empty()) {
        methodlog::error(__FILE__, __LINE__, std::string(METHOD) + ": source has no instance name");
        return api::InstanceRef();
    }
    api::InstanceRef registered = registeredInstance(session, name);
    if (!registered)
        methodlog::error(__FILE__, __LINE__,
                         std::string(METHOD) + ": source " + name + " is not registered");
    return registered;
}

// The instance name of the pool the source volume was made from, when its
// Caption names one that is registered.
std::optional<std::string> poolOf(Session& session, const api::InstanceRef& registeredSource)
{
    const std::string caption = text(registeredSource, "Caption");
    const api::InstanceRef pool = session.GetInstanceRefFromInstIDMap(caption);
    if (!pool)
        return std::nullopt;
    return pool->instanceName();
}

}  // namespace

api::Value Instance::invokeMethodCreateElementReplica(CallStores& change, api::ParameterSet& parameters)
{
    StackTrack track("invokeMethodCreateElementReplica()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    Session& session = simulatedSession(getSession());
    const api::FoundProperty system = findProperty(PARAM_NAME_SystemName);
    const std::string systemName =
        system == nullptr || system->getValue().isNull() ? "" : system->getValue().toString();
    Inputs in;
    if (!readInputs(session, parameters, in)) {
        debug(__LINE__, std::string(METHOD) + ": no usable source or an input of the wrong kind");
        return sint32Value(5);
    }
    refuseWhileBeingDeleted(session, in.source);

    bool trapped = false;
    try {
        Hold hold(mutex20->acquire());
        // The Job output's definition, before any work: a schema without it
        // leaves nothing made.
        requireClass(session, SERVICE_CLASS).getMethod(METHOD, false).getParameter("Job");
        const std::string plus = Session::sharedText(Session::PLUS);
        debug(__LINE__, std::string(METHOD) + " source " + in.source->instanceName());
        // An unknown source is refused before anything is linked to it.
        const api::InstanceRef registered = registeredAs(session, in.source);
        if (!registered)
            return sint32Value(5);
        if (in.collection) {
            session.InsertTostrVecRefMap(change, text(in.collection, "InstanceID") + "+cg", in.source);
            session.InsertTostrVecRefMap(change, in.source->instanceName() + "+RG", in.collection);
        }

        if (!in.target) {
            JobTexts texts;
            // The completion makes the record of this type.
            texts.errorDescription = std::to_string(in.syncType.value_or(DEFAULT_SYNC_TYPE));
            // The replica takes the name asked for; the time names one
            // asked for without a name.
            texts.elementName = in.elementName.empty() ? creationTimeText() : in.elementName;
            if (in.pool) {
                texts.name = in.pool->instanceName();
            } else {
                const std::optional<std::string> pool = poolOf(session, registered);
                texts.name = pool ? *pool : text(registered, "Caption");
            }
            debug(__LINE__, std::string(METHOD) + " replica pool " + *texts.name);
            const api::InstanceRef job =
                handOverToJob(change, *this, session, TAG_CreateReplica, texts,
                              {{"+src", in.source->instanceName()}}, parameters, SERVICE_CLASS,
                              METHOD);
            debug(__LINE__, std::string(METHOD) + " started " + job->instanceName());
            return sint32Value(4096);
        }

        debug(__LINE__, std::string(METHOD) + " target " + in.target->instanceName());
        const std::string sourceDevice = text(in.source, "DeviceID");
        const std::string sourceSystem = text(in.source, "SystemName");
        const std::string replicasKey = sourceDevice + plus + sourceSystem + "-vostrel";
        session.InsertTostrVecRefMap(change, replicasKey, in.target);
        const std::string targetDevice = text(in.target, "DeviceID");
        const std::optional<std::string> pool = poolOf(session, registered);
        const api::MethodDef& aspectMethod = getClass().getMethod(ASPECT_METHOD, false);

        if (in.syncType && replicainputs::makesRecord(*in.syncType)) {
            const api::InstanceRef record =
                makeElementSynchronization(change, session, in.source, in.target);
            registerSynchronization(change, session, record, in.source, in.target);
            session.InsertTostrVecRefMap(change, replicasKey, in.target);
            debug(__LINE__, std::string(METHOD) + " made " + record->instanceName());
        }

        JobTexts texts;
        if (in.syncType)
            texts.errorDescription = std::to_string(*in.syncType);
        texts.name = pool;
        const api::InstanceRef job = handOverToJob(change,
            *this, session, TAG_CreateGroupReplica, texts,
            {{"+src", in.source->instanceName()}, {"dev=1", in.target->instanceName()}},
            parameters, SERVICE_CLASS, METHOD);
        debug(__LINE__, std::string(METHOD) + " started " + job->instanceName());

        // Slots are never given back: each snapshot of the pair takes the
        // next free one.
        std::string slot;
        for (unsigned n = 0;; ++n) {
            slot = sourceSystem + plus + sourceDevice + plus + targetDevice + plus +
                   std::to_string(n);
            if (session.GetInstanceRefFromJobVolRefMap(slot).size() < 2)
                break;
        }
        session.AddInstanceRefToJobVolRefMap(change, slot, SLOT_TAKEN);
        debug(__LINE__, std::string(METHOD) + " snapshot slot " + slot);

        api::ParameterSet aspect;
        aspect.add(api::Parameter(aspectMethod.getParameter("Name"), stringValue(slot)));
        aspect.add(api::Parameter(aspectMethod.getParameter("SourceElement"),
                                  api::Value(registered, api::Type::TYPE_REFERENCE)));
        invokeMethodCreateSynchronizationAspect(change, aspect);
    } catch (const api::Exception& e) {
        logCaught(METHOD, e);
        trapped = true;
    }

    if (failsOnDemand(session, replication::failOnDemandKey(systemName, METHOD)))
        failNotSupported(METHOD);
    return sint32Value(trapped ? 4 : 4096);
}

}  // namespace com::vantor::pelk::tirsa::xmlreader
