// The replication service's relationship queries, answered from the
// synchronization list. GetReplicationRelationships judges a record by the
// array's serial inside the names of its volumes (group records included);
// GetReplicationRelationshipInstances compares whole SystemName values,
// leaves group records out and adds no output for an empty list. Both scan
// a copy of the list, so that a concurrent append or removal never meets
// the scan.
#include <algorithm>
#include <cctype>
#include <string>

#include "Instance/Instance.h"
#include "Instance/ReplicationSupport.h"
#include "Session.h"
#include "XmlReaderLog.h"
#include "com/vantor/pelk/bexl/log/LogTypes.h"
#include "com/vantor/pelk/bexl/sys/StackTrack.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/Parameter.h"
#include "com/vantor/pelk/tirsa/api/Property.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/Session.h"
#include "com/vantor/pelk/tirsa/api/Value.h"

namespace com::vantor::pelk::tirsa::xmlreader {

using com::vantor::pelk::bexl::sys::StackTrack;
using masking::referenceAt;
using masking::systemNameOf;

namespace {

const char GET_RELATIONSHIPS[] = "GetReplicationRelationships";
const char GET_INSTANCES[] = "GetReplicationRelationshipInstances";
const char SYNCHRONIZATIONS[] = "Synchronizations";

// The SystemName of the instance the record's end refers to, "" when the
// record has no such end.
std::string systemNameAt(const api::InstanceRef& record, const char* property)
{
    if (record->getClass().findProperty(property, false) == nullptr ||
        record->findProperty(property) == nullptr)
        return "";
    return systemNameOf(*referenceAt(record, property));
}

bool sameText(const std::string& a, const std::string& b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

api::Value referenceArray()
{
    api::Value array(api::Type::TYPE_REFERENCE_ARRAY);
    array.getArray();
    return array;
}

}  // namespace

api::Value Instance::invokeMethodGetReplicationRelationships(CallStores& /*change*/,
                                                             api::ParameterSet& parameters)
{
    StackTrack track("invokeMethodGetReplicationRelationships()", CLASS_NAME, NAMESPACE_NAME,
                     __LINE__);
    Session& session = simulatedSession(getSession());
    const std::string systemName = systemNameOf(*this);
    bool completed = false;
    try {
        const std::string serial = split(systemName, Session::sharedText(Session::PLUS), 1);
        replication::debug(__LINE__, "GetReplicationRelationships serial " + serial);
        uint16_t locality = 3;
        if (const api::Parameter* given = parameters.find(PARAM_NAME_Locality))
            locality = given->getValue().getUint16();
        api::Value selected = referenceArray();
        for (const api::InstanceRef& record : session.synchronizationsCopy()) {
            const api::InstanceRef source = referenceAt(record, "SystemElement");
            const api::InstanceRef target = referenceAt(record, "SyncedElement");
            if (locality == 3 && source->instanceName().find(serial) != std::string::npos) {
                selected.getArray().emplace_back(record, api::Type::TYPE_REFERENCE);
            } else if (target->instanceName().find(serial) != std::string::npos) {
                xmlreaderLog(com::vantor::pelk::bexl::log::Severity_INFO, __FILE__, __LINE__,
                             "GetReplicationRelationships target match " +
                                 record->instanceName());
                selected.getArray().emplace_back(record, api::Type::TYPE_REFERENCE);
            }
        }
        replication::addOutput(session, parameters, replication::SERVICE_CLASS, GET_RELATIONSHIPS,
                               SYNCHRONIZATIONS, selected);
        completed = true;
    } catch (const api::Exception& e) {
        replication::logCaught("invokeMethodGetReplicationRelationships", e);
    }
    if (replication::failsOnDemand(
            session, replication::failOnDemandKey(systemName, GET_RELATIONSHIPS)))
        replication::failNotSupported(GET_RELATIONSHIPS);
    return replication::sint32Value(completed ? 0 : 4);
}

api::Value Instance::invokeMethodGetReplicationRelationshipInstances(CallStores& /*change*/,
                                                                     api::ParameterSet& parameters)
{
    StackTrack track("invokeMethodGetReplicationRelationshipInstances()", CLASS_NAME,
                     NAMESPACE_NAME, __LINE__);
    const api::SessionRef sessionRef = getSession();
    Session& session = simulatedSession(sessionRef);
    replication::debug(__LINE__, "GetReplicationRelationshipInstances on " + instanceName());
    // Read, not used: a value of another type fails the call.
    for (const char* name : {PARAM_NAME_CopyState, PARAM_NAME_Locality, PARAM_NAME_SyncType,
                             PARAM_NAME_Mode, PARAM_NAME_Type})
        if (const api::Parameter* given = parameters.find(name))
            given->getValue().getUint16();

    // Builds the data files' synchronizations once, as any enumeration
    // does; the answer comes from the list alone.
    api::Session::InstanceIteratorRef built = sessionRef->getInstances(
        replication::requireClass(session, CLASS_NAME_CIM_Synchronized), api::PropertySet::EMPTY);
    while (built->hasNext())
        built->next();

    const std::string systemName = systemNameOf(*this);
    replication::debug(__LINE__, "GetReplicationRelationshipInstances system " + systemName);
    api::Value selected = referenceArray();
    std::size_t scanned = 0;
    for (const api::InstanceRef& record : session.synchronizationsCopy()) {
        ++scanned;
        if (record->instanceName().find("QX_ReplicationGroup") != std::string::npos)
            continue;
        const std::string target = systemNameAt(record, "SyncedElement");
        const std::string source = systemNameAt(record, "SystemElement");
        if (systemName.empty() || target.empty() || source.empty())
            continue;
        if (sameText(systemName, target) || sameText(systemName, source)) {
            replication::debug(__LINE__, "GetReplicationRelationshipInstances " + record->instanceName());
            selected.getArray().emplace_back(record, api::Type::TYPE_REFERENCE);
        }
    }
    if (scanned > 0)
        replication::addOutput(session, parameters, "Corv_ReplicationService", GET_INSTANCES,
                               SYNCHRONIZATIONS, selected);
    if (replication::failsOnDemand(session,
                                      replication::failOnDemandKey(systemName, GET_INSTANCES)))
        replication::failedOnDemand(GET_INSTANCES);
    return replication::sint32Value(0);
}

}  // namespace com::vantor::pelk::tirsa::xmlreader
