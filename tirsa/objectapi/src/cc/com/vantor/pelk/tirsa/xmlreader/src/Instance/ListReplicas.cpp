// CreateListReplica of the replication service: sources and existing
// targets paired in order, each pair listed, tied to the connectivity
// collection when one is given and, for mirrors and snapshots, recorded;
// then one job stands for the whole list. The work runs under the
// replication lock; the forced failure comes after it, so that a failed
// call leaves its work in place.
#include <cstdint>
#include <string>

#include "Instance/Instance.h"
#include "Instance/InstanceLog.h"
#include "Instance/ReplicaInputs.h"
#include "Instance/ReplicationSupport.h"
#include "Session.h"
#include "com/vantor/pelk/bexl/mt/MutexHolder.h"
#include "com/vantor/pelk/bexl/mt/SysMutex.h"
#include "com/vantor/pelk/bexl/sys/StackTrack.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/MethodDef.h"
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

const char METHOD[] = "CreateListReplica";

struct Inputs {
    uint16_t syncType = 0;
    api::Value::InstanceVector sources;
    api::Value::InstanceVector targets;
    api::InstanceRef collection;
};

// False for a call this method cannot serve: no type, no sources, fewer
// targets than sources, or an input of the wrong type or kind.
bool readInputs(const Session& session, const api::ParameterSet& parameters, Inputs& in)
{
    using replicainputs::references;
    return replicainputs::uint16(parameters, "SyncType", in.syncType) == Given::Valid &&
           references(session, parameters, "SourceElements", replicainputs::VOLUME_CLASS,
                      in.sources) == Given::Valid &&
           references(session, parameters, "TargetElements", replicainputs::VOLUME_CLASS,
                      in.targets) == Given::Valid &&
           in.targets.size() >= in.sources.size() &&
           replicainputs::reference(session, parameters, "ConnectivityCollection",
                                    replicainputs::COLLECTION_CLASS,
                                    in.collection) != Given::Invalid;
}

}  // namespace

api::Value Instance::invokeMethodCreateListReplica(CallStores& change, api::ParameterSet& parameters)
{
    StackTrack track("invokeMethodCreateListReplica()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    Session& session = simulatedSession(getSession());
    const api::FoundProperty system = findProperty(PARAM_NAME_SystemName);
    const std::string systemName =
        system == nullptr || system->getValue().isNull() ? "" : system->getValue().toString();
    Inputs in;
    if (!readInputs(session, parameters, in)) {
        debug(__LINE__, std::string(METHOD) + ": inputs missing or of the wrong kind");
        return sint32Value(5);
    }
    for (const api::InstanceRef& source : in.sources)
        if (source)
            refuseWhileBeingDeleted(session, source);

    bool trapped = false;
    try {
        Hold hold(mutex20->acquire());
        // The Job output's definition, before any work: a schema without it
        // leaves nothing made.
        requireClass(session, SERVICE_CLASS).getMethod(METHOD, false).getParameter("Job");
        const std::string plus = Session::sharedText(Session::PLUS);
        // Every pair is checked before the first is linked, so that an
        // unknown source leaves no earlier pair half made.
        api::Value::InstanceVector stored(in.sources.size());
        for (std::size_t i = 0; i < in.sources.size(); ++i) {
            const std::string sourceName = in.sources[i]->instanceName();
            if (sourceName.empty())
                continue;
            stored[i] = registeredInstance(session, sourceName);
            if (!stored[i]) {
                methodlog::error(__FILE__, __LINE__,
                                 "srcVolRef does not exist was volume created ? " + sourceName);
                return sint32Value(5);
            }
        }
        // The pool of the last registered source names the replicas' pool.
        std::string poolKey;
        for (std::size_t i = 0; i < in.sources.size(); ++i) {
            const api::InstanceRef& source = in.sources[i];
            const api::InstanceRef& target = in.targets[i];
            session.InsertTostrVecRefMap(change,
                text(source, "DeviceID") + plus + text(source, "SystemName") + "-vostrel",
                target);
            const std::string sourceName = source->instanceName();
            if (sourceName.empty())
                continue;
            if (in.collection) {
                debug(__LINE__, std::string(METHOD) + " collection " + in.collection->instanceName());
                const std::string members = text(in.collection, "InstanceID") + "+cg";
                session.InsertTostrVecRefMap(change, members, source);
                session.InsertTostrVecRefMap(change, members, target);
                session.InsertTostrVecRefMap(change, sourceName + "+RG", in.collection);
            }
            poolKey = text(stored[i], "Caption");
            if (replicainputs::makesRecord(in.syncType)) {
                const api::InstanceRef record = makeElementSynchronization(change, session, source, target);
                registerSynchronization(change, session, record, source, target);
                debug(__LINE__, std::string(METHOD) + " made " + record->instanceName());
            }
        }

        JobTexts texts;
        texts.errorDescription = std::to_string(in.syncType);
        if (!poolKey.empty()) {
            if (const api::InstanceRef pool = session.GetInstanceRefFromInstIDMap(poolKey))
                texts.name = pool->instanceName();
        }
        debug(__LINE__, "replica pool " + poolKey);
        handOverToJob(change, *this, session, TAG_CreateGroupReplica, texts, {}, parameters, SERVICE_CLASS,
                      METHOD);
    } catch (const api::Exception& e) {
        logCaught(METHOD, e);
        trapped = true;
    }

    if (failsOnDemand(session, replication::failOnDemandKey(systemName, METHOD)))
        failNotSupported(METHOD);
    return sint32Value(trapped ? 4 : 4096);
}

}  // namespace com::vantor::pelk::tirsa::xmlreader
