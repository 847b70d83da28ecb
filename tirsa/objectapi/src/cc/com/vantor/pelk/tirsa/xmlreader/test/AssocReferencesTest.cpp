// The instances of a class built from the instance records, and the
// references of simulated instances: the rule chain over the session's
// lists and maps, and the tier-policy records of the data files. State the
// rules read is put in place through the session's own operations.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "AssocTestSupport.h"
#include "Instance/Instance.h"
#include "Session.h"
#include "XMLDataApi.h"
#include "XMLInstanceParser.h"
#include "com/vantor/pelk/bexl/mt/MutexHolder.h"
#include "com/vantor/pelk/bexl/mt/MutexOps.h"
#include "com/vantor/pelk/bexl/mt/SysMutex.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/Property.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/Value.h"
#include "com/vantor/pelk/tirsa/api/meta/InstanceVectorCollector.h"
#include "com/vantor/pelk/tirsa/api/test/support/LogCapture.h"

namespace {

using namespace assoctest;
namespace bmt = com::vantor::pelk::bexl::mt;
using xr::api::XMLDataApi;
using xr::XMLClass;
using xr::XMLInstance;

const std::string CORV = "CORV000100";
const std::string GOLD =
    "root/vantor:Corv_StorageTierPolicyRule%CreationClassName=Corv_StorageTierPolicyRule"
    "%PolicyRuleName=Gold%SystemCreationClassName=Corv_StorageSystem%SystemName=CORV000100";
const std::string GROUP = "root/vantor:Corv_PolicyGroup%InstanceID=CORV000100-TieredGroup";
// As the data files write it.
const std::string V3_SYSTEM =
    "root/vantor:Corv_StorageSystem%CreationClassName=Corv_StorageSystem%Name=CORVANTA+000300";

// The name texts of the instances of className that the enumeration hands
// out, in order.
Refs enumerate(AssocSession& s, const std::string& className)
{
    tapi::meta::InstanceVectorCollector found;
    XMLDataApi::AddInstances(found, s.sessionRef(), className);
    return found.getVector();
}

// A property as text: a reference by the name of what it refers to, an
// array as its elements in brackets, a missing property as "-".
std::string text(const tapi::Instance& inst, const std::string& name)
{
    if (inst.getClass().findProperty(name, false) == nullptr)
        return "-";
    const tapi::FoundProperty p = inst.findProperty(name);
    if (p == nullptr || !p->getValue())
        return "-";
    const tapi::Value& v = p->getValue();
    if (v.getType().getType() == tapi::Type::TYPE_REFERENCE)
        return v.getReference() ? v.getReference()->instanceName() : "<null>";
    if (v.getType().isArray()) {
        std::string out = "[";
        for (const tapi::Value& e : v.getArray())
            out += (out.size() > 1 ? "," : "") + e.toString();
        return out + "]";
    }
    return v.toString();
}

// The class and the named properties of each instance, in order.
Names show(const Refs& refs, const Names& properties)
{
    Names out;
    for (const tapi::InstanceRef& r : refs) {
        std::string line = r ? r->getClass().getName() : "<null>";
        for (const std::string& p : properties)
            line += " " + p + "=" + (r ? text(*r, p) : "");
        out.push_back(line);
    }
    return out;
}

Refs references(AssocSession& s, const tapi::InstanceRef& source, const std::string& resultClass,
                const std::string& role = std::string())
{
    tapi::meta::InstanceVectorCollector found;
    XMLDataApi::getReferences(s.sessionRef(), found, source, tapi::Instance::classDef(),
                              s.assocOrAny(resultClass), role, tapi::PropertySet::EMPTY);
    return found.getVector();
}

// The same query as a client puts it: through the session.
Refs sessionReferences(AssocSession& s, const tapi::InstanceRef& source,
                       const std::string& resultClass, const std::string& role = std::string())
{
    CI_AutoPtr_U<tapi::InstanceIterator> it = s.sessionRef()->getReferences(
        source, tapi::Instance::classDef(), s.assocOrAny(resultClass), role,
        tapi::PropertySet::EMPTY);
    Refs out;
    while (it.get() != nullptr && it->hasNext())
        out.push_back(it->next());
    return out;
}

std::string volumeName(const std::string& cls, const std::string& device,
                       const std::string& system = CORV)
{
    return "root/vantor:" + cls + "%CreationClassName=" + cls + "%DeviceID=" + device +
           "%SystemCreationClassName=Corv_StorageSystem%SystemName=" + system;
}

// The keys of an element of a Corvanta array: its class, one key of its
// own, and the system's.
Texts elementKeys(const std::string& cls, const std::string& key, const std::string& value,
                  const std::string& system = CORV)
{
    return {{"CreationClassName", cls},
            {key, value},
            {"SystemCreationClassName", "Corv_StorageSystem"},
            {"SystemName", system}};
}

tapi::InstanceRef volume(AssocSession& s, const std::string& device, const Texts& more = Texts(),
                         const std::string& system = CORV)
{
    return s.add("Corv_StorageVolume", elementKeys("Corv_StorageVolume", "DeviceID", device, system),
                 more);
}

// ---- instance lists

const std::string REPLICA1 = volumeName("Corv_ReplicaVolume", "0R01");
const std::string REPLICA2_RECORD = volumeName("Corv_ReplicaVolume", "0R02+0R03");

TEST(AssocInstanceLists, AClassTheSessionDoesNotKnowAddsNothing)
{
    AssocSession s;
    EXPECT_TRUE(enumerate(s, "Corv_NoSuchClass").empty());
}

// Records grouped under an ancestor are the leaf class's, and only the
// first group that yields one answers; invalid records, hidden families
// and records of other leaf classes are left out.
TEST(AssocInstanceLists, RecordsOfTheLeafClassFromTheFirstGroupThatYields)
{
    struct Case {
        const char* version;
        Names expected;
    } cases[] = {
        {"80",
         {REPLICA1, volumeName("Corv_ReplicaVolume", "0R02-+-0R03")}},
        {"46",
         {REPLICA1, volumeName("Corv_ReplicaVolume", "0R02+0R03"),
          volumeName("Corv_ReplicaVolume", "0R05", "Farl_0300"),
          volumeName("Corv_ReplicaVolume", "0R06", "FARL0400")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        AssocSession s(c.version);
        const Refs found = enumerate(s, "Corv_ReplicaVolume");
        EXPECT_EQ(c.expected, names(found));
        // Registered under the record's name and under the encoded name.
        ASSERT_FALSE(found.empty());
        EXPECT_EQ(found[0].get(), s.session().GetInstanceRefFromInstIDMap(REPLICA1).get());
        EXPECT_EQ(found[1].get(), s.session().GetInstanceRefFromInstIDMap(REPLICA2_RECORD).get());
        EXPECT_EQ(found[1].get(),
                  s.session().GetInstanceRefFromKeyPropsMap(found[1]->instanceName()).get());
        // A key of the record that the class does not have as a key is in
        // neither the keys nor the other properties.
        EXPECT_EQ((Names{"Corv_ReplicaVolume Caption=- ElementName=replica two"}),
                  show({found[1]}, {"Caption", "ElementName"}));
        // The ancestors answer only for records of their own leaf class.
        EXPECT_EQ((Names{volumeName("VANTOR_StorageVolume", "0R08")}),
                  names(enumerate(s, "VANTOR_StorageVolume")));
        EXPECT_TRUE(enumerate(s, "CIM_StorageVolume").empty());
    }
}

// A record named Farlight is skipped before it is built; an instance
// whose own name is a Farlight name is built and kept under its record's
// name, but not handed out.
TEST(AssocInstanceLists, InSmis80ModeFarlightNamesAreLeftOut)
{
    AssocSession s("80");
    tirsatest::LogCapture log;
    EXPECT_EQ((Names{REPLICA1, volumeName("Corv_ReplicaVolume", "0R02-+-0R03")}),
              names(enumerate(s, "Corv_ReplicaVolume")));
    EXPECT_EQ((Names{"DEBUG : SKIP " + volumeName("Corv_ReplicaVolume", "0R05", "Farl_0300")}),
              tirsatest::LogCapture::select(log.fresh(), "DEBUG : SKIP "));
    EXPECT_FALSE(s.session().GetInstanceRefFromInstIDMap(
        volumeName("Corv_ReplicaVolume", "0R05", "Farl_0300")));
    const tapi::InstanceRef kept =
        s.session().GetInstanceRefFromInstIDMap(volumeName("Corv_ReplicaVolume", "0R06"));
    ASSERT_TRUE(kept);
    EXPECT_EQ(volumeName("Corv_ReplicaVolume", "0R06", "FARL0400"), kept->instanceName());
}

// Later enumerations hand out the very instances, with what was changed
// on them since, neither rebuilt nor patched again.
TEST(AssocInstanceLists, ALaterEnumerationReturnsTheSameInstancesWithTheirChanges)
{
    AssocSession s("46");
    const Refs first = enumerate(s, "Corv_ReplicaVolume");
    ASSERT_EQ(4u, first.size());
    first[0]->setProperty("ElementName", tapi::Value("renamed", tapi::Type::TYPE_STRING));
    const Refs identity = enumerate(s, "Corv_SoftwareIdentity");
    ASSERT_EQ(1u, identity.size());
    identity[0]->setProperty("VersionString", tapi::Value("V4.7.0.0", tapi::Type::TYPE_STRING));

    const Refs second = enumerate(s, "Corv_ReplicaVolume");
    ASSERT_EQ(first.size(), second.size());
    for (std::size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ(first[i].get(), second[i].get());
    EXPECT_EQ("renamed", text(*second[0], "ElementName"));
    const Refs again = enumerate(s, "Corv_SoftwareIdentity");
    ASSERT_EQ(1u, again.size());
    EXPECT_EQ(identity[0].get(), again[0].get());
    EXPECT_EQ("V4.7.0.0", text(*again[0], "VersionString"));
}

// Outside the SMI-S 8.0 mode the management server reports 4.6.2.
TEST(AssocInstanceLists, TheSoftwareIdentityPatchOutsideSmis80Mode)
{
    const Names properties{"MajorVersion", "MinorVersion", "RevisionNumber", "VersionString"};
    struct Case {
        const char* version;
        const char* expected;
    } cases[] = {
        {"80", "Corv_SoftwareIdentity MajorVersion=9 MinorVersion=1 RevisionNumber=0 "
               "VersionString=V9.1.0.0"},
        {"46", "Corv_SoftwareIdentity MajorVersion=4 MinorVersion=6 RevisionNumber=2 "
               "VersionString=V4.6.2.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        AssocSession s(c.version);
        EXPECT_EQ((Names{c.expected}), show(enumerate(s, "Corv_SoftwareIdentity"), properties));
    }
}

// A class without records answers with the instances made at run time:
// exactly of that class, but protocol endpoints with their subclasses.
// A class with records never does.
// Instances made at run time follow the records of their very class, each
// once whatever names it is registered under; a subclass's come with the
// subclass; one taken out of the map is gone.
TEST(AssocInstanceLists, RunTimeInstancesFollowTheRecordsOnceEach)
{
    xr::Load load;
    AssocSession s("80");
    const tapi::InstanceRef plain = s.add(
        "CIM_ProtocolEndpoint", elementKeys("CIM_ProtocolEndpoint", "Name", "5000097300000001"));
    const tapi::InstanceRef iscsi =
        s.add("Corv_iSCSIProtocolEndpoint", elementKeys("Corv_iSCSIProtocolEndpoint", "Name",
                                                        "iqn.2001-05.com.corvanta:0001"));
    const tapi::InstanceRef base = s.add("CIM_StorageSetting", {{"InstanceID", "CORV000100-S1"}});
    const tapi::InstanceRef derived =
        s.add("Corv_StorageSetting", {{"InstanceID", "CORV000100-S2"}});
    // Hidden in this mode by the name it is registered under.
    const tapi::InstanceRef hidden = s.make("CIM_StorageSetting", {{"InstanceID", "Farl_S3"}});
    s.session().AddInstanceRefToInstIDMap(load, "root/vantor:CIM_StorageSetting%InstanceID=Farl_S3",
                                          hidden);
    const tapi::InstanceRef made =
        s.add("Corv_ReplicaVolume", elementKeys("Corv_ReplicaVolume", "DeviceID", "0R99"));
    // A second name, as a replica target's pair key.
    s.session().AddInstanceRefToInstIDMap(load, "0R99" + CORV, made);
    const tapi::InstanceRef gone =
        s.add("Corv_ReplicaVolume", elementKeys("Corv_ReplicaVolume", "DeviceID", "0R98"));
    s.session().RemoveInstanceRefToInstIDMap(load, gone->instanceName());

    EXPECT_EQ((Names{plain->instanceName()}), names(enumerate(s, "CIM_ProtocolEndpoint")));
    EXPECT_EQ((Names{iscsi->instanceName()}), names(enumerate(s, "Corv_iSCSIProtocolEndpoint")));
    EXPECT_EQ((Names{base->instanceName()}), names(enumerate(s, "CIM_StorageSetting")));
    EXPECT_EQ((Names{derived->instanceName()}), names(enumerate(s, "Corv_StorageSetting")));
    const Names replicas{REPLICA1, volumeName("Corv_ReplicaVolume", "0R02-+-0R03"),
                         made->instanceName()};
    EXPECT_EQ(replicas, names(enumerate(s, "Corv_ReplicaVolume")));
    // The records' instances are in the map too; they come once.
    EXPECT_EQ(replicas, names(enumerate(s, "Corv_ReplicaVolume")));
}

// An enumeration repeated over unchanged records and an unchanged map
// hands out what the one before did; every change of either shows in the
// next: an instance added at run time, one taken out of the map (a
// record's is built again), a record added and one taken out, and, when
// the session persists, an instance of its instance cache.
TEST(AssocInstanceLists, ARepeatedEnumerationFollowsEveryChangeOfTheMapAndTheRecords)
{
    for (const char* persist : {"No", "yes"}) {
        xr::Load load;
        SCOPED_TRACE(persist);
        AssocSession s("80", "AssocTest", true, {{"persist_to_disk", persist}});
        const std::string replica2 = volumeName("Corv_ReplicaVolume", "0R02-+-0R03");
        const Refs first = enumerate(s, "Corv_ReplicaVolume");
        ASSERT_EQ((Names{REPLICA1, replica2}), names(first));
        for (int again = 0; again < 3; ++again) {
            const Refs later = enumerate(s, "Corv_ReplicaVolume");
            ASSERT_EQ(2u, later.size());
            EXPECT_EQ(first[0].get(), later[0].get());
            EXPECT_EQ(first[1].get(), later[1].get());
        }

        const tapi::InstanceRef made =
            s.add("Corv_ReplicaVolume", elementKeys("Corv_ReplicaVolume", "DeviceID", "0R99"));
        EXPECT_EQ((Names{REPLICA1, replica2, made->instanceName()}),
                  names(enumerate(s, "Corv_ReplicaVolume")));
        EXPECT_EQ((Names{REPLICA1, replica2, made->instanceName()}),
                  names(enumerate(s, "Corv_ReplicaVolume")));
        s.session().RemoveInstanceRefToInstIDMap(load, made->instanceName());
        EXPECT_EQ((Names{REPLICA1, replica2}), names(enumerate(s, "Corv_ReplicaVolume")));

        s.session().RemoveInstanceRefToInstIDMap(load, REPLICA1);
        const Refs rebuilt = enumerate(s, "Corv_ReplicaVolume");
        ASSERT_EQ((Names{REPLICA1, replica2}), names(rebuilt));
        EXPECT_NE(first[0].get(), rebuilt[0].get());
        EXPECT_EQ(first[1].get(), rebuilt[1].get());
        EXPECT_EQ(rebuilt[0].get(), enumerate(s, "Corv_ReplicaVolume")[0].get());

        const std::string added = volumeName("Corv_ReplicaVolume", "0R77");
        {
            XMLInstance record;
            record.SetInstanceName(added);
            record.SetLeafClass("Corv_ReplicaVolume");
            record.AddProperty("CreationClassName", "string", "TRUE", "Corv_ReplicaVolume");
            record.AddProperty("DeviceID", "string", "TRUE", "0R77");
            record.AddProperty("SystemCreationClassName", "string", "TRUE", "Corv_StorageSystem");
            record.AddProperty("SystemName", "string", "TRUE", CORV);
            s.session().getXMLClassVector().load([&](std::vector<XMLClass>& all) {
                for (XMLClass& group : all)
                    for (const XMLInstance& r : group.GetXMLInstanceVector())
                        if (r.GetInstanceName() == REPLICA1) {
                            group.AddInstance(record);
                            break;
                        }
            });
        }
        const Names three{REPLICA1, replica2, added};
        EXPECT_EQ(three, names(enumerate(s, "Corv_ReplicaVolume")));
        EXPECT_EQ(three, names(enumerate(s, "Corv_ReplicaVolume")));
        {
            s.session().getXMLClassVector().load([&](std::vector<XMLClass>& all) {
            for (XMLClass& group : all) {
                const std::vector<XMLInstance>& records = group.GetXMLInstanceVector();
                for (std::size_t r = 0; r < records.size(); ++r)
                    if (records[r].GetInstanceName() == added) {
                        group.RemoveInstance(r);
                        break;
                    }
            }
            });
        }
        s.session().RemoveInstanceRefToInstIDMap(load, added);
        EXPECT_EQ((Names{REPLICA1, replica2}), names(enumerate(s, "Corv_ReplicaVolume")));
        if (std::string(persist) != "yes")
            continue;
        const tapi::InstanceRef kept =
            s.make("Corv_ReplicaVolume", elementKeys("Corv_ReplicaVolume", "DeviceID", "0R66"));
        s.session().cacheInstance(load, kept, true, 1);
        EXPECT_EQ((Names{REPLICA1, replica2, kept->instanceName()}),
                  names(enumerate(s, "Corv_ReplicaVolume")));
        EXPECT_EQ((Names{REPLICA1, replica2, kept->instanceName()}),
                  names(enumerate(s, "Corv_ReplicaVolume")));
        ASSERT_TRUE(s.session().uncacheInstance(load, kept));
        EXPECT_EQ((Names{REPLICA1, replica2}), names(enumerate(s, "Corv_ReplicaVolume")));
    }
}

Names corvantaAdapters()
{
    return {"FA-11A", "FA-12A", "FA-13A", "FA-14A", "FA-15A", "FA-16A",
            "FA-17A", "FA-18A", "FA-19A", "SE-20G", "SE-21G"};
}

// The instances of the list whose names start with the prefix, in order.
Refs named(const Refs& all, const std::string& prefix)
{
    Refs out;
    for (const tapi::InstanceRef& x : all)
        if (x->instanceName().rfind(prefix, 0) == 0)
            out.push_back(x);
    return out;
}

// The set-up makes a chassis's front-end processors once; the chassis's
// enumeration lists the chassis alone, and the enumeration of the
// processors' class lists them, the same instances every time.
TEST(AssocInstanceLists, AChassisMakesItsProcessorsOnce)
{
    const Names properties{"CreationClassName", "Name",           "VantorProtocol",
                           "VantorSlotNumber",  "VantorNumPorts", "Roles",
                           "VantorAdapterName", "ElementName"};
    const std::string chassis =
        "root/vantor:Corv_ArrayChassis%CreationClassName=Corv_ArrayChassis%Tag=" + CORV;
    AssocSession s("80", "AssocTest", false);
    const Refs chassisOnly = enumerate(s, "Corv_ArrayChassis");
    EXPECT_EQ((Names{"Corv_ArrayChassis CreationClassName=Corv_ArrayChassis Name=- VantorProtocol=- "
                     "VantorSlotNumber=- VantorNumPorts=- Roles=- VantorAdapterName=- "
                     "ElementName=Corvanta chassis"}),
              show(chassisOnly, properties));
    ASSERT_EQ(1u, chassisOnly.size());
    EXPECT_EQ(chassis, chassisOnly[0]->instanceName());

    Names expected;
    for (const std::string& adapter : corvantaAdapters())
        expected.push_back("Corv_StorageProcessorSystem CreationClassName=Corv_StorageProcessorSystem "
                           "Name=" + CORV + "-+-" + adapter + " VantorProtocol=" +
                           (adapter[0] == 'S' ? "5" : "4") +
                           " VantorSlotNumber=0 VantorNumPorts=2 Roles=[Front End] "
                           "VantorAdapterName=" + adapter + " ElementName=" + adapter);
    const std::string prefix = "root/vantor:Corv_StorageProcessorSystem%CreationClassName="
                               "Corv_StorageProcessorSystem%Name=" + CORV + "-+-";
    const Refs first = named(enumerate(s, "Corv_StorageProcessorSystem"), prefix);
    // Those of the chassis, not those a V3 system's rules make.
    Refs made;
    for (const tapi::InstanceRef& x : first) {
        const Names adapters = corvantaAdapters();
        if (std::find(adapters.begin(), adapters.end(),
                      x->instanceName().substr(prefix.size())) != adapters.end())
            made.push_back(x);
    }
    EXPECT_EQ(expected, show(made, properties));
    for (const tapi::InstanceRef& x : first)
        EXPECT_EQ(x.get(), s.session().GetInstanceRefFromInstIDMap(x->instanceName()).get());
    const Refs second = named(enumerate(s, "Corv_StorageProcessorSystem"), prefix);
    ASSERT_EQ(first.size(), second.size());
    for (std::size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ(first[i].get(), second[i].get());
    EXPECT_EQ(1u, enumerate(s, "Corv_ArrayChassis").size());
    EXPECT_EQ(11u, s.session().getStrVecRefMap(CORV + "-processors").size());
}

TEST(AssocInstanceLists, AFarlightChassisMakesEightProcessorsOutsideSmis80Mode)
{
    {
        AssocSession s("80", "AssocTest", false);
        EXPECT_TRUE(enumerate(s, "Farl_ArrayChassis").empty());
        EXPECT_TRUE(enumerate(s, "Farl_StorageProcessorSystem").empty());
    }
    AssocSession s("46", "AssocTest", false);
    Names expected;
    Names adapters;
    for (const char* adapter :
         {"SP_A+4", "SP_A+5", "SP_A+6", "SP_A+7", "SP_B+4", "SP_B+5", "SP_B+6", "SP_B+7"}) {
        expected.push_back("root/vantor:Farl_StorageProcessorSystem%CreationClassName="
                           "Farl_StorageProcessorSystem%Name=Farlight0200+" +
                           std::string(adapter));
        adapters.push_back(std::string("Farl_StorageProcessorSystem VantorProtocol=4 ElementName=") +
                           adapter);
    }
    EXPECT_EQ(Names{"root/vantor:Farl_ArrayChassis%CreationClassName=Farl_ArrayChassis%Tag=Farlight0200"},
              names(enumerate(s, "Farl_ArrayChassis")));
    const Refs found = named(enumerate(s, "Farl_StorageProcessorSystem"),
                             "root/vantor:Farl_StorageProcessorSystem%CreationClassName="
                             "Farl_StorageProcessorSystem%Name=Farlight0200+SP_");
    EXPECT_EQ(expected, names(found));
    EXPECT_EQ(adapters, show(found, {"VantorProtocol", "ElementName"}));
}

// A V3 Corvanta system, as a record of the session's class list.
void addV3System(AssocSession& s)
{
    XMLInstance record;
    record.SetInstanceName(V3_SYSTEM);
    record.SetLeafClass("Corv_StorageSystem");
    record.AddProperty("CreationClassName", "string", "TRUE", "Corv_StorageSystem");
    record.AddProperty("Name", "string", "TRUE", "CORVANTA+000300");
    record.AddProperty("ElementName", "string", "FALSE", "Corvanta V3 array");
    s.session().getXMLClassVector().load([&record](std::vector<XMLClass>& all) {
        for (XMLClass& group : all) {
            if (group.GetClassName() == "Corv_StorageSystem") {
                group.AddInstance(record);
                return;
            }
        }
        XMLClass group;
        group.SetClassName("Corv_StorageSystem");
        group.AddInstance(record);
        all.push_back(group);
    });
}

// In SMI-S 8.0 mode enumerating a V3 system warms up its service-level
// pools with their capabilities and settings, once: the settings' rule
// enumerates the system's class again, which hands the system out without
// a second warm-up.
TEST(AssocInstanceLists, AV3SystemWarmsUpItsPoolsInSmis80Mode)
{
    const std::string n = "CORVANTA-+-000300";
    AssocSession s("80");
    const Names before = names(enumerate(s, "Corv_StorageSystem"));
    addV3System(s);
    Names expected = before;
    expected.push_back("root/vantor:Corv_StorageSystem%CreationClassName=Corv_StorageSystem%Name=" + n);
    EXPECT_EQ(expected, names(enumerate(s, "Corv_StorageSystem")));

    const Refs pools = s.session().getStrVecRefMap(n + "-pools");
    EXPECT_EQ((Names{"root/vantor:Corv_SRPStoragePool%InstanceID=" + n + "-+-SR-+-SRP_2",
                     "root/vantor:Corv_SRPStoragePool%InstanceID=" + n + "-+-SR-+-SRP_1"}),
              names(pools));
    for (const tapi::InstanceRef& pool : pools) {
        const std::string id = text(*pool, "InstanceID");
        const Refs capabilities = s.session().getStrVecRefMap(id + "-poolcapab");
        EXPECT_EQ((Names{"root/vantor:Corv_StoragePoolCapabilities%InstanceID=" + id}),
                  names(capabilities));
        ASSERT_EQ(1u, capabilities.size());
        EXPECT_EQ(9u, s.session().getStrVecRefMap(id + "-poolsetting").size()) << id;
    }
    // Later enumerations find the lists made.
    enumerate(s, "Corv_StorageSystem");
    const Refs again = s.session().getStrVecRefMap(n + "-pools");
    ASSERT_EQ(pools.size(), again.size());
    for (std::size_t i = 0; i < pools.size(); ++i)
        EXPECT_EQ(pools[i].get(), again[i].get());

    AssocSession other("46");
    addV3System(other);
    enumerate(other, "Corv_StorageSystem");
    EXPECT_TRUE(other.session().getStrVecRefMap("CORVANTA+000300-pools").empty());
}

// A record that fails is logged and the records after it are built.
TEST(AssocInstanceLists, AFailingRecordDoesNotStopTheOthers)
{
    AssocSession s("80");
    tirsatest::LogCapture log;
    const Refs found = enumerate(s, "Corv_AssociatedTierPolicy");
    EXPECT_EQ((Names{"Corv_AssociatedTierPolicy Antecedent=" + GOLD +
                         " Dependent=" + GROUP + " MaxPercentAllocated=40",
                     "Corv_AssociatedTierPolicy Antecedent=root/vantor:Corv_StorageTierPolicyRule"
                     "%CreationClassName=Corv_StorageTierPolicyRule%PolicyRuleName=Platinum"
                     "%SystemCreationClassName=Corv_StorageSystem%SystemName=CORVANTA-+-000500"
                     " Dependent=root/vantor:Corv_PolicyGroup%InstanceID=CORVANTA-+-000500-+-TieredGroup"
                     " MaxPercentAllocated=60"}),
              show(found, {"Antecedent", "Dependent", "MaxPercentAllocated"}));
    const Names errors = tirsatest::LogCapture::select(log.fresh(), "ERROR : addInstances : ");
    EXPECT_EQ(1u, errors.size());
}

// ---- references

const Names ALLOCATED{"Antecedent", "Dependent", "VantorBoundToThinStoragePool"};

tapi::InstanceRef pool(AssocSession& s, const std::string& id)
{
    return s.add("Corv_VirtualProvisioningPool", {{"InstanceID", id}});
}

// A volume is allocated from the pool its Caption names, when the session
// knows that pool; the same query on a pool gives its volumes.
TEST(AssocReferences, AVolumeAndItsPool)
{
    xr::Load load;
    AssocSession s("80");
    const tapi::InstanceRef thin = pool(s, "CORV000100-TP0001");
    const tapi::InstanceRef inPool = volume(s, "00A1", {{"Caption", thin->instanceName()}});
    const tapi::InstanceRef unknownPool =
        volume(s, "00A2", {{"Caption", "root/vantor:Corv_VirtualProvisioningPool%InstanceID=gone"}});
    const tapi::InstanceRef notAPool = volume(s, "00A3", {{"Caption", inPool->instanceName()}});
    const tapi::InstanceRef noCaption = volume(s, "00A4");
    const std::string one = "VANTOR_AllocatedFromStoragePool Antecedent=" + thin->instanceName() +
                            " Dependent=" + inPool->instanceName() +
                            " VantorBoundToThinStoragePool=true";
    for (const char* result : {"CIM_AllocatedFromStoragePool", "VANTOR_AllocatedFromStoragePool"}) {
        SCOPED_TRACE(result);
        EXPECT_EQ((Names{one}), show(references(s, inPool, result), ALLOCATED));
        EXPECT_TRUE(references(s, unknownPool, result).empty());
        EXPECT_TRUE(references(s, notAPool, result).empty());
        EXPECT_TRUE(references(s, noCaption, result).empty());
    }
    const Refs made = references(s, inPool, "CIM_AllocatedFromStoragePool");
    ASSERT_EQ(1u, made.size());
    EXPECT_EQ(inPool.get(), made[0]->getProperty("Dependent").getValue().getReference().get());
    EXPECT_EQ(thin.get(), made[0]->getProperty("Antecedent").getValue().getReference().get());
    // Made anew for every query and registered nowhere.
    EXPECT_NE(made[0].get(), references(s, inPool, "CIM_AllocatedFromStoragePool")[0].get());
    EXPECT_FALSE(s.session().GetInstanceRefFromInstIDMap(made[0]->instanceName()));

    // The pool's views, each with the volume the job-to-volume map names.
    const tapi::InstanceRef other = volume(s, "00A5");
    const tapi::InstanceRef view1 =
        s.make("Corv_VolumeView", elementKeys("Corv_VolumeView", "DeviceID", "V00A1"));
    const tapi::InstanceRef view2 =
        s.make("Corv_VolumeView", elementKeys("Corv_VolumeView", "DeviceID", "V00A5"));
    const tapi::InstanceRef orphan =
        s.make("Corv_VolumeView", elementKeys("Corv_VolumeView", "DeviceID", "V00A9"));
    s.list(thin->instanceName(), {view1, orphan, view2});
    s.session().AddInstanceRefToJobVolRefMap(load, view1->instanceName(), inPool->instanceName());
    s.session().AddInstanceRefToJobVolRefMap(load, view2->instanceName(), other->instanceName());
    s.session().AddInstanceRefToJobVolRefMap(load, orphan->instanceName(),
              volumeName("Corv_StorageVolume", "gone"));
    const Names both{one, "VANTOR_AllocatedFromStoragePool Antecedent=" + thin->instanceName() +
                              " Dependent=" + other->instanceName() +
                              " VantorBoundToThinStoragePool=true"};
    EXPECT_EQ(both, show(references(s, thin, "CIM_AllocatedFromStoragePool"), ALLOCATED));
    EXPECT_EQ(both, show(sessionReferences(s, thin, "CIM_AllocatedFromStoragePool"), ALLOCATED));
}

tapi::InstanceRef sync(AssocSession& s, const char* cls, const tapi::InstanceRef& source,
                       const tapi::InstanceRef& target, const char* mode)
{
    const tapi::ClassDef& type = s.cls(cls);
    tapi::PropertySet keys(2);
    keys.add(tapi::Property(*type.findProperty("SystemElement", false),
                            tapi::Value(source, tapi::Type::TYPE_REFERENCE)));
    keys.add(tapi::Property(*type.findProperty("SyncedElement", false),
                            tapi::Value(target, tapi::Type::TYPE_REFERENCE)));
    tapi::InstanceRef made = type.newInstance(s.sessionRef(), keys, tapi::PropertySet::EMPTY);
    s.set(made, {{"Mode", mode}});
    return made;
}

void pushSync(AssocSession& s, const tapi::InstanceRef& record)
{
    xr::Load load;
    s.session().appendSynchronization(load, record);
}

// Every run-time synchronization of the volume, each put in mode 3.
TEST(AssocReferences, TheVolumesSynchronizationsInMode3)
{
    AssocSession s("80");
    const tapi::InstanceRef source = volume(s, "00B1");
    const tapi::InstanceRef target = volume(s, "00B2");
    const tapi::InstanceRef third = volume(s, "00B3");
    const tapi::InstanceRef elsewhere = volume(s, "00B1", {}, "CORV000200");
    const tapi::InstanceRef first = sync(s, "QX_StorageSynchronized_SV_SV", source, target, "2");
    const tapi::InstanceRef unrelated = sync(s, "QX_StorageSynchronized_SV_SV", target, third, "2");
    const tapi::InstanceRef otherArray = sync(s, "QX_StorageSynchronized_SV_SV", elsewhere,
                                              volume(s, "00B4", {}, "CORV000200"), "2");
    const tapi::InstanceRef second = sync(s, "QX_StorageSynchronized_SV_SV", third, source, "3");
    for (const tapi::InstanceRef& r : {first, unrelated, otherArray, second})
        pushSync(s, r);
    const Names expected{
        "QX_StorageSynchronized_SV_SV Mode=3 SystemElement=" + source->instanceName() +
            " SyncedElement=" + target->instanceName(),
        "QX_StorageSynchronized_SV_SV Mode=3 SystemElement=" + third->instanceName() +
            " SyncedElement=" + source->instanceName()};
    const Refs found = references(s, source, "QX_StorageSynchronized_SV_SV");
    EXPECT_EQ(expected, show(found, {"Mode", "SystemElement", "SyncedElement"}));
    ASSERT_EQ(2u, found.size());
    EXPECT_EQ(first.get(), found[0].get());
    EXPECT_EQ(second.get(), found[1].get());
    EXPECT_EQ("2", text(*unrelated, "Mode"));
    EXPECT_TRUE(references(s, volume(s, "00B9"), "QX_StorageSynchronized_SV_SV").empty());
}

// The group synchronizations of the source's "+RG" list, else every one
// registered.
TEST(AssocReferences, GroupSynchronizations)
{
    xr::Load load;
    AssocSession s("80");
    const tapi::InstanceRef source = volume(s, "00C1");
    const tapi::InstanceRef a = volume(s, "00C2");
    const tapi::InstanceRef b = volume(s, "00C3");
    const tapi::InstanceRef g1 = sync(s, "QX_GroupSynchronized_RG_RG", a, b, "2");
    const tapi::InstanceRef g2 = sync(s, "QX_GroupSynchronized_RG_RG", b, a, "2");
    s.session().AddInstanceRefToInstIDMap(load, g2->instanceName(), g2);
    s.session().AddInstanceRefToInstIDMap(load, g1->instanceName(), g1);
    Names all{g1->instanceName(), g2->instanceName()};
    std::sort(all.begin(), all.end());
    EXPECT_EQ(all, names(references(s, source, "QX_GroupSynchronized_RG_RG")));
    s.list(source->instanceName() + "+RG", {g2});
    EXPECT_EQ((Names{g2->instanceName()}), names(references(s, source, "CIM_GroupSynchronized")));
}

tapi::InstanceRef group(AssocSession& s, const char* cls, const std::string& id, bool registered = true)
{
    return registered ? s.add(cls, {{"InstanceID", id}}) : s.make(cls, {{"InstanceID", id}});
}

// Device masking groups of a parent group; initiator groups of a parent,
// or the parents of a child.
TEST(AssocReferences, MembersOfMaskingGroups)
{
    xr::Load load;
    AssocSession s("80");
    const Names members{"Collection", "Member"};
    const tapi::InstanceRef parent = group(s, "Corv_DeviceMaskingGroup", "CORV000100-PG");
    const tapi::InstanceRef child = group(s, "Corv_DeviceMaskingGroup", "CORV000100-CG1", false);
    const tapi::InstanceRef child2 = group(s, "Corv_DeviceMaskingGroup", "CORV000100-CG2", false);
    const tapi::InstanceRef targets = group(s, "Corv_TargetMaskingGroup", "CORV000100-TG", false);
    s.list("CORV000100-PG-group", {child, targets, tapi::InstanceRef(), child2});
    EXPECT_EQ((Names{"VANTOR_MemberOfCollection Collection=" + parent->instanceName() +
                         " Member=" + child->instanceName(),
                     "VANTOR_MemberOfCollection Collection=" + parent->instanceName() +
                         " Member=" + child2->instanceName()}),
              show(references(s, parent, "QX_MemberOfCollection_DMG_DMG"), members));
    // A source the InstanceID map does not hold has none.
    const tapi::InstanceRef loose = group(s, "Corv_DeviceMaskingGroup", "CORV000100-PG", false);
    s.session().RemoveInstanceRefToInstIDMap(load, parent->instanceName());
    EXPECT_TRUE(references(s, loose, "QX_MemberOfCollection_DMG_DMG").empty());

    const tapi::InstanceRef initiators = group(s, "Corv_InitiatorMaskingGroup", "CORV000100-IG");
    const tapi::InstanceRef ichild = group(s, "Corv_InitiatorMaskingGroup", "CORV000100-IC", false);
    s.list("CORV000100-IG-Igroup", {ichild, targets});
    s.list("CORV000100-IG-pgroup", {group(s, "Corv_InitiatorMaskingGroup", "unused", false)});
    EXPECT_EQ((Names{"VANTOR_MemberOfCollection Collection=" + initiators->instanceName() +
                     " Member=" + ichild->instanceName()}),
              show(references(s, initiators, "QX_MemberOfCollection_IMG_IMG"), members));
    // Without children: the parents, with the source as the member.
    const tapi::InstanceRef leaf = group(s, "Corv_InitiatorMaskingGroup", "CORV000100-IL");
    const tapi::InstanceRef owner = group(s, "Corv_InitiatorMaskingGroup", "CORV000100-IO", false);
    s.list("CORV000100-IL-pgroup", {targets, owner});
    EXPECT_EQ((Names{"VANTOR_MemberOfCollection Collection=" + owner->instanceName() +
                     " Member=" + leaf->instanceName()}),
              show(references(s, leaf, "QX_MemberOfCollection_IMG_IMG"), members));
}

// The group's tier policy: the one the job-to-volume map names, else the
// first of its "-policy" list.
TEST(AssocReferences, TheTierPolicyOfAGroup)
{
    xr::Load load;
    AssocSession s("80");
    const Names policy{"ManagedElement", "PolicySet", "RulePriority"};
    const char* const rule = "Corv_StorageTierPolicyRule";
    const tapi::InstanceRef gold = s.add(rule, elementKeys(rule, "PolicyRuleName", "Gold2"));
    const tapi::InstanceRef silver = s.make(rule, elementKeys(rule, "PolicyRuleName", "Silver"));
    const tapi::InstanceRef bronze = s.make(rule, elementKeys(rule, "PolicyRuleName", "Bronze"));

    const tapi::InstanceRef mapped = group(s, "Corv_DeviceMaskingGroup", "CORV000100-SG1");
    s.session().AddInstanceRefToJobVolRefMap(load, mapped->instanceName(), gold->instanceName());
    s.list("CORV000100-SG1-policy", {silver});
    const tapi::InstanceRef listed = group(s, "Corv_DeviceMaskingGroup", "CORV000100-SG2");
    s.list("CORV000100-SG2-policy", {bronze, silver});
    const tapi::InstanceRef none = group(s, "Corv_DeviceMaskingGroup", "CORV000100-SG3");

    EXPECT_EQ((Names{"VANTOR_TierPolicySetAppliesToElement ManagedElement=" +
                     mapped->instanceName() + " PolicySet=" + gold->instanceName() +
                     " RulePriority=2"}),
              show(references(s, mapped, "Corv_TierPolicySetAppliesToElement"), policy));
    EXPECT_EQ((Names{"VANTOR_TierPolicySetAppliesToElement ManagedElement=" +
                     listed->instanceName() + " PolicySet=" + bronze->instanceName() +
                     " RulePriority=2"}),
              show(references(s, listed, "Corv_TierPolicySetAppliesToElement"), policy));
    // The job-to-volume map's policy needs no InstanceID of the source.
    const tapi::InstanceRef v = volume(s, "00G9");
    s.session().AddInstanceRefToJobVolRefMap(load, v->instanceName(), gold->instanceName());
    EXPECT_EQ((Names{"VANTOR_TierPolicySetAppliesToElement ManagedElement=" + v->instanceName() +
                     " PolicySet=" + gold->instanceName() + " RulePriority=2"}),
              show(references(s, v, "Corv_TierPolicySetAppliesToElement"), policy));
    tirsatest::LogCapture log;
    EXPECT_TRUE(references(s, none, "Corv_TierPolicySetAppliesToElement").empty());
    EXPECT_EQ((Names{"DEBUG : getReference policy not found for CORV000100-SG3"}),
              tirsatest::LogCapture::select(log.fresh(), "DEBUG : getReference policy"));
}

tapi::InstanceRef view(AssocSession& s, const std::string& device)
{
    return s.add("Corv_LunMaskingView", elementKeys("Corv_LunMaskingView", "DeviceID", device));
}

// The unit numbers of one answer: four digits at least, counted on from
// the first one found, every list entry using one.
std::vector<unsigned> units(const Refs& found)
{
    std::vector<unsigned> out;
    for (const tapi::InstanceRef& r : found) {
        const std::string number = text(*r, "DeviceNumber");
        EXPECT_EQ(4u, number.size()) << number;
        out.push_back(static_cast<unsigned>(std::stoul(number)));
    }
    return out;
}

// One reference per volume of a masking view, numbered from a random start
// of at most 100.
TEST(AssocReferences, TheVolumesOfAMaskingView)
{
    AssocSession s("80");
    const Names unit{"Antecedent", "Dependent", "VantorIsMapped"};
    auto line = [](const tapi::InstanceRef& v, const tapi::InstanceRef& vol) {
        return "VANTOR_ProtocolControllerForUnit Antecedent=" + v->instanceName() +
               " Dependent=" + vol->instanceName() + " VantorIsMapped=true";
    };
    const tapi::InstanceRef v1 = volume(s, "00D1");
    const tapi::InstanceRef v2 = volume(s, "00D2");
    const tapi::InstanceRef v3 = volume(s, "00D3");

    // The view's own volumes; a null entry uses a number up.
    const tapi::InstanceRef direct = view(s, "VIEW1");
    s.list("VIEW1-volume", {v1, tapi::InstanceRef(), v2});
    const Refs one = references(s, direct, "CIM_ProtocolControllerForUnit");
    EXPECT_EQ((Names{line(direct, v1), line(direct, v2)}), show(one, unit));
    const std::vector<unsigned> numbers = units(one);
    ASSERT_EQ(2u, numbers.size());
    EXPECT_LE(numbers[0], 100u);
    EXPECT_EQ(numbers[0] + 2, numbers[1]);

    // Through its groups: a group's own volumes, or a cascaded group's
    // children's volumes; a null entry there ends the answer.
    const tapi::InstanceRef grouped = view(s, "VIEW2");
    const tapi::InstanceRef g = group(s, "Corv_DeviceMaskingGroup", "CORV000100-VG", false);
    s.list("VIEW2-group", {g});
    s.list("CORV000100-VG-volume", {v3, v1});
    const Refs two = references(s, grouped, "VANTOR_ProtocolControllerForUnit");
    EXPECT_EQ((Names{line(grouped, v3), line(grouped, v1)}), show(two, unit));
    const std::vector<unsigned> numbers2 = units(two);
    ASSERT_EQ(2u, numbers2.size());
    EXPECT_EQ(numbers2[0] + 1, numbers2[1]);

    const tapi::InstanceRef cascaded = view(s, "VIEW3");
    const tapi::InstanceRef parent = group(s, "Corv_DeviceMaskingGroup", "CORV000100-CP", false);
    const tapi::InstanceRef c1 = group(s, "Corv_DeviceMaskingGroup", "CORV000100-C1", false);
    const tapi::InstanceRef c2 = group(s, "Corv_DeviceMaskingGroup", "CORV000100-C2", false);
    s.list("VIEW3-group", {parent});
    s.list("CORV000100-CP-group", {c1, c2});
    s.list("CORV000100-C1-volume", {v2, tapi::InstanceRef(), v3});
    s.list("CORV000100-C2-volume", {v1});
    tirsatest::LogCapture log;
    EXPECT_EQ((Names{line(cascaded, v2)}),
              show(references(s, cascaded, "CIM_ProtocolControllerForUnit"), unit));
    EXPECT_EQ((Names{"ERROR : volumeref not found VIEW3"}),
              tirsatest::LogCapture::select(log.fresh(), "ERROR : volumeref"));

    // Other sources are not views.
    s.list("00D1-volume", {v2});
    EXPECT_TRUE(references(s, v1, "CIM_ProtocolControllerForUnit").empty());
}

// The synchronization whose target is the volume; and the one between the
// volume and its first replica target, the volume as source first.
TEST(AssocReferences, ReplicaSynchronizationsByTheirPairKeys)
{
    xr::Load load;
    AssocSession s("80");
    const tapi::InstanceRef source = volume(s, "00E1");
    const tapi::InstanceRef target = volume(s, "00E2");
    const tapi::InstanceRef spare = volume(s, "00E3");
    const tapi::InstanceRef lonely = volume(s, "00E4");
    const tapi::InstanceRef forward = sync(s, "QX_StorageSynchronized_SV_SV", source, target, "2");
    const tapi::InstanceRef backward = sync(s, "QX_StorageSynchronized_SV_SV", target, source, "2");
    s.session().AddInstanceRefToVoltoVolRefMap(load, target, source);
    s.session().AddInstanceRefToInstIDMap(load, "00E2" + CORV + "00E1" + CORV, forward);
    EXPECT_EQ((Names{forward->instanceName()}), names(references(s, target, "CIM_StorageSynchronized")));
    EXPECT_TRUE(references(s, lonely, "CIM_StorageSynchronized").empty());

    // The first target of the list only; its pair key as target first,
    // then as source.
    s.list("00E1-+-" + CORV + "-vostrel", {target, spare});
    s.session().AddInstanceRefToInstIDMap(load, "00E1" + CORV + "00E2" + CORV, backward);
    for (const char* result : {"VANTOR_StorageSynchronized_SV_SV", "CIM_SettingsDefineState"})
        EXPECT_EQ((Names{forward->instanceName()}), names(references(s, source, result)));
    const tapi::InstanceRef other = volume(s, "00E5");
    const tapi::InstanceRef otherTarget = volume(s, "00E6");
    const tapi::InstanceRef otherSync =
        sync(s, "QX_StorageSynchronized_SV_SV", other, otherTarget, "2");
    s.list("00E5-+-" + CORV + "-vostrel", {otherTarget});
    s.session().AddInstanceRefToInstIDMap(load, "00E5" + CORV + "00E6" + CORV, otherSync);
    EXPECT_EQ((Names{otherSync->instanceName()}),
              names(references(s, other, "CIM_SettingsDefineState")));
    EXPECT_TRUE(references(s, lonely, "VANTOR_StorageSynchronized_SV_SV").empty());
}

// A rule that fails logs one ERROR line under its label and answers what
// it had.
TEST(AssocReferences, AFailingRuleIsLoggedUnderItsLabel)
{
    xr::Load load;
    AssocSession s("80");
    const tapi::InstanceRef group = s.session().GetInstanceRefFromInstIDMap(GROUP);
    ASSERT_TRUE(group);
    // A volume paired with an element that is no volume.
    const tapi::InstanceRef paired = volume(s, "00G1");
    s.session().AddInstanceRefToVoltoVolRefMap(load, paired, group);
    struct Case {
        tapi::InstanceRef source;
        const char* result;
        std::string label;
    } cases[] = {
        {group, "QX_StorageSynchronized_SV_SV", "ERROR : QX_GroupSynchronized_RG_RG : "},
        {paired, "Corv_TierPolicySetAppliesToElement", "ERROR : Corv_TierPolicySetAppliesToElement : "},
        {paired, "CIM_StorageSynchronized", "ERROR : CIM_StorageSynchronized ref : "},
        {group, "VANTOR_StorageSynchronized_SV_SV", "ERROR : getJob : "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        tirsatest::LogCapture log;
        EXPECT_TRUE(references(s, c.source, c.result).empty());
        const Names errors = tirsatest::LogCapture::select(log.fresh(), "ERROR : ");
        ASSERT_EQ(1u, errors.size());
        EXPECT_EQ(c.label, errors[0].substr(0, c.label.size()));
        EXPECT_NE(std::string::npos, errors[0].find(" not found. @")) << errors[0];
    }
}

// The tier-policy records of the data files: the record's own instance,
// for any role the source plays in it and any class it falls under.
TEST(AssocReferences, TierPolicyRecordsWhenNoRuleApplies)
{
    AssocSession s("80");
    const tapi::InstanceRef group = s.session().GetInstanceRefFromInstIDMap(GROUP);
    const tapi::InstanceRef gold = s.session().GetInstanceRefFromInstIDMap(GOLD);
    ASSERT_TRUE(group);
    ASSERT_TRUE(gold);
    const Names properties{"Antecedent", "Dependent", "MaxPercentAllocated"};
    const std::string record =
        "Corv_AssociatedTierPolicy Antecedent=" + GOLD + " Dependent=" + GROUP + " MaxPercentAllocated=40";
    struct Case {
        tapi::InstanceRef source;
        const char* result;
        const char* role;
        Names expected;
    } cases[] = {
        {group, "", "", {record}},
        {gold, "", "", {record}},
        {group, "VANTOR_AssociatedTierPolicy", "", {record}},
        {group, "Corv_AssociatedTierPolicy", "", {record}},
        {group, "CIM_Dependency", "", {record}},
        {group, "", "Dependent", {record}},
        {group, "", "Antecedent", {}},
        {gold, "", "Antecedent", {record}},
        {group, "CIM_MemberOfCollection", "", {}},
        // A volume's one association: its system (by its keys; the
        // fixture's system is not there).
        {volume(s, "00F1"), "CIM_Dependency", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.result) + "/" + c.role + " of " + c.source->instanceName());
        EXPECT_EQ(c.expected, show(references(s, c.source, c.result, c.role), properties));
    }
    EXPECT_EQ((Names{record}), show(sessionReferences(s, group, ""), properties));
}

// The key values of the data files are read with the session's separator,
// while the instances of their records are known by the records' own
// names: a reference key still finds the instance its record names.
TEST(AssocReferences, ReferenceKeysOfRecordsNamedWithPlus)
{
    const std::string ruleRecord =
        "root/vantor:Corv_StorageTierPolicyRule%CreationClassName=Corv_StorageTierPolicyRule"
        "%PolicyRuleName=Platinum%SystemCreationClassName=Corv_StorageSystem"
        "%SystemName=CORVANTA+000500";
    const std::string groupRecord = "root/vantor:Corv_PolicyGroup%InstanceID=CORVANTA+000500+TieredGroup";
    const Names properties{"Antecedent", "Dependent", "MaxPercentAllocated"};
    const struct {
        const char* version;
        const char* plus;
    } versions[] = {{"80", "-+-"}, {"46", "+"}};
    for (const auto& v : versions) {
        SCOPED_TRACE(v.version);
        const auto named = [&](std::string text) {
            for (std::size_t at = text.find('+'); at != std::string::npos;
                 at = text.find('+', at + std::strlen(v.plus)))
                text.replace(at, 1, v.plus);
            return text;
        };
        AssocSession s(v.version);
        const tapi::InstanceRef rule = s.session().GetInstanceRefFromInstIDMap(ruleRecord);
        const tapi::InstanceRef group = s.session().GetInstanceRefFromInstIDMap(groupRecord);
        ASSERT_TRUE(rule);
        ASSERT_TRUE(group);
        ASSERT_EQ(named(ruleRecord), rule->instanceName());
        ASSERT_EQ(named(groupRecord), group->instanceName());
        const std::string ends = " Antecedent=" + named(ruleRecord) + " Dependent=" + named(groupRecord);
        const std::string record = "Corv_AssociatedTierPolicy" + ends + " MaxPercentAllocated=60";

        tirsatest::LogCapture log;
        EXPECT_EQ((Names{"Corv_AssociatedTierPolicy Antecedent=" + GOLD + " Dependent=" + GROUP +
                             " MaxPercentAllocated=40",
                         "Corv_AssociatedTierPolicy" + ends + " MaxPercentAllocated=60"}),
                  show(enumerate(s, "Corv_AssociatedTierPolicy"), properties));
        // Only the record whose Dependent names no instance fails.
        EXPECT_EQ(1u, tirsatest::LogCapture::select(log.fresh(), "ERROR : addInstances : ").size());

        const struct {
            tapi::InstanceRef source;
            const char* role;
            Names expected;
        } cases[] = {
            {rule, "", {record}},
            {group, "", {record}},
            {rule, "Antecedent", {record}},
            {group, "Dependent", {record}},
            // A role the source does not play.
            {group, "Antecedent", {}},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.role) + " of " + c.source->instanceName());
            EXPECT_EQ(c.expected, show(references(s, c.source, "", c.role), properties));
        }
        EXPECT_EQ((Names{record}), show(sessionReferences(s, rule, "", "Antecedent"), properties));
    }
}

}  // namespace
