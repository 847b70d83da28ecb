// What the replication handlers share: the element synchronization record
// of a family and its registration, the pair key, typed return codes, the
// hand-over of work to a job, the forced-failure forms and the log line of
// a trapped failure.
//
// Lock order of every replication path: Instance::mutex20, then mutex10
// (job creation), then mutex60 (the synchronization list, taken inside the
// session's list operations), then the session's map locks.
#ifndef COM_VANTOR_PELK_TIRSA_XMLREADER_INSTANCE_REPLICATIONSUPPORT_H
#define COM_VANTOR_PELK_TIRSA_XMLREADER_INSTANCE_REPLICATIONSUPPORT_H

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Instance/MaskingSupport.h"
#include "Session.h"
#include "com/vantor/pelk/tirsa/api/DateTime.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/InstanceRef.h"
#include "com/vantor/pelk/tirsa/api/ParameterSet.h"
#include "com/vantor/pelk/tirsa/api/Type.h"
#include "com/vantor/pelk/tirsa/api/Value.h"

namespace com::vantor::pelk::tirsa::xmlreader {

class Instance;

namespace replication {

extern const char CLASS_QX_StorageSynchronized[];   // "QX_StorageSynchronized_SV_SV"
extern const char CLASS_CIM_StorageSynchronized[];  // "CIM_StorageSynchronized"
extern const char SERVICE_CLASS[];                  // "VANTOR_ReplicationService"
extern const char TAG_CreateReplica[];              // "CreateReplica"
extern const char TAG_CreateGroupReplica[];         // "CreateGroupReplica"

// The masking handlers' helpers serve here too: requireClass (NOT_FOUND
// naming the class), addOutput, textOrEmpty, stringValue, sint32Value,
// referenceValue, failsOnDemand, failedOnDemand ("ERROR  Fail on Demand "),
// logCaught, debug, refuse (INVALID_PARAMETER), systemNameOf, referenceAt.
using namespace masking;

// The time in microseconds, at least 8 digits.
inline std::string microsText()
{
    std::string digits = std::to_string(api::DateTime::getCurrentDateTime().getTime());
    if (digits.size() < 8)
        digits.insert(0, 8 - digits.size(), '0');
    return digits;
}

inline api::Value u16(unsigned value)
{
    return api::Value(static_cast<api::Value::uint16>(value), api::Type::TYPE_UINT16);
}
inline api::Value u32(unsigned value)
{
    return api::Value(static_cast<api::Value::uint32>(value), api::Type::TYPE_UINT32);
}
inline api::Value uint32Value(uint32_t value)
{
    return api::Value(static_cast<api::Value::uint32>(value), api::Type::TYPE_UINT32);
}

// ---- the element synchronization record
// Element replica methods tell the families apart by "CORVANTA" in the
// source's SystemName (case-sensitive).
bool isCorvantaSystem(const std::string& systemName);
// QX_StorageSynchronized_SV_SV for a Corvanta source, else
// CIM_StorageSynchronized.
const char* elementSynchronizationClass(const api::InstanceRef& source);

// One property to set, in the order of a list.
struct Setting {
    std::string name;
    api::Value value;
};
typedef std::vector<Setting> Settings;

// The values an element replica method sets: ReplicaType 2, SyncState 6,
// CopyType 3, PercentSynced 100, VantorCopyStateDesc "ACTIVE", SyncType 6,
// and for the Corvanta family CopyState 3, VantorCopyState 3 and SyncType
// 6 once more.
Settings elementReplicaSettings(bool corvanta);

// A new record of the class with the keys SystemElement (source) and
// SyncedElement (target), each typed by the class's own definition, the
// settings stored in their order, then completed.
api::InstanceRef makeSynchronization(Change& change, const Session& session, const std::string& className,
                                     const api::InstanceRef& source,
                                     const api::InstanceRef& target, const Settings& settings);
// The record an element replica method makes for the pair: class and
// values by the source's family.
api::InstanceRef makeElementSynchronization(Change& change, const Session& session, const api::InstanceRef& source,
                                            const api::InstanceRef& target);

// Target DeviceID + target SystemName + source DeviceID + source
// SystemName, nothing between them.
std::string pairKey(const api::InstanceRef& source, const api::InstanceRef& target);

// The instance the session registered under that instance name: instances
// made at run time are registered under their own names, loaded ones in the
// "-+-" mode under their data record's name, which keeps the "+". Null for
// an empty name or one that denotes nothing registered.
api::InstanceRef registeredInstance(const Session& session, const std::string& name);

// Appends the record to the synchronization list (cached with persistence
// on), then enters it under the pair key and under its own name.
void registerSynchronization(Change& change, Session& session, const api::InstanceRef& record,
                             const api::InstanceRef& source, const api::InstanceRef& target);

// ---- jobs
// What a job hands to its completion; an unset text leaves what createJob
// wrote.
struct JobTexts {
    std::optional<std::string> name;
    std::optional<std::string> errorDescription;
    std::optional<std::string> elementName;
};
// Job-to-volume entries: suffix after the job's name, value.
typedef std::vector<std::pair<std::string, std::string>> JobEntries;

// Makes the job of the tag on the service's system, overwrites its texts,
// completes it, records the entries under the job's name + suffix and adds
// the output "Job" from the method of the service class. Answers the job.
api::InstanceRef handOverToJob(CallStores& change, Instance& service, Session& session,
                               const std::string& tag,
                               const JobTexts& texts,
                               const JobEntries& entries, api::ParameterSet& parameters,
                               const std::string& serviceClass, const std::string& method);

// ---- forced failures
// systemName + "+" + method: the literal plus, whatever the separator.
std::string failOnDemandKey(const std::string& systemName, const std::string& method);
// "<method>(fail on demand)", code 0, UNSUPPORTED_OPERATION, NOT_SUPPORTED.
[[noreturn]] void failNotSupported(const std::string& method);

}  // namespace replication
}  // namespace com::vantor::pelk::tirsa::xmlreader

#endif
