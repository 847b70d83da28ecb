// The conventions every replication handler follows, in one place: the
// element synchronization record and its registration, the job hand-over,
// the forced-failure forms and the log line of a trapped failure.
#include "Instance/ReplicationSupport.h"

#include "Instance/Instance.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/MethodDef.h"
#include "com/vantor/pelk/tirsa/api/Parameter.h"
#include "com/vantor/pelk/tirsa/api/ParameterDef.h"
#include "com/vantor/pelk/tirsa/api/Property.h"
#include "com/vantor/pelk/tirsa/api/PropertyDef.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"

namespace com::vantor::pelk::tirsa::xmlreader::replication {

const char CLASS_QX_StorageSynchronized[] = "QX_StorageSynchronized_SV_SV";
const char CLASS_CIM_StorageSynchronized[] = "CIM_StorageSynchronized";
const char SERVICE_CLASS[] = "VANTOR_ReplicationService";
const char TAG_CreateReplica[] = "CreateReplica";
const char TAG_CreateGroupReplica[] = "CreateGroupReplica";

bool isCorvantaSystem(const std::string& systemName)
{
    return systemName.find("CORVANTA") != std::string::npos;
}

const char* elementSynchronizationClass(const api::InstanceRef& source)
{
    return isCorvantaSystem(textOrEmpty(source, "SystemName")) ? CLASS_QX_StorageSynchronized
                                                          : CLASS_CIM_StorageSynchronized;
}

Settings elementReplicaSettings(bool corvanta)
{
    Settings settings = {
        {"ReplicaType", u16(2)},
        {"SyncState", u16(6)},
        {"CopyType", u16(3)},
        {"PercentSynced", u16(100)},
        {"VantorCopyStateDesc", stringValue("ACTIVE")},
        {"SyncType", u16(6)},
    };
    if (corvanta) {
        settings.push_back({"CopyState", u16(3)});
        settings.push_back({"VantorCopyState", u32(3)});
        settings.push_back({"SyncType", u16(6)});
    }
    return settings;
}

api::InstanceRef makeSynchronization(Change& change, const Session& session, const std::string& className,
                                     const api::InstanceRef& source,
                                     const api::InstanceRef& target, const Settings& settings)
{
    if (!source || !target)
        refuse("a synchronization needs both its volumes");
    const api::ClassDef& type = requireClass(session, className);
    const api::PropertyDef* synced = type.findProperty("SyncedElement", false);
    const api::PropertyDef* system = type.findProperty("SystemElement", false);
    if (synced == nullptr || system == nullptr)
        throw api::Exception(0, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_NOT_FOUND, 0, 0,
                             "references of " + className + " not found");
    api::PropertySet keys(2);
    keys.add(api::Property(*system, api::Value(source, system->getType().getType())));
    keys.add(api::Property(*synced, api::Value(target, synced->getType().getType())));
    const api::InstanceRef record =
        type.newInstance(api::SessionRef(const_cast<Session*>(&session)), keys,
                         api::PropertySet::EMPTY);
    for (const Setting& setting : settings)
        change.set(record, setting.name, setting.value);
    record->assurePopulated();
    return record;
}

api::InstanceRef makeElementSynchronization(Change& change, const Session& session, const api::InstanceRef& source,
                                            const api::InstanceRef& target)
{
    if (!source || !target)
        return makeSynchronization(change, session, CLASS_QX_StorageSynchronized, source, target, {});
    const bool corvanta = isCorvantaSystem(textOrEmpty(source, "SystemName"));
    return makeSynchronization(change, session, elementSynchronizationClass(source), source, target,
                               elementReplicaSettings(corvanta));
}

std::string pairKey(const api::InstanceRef& source, const api::InstanceRef& target)
{
    return textOrEmpty(target, "DeviceID") + textOrEmpty(target, "SystemName") + textOrEmpty(source, "DeviceID") +
           textOrEmpty(source, "SystemName");
}

api::InstanceRef registeredInstance(const Session& session, const std::string& name)
{
    if (name.empty())
        return api::InstanceRef();
    return session.GetInstanceRefFromInstIDMap(session.registeredIdOf(name));
}

void registerSynchronization(Change& change, Session& session, const api::InstanceRef& record,
                             const api::InstanceRef& source, const api::InstanceRef& target)
{
    session.appendSynchronization(change, record);
    session.AddInstanceRefToInstIDMap(change, pairKey(source, target), record);
    session.AddInstanceRefToInstIDMap(change, record->instanceName(), record);
    debug(__LINE__, "synchronization " + record->instanceName());
}

api::InstanceRef handOverToJob(CallStores& change, Instance& service, Session& session,
                               const std::string& tag,
                               const JobTexts& texts, const JobEntries& entries,
                               api::ParameterSet& parameters, const std::string& serviceClass,
                               const std::string& method)
{
    const api::InstanceRef job = service.createJob(change, tag);
    if (texts.name)
        change.set(job, "Name", stringValue(*texts.name));
    if (texts.errorDescription)
        change.set(job, "ErrorDescription", stringValue(*texts.errorDescription));
    if (texts.elementName)
        change.set(job, "ElementName", stringValue(*texts.elementName));
    job->assurePopulated();
    const std::string jobName = job->instanceName();
    for (const auto& entry : entries)
        session.AddInstanceRefToJobVolRefMap(change, jobName + entry.first, entry.second);
    addOutput(session, parameters, serviceClass, method, "Job",
              api::Value(job, api::Type::TYPE_REFERENCE));
    return job;
}

std::string failOnDemandKey(const std::string& systemName, const std::string& method)
{
    return systemName + "+" + method;
}

void failNotSupported(const std::string& method)
{
    throw api::Exception(0, api::ERROR_CLASS_UNSUPPORTED_OPERATION, api::ERROR_FAMILY_NOT_SUPPORTED,
                         0, 0, method + "(fail on demand)");
}

}  // namespace com::vantor::pelk::tirsa::xmlreader::replication
