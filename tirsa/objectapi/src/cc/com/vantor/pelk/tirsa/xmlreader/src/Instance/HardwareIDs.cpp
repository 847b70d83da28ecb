// The hardware-identifier service of both array families: one host port's
// identifier made or forgotten, and a host's initiators registered in a
// batch, each with its privilege record. Identifiers join their parts with
// the session's separator, so that the controllers' lookups find them in
// either mode.
#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include "Instance/Instance.h"
#include "Instance/MaskingSupport.h"
#include "Session.h"
#include "XMLDataApi.h"
#include "XMLInstanceParser.h"
#include "com/vantor/pelk/bexl/sys/StackTrack.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/Property.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/Session.h"
#include "com/vantor/pelk/tirsa/api/Value.h"

namespace com::vantor::pelk::tirsa::xmlreader {

using com::vantor::pelk::bexl::sys::StackTrack;
using namespace masking;

namespace {

const char HARDWARE_ID_CLASS[] = "QX_StorageHardwareID";
const char PRIVILEGE_CLASS[] = "VANTOR_Privilege";
const char PRIVILEGE_TAIL[] = "430ecfb0d106e411982eb1c3dea5ea5f";
// The kinds of identifier (IDType) of the array's two forms.
const uint16_t PORT_WWN = 2;
const uint16_t ISCSI_NAME = 5;

api::Value text(const std::string& s)
{
    return api::Value(s, api::Type::TYPE_STRING);
}

api::Value u16(uint16_t n)
{
    return api::Value(n, api::Type::TYPE_UINT16);
}

std::string stringOr(const api::ParameterSet& parameters, const char* name,
                     const std::string& otherwise)
{
    const api::Value* value = given(parameters, name);
    return value == nullptr ? otherwise : value->getString();
}

// The property has a value, or the class has no such property to give one.
bool valued(const api::Instance& instance, const char* name)
{
    if (instance.getClass().findProperty(name, false) == nullptr)
        return true;
    const api::FoundProperty p = instance.findProperty(name);
    return p != nullptr && !p->getValue().isNull();
}

api::PropertySet idKeys(const api::ClassDef& type, const std::string& id)
{
    api::PropertySet keys(1);
    keys.add(api::Property(requireProperty(type, "InstanceID"), text(id)));
    return keys;
}

// The longest iSCSI name (RFC 3720).
const std::size_t ISCSI_NAME_MOST = 223;

std::string upper(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// An iSCSI name of IDType 5: one of the three kinds of name (RFC 3720:
// "iqn.", "eui." or "naa." in either case), printable, without blanks, of
// at most 223 characters.
bool iscsiName(const std::string& given, uint16_t idType)
{
    if (idType != ISCSI_NAME || given.size() > ISCSI_NAME_MOST)
        return false;
    const std::string kind = upper(given.substr(0, 4));
    if (kind != "IQN." && kind != "EUI." && kind != "NAA.")
        return false;
    for (const char c : given)
        if (c <= ' ' || c > '~')
            return false;
    return true;
}

// A port's world wide name as the array keeps it: 16 hexadecimal digits in
// upper case. Clients write it bare or as eight pairs joined by ':' or '-';
// anything else names no port, and false.
bool portName(const std::string& given, std::string& name)
{
    const std::size_t DIGITS = 16;
    const bool joined = given.size() == DIGITS + DIGITS / 2 - 1;
    if (given.size() != DIGITS && !joined)
        return false;
    name.clear();
    for (std::size_t at = 0; at < given.size(); ++at) {
        const unsigned char c = static_cast<unsigned char>(given[at]);
        if (joined && at % 3 == 2) {
            if (c != given[2] || (c != ':' && c != '-'))
                return false;
            continue;
        }
        if (std::isxdigit(c) == 0)
            return false;
        name += static_cast<char>(std::toupper(c));
    }
    return name.size() == DIGITS;
}

// What holds the identifier: an initiator group that lists it, or a
// protocol controller of the system that gives it access; empty for none.
std::string holderOf(Session& session, const std::string& systemName, const std::string& id)
{
    for (const api::InstanceRef& group : session.getStrVecRefMap(id + "-wwnToGroup")) {
        if (!group)
            continue;
        const std::string g = idOf(group);
        for (const api::InstanceRef& member : session.getStrVecRefMap(g + "-iwwn"))
            if (member && idOf(member) == id)
                return "the masking group " + g;
    }
    for (const api::InstanceRef& controller : session.getStrVecRefMap(systemName + "-view")) {
        const std::string device = controller ? textOrEmpty(controller, "DeviceID") : std::string();
        if (device.empty())
            continue;
        for (const api::InstanceRef& member : session.getStrVecRefMap(device + "-initiators"))
            if (member && idOf(member) == id)
                return "the protocol controller " + device;
    }
    return std::string();
}

// The identifier of that name the array holds: one it keeps (in the cache
// with persistence on, else registered) or a port of the data; null for a
// name that only the lookup made up.
api::InstanceRef heldId(Session& session, const std::string& name)
{
    const std::string record = api::XMLDataApi::recordText(name);
    XMLInstance data;
    std::string dataClass;
    if (Session::getPersistOperation() ? !session.searchCache(name, nullptr) && !session.recordNamed(record, data, dataClass)
                                       : !session.GetInstanceRefFromInstIDMap(name) &&
                                             !session.GetInstanceRefFromInstIDMap(record))
        return api::InstanceRef();
    return session.findInstance(name, api::PropertySet::EMPTY);
}

// The identifier leaves every map and list of the system that names it,
// the cache and, when it came with the data, the data for good; the
// privilege made with it goes too.
void forgetHardwareId(CallStores& change, Session& session, const std::string& systemName,
                      const api::InstanceRef& hid)
{
    const std::string id = idOf(hid);
    const std::string name = hid->instanceName();
    // A port of the data is registered under its record's name, which keeps
    // the "+" of the data.
    const std::string record = api::XMLDataApi::recordText(name);
    const std::string plus = Session::sharedText(Session::PLUS);
    const std::string privilegeName = session.GetInstanceRefFromJobVolRefMap(name);
    if (!privilegeName.empty()) {
        if (const api::InstanceRef privilege = session.GetInstanceRefFromInstIDMap(privilegeName)) {
            session.RemoveItemstrVecRefMap(change, systemName + "-farlPrivs", "InstanceID", idOf(privilege));
            session.RemoveInstanceRefToInstIDMap(change, privilegeName);
            session.RemoveInstanceRefFromKeyPropsMap(change, privilegeName);
            session.forgetCachedInstance(change, privilege);
        }
        session.AddInstanceRefToJobVolRefMap(change, name, std::string());
    }
    for (const char* list : {"-hids", "-iwwn"})
        session.RemoveItemstrVecRefMap(change, systemName + list, "InstanceID", id);
    session.RemovestrVecRefMap(change, id + "-wwnToGroup");
    // The targets of the initiator, named by its node and port.
    const std::size_t lead = 1 + plus.size();
    if (id.size() > lead && id.compare(1, plus.size(), plus) == 0)
        session.RemovestrVecRefMap(change, id.substr(lead) + "-twwn");
    for (const std::string& key : {name, record}) {
        session.RemoveInstanceRefToInstIDMap(change, key);
        session.RemoveInstanceRefFromKeyPropsMap(change, key);
    }
    session.forgetRecordForGood(change, record);
    session.forgetCachedInstance(change, hid);
    // Named again, the port is no longer made up from its name.
    session.AddInstanceRefToJobVolRefMap(change, Session::DELETED_HARDWARE_ID + id, Session::DELETED_MARK);
}

// A port made again is the client's once more.
void madeAgain(CallStores& change, Session& session, const std::string& id)
{
    if (!session.GetInstanceRefFromJobVolRefMap(Session::DELETED_HARDWARE_ID + id).empty())
        session.AddInstanceRefToJobVolRefMap(change, Session::DELETED_HARDWARE_ID + id, std::string());
}

}  // namespace

void Instance::identifyMember(Change& change, api::Instance& hid)
{
    if (!valued(hid, "StorageID"))
        change.set(hid, "StorageID", text(storageIdOf(hid.getProperty("InstanceID").getValue().getString())));
    identifyHardwareId(change, hid);
    hid.assurePopulated();
}

bool Instance::identifyHardwareId(Change& change, api::Instance& hid)
{
    const std::string id = hid.getProperty("InstanceID").getValue().getString();
    std::string port = id.substr(id.empty() ? 0 : 1);
    for (const std::string& separator : {Session::sharedText(Session::PLUS), std::string("-+-"), std::string("+")})
        if (port.compare(0, separator.size(), separator) == 0) {
            port.erase(0, separator.size());
            break;
        }
    const bool iscsi = id.compare(0, 1, "I") == 0;
    bool changed = false;
    if (!valued(hid, "StorageID")) {
        // A node's name and its port's, joined: the port's is the last 16.
        change.set(hid, "StorageID", text(iscsi ? port : storageIdOf(port)));
        changed = true;
    }
    if (!valued(hid, "IDType")) {
        change.set(hid, "IDType", u16(iscsi ? ISCSI_NAME : PORT_WWN));
        changed = true;
    }
    return changed;
}

void Instance::identifyKeptHardwareIds(Change& change, Session& session)
{
    const api::ClassDef* type = session.findClass(HARDWARE_ID_CLASS, true);
    if (type == nullptr || !Session::getPersistOperation())
        return;
    try {
        std::vector<api::InstanceRef> kept;
        for (api::Session::InstanceIteratorRef it = session.getCachedInstances(*type, api::PropertySet::EMPTY);
             it->hasNext();)
            kept.push_back(it->next());
        bool changed = false;
        for (const api::InstanceRef& hid : kept)
            if (hid && identifyHardwareId(change, *hid)) {
                session.cacheInstance(change, hid, true, 1);
                changed = true;
            }
        if (changed)
            session.flushCachedInstances(change);
    } catch (const api::Exception& e) {
        logCaught("identifyKeptHardwareIds", e);
    }
}

api::Value Instance::invokeMethodCreateStorageHardwareID(CallStores& change, api::ParameterSet& parameters)
{
    StackTrack track("invokeMethodCreateStorageHardwareID()", CLASS_NAME, NAMESPACE_NAME,
                     __LINE__);
    const api::SessionRef sessionRef = getSession();
    Session& session = simulatedSession(sessionRef);
    int32_t code = 4;
    try {
        const api::ClassDef& type = requireClass(session, HARDWARE_ID_CLASS);
        const std::string givenNode = stringOr(parameters, PARAM_NAME_VantorNodeID, "");
        const std::string hostName = stringOr(parameters, "VantorHostName", "");
        const std::string givenId = stringOr(parameters, PARAM_NAME_StorageID, "");
        const std::string plus = Session::sharedText(Session::PLUS);
        const bool iscsiForm = (givenNode + givenId).find("iqn") != std::string::npos;
        uint16_t idType = iscsiForm ? ISCSI_NAME : PORT_WWN;
        if (const api::Value* given = masking::given(parameters, "IDType")) {
            if (given->getType().getType() != api::Type::TYPE_UINT16)
                refuse("IDType is no uint16");
            idType = given->getUint16();
        }
        // A port is named by its WWN (a node too, when given), an iSCSI
        // initiator by its name; anything else is refused (5) and makes
        // nothing.
        const bool iscsi = idType == ISCSI_NAME || iscsiForm;
        std::string storageId;
        std::string nodeId;
        std::string id;
        if (iscsi ? !iscsiName(givenId, idType)
                         : idType != PORT_WWN || !portName(givenId, storageId) ||
                               (!givenNode.empty() && !portName(givenNode, nodeId))) {
            methodlog::error(__FILE__, __LINE__,
                             "invokeMethodCreateStorageHardwareID: no port of IDType " +
                                 std::to_string(idType) + " in StorageID " + givenId.substr(0, 256));
            code = 5;
        } else {
            // An iSCSI name is kept as given; its identifier holds it in
            // upper case, as the path exposure looks for it.
            if (iscsi) {
                storageId = givenId;
                id = "I" + plus + upper(givenId);
            } else {
                id = "W" + plus + nodeId + storageId;
            }
            debug(__LINE__, "instanceID " + id);
            api::InstanceRef made = type.newInstance(sessionRef, idKeys(type, id),
                                                     api::PropertySet::EMPTY);
            change.set(made, "VantorHostName", text(hostName));
            change.set(made, PARAM_NAME_StorageID, text(storageId));
            change.set(made, "IDType", u16(idType));
            made->assurePopulated();
            const std::string path = made->instanceName();
            debug(__LINE__, "hidref create : " + path);
            api::InstanceRef held = session.GetInstanceRefFromInstIDMap(path);
            if (!held) {
                // Stored first: what could not be kept is not answered.
                persist(change, session, made);
                session.AddInstanceRefToInstIDMap(change, path, made);
                madeAgain(change, session, id);
                held = made;
            } else {
                // One the lookup made of its name before is the client's now,
                // and kept as such.
                identifyHardwareId(change, *held);
                persist(change, session, held);
            }
            change.waitAfterwards(Session::getFarlExportDelay() * 1000000 / 1000);
            addOutput(session, parameters, CLASS_NAME_VANTOR_StorageHardwareIDManagementService,
                      METH_NAME_CreateStorageHardwareID,
                      "HardwareID", referenceValue(held));
            code = 0;
        }
    } catch (const api::Exception& e) {
        logCaught("invokeMethodCreateStorageHardwareID", e);
    }
    failOnDemand(session,
                 systemNameOf(*this) + "+" + METH_NAME_CreateStorageHardwareID,
                 METH_NAME_CreateStorageHardwareID);
    return sint32Value(code);
}

api::Value Instance::invokeMethodDeleteStorageHardwareID(CallStores& change, api::ParameterSet& parameters)
{
    StackTrack track("invokeMethodDeleteStorageHardwareID()", CLASS_NAME, NAMESPACE_NAME,
                     __LINE__);
    static const char METHOD[] = "DeleteStorageHardwareID";
    Session& session = simulatedSession(getSession());
    const std::string systemName = systemNameOf(*this);
    const api::Value* value = given(parameters, "HardwareID");
    if (value == nullptr) {
        methodlog::error(__FILE__, __LINE__, std::string("invokeMethod") + METHOD + ": no HardwareID");
        return sint32Value(5);
    }
    api::InstanceRef named;
    try {
        named = firstReference(*value, "HardwareID");
        // Only an identifier's name may leave the maps here.
        requireKind(session, named, "CIM_StorageHardwareID", "HardwareID");
    } catch (const api::Exception& e) {
        logCaught(std::string("invokeMethod") + METHOD, e);
        return sint32Value(4);
    }
    const std::string id = idOf(named);
    const std::string holder = holderOf(session, systemName, id);
    if (!holder.empty())
        throw api::Exception(0, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_FAILED, 0, 0,
                             "the hardware ID " + id + " is held by " + holder);
    const api::InstanceRef hid = heldId(session, named->instanceName());
    if (!hid)
        throw api::Exception(0, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_NOT_FOUND, 0, 0,
                             "no hardware ID " + named->instanceName());
    forgetHardwareId(change, session, systemName, hid);
    failOnDemand(session, systemName + "+" + METHOD, METHOD);
    return sint32Value(0);
}

api::Value Instance::invokeMethodVantorManuallyRegisterHostInitiators(
    CallStores& change, api::ParameterSet& parameters)
{
    StackTrack track("invokeMethodVantorManuallyRegisterHostInitiators()", CLASS_NAME,
                     NAMESPACE_NAME, __LINE__);
    static const char METHOD[] = "VantorManuallyRegisterHostInitiators";
    const std::string systemName = systemNameOf(*this);
    const api::SessionRef sessionRef = getSession();
    Session& session = simulatedSession(sessionRef);
    for (const char* name : {"UnRegisteredStorageIDs", "UnRegisteredNodeIDs"}) {
        if (given(parameters, name) == nullptr) {
            methodlog::error(__FILE__, __LINE__,
                             std::string("invokeMethod") + METHOD + ": no " + name);
            return sint32Value(5);
        }
    }
    bool completed = false;
    try {
        const std::string hostName = stringOr(parameters, "Hostname", "foo");
        const api::Value* endpoints = given(parameters, "TargetEndpoints");
        const api::ClassDef& hidType = requireClass(session, HARDWARE_ID_CLASS);
        const std::vector<std::string> storageIds =
            given(parameters, "UnRegisteredStorageIDs")->getStringArray();
        const std::vector<std::string> nodeIds =
            given(parameters, "UnRegisteredNodeIDs")->getStringArray();
        const api::Value::InstanceVector targets =
            endpoints == nullptr ? api::Value::InstanceVector() : endpoints->getReferenceArray();
        // Only ports may reach the initiators' target-port lists, which
        // the path exposure reads back as ports.
        for (const api::InstanceRef& target : targets)
            if (target)
                requireKind(session, target, "CIM_ProtocolEndpoint", "TargetEndpoints");
        const std::string plus = Session::sharedText(Session::PLUS);
        for (std::size_t i = 0; i < storageIds.size(); ++i) {
            const std::string& storageId = storageIds[i];
            // A storage ID without its node ID stands alone.
            const std::string initiator = (i < nodeIds.size() ? nodeIds[i] : "") + storageId;
            const std::string hardwareId = "W" + plus + initiator;
            const std::string privilegeId =
                "C" + plus + systemName + plus + hardwareId + plus + PRIVILEGE_TAIL;

            const api::PropertySet keys = idKeys(hidType, hardwareId);
            api::InstanceRef hid = NewInstance(sessionRef, hidType, keys, keys);
            hid->assurePopulated();
            change.set(hid, "StorageID", text(storageId));
            change.set(hid, "IDType", u16(PORT_WWN));
            const std::string hidPath = hid->instanceName();
            session.AddInstanceRefToKeyPropsMap(change, hidPath, hid);
            session.AddInstanceRefToInstIDMap(change, hidPath, hid);
            persist(change, session, hid);
            madeAgain(change, session, hardwareId);
            session.InsertTostrVecRefMap(change, systemName + "-hids", hid);
            if (endpoints != nullptr) {
                for (const api::InstanceRef& target : targets)
                    session.InsertTostrVecRefMap(change, initiator + "-twwn", target);
            }

            const api::ClassDef& privilegeType = requireClass(session, PRIVILEGE_CLASS);
            api::InstanceRef privilege = privilegeType.newInstance(
                sessionRef, idKeys(privilegeType, privilegeId), api::PropertySet::EMPTY);
            change.set(privilege, "VantorInitiatorType", u16(3));
            change.set(privilege, "VantorFailoverMode", u16(4));
            if (storageId.find("2481") != std::string::npos)
                change.set(privilege, "VantorInitiatorType", u16(31));
            change.set(privilege, "VantorHostName", text(hostName));
            privilege->assurePopulated();
            const std::string privilegePath = privilege->instanceName();
            session.AddInstanceRefToInstIDMap(change, privilegePath, privilege);
            session.AddInstanceRefToKeyPropsMap(change, privilegePath, privilege);
            persist(change, session, privilege);
            session.InsertTostrVecRefMap(change, systemName + "-farlPrivs", privilege);
            session.AddInstanceRefToJobVolRefMap(change, hidPath, privilegePath);
        }
        completed = true;
    } catch (const api::Exception& e) {
        logCaught(std::string("invokeMethod") + METHOD, e);
    }
    failOnDemand(session, systemName + "+" + METHOD, METHOD);
    return sint32Value(completed ? 0 : 4);
}

}  // namespace com::vantor::pelk::tirsa::xmlreader
