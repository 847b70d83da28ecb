// The second half of the associators rule chain: elements the data files do
// not hold (protocol endpoints of front-end ports, pool settings,
// service-level pools, processor systems, remote-replication collections),
// built on a query's first sight of them and cached under text keys where
// the rule keeps them.
#include <cstdint>
#include <initializer_list>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "Session.h"
#include "XMLDataApi.h"
#include "XMLInstanceParser.h"
#include "com/vantor/pelk/bexl/sys/StackTrack.h"
#include "com/vantor/pelk/bexl/type/StringOps.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/Value.h"

namespace com::vantor::pelk::tirsa::xmlreader::api {

namespace {

namespace tapi = com::vantor::pelk::tirsa::api;
using com::vantor::pelk::bexl::sys::StackTrack;
using com::vantor::pelk::bexl::type::StringOps;
using tapi::Type;
using tapi::Value;

const char MARK_SCOPE[] = "XMLDataApi";
const char MARK_NAMESPACE[] = "com::vantor::pelk::tirsa::xmlreader::api";

// iSCSI naming authorities of the two families' endpoint names.
const char IQN_CORVANTA[] = "iqn.2001-05.com.corvanta:";
const char IQN_FARLIGHT[] = "iqn.2001-05.com.corvanta:farl.";

const char STORAGE_SYSTEM_PREFIX[] =
    "root/vantor:Corv_StorageSystem%CreationClassName=Corv_StorageSystem%Name=";

const uint64_t POOL_CAPACITY = 109123668541440ull;
const uint64_t POOL_REMAINING = 108616745222144ull;
const uint64_t POOL_SUBSCRIBED = 833487360ull;

// Serials of the arrays that make up the remote-replication test pairs.
const char* const TEST_PAIR_SERIALS[] = {"9990000000", "999024668923", "999316031302"};

// One collection build per storage system, also when first queries meet.
std::mutex rrCollectionsLock;

bool has(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// The n characters from pos, fewer at the end, none past it.
std::string mid(const std::string& s, std::string::size_type pos, std::string::size_type n)
{
    return pos < s.size() ? s.substr(pos, n) : std::string();
}

std::string last(const std::string& s, std::string::size_type n)
{
    return s.size() <= n ? s : s.substr(s.size() - n);
}

std::string upper(std::string s)
{
    return StringOps::toUpper(s);
}

std::string lower(std::string s)
{
    return StringOps::toLower(s);
}

Value tx(const std::string& s)
{
    return Value(s, Type::TYPE_STRING);
}

Value u16(Value::uint16 v)
{
    return Value(v, Type::TYPE_UINT16);
}

Value u32(Value::uint32 v)
{
    return Value(v, Type::TYPE_UINT32);
}

Value u64(uint64_t v)
{
    return Value(static_cast<Value::uint64>(v), Type::TYPE_UINT64);
}

Value flag(bool v)
{
    return Value(v, Type::TYPE_BOOLEAN);
}

Value u16s(std::initializer_list<Value::uint16> items)
{
    Value array(Type::TYPE_UINT16_ARRAY);
    for (Value::uint16 item : items)
        array.getArray().push_back(u16(item));
    return array;
}

Value texts(std::initializer_list<const char*> items)
{
    Value array(Type::TYPE_STRING_ARRAY);
    for (const char* item : items)
        array.getArray().push_back(tx(item));
    return array;
}

typedef std::vector<std::pair<std::string, std::string>> Keys;
typedef XMLDataApi::Query Query;

bool farlight(const Query& q)
{
    return has(q.sourceClass, "Farl");
}

std::string plus()
{
    return xmlreader::Session::sharedText(xmlreader::Session::PLUS);
}

xmlreader::Session& sessionOf(const Query& q)
{
    return q.ses;
}

// Adds every present entry of the list under the key; false when it is empty.
bool addCached(const Query& q, const std::string& key)
{
    const XMLDataApi::InstanceList list = q.list(key);
    q.emitEach(list);
    return !list.empty();
}

bool cached(const Query& q, const std::string& key)
{
    return !q.list(key).empty();
}

void insert(const Query& q, const std::string& key, const tapi::InstanceRef& x)
{
    Load derived;
    sessionOf(q).InsertTostrVecRefMap(derived, key, x);
}

void enter(const Query& q, const tapi::InstanceRef& x)
{
    Load derived;
    sessionOf(q).AddInstanceRefToInstIDMap(derived, x->instanceName(), x);
}

// Whether the instance's association records hold one of the leaf class
// that refers to the other end.
bool linked(const Query& q, const tapi::Instance& instance, const char* leaf, const std::string& other)
{
    for (const Session::AssociationList& entry : q.ses.getAssociationEntries(instance))
        for (const XMLInstance* record : entry) {
            if (record == nullptr || record->GetLeafClass() != leaf)
                continue;
            for (const XMLProperty& p : record->GetXMLPropertyVector())
                if (p.GetType() == "REFERENCE" && p.GetValue() == other)
                    return true;
        }
    return false;
}

// The instance registered under x's name, else x, registered now: a rule
// that builds on every query hands out the one it built first.
tapi::InstanceRef keep(const Query& q, const tapi::InstanceRef& x)
{
    const tapi::InstanceRef known = q.lookup(x->instanceName());
    if (known)
        return known;
    enter(q, x);
    return x;
}

// The class its CreationClassName names where the array defines it, else
// the family's base class.
std::string concreteClass(const Query& q, const std::string& named, const char* base)
{
    return q.findClass(named) != nullptr ? named : std::string(base);
}

// A new simulated instance of the class with these keys, in this order.
tapi::InstanceRef build(const Query& q, const std::string& className, const Keys& keys)
{
    const tapi::ClassDef* cls = q.findClass(className);
    if (cls == nullptr)
        throw tapi::Exception(0, tapi::ERROR_CLASS_SOFTWARE, tapi::ERROR_FAMILY_INVALID_CLASS, 0, 0,
                              "Class \"" + className + "\" not found.");
    return q.newInstance(*cls, keys);
}

// A rule's outcome: whether the query ends after it.
enum Next : bool { CONTINUE = false, END = true };

template <typename Body> Next guarded(const Query& q, const char* lead, Next onFailure, Body body)
{
    try {
        return body();
    } catch (const tapi::Exception& e) {
        Query::logError(q.label(lead), e);
        return onFailure;
    }
}

std::string systemClass(const Query& q)
{
    return farlight(q) ? "Farl_StorageProcessorSystem" : "Corv_StorageProcessorSystem";
}

// The endpoint name of an iSCSI port of the array with serial text r.
std::string iscsiName(const Query& q, const std::string& r, const std::string& port)
{
    if (farlight(q))
        return IQN_FARLIGHT + lower(r) + "." + port + ",t,0x0001";
    return IQN_CORVANTA + r + port + ",t,0x0001";
}

// Whether the source has a value of the string property.
bool holds(const Query& q, const char* name)
{
    if (q.source->getClass().findProperty(name, false) == nullptr)
        return false;
    const tapi::FoundProperty p = q.source->findProperty(name);
    return p != nullptr && p->getValue().isAssigned();
}

// The TCP endpoint of that name on that system, of the query's family.
tapi::InstanceRef tcpEndpointNamed(const Query& q, const std::string& name, const std::string& system)
{
    const std::string cls = farlight(q) ? "Farl_TCPProtocolEndpoint" : "Corv_TCPProtocolEndpoint";
    tapi::InstanceRef x = build(q, concreteClass(q, cls, "VANTOR_TCPProtocolEndpoint"),
                                {{"CreationClassName", cls},
                                 {"SystemCreationClassName", systemClass(q)},
                                 {"Name", name},
                                 {"SystemName", system}});
    x->setProperty("PortNumber", u32(3260));
    x->setProperty("ElementName", tx(name));
    x->assurePopulated();
    return keep(q, x);
}

Next tcpEndpoint(const Query& q)
{
    // A port without its names has no endpoint to serve.
    if (!holds(q, "Name") || !holds(q, "SystemName"))
        return CONTINUE;
    q.emit(tcpEndpointNamed(q, q.prop("Name"), q.prop("SystemName")));
    return END;
}

// The IP endpoint of the Ethernet port the query is about.
tapi::InstanceRef ipEndpointOf(const Query& q)
{
    const std::string d = q.prop("DeviceID");
    const std::string y = q.prop("SystemName");
    const std::string::size_type dash = d.rfind('-');
    std::string t = dash == std::string::npos ? d : d.substr(dash + 1);
    if (has(d, "SP_"))
        t = last(d, 1);
    if (has(d, "SP_A"))
        t = "a" + t;
    if (has(d, "SP_B"))
        t = "b" + t;
    const std::string r = q.split(y, 1);
    const std::string cls = farlight(q) ? "Farl_IPProtocolEndPoint" : "Corv_IPProtocolEndPoint";
    tapi::InstanceRef x = build(
        q, concreteClass(q, cls, "VANTOR_IPProtocolEndpoint"),
        {{"CreationClassName", cls},
         {"SystemCreationClassName", systemClass(q)},
         {"Name", iscsiName(q, r, t)},
         {"SystemName", farlight(q) ? y : y + plus() + d + plus() + "0"}});
    x->setProperty("IPv4Address", tx("192.168.2.10"));
    x->assurePopulated();
    return keep(q, x);
}

Next ipEndpoint(const Query& q)
{
    q.emit(ipEndpointOf(q));
    return CONTINUE;
}

// A record of the association joining the two ends, each named as the
// session registers it, pushed once to both ends' lists: associators and
// references answer it from either end alike. The association and its
// ends live in memory: after a restart the rules make them again.
void linkOnce(const Query& q, const char* leaf, const char* firstRole, const tapi::ConstInstanceRef& first,
              const std::string& firstName, const char* secondRole, const tapi::ConstInstanceRef& second)
{
    // A schema without the class has no such association.
    if (q.findClass(leaf) == nullptr || linked(q, *first, leaf, second->instanceName()))
        return;
    XMLInstance record;
    record.SetInstanceName(std::to_string(sessionOf(q).getNextClassID() + 9500000));
    record.SetLeafClass(leaf);
    record.AddProperty(firstRole, "REFERENCE", "TRUE", firstName);
    record.AddProperty(secondRole, "REFERENCE", "TRUE", second->instanceName());
    Load derived;
    sessionOf(q).pushToAssociationMap(derived, first.get(), record);
    sessionOf(q).pushToAssociationMap(derived, second.get(), record);
}

void linkOnce(const Query& q, const char* leaf, const char* firstRole, const tapi::ConstInstanceRef& first,
              const char* secondRole, const tapi::ConstInstanceRef& second)
{
    linkOnce(q, leaf, firstRole, first, first->instanceName(), secondRole, second);
}

// What an iSCSI client of the array's target ports reads of a Corvanta
// Ethernet port's iSCSI endpoint (its portal group): the port implements it
// and the processor of the port hosts it, it runs over its TCP endpoint,
// which runs over the port's IP endpoint (that the port implements too),
// its iSCSI node is reached through it, and the array's iSCSI Target Ports
// subprofile names it.
void linkIscsiEndpoint(const Query& q, const tapi::InstanceRef& endpoint)
{
    // What a schema does not define is not made; the rest is.
    const auto defined = [&q](const char* name) { return q.findClass(name) != nullptr; };
    const std::string array = q.prop("SystemName");
    const std::string portal = Query::prop(endpoint, "Name");
    const std::string system = Query::prop(endpoint, "SystemName");
    linkOnce(q, "VANTOR_DeviceSAPImplementation", "Antecedent", q.source, "Dependent", endpoint);
    if (defined("Corv_StorageProcessorSystem")) {
        // The endpoint's system is its processor's name and its port's
        // number.
        const tapi::InstanceRef processor =
            q.lookup(build(q, "Corv_StorageProcessorSystem",
                           {{"CreationClassName", "Corv_StorageProcessorSystem"},
                            {"Name", system.substr(0, system.rfind(plus()))}})
                         ->instanceName());
        if (processor)
            linkOnce(q, "VANTOR_HostedAccessPoint", "Antecedent", processor, "Dependent", endpoint);
    }
    if (defined("VANTOR_TCPProtocolEndpoint") && defined("VANTOR_IPProtocolEndpoint")) {
        const tapi::InstanceRef tcp = tcpEndpointNamed(q, portal, system);
        linkOnce(q, "VANTOR_BindsTo", "Antecedent", tcp, "Dependent", endpoint);
        const tapi::InstanceRef ip = ipEndpointOf(q);
        linkOnce(q, "VANTOR_BindsTo", "Antecedent", ip, "Dependent", tcp);
        linkOnce(q, "VANTOR_DeviceSAPImplementation", "Antecedent", q.source, "Dependent", ip);
    }
    // The subprofile is a record of the data, registered under its record's
    // name.
    const std::string subprofile = sessionOf(q).registeredIdOf(
        "root/vantor:QX_RegisteredSubProfile%InstanceID=" + array + plus() + "iSCSITargetPorts");
    if (const tapi::InstanceRef registered = q.lookup(subprofile))
        linkOnce(q, "VANTOR_ElementConformsToProfile", "ConformantStandard", registered, subprofile,
                 "ManagedElement", endpoint);
    if (!defined("Corv_iSCSINode"))
        return;
    // The node of a portal group "<node>,t,<tag>".
    const std::string node = portal.substr(0, portal.find(",t,"));
    tapi::InstanceRef x = build(q, "Corv_iSCSINode",
                                {{"CreationClassName", "Corv_iSCSINode"},
                                 {"DeviceID", node},
                                 {"SystemCreationClassName", "Corv_StorageProcessorSystem"},
                                 {"SystemName", system}});
    x->setProperty("Name", tx(node));
    x->setProperty("NameFormat", u16(3));
    x->setProperty("ElementName", tx(node));
    x->assurePopulated();
    linkOnce(q, "VANTOR_SAPAvailableForElement", "ManagedElement", keep(q, x), "AvailableSAP", endpoint);
}

Next iscsiEndpoint(const Query& q)
{
    const std::string y = q.prop("SystemName");
    const std::string d = q.prop("DeviceID");
    if (has(d, "+4"))
        return END;
    const std::string::size_type se = d.find("SE-");
    std::string t = (se == std::string::npos ? mid(d, 2, 2) : mid(d, se + 3, 2)) + last(d, 1);
    if (has(d, "SP_"))
        t = last(d, 1);
    if (farlight(q)) {
        if (has(d, "SP_A"))
            t = "a" + t;
        else if (has(d, "SP_B"))
            t = "b" + t;
    }
    const std::string r = q.split(y, 1);
    const std::string cls =
        farlight(q) ? "Farl_iSCSIProtocolEndpoint" : "Corv_iSCSIProtocolEndpoint";
    tapi::InstanceRef x = build(q, cls,
                                {{"CreationClassName", cls},
                                 {"SystemCreationClassName", systemClass(q)},
                                 {"Name", iscsiName(q, r, t)},
                                 {"SystemName", farlight(q) ? d : y + plus() + d}});
    x->setProperty("ConnectionType", u16(7));
    // A target, where the schema says which it is.
    if (!farlight(q) && x->getClass().findProperty("Role", false) != nullptr)
        x->setProperty("Role", u16(3));
    x->assurePopulated();
    const tapi::InstanceRef kept = keep(q, x);
    if (!farlight(q))
        linkIscsiEndpoint(q, kept);
    q.emit(kept);
    return CONTINUE;
}

// The endpoint of a front-end FC port of the processor, registered, and
// linked to the port once: clients reach a port's endpoint, and the port
// from it, as they reach those of the data files. The endpoint and the
// link live in memory: after a restart, which reads the ports' list back
// from the cache, they are made again.
void linkEndpoint(const Query& q, const tapi::InstanceRef& port, const std::string& processor,
                  const std::string& index)
{
    const tapi::InstanceRef endpoint =
        keep(q, build(q, "Corv_FCSCSIProtocolEndpoint",
                      {{"CreationClassName", "Corv_FCSCSIProtocolEndpoint"},
                       {"SystemCreationClassName", "Corv_StorageProcessorSystem"},
                       {"SystemName", farlight(q) ? processor : processor + plus() + index},
                       {"Name", Query::prop(port, "PermanentAddress")}}));
    linkOnce(q, "VANTOR_DeviceSAPImplementation", "Antecedent", port, "Dependent", endpoint);
}

Next frontEndPorts(const Query& q)
{
    const std::string n = q.prop("Name");
    const std::string key = n + "-ports";
    if (addCached(q, key)) {
        if (has(n, "FA-"))
            for (const tapi::InstanceRef& port : q.list(key)) {
                const std::string device = port ? Query::prop(port, "DeviceID") : std::string();
                if (!device.empty())
                    linkEndpoint(q, port, n, device.substr(device.size() - 1));
            }
        return CONTINUE;
    }
    const std::string::size_type dash = n.rfind('-');
    std::string p = mid(n, dash == std::string::npos ? 0 : dash + 1, 2);
    std::string f = "Corv_FrontEndFCPort";
    bool ethernet = false;
    if (has(n, plus() + "SE-")) {
        f = "Corv_FrontEndEthernetPort";
        ethernet = true;
    }
    if (has(n, "Farlight")) {
        f = "Farl_FrontEndFCPort";
        ethernet = false;
    }
    const std::string a = q.split(n, 0);
    for (const tapi::InstanceRef& processor : sessionOf(q).getStrVecRefMap(a + "-processors")) {
        if (!processor)
            continue;
        const std::string m = processor->getProperty("Name").getValue().getString();
        if (!has(m, n))
            continue;
        std::string g = ethernet ? "Corv_FrontEndEthernetPort" : "Corv_FrontEndFCPort";
        if (ethernet)
            f = g;
        std::string h = "Corv_StorageProcessorSystem";
        int count = 2;
        if (farlight(q)) {
            g = "Farl_FrontEndFCPort";
            h = "Farl_StorageProcessorSystem";
            count = 1;
        }
        if (has(m, "SE-"))
            count = 1;
        for (int index = 0; index < count; ++index) {
            const std::string i = std::to_string(index);
            std::string j = q.split(m, 3);
            const std::string::size_type sp = m.find("+SP");
            if (sp != std::string::npos)
                j = m.substr(sp + 1);
            if (farlight(q)) {
                if (has(j, "SP_A"))
                    p = "0" + last(j, 1);
                else if (has(j, "SP_B"))
                    p = "1" + last(j, 1);
                if (has(j, "+6") || has(j, "+7") || has(j, "+5")) {
                    ethernet = true;
                    f = g = "Farl_FrontEndEthernetPort";
                }
            }
            tapi::InstanceRef port =
                build(q, f,
                      {{"CreationClassName", g},
                       {"SystemCreationClassName", h},
                       {"DeviceID", farlight(q) ? a + plus() + j : j + plus() + i},
                       {"SystemName", a}});
            const std::string wwn = "500009800" + last(a, 4) + p + i;
            std::string portName = j + ":" + i;
            if (farlight(q)) {
                portName = j;
                const std::string::size_type first = portName.find('+');
                if (first != std::string::npos)
                    portName.replace(first, 1, ":");
            }
            port->setProperty("PermanentAddress", tx(ethernet ? "000000000000" : wwn));
            port->setProperty("VantorPortName", tx(portName));
            // A port is known to clients by the name it has in the array.
            port->setProperty("ElementName", tx(portName));
            port->setProperty("Speed", u64(1143535043));
            port->setProperty("LinkTechnology", u16(ethernet ? 2 : 4));
            port->setProperty("UsageRestriction", u16(2));
            port->setProperty("OperationalStatus", u16s({2}));
            port->setProperty("VantorPortAttributes", u16s({1}));
            port->assurePopulated();
            enter(q, port);
            q.emit(port);
            insert(q, key, port);
            if (has(n, "FA-"))
                linkEndpoint(q, port, m, i);
        }
    }
    return CONTINUE;
}

Next poolSettings(const Query& q)
{
    const std::string s = q.prop("InstanceID");
    const std::string a = q.split(s, 0);
    const std::string key = s + "-poolsetting";
    const std::string arrayName = STORAGE_SYSTEM_PREFIX + a;
    tapi::InstanceRef array = sessionOf(q).findInstance(arrayName, tapi::PropertySet::EMPTY);
    if (!array)
        throw tapi::Exception(0, tapi::ERROR_CLASS_SOFTWARE, tapi::ERROR_FAMILY_NOT_FOUND, 0, 0,
                              "no storage system " + arrayName);
    const std::string e = array->getProperty("ElementName").getValue().getString();
    if (cached(q, key) && !has(q.source->instanceName(), "-+-C-+-")) {
        addCached(q, key);
        return END;
    }
    if (!has(e, "V3"))
        return END;
    Query::debug("make array poolcapab " + a);
    const std::string pool = q.split(s, 4);
    const bool second = has(pool, "SRP_2");
    const char* const levels[] = {second ? "Copper" : "Platinum", second ? "Iron" : "Bronze",
                                  second ? "" : "Optimized"};
    const char* const workloads[] = {"DSS", "OLTP", "NONE"};
    const std::string sep = plus();
    for (const std::string level : levels) {
        for (const std::string workload : workloads) {
            const std::string r = q.split(s, 4);
            tapi::InstanceRef setting =
                build(q, "Corv_StoragePoolSetting",
                      {{"InstanceID", upper(a + sep + "S" + level + ":" + workload + sep + "F" +
                                            sep + "0" + sep + "SR" + sep + r)}});
            setting->setProperty("VantorPottedSetting", flag(true));
            setting->setProperty("ExtentStripeLength", u16(1));
            setting->setProperty("VantorApproxAverageResponseTime",
                                 Value(static_cast<Value::real32>(16.2f), Type::TYPE_REAL32));
            setting->setProperty("VantorFastSetting", tx(level + sep + workload + sep + r));
            setting->setProperty("VantorSLO", tx(level));
            setting->setProperty("VantorWorkload", tx(workload));
            setting->setProperty("VantorRaidLevel",
                                 tx("RAID1;RAID1,3-way_RAID1,4-way_RAID1,RAID5,RAID6,JBOD"));
            setting->assurePopulated();
            insert(q, key, setting);
            q.emit(setting);
            enter(q, setting);
        }
    }
    return END;
}

// The capacities of a service-level pool and of its virtual pool.
void setPoolCapacity(tapi::Instance& pool, uint64_t remaining, const std::string& poolId)
{
    pool.setProperty("Primordial", flag(false));
    pool.setProperty("VantorIsBound", flag(true));
    pool.setProperty("TotalManagedSpace", u64(POOL_CAPACITY));
    pool.setProperty("RemainingManagedSpace", u64(remaining));
    pool.setProperty("VantorSubscribedCapacity", u64(POOL_SUBSCRIBED));
    pool.setProperty("PoolID", tx(poolId));
    pool.setProperty("ElementName", tx(poolId));
    pool.setProperty("VantorDiskDriveType", tx("SATA"));
    pool.setProperty("VantorTotalRawCapacity", u64(POOL_CAPACITY));
    pool.setProperty("VantorRemainingRawCapacity", u64(remaining));
    pool.setProperty("VantorMaxSubscriptionPercent", u16(100));
    pool.setProperty("VantorPoolID", tx(poolId));
}

// The capabilities of the pool whose InstanceID is s, as the rules make
// them: the instance registered under their name, else a new one,
// registered now.
tapi::InstanceRef configurationCapabilitiesOf(const Query& q, const std::string& s)
{
    tapi::InstanceRef x = build(q, "Corv_PoolStorageConfigurationCapabilities", {{"InstanceID", upper(s)}});
    if (const tapi::InstanceRef known = q.lookup(x->instanceName()))
        return known;
    x->setProperty("ElementName", tx(q.split(s, 2)));
    x->setProperty("ThinProvisionedClientSettableReserve", flag(false));
    x->setProperty("SupportedCopyTypes", u16s({2, 3, 4, 5}));
    x->assurePopulated();
    enter(q, x);
    return x;
}

tapi::InstanceRef capabilitiesOf(const Query& q, const std::string& s)
{
    tapi::InstanceRef x = build(q, "Corv_StoragePoolCapabilities", {{"InstanceID", upper(s)}});
    if (const tapi::InstanceRef known = q.lookup(x->instanceName()))
        return known;
    x->setProperty("ElementName", tx("Capabilities for storage pool on" + q.split(s, 0) + "storage system"));
    x->assurePopulated();
    enter(q, x);
    return x;
}

// A pool the rules make has capabilities as a pool of the data has, each
// linked to it as the data links them, once. The links are records in
// memory: after a restart, which reads the capabilities' list back from
// the cache, they are made again.
void linkPoolCapabilities(const Query& q, const tapi::InstanceRef& built)
{
    // Linked to the instance that lookups give.
    const tapi::InstanceRef held = q.lookup(built->instanceName());
    const tapi::InstanceRef& pool = held ? held : built;
    const std::string id = Query::prop(pool, "InstanceID");
    const std::string key = id + "-elementcapab";
    XMLDataApi::InstanceList capabilities = q.list(key);
    const bool known = !capabilities.empty();
    if (!known)
        capabilities = {capabilitiesOf(q, id), configurationCapabilitiesOf(q, id)};
    for (const tapi::InstanceRef& x : capabilities) {
        if (!x)
            continue;
        if (!known)
            insert(q, key, x);
        if (linked(q, *pool, "VANTOR_ElementCapabilities", x->instanceName()))
            continue;
        XMLInstance record;
        // Named by what it links: no counter of the session's is drawn.
        record.SetInstanceName("ElementCapabilities " + x->instanceName());
        record.SetLeafClass("VANTOR_ElementCapabilities");
        record.AddProperty("ManagedElement", "REFERENCE", "TRUE", pool->instanceName());
        record.AddProperty("Capabilities", "REFERENCE", "TRUE", x->instanceName());
        Load derived;
        sessionOf(q).pushToAssociationMap(derived, pool.get(), record);
        sessionOf(q).pushToAssociationMap(derived, x.get(), record);
    }
}

Next virtualPool(const Query& q)
{
    const std::string s = q.prop("InstanceID");
    const std::string a = q.split(s, 0);
    const std::string key = s + plus() + "SR" + plus() + "SRP" + "-vpool";
    if (addCached(q, key))
        return END;
    Query::debug("make array vpool for " + s);
    // The pool's own name (its last piece), as the service-level pools'
    // rule names its virtual pool; of the family's own class.
    const std::string v = "DG1_FBA10K_" + q.split(s, 2);
    tapi::InstanceRef pool = build(q, "Corv_VirtualProvisioningPool",
                                   {{"InstanceID", upper(a + plus() + "TP" + plus() + v)}});
    setPoolCapacity(*pool, POOL_CAPACITY, v);
    pool->assurePopulated();
    pool = keep(q, pool);
    linkPoolCapabilities(q, pool);
    insert(q, key, pool);
    q.emit(pool);
    return END;
}

Next poolConfigurationCapabilities(const Query& q)
{
    const std::string s = q.prop("InstanceID");
    const std::string key = s + "-poolstorcapab";
    if (addCached(q, key))
        return CONTINUE;
    const tapi::InstanceRef x = configurationCapabilitiesOf(q, s);
    insert(q, key, x);
    q.emit(x);
    return CONTINUE;
}

Next poolCapabilities(const Query& q)
{
    const std::string s = q.prop("InstanceID");
    const std::string key = s + "-poolcapab";
    if (addCached(q, key))
        return END;
    const tapi::InstanceRef x = capabilitiesOf(q, s);
    insert(q, key, x);
    q.emit(x);
    return END;
}

Next serviceLevelPools(const Query& q)
{
    const std::string e = q.prop("ElementName");
    const std::string n = q.prop("Name");
    const std::string key = n + "-pools";
    if (!has(e, "V3"))
        return CONTINUE;
    const std::string sep = plus();
    // The virtual pool of each service-level pool, known by its name.
    const auto virtualPoolOf = [&](const std::string& v) {
        return upper(n + sep + "TP" + sep + "DG1_FBA10K_" + v);
    };
    if (addCached(q, key)) {
        for (const tapi::InstanceRef& pool : q.list(key))
            if (pool)
                linkPoolCapabilities(q, pool);
        for (const char* v : {"SRP_1", "SRP_2"})
            if (const tapi::InstanceRef vpool =
                    q.lookup("root/vantor:Corv_VirtualProvisioningPool%InstanceID=" + virtualPoolOf(v)))
                linkPoolCapabilities(q, vpool);
        return END;
    }
    Query::debug("make array pool for " + n);
    for (const char* suffix : {"1", "2"}) {
        const std::string v = std::string("SRP_") + suffix;
        tapi::InstanceRef pool =
            build(q, "Corv_SRPStoragePool", {{"InstanceID", upper(n + sep + "SR" + sep + v)}});
        setPoolCapacity(*pool, POOL_REMAINING, v);
        pool->setProperty("OperationalStatus", u16s({2}));
        pool->assurePopulated();
        insert(q, key, pool);
        q.emit(pool);
        enter(q, pool);
        linkPoolCapabilities(q, pool);
        // Nothing keeps virtual pools under this key, so they are made anew.
        if (!cached(q, n + sep + "SR" + sep + "SRP" + "-vpool")) {
            const std::string u = "DG1_FBA10K_" + v;
            tapi::InstanceRef vpool =
                build(q, "Corv_VirtualProvisioningPool", {{"InstanceID", virtualPoolOf(v)}});
            // The same capacities as the virtual pool's own query gives it.
            setPoolCapacity(*vpool, POOL_CAPACITY, u);
            vpool->setProperty("OperationalStatus", u16s({2}));
            vpool->assurePopulated();
            const tapi::InstanceRef kept = keep(q, vpool);
            linkPoolCapabilities(q, kept);
            q.emit(kept);
        }
    }
    return CONTINUE;
}

Next processorSystems(const Query& q)
{
    const std::string n = q.prop("Name");
    const std::string key = n + "-processors";
    const std::string e = q.prop("ElementName");
    if (addCached(q, key))
        return CONTINUE;
    if (!has(e, "V3"))
        return CONTINUE;
    for (const char* director : {"1D", "2D", "3D", "4D"}) {
        const std::string a = std::string("FA-") + director;
        tapi::InstanceRef x =
            build(q, "Corv_StorageProcessorSystem",
                  {{"CreationClassName", "Corv_StorageProcessorSystem"}, {"Name", n + plus() + a}});
        x->setProperty("VantorSlotNumber", u32(1));
        x->setProperty("VantorProtocol", u32(4));
        x->setProperty("VantorNumPorts", u32(4));
        x->setProperty("VantorAdapterName", tx(a));
        x->setProperty("ElementName", tx("Adapter " + a));
        x->setProperty("Roles", texts({"Front End"}));
        x->assurePopulated();
        insert(q, key, x);
        q.emit(x);
        enter(q, x);
    }
    return CONTINUE;
}

// The back-end endpoint of a remote-replication link on the named array.
tapi::InstanceRef backEndEndpoint(const Query& q, const std::string& array)
{
    const std::string system = array + plus() + "RF-10A";
    return build(q, "Corv_BackEndSCSIProtocolEndpoint",
                 {{"CreationClassName", "Corv_BackEndSCSIProtocolEndpoint"},
                  {"SystemCreationClassName", "Corv_StorageProcessorSystem"},
                  {"SystemName", system},
                  {"Name", system + plus() + "0"}});
}

// The collection's links to its back-end endpoints, once.
void linkCollectionMembers(const Query& q, const tapi::InstanceRef& collection,
                           std::initializer_list<tapi::InstanceRef> members)
{
    const std::string name = collection->instanceName();
    for (const tapi::InstanceRef& member : members) {
        if (linked(q, *collection, "Corv_MemberOfCollection_RRC_BESPE", member->instanceName()))
            continue;
        XMLInstance record;
        record.SetInstanceName(std::to_string(sessionOf(q).getNextClassID() + 9500000));
        record.SetLeafClass("Corv_MemberOfCollection_RRC_BESPE");
        record.AddProperty("Collection", "REFERENCE", "TRUE", name);
        record.AddProperty("Member", "REFERENCE", "TRUE", member->instanceName());
        Load derived;
        sessionOf(q).pushToAssociationMap(derived, collection.get(), record);
    }
}

// Every Corvanta array is served. Built once per array; the collections are
// kept in the list under the array's Name, so repeated queries grow neither
// the maps nor the record counter. The two back-end endpoints are the same
// for every collection of the array, so they are built once.
Next remoteReplicationCollections(const Query& q)
{
    tapi::InstanceRef array =
        sessionOf(q).findInstance(q.source->instanceName(), tapi::PropertySet::EMPTY);
    if (!array)
        throw tapi::Exception(0, tapi::ERROR_CLASS_SOFTWARE, tapi::ERROR_FAMILY_NOT_FOUND, 0, 0,
                              "no storage system " + q.source->instanceName());
    const std::string local = array->getProperty("Name").getValue().getString();
    const std::string remote =
        "CORVANTA" + plus() + array->getProperty("Description").getValue().getString();
    auto testSerial = [](const std::string& name) {
        for (const char* serial : TEST_PAIR_SERIALS)
            if (has(name, serial))
                return true;
        return false;
    };
    if (testSerial(local) && testSerial(remote))
        Query::debug("vostrel array local " + local + " remote " + remote);

    const std::string key = local + "-rrcollections";
    std::lock_guard<std::mutex> once(rrCollectionsLock);
    const tapi::InstanceRef localEnd = keep(q, backEndEndpoint(q, local));
    const tapi::InstanceRef remoteEnd = keep(q, backEndEndpoint(q, remote));
    if (addCached(q, key)) {
        // After a restart the collections come back from the cache, their
        // members' links, kept in memory, do not.
        for (const tapi::InstanceRef& c : q.list(key))
            if (c)
                linkCollectionMembers(q, c, {localEnd, remoteEnd});
        return END;
    }

    const bool persist = sessionOf(q).getPersistOperation();
    const std::string sep = plus();
    const std::string remoteSerial = q.split(remote, 1);
    Load derived;
    std::vector<tapi::InstanceRef> collections;
    collections.reserve(29);
    for (int n = 1; n <= 29; ++n) {
        const std::string i = std::to_string(n);
        tapi::InstanceRef c =
            build(q, "Corv_RemoteReplicationCollection",
                  {{"InstanceID", local + sep + i + sep + remoteSerial + sep + i}});
        c->setProperty("ConnectivityStatus", u16(2));
        c->setProperty("Active", flag(true));
        c->setProperty("ElementName", tx("VOSTREL" + i));
        c->assurePopulated();
        const std::string name = c->instanceName();
        XMLDataApi::AddInstRefToMaps(q.session, c, name);
        if (persist)
            sessionOf(q).cacheInstance(derived, c, true, 1);
        q.emit(c);
        linkCollectionMembers(q, c, {localEnd, remoteEnd});
        collections.push_back(c);
    }
    // One flush for the whole build; the local end is one instance for all.
    if (persist) {
        sessionOf(q).cacheInstance(derived, localEnd, true, 1);
        sessionOf(q).flushCachedInstances(derived);
    }
    sessionOf(q).AddTostrVecRefMap(derived, key, collections);
    return END;
}

}  // namespace

bool XMLDataApi::getAssociatorsRulesB(const Query& q)
{
    StackTrack mark("getAssociatorsRulesB()", MARK_SCOPE, MARK_NAMESPACE, __LINE__);
    const std::string& sc = q.sourceClass;
    const std::string& rc = q.resultClassName;

    // A TCP endpoint serves an Ethernet port or an iSCSI endpoint only.
    if (has(rc, "VANTOR_TCPProtocolEndpoint") &&
        (has(sc, "EthernetPort") || Query::isA(q.source, q.findClass("CIM_iSCSIProtocolEndpoint"))) &&
        guarded(q, "associators ", CONTINUE, [&] { return tcpEndpoint(q); }))
        return true;
    if (has(sc, "FrontEndEthernetPort") && has(rc, "VANTOR_IPProtocolEndpoint") &&
        guarded(q, "associators ", CONTINUE, [&] { return ipEndpoint(q); }))
        return true;
    if (has(sc, "_FrontEndEthernetPort") && has(rc, "CIM_iSCSIProtocolEndpoint") &&
        guarded(q, "associators ", CONTINUE, [&] { return iscsiEndpoint(q); }))
        return true;
    if (has(sc, "_StorageProcessorSystem") && has(rc, "CIM_LogicalPort") &&
        guarded(q, "associators ", CONTINUE, [&] { return frontEndPorts(q); }))
        return true;
    if (has(sc, "Corv_StoragePoolCapabilities") && has(rc, "VANTOR_StoragePoolSetting") &&
        guarded(q, "associators CIM_StoragePool ", CONTINUE, [&] { return poolSettings(q); }))
        return true;
    if (has(sc, "Corv_SRPStoragePool")) {
        if (has(rc, "Corv_VirtualProvisioningPool") &&
            guarded(q, "associators CIM_StoragePool ", END, [&] { return virtualPool(q); }))
            return true;
        if (has(rc, "CIM_StorageConfigurationCapabilities") &&
            guarded(q, "associators CIM_StoragePool poolstor ", CONTINUE,
                    [&] { return poolConfigurationCapabilities(q); }))
            return true;
        if (has(rc, "VANTOR_StoragePoolCapabilities") &&
            guarded(q, "associators CIM_StoragePool ", CONTINUE,
                    [&] { return poolCapabilities(q); }))
            return true;
    }
    if (has(sc, "_StorageSystem")) {
        if ((has(rc, "CIM_StoragePool") || has(rc, "Corv_SRPStoragePool")) &&
            guarded(q, "associators CIM_StoragePool ", CONTINUE,
                    [&] { return serviceLevelPools(q); }))
            return true;
        if (has(rc, "VANTOR_StorageProcessorSystem") &&
            guarded(q, "associators VANTOR_StorageProcessorSystem ", CONTINUE,
                    [&] { return processorSystems(q); }))
            return true;
    }
    // No guard of its own: a failure here goes to the chain's outer handler.
    if (has(sc, "Corv_StorageSystem") && has(rc, "CIM_ConnectivityCollection"))
        return remoteReplicationCollections(q);
    return false;
}

void XMLDataApi::buildListedElements(const Query& q)
{
    const std::string& sc = q.sourceClass;
    if (has(sc, "_StorageProcessorSystem"))
        guarded(q, "associators ", CONTINUE, [&] { return frontEndPorts(q); });
    else if (has(sc, "_StorageSystem"))
        guarded(q, "associators VANTOR_StorageProcessorSystem ", CONTINUE,
                [&] { return processorSystems(q); });
}

}  // namespace com::vantor::pelk::tirsa::xmlreader::api
