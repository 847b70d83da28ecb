// The rules' whole answer for a source. Each class-pair rule answers only
// a query whose result class name it recognises, so the chain runs once
// for each result class the rules are written for and once for none; the
// caller keeps what is of the class asked for. The same runs, over every
// instance the session holds, build at set-up what the rules make.
#include <set>
#include <string>
#include <vector>

#include "Session.h"
#include "XMLDataApi.h"
#include "com/vantor/pelk/bexl/sys/StackTrack.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/InstanceCollector.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/meta/InstanceVectorCollector.h"

namespace com::vantor::pelk::tirsa::xmlreader::api {

namespace {

namespace tapi = com::vantor::pelk::tirsa::api;
using com::vantor::pelk::bexl::sys::StackTrack;

const char MARK_SCOPE[] = "XMLDataApi";
const char MARK_NAMESPACE[] = "com::vantor::pelk::tirsa::xmlreader::api";

typedef XMLDataApi::Query Query;

// A class name that each rule's result test recognises, for at least one
// of them; the generic class (no result class) comes first.
const char* const RULE_RESULTS[] = {
    "CIM_StorageVolume",
    "CIM_StoragePool",
    "Corv_VirtualProvisioningPool",
    "VANTOR_StoragePoolCapabilities",
    "VANTOR_StoragePoolSetting",
    "CIM_StorageConfigurationCapabilities",
    "CIM_ReplicationServiceCapabilities",
    "VANTOR_StorageProcessorSystem",
    "CIM_LogicalPort",
    "CIM_ProtocolEndpoint",
    "CIM_iSCSIProtocolEndpoint",
    "VANTOR_IPProtocolEndpoint",
    "VANTOR_TCPProtocolEndpoint",
    "Corv_FCSCSIProtocolEndpoint",
    "CIM_DiskDrive",
    "CIM_VolumeView",
    "Corv_LunMaskingView",
    "Farl_LunMaskingSCSIProtocolController",
    "QX_DeviceMaskingGroup",
    "QX_InitiatorMaskingGroup",
    "QX_TargetMaskingGroup",
    "QX_StorageHardwareID",
    "CIM_TierPolicyRule",
    "QX_ReplicationGroup",
    "Corv_SynchronizationAspectForSource",
    "CIM_SoftwareIdentity",
    "CIM_BlockStatisticsManifestCollection",
    "CIM_QueryStatisticsCollection",
    "CIM_BlockStatisticsManifest",
    "CIM_ConnectivityCollection",
    "Farl_Privilege",
};

// The classes of the elements whose rules build others: systems and
// processors, pools, ports, endpoints, services and capabilities.
const char* const BUILDING_SOURCES[] = {
    "CIM_System", "CIM_StoragePool", "CIM_LogicalPort", "CIM_ProtocolEndpoint",
    "CIM_Service", "CIM_Capabilities",
};

// Rounds of building: a system's processors, their ports, the ports'
// endpoints, those endpoints' own; one more finds nothing new.
const int BUILD_ROUNDS = 6;

void runChain(const Query& q, const std::string& result)
{
    const Query chain(q, result);
    try {
        if (!XMLDataApi::associatorRulesA(chain))
            XMLDataApi::getAssociatorsRulesB(chain);
    } catch (const tapi::Exception& e) {
        Query::logError(chain.label() + " ", e);
    }
}

bool builds(const Query& q, const tapi::InstanceRef& x)
{
    for (const char* name : BUILDING_SOURCES)
        if (Query::isA(x, q.findClass(name)))
            return true;
    return false;
}

}  // namespace

void XMLDataApi::runRules(const Query& q)
{
    StackTrack mark("runRules()", MARK_SCOPE, MARK_NAMESPACE, __LINE__);
    runChain(q, tapi::Instance::classDef().getName());
    for (const char* name : RULE_RESULTS)
        runChain(q, name);
}

void XMLDataApi::buildRuleElements(const tapi::SessionRef& session)
{
    StackTrack mark("buildRuleElements()", MARK_SCOPE, MARK_NAMESPACE, __LINE__);
    Session& ses = dynamic_cast<Session&>(*session);
    std::set<const tapi::Instance*> done;
    static const std::string noRole;
    for (int round = 0; round < BUILD_ROUNDS; ++round) {
        std::vector<tapi::InstanceRef> fresh;
        for (const auto& entry : ses.getInstIDMapCopy())
            if (entry.second && done.insert(entry.second.get()).second)
                fresh.push_back(entry.second);
        if (fresh.empty())
            return;
        for (const tapi::InstanceRef& x : fresh) {
            tapi::meta::InstanceVectorCollector dropped;
            const Query q(session, dropped, x, tapi::Association::classDef(),
                          tapi::Instance::classDef(), noRole, noRole, tapi::PropertySet::EMPTY);
            if (builds(q, x))
                runRules(q);
        }
    }
}

}  // namespace com::vantor::pelk::tirsa::xmlreader::api
