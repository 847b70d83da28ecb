// The simulated array's classes, enumeration and association map, the
// deletion and revival of instances, and the performance-data store, on a
// small array of each family (fixtures/session/array_*.xml).
#include <algorithm>
#include <cstdio>
#include <chrono>
#include <cstdlib>
#include <future>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "CallStores.h"
#include "Instance/Instance.h"
#include "PDCConfigDataParser.h"
#include "Session.h"
#include "XMLInstanceParser.h"
#include "com/vantor/pelk/bexl/io/Properties.h"
#include "com/vantor/pelk/bexl/test/bexl_test_support.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/InstanceConstraints.h"
#include "com/vantor/pelk/tirsa/api/InstanceName.h"
#include "com/vantor/pelk/tirsa/api/Iterator.h"
#include "com/vantor/pelk/tirsa/api/MetaSession.h"
#include "com/vantor/pelk/tirsa/api/Property.h"
#include "com/vantor/pelk/tirsa/api/PropertyDef.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/Value.h"
#include "com/vantor/pelk/tirsa/api/base/InstanceOps.h"
#include "support/ExpectFailure.h"
#include "support/FixtureClasses.h"
#include "support/LogCapture.h"

namespace {

namespace api = com::vantor::pelk::tirsa::api;
namespace xr = com::vantor::pelk::tirsa::xmlreader;
using com::vantor::pelk::bexl::io::Properties;
using api::Type;
typedef std::vector<std::string> Strings;
typedef std::vector<std::pair<std::string, std::string>> Settings;

std::string fixture(const std::string& name)
{
    return std::string(XMLSIM_TEST_DIR) + "/fixtures/session/" + name;
}

// The records of the instance data, by the labels the tests use.
const std::string CS =
    "root/vantor:Corv_StorageSystem%CreationClassName=Corv_StorageSystem%Name=CORVANTA000123456789";
const std::string FS =
    "root/vantor:Farl_StorageSystem%CreationClassName=Farl_StorageSystem%Name=FARLIGHT+APM00001";
std::string volume(const std::string& family, const std::string& system, const std::string& device)
{
    return "root/vantor:" + family + "_StorageVolume%CreationClassName=" + family +
           "_StorageVolume%DeviceID=" + device + "%SystemCreationClassName=" + family +
           "_StorageSystem%SystemName=" + system;
}
const std::string V1 = volume("Corv", "CORVANTA000123456789", "00001");
const std::string V2 = volume("Corv", "CORVANTA000123456789", "00002");
const std::string V3 = volume("Corv", "CORVANTA000123456789", "00003");
const std::string FV = volume("Farl", "FARLIGHT+APM00001", "00001");
const std::string PC =
    "root/vantor:Corv_PoolStorageConfigurationCapabilities%InstanceID=CORVANTA000123456789+PoolCaps";
const std::string FPC =
    "root/vantor:Farl_PoolStorageConfigurationCapabilities%InstanceID=FARLIGHT+APM00001+PoolCaps";
const std::string RC =
    "root/vantor:Corv_ReplicationServiceCapabilities%InstanceID=CORVANTA000123456789+RepCaps";
const std::string SW =
    "root/vantor:VANTOR_ManagementServerSoftwareIdentity%InstanceID=CORVANTA000123456789+SMI";
const std::string CH =
    "root/vantor:Corv_ArrayChassis%CreationClassName=Corv_ArrayChassis%Tag=CORVANTA000123456789";
const std::string FCH =
    "root/vantor:Farl_ArrayChassis%CreationClassName=Farl_ArrayChassis%Tag=Farlight+APM00001";
const std::string TE = "root/vantor:TIRSA_Element%InstanceID=tirsa-1";

const std::vector<std::pair<std::string, std::string>> LABELS = {
    {"CS", CS}, {"FS", FS}, {"V1", V1}, {"V2", V2}, {"V3", V3}, {"FV", FV}, {"PC", PC},
    {"FPC", FPC}, {"RC", RC}, {"SW", SW}, {"CH", CH}, {"FCH", FCH}, {"TE", TE},
    {"SD-A", "root/vantor:VANTOR_SystemDevice%SD-A"}, {"SD-B", "root/vantor:VANTOR_SystemDevice%SD-B"}};

std::string joined(const Strings& lines)
{
    std::string out;
    for (const std::string& line : lines)
        out += line + "\n";
    return out;
}

// A session over the fixture array. The settings it is made with are
// process-wide: each session sets the version and switches for all.
class Array {
public:
    explicit Array(const std::string& version, const Settings& extra = {},
                   const std::string& id = "h70b:array")
    {
        const std::string prefix = id + "/com.vantor.pelk.tirsa.xmlreader.Session.";
        Properties p;
        p.setProperty(prefix + "xmlfilepath", fixture("array_instances.xml"));
        p.setProperty(prefix + "prgxmlfilepath", fixture("array_prg.xml"));
        p.setProperty("PDCConfigData", fixture("array_pdc.xml"));
        p.setProperty("VERSION", version);
        p.setProperty("ADD_V2_CORV", "yes");
        p.setProperty("persist_to_disk", "no");
        p.setProperty("db.dir", dir.path());
        for (const auto& kv : extra)
            p.setProperty(kv.first, kv.second);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        ref = api::SessionRef(new xr::Session(id, p));
        constructionOutput = testing::internal::GetCapturedStdout();
        testing::internal::GetCapturedStderr();
        session = static_cast<xr::Session*>(ref.get());
    }
    Array(const Array&) = delete;
    Array& operator=(const Array&) = delete;
    // The instances hold the session: they go first, so that it can go.
    ~Array() { session->releaseInstances(); }

    xr::Session& operator*() const { return *session; }
    xr::Session* operator->() const { return session; }

    const api::ClassDef& cls(const std::string& name) const
    {
        const api::ClassDef* cd = session->findClass(name, true);
        if (cd == nullptr)
            throw std::runtime_error("no class " + name);
        return *cd;
    }
    api::InstanceRef at(const std::string& id) const { return session->GetInstanceRefFromInstIDMap(id); }

    // The instances of an enumeration, in order.
    std::vector<api::InstanceRef> enumerate(const api::ClassDef& type,
                                            const api::PropertySet& constraints = api::PropertySet())
    {
        std::vector<api::InstanceRef> out;
        api::Session::InstanceIteratorRef it = session->getInstances(type, constraints);
        while (it->hasNext())
            out.push_back(it->next());
        return out;
    }
    // Their labels, or their names where they have none.
    Strings names(const std::string& className)
    {
        Strings out;
        for (const api::InstanceRef& i : enumerate(cls(className)))
            out.push_back(label(i.get()));
        return out;
    }
    // Remembered, so that an instance deleted later keeps its label.
    std::string label(const api::Instance* instance) const
    {
        // Threads of one test label the same instances at once.
        std::lock_guard<std::mutex> hold(labelsLock);
        const auto known = labels.find(instance);
        if (known != labels.end())
            return known->second;
        for (const auto& entry : LABELS)
            if (at(entry.second).get() == instance && instance != nullptr)
                return labels[instance] = entry.first;
        return instance != nullptr ? instance->instanceName() : "(null)";
    }

    // The association map: "<label>: <leaf>=[<record>, ...] <leaf>=[...]"
    // per instance, record names after their last "%".
    Strings associations() const
    {
        std::map<std::string, std::string> byInstance;
        for (const auto& lists : session->getAssociationMapCopy()) {
            for (const auto& list : lists.second) {
                std::string& text = byInstance[label(lists.first)];
                text += " " + (list.empty() ? std::string("?") : list.front()->GetLeafClass()) + "=[";
                for (std::size_t i = 0; i < list.size(); ++i) {
                    const std::string name = list[i]->GetInstanceName();
                    text += (i != 0 ? ", " : "") + name.substr(name.rfind('%') + 1);
                }
                text += "]";
            }
        }
        Strings out;
        for (const auto& entry : byInstance)
            out.push_back(entry.first + ":" + entry.second);
        return out;
    }

    bexltest::TempDir dir;
    api::SessionRef ref;
    xr::Session* session = nullptr;
    std::string constructionOutput;
    mutable std::map<const api::Instance*, std::string> labels;
    mutable std::mutex labelsLock;
};

std::string text(const api::InstanceRef& instance, const std::string& property)
{
    const api::FoundProperty found = instance->getProperty(property);
    const api::Value& v = found.getValue();
    if (v.isArray()) {
        std::string out = "[";
        for (const api::Value& e : v.getArray())
            out += (out.size() > 1 ? "," : "") + e.toString();
        return out + "]";
    }
    return v.toString();
}

// An instance of class made with the one key InstanceID.
api::InstanceRef keyed(const Array& array, const std::string& className, const std::string& id)
{
    const api::ClassDef& cd = array.cls(className);
    api::PropertySet keys;
    keys.add(api::Property(cd.getProperty("InstanceID"), api::Value(id, Type::TYPE_STRING)));
    return xr::Instance::NewInstance(array.ref, cd, keys, keys);
}

// A system or volume made from the keys its record name carries.
api::InstanceRef named(const Array& array, const std::string& recordName)
{
    api::PropertySet keys;
    const api::ClassDef& cd = api::InstanceName::decode(keys, recordName, array.ref);
    return xr::Instance::NewInstance(array.ref, cd, keys, keys);
}

// ------------------------------------------------------------ the map

// Every association record of the data whose ends are registered, once
// per end, one list per association class, as the expected lines say.
const Strings FULL_MAP = {
    "CH: VANTOR_ProtocolControllerPath=[PP-A]",
    "CS: VANTOR_SystemDevice=[SD-A, SD-B] TIRSA_SystemDevice=[SD-C] tirsa_LowerDevice=[SD-H]"
    " CIM_ElementCapabilities=[EC-A, EC-B] VANTOR_ProtocolControllerPath=[PP-A, PP-B]",
    "FS: VANTOR_SystemDevice=[SD-F]",
    "FV: VANTOR_SystemDevice=[SD-F]",
    "PC: CIM_ElementCapabilities=[EC-B]",
    "RC: CIM_ElementCapabilities=[EC-A]",
    "V1: VANTOR_SystemDevice=[SD-A] TIRSA_SystemDevice=[SD-C] VANTOR_ProtocolControllerPath=[PP-A]",
    "V2: VANTOR_SystemDevice=[SD-B] VANTOR_ProtocolControllerPath=[PP-B]",
    "V3: tirsa_LowerDevice=[SD-H]"};

TEST(SessionAssociationMap, BuiltFromTheRecordsWhoseEndsAreRegistered)
{
    xr::Load load;
    Array array("V4.6");
    // Every end but the unregistered one, registered by hand: the map reads
    // identities only.
    for (const std::string& id : {CS, FS, V1, V2, V3, FV, CH})
        array->AddInstanceRefToInstIDMap(load, id, named(array, id));
    const api::InstanceRef rc = keyed(array, "Corv_ReplicationServiceCapabilities", "RepCaps-own");
    const api::InstanceRef pc =
        keyed(array, "Corv_PoolStorageConfigurationCapabilities", "CORVANTA000123456789+PoolCaps");
    const api::InstanceRef fpc =
        keyed(array, "Farl_PoolStorageConfigurationCapabilities", "FARLIGHT+APM00001+PoolCaps");
    array->AddInstanceRefToInstIDMap(load, RC, rc);
    array->AddInstanceRefToInstIDMap(load, PC, pc);
    array->AddInstanceRefToInstIDMap(load, FPC, fpc);
    ASSERT_FALSE(array.at(rc->instanceName()));

    tirsatest::LogCapture log;
    array->ConstructAssociationMap(load);
    EXPECT_EQ(joined(FULL_MAP), joined(array.associations()));
    // The pool capabilities get their copy and element types and are known
    // under their own names too; so is the replication capabilities end.
    EXPECT_EQ("[3,4,5]", text(pc, "SupportedCopyTypes"));
    EXPECT_EQ("[5,32777]", text(pc, "SupportedStorageElementTypes"));
    EXPECT_EQ(pc.get(), array.at(pc->instanceName()).get());
    EXPECT_EQ(rc.get(), array.at(rc->instanceName()).get());
    // The array writes them whatever a client may change of its class.
    EXPECT_EQ(Strings{}, log.lines("DEBUG : some prob"));
    EXPECT_EQ("[3,4,5]", text(fpc, "SupportedCopyTypes"));
    EXPECT_FALSE(array->isInitialized());
}

TEST(SessionAssociationMap, PushRecordsTheRecordOncePerClass)
{
    xr::Load load;
    Array array("80");
    const api::InstanceRef x = keyed(array, "TIRSA_Element", "x");
    const api::InstanceRef y = keyed(array, "TIRSA_Element", "y");
    auto record = [](const std::string& name, const std::string& leaf) {
        xr::XMLInstance r;
        r.SetInstanceName(name);
        r.SetLeafClass(leaf);
        r.AddProperty("Antecedent", "REFERENCE", "TRUE", "a");
        return r;
    };
    array->pushToAssociationMap(load, x.get(), record("root/vantor:A%r1", "VANTOR_A"));
    array->pushToAssociationMap(load, x.get(), record("root/vantor:A%r1", "VANTOR_A"));
    array->pushToAssociationMap(load, x.get(), record("root/vantor:B%r2", "VANTOR_B"));
    array->pushToAssociationMap(load, x.get(), record("root/vantor:A%r3", "VANTOR_A"));
    // A name holding the name of an entry's first record counts as known.
    array->pushToAssociationMap(load, x.get(), record("root/vantor:A%r1-more", "VANTOR_C"));
    array->pushToAssociationMap(load, y.get(), record("root/vantor:B%r2", "VANTOR_B"));
    // The map keeps its own copies: the XML class list may change.
    array->getXMLClassVector().load([](std::vector<xr::XMLClass>& all) { all.clear(); });
    EXPECT_EQ(joined({x->instanceName() + ": VANTOR_A=[r1, r3] VANTOR_B=[r2]",
                      y->instanceName() + ": VANTOR_B=[r2]"}),
              joined(array.associations()));
    const std::vector<xr::Session::AssociationList> entries = array->getAssociationEntries(*x);
    ASSERT_EQ(2u, entries.size());
    EXPECT_EQ("root/vantor:A%r3", entries[0][1]->GetInstanceName());
    EXPECT_EQ("VANTOR_B", entries[1][0]->GetLeafClass());
    EXPECT_TRUE(array->getAssociationEntries(*keyed(array, "TIRSA_Element", "z")).empty());

    // Removing an instance's entries leaves the others' records.
    array->deleteFromAssociationMaps(load, x);
    EXPECT_EQ(joined({y->instanceName() + ": VANTOR_B=[r2]"}), joined(array.associations()));
    array->deleteFromAssociationMaps(load, x);
    array->deleteFromAssociationMaps(load, api::InstanceRef());
    EXPECT_EQ(joined({y->instanceName() + ": VANTOR_B=[r2]"}), joined(array.associations()));
}

TEST(SessionAssociationMap, IsAssocAndTheRegistrars)
{
    auto group = [](std::vector<std::string> firstNames) {
        xr::XMLClass c;
        c.SetClassName("C");
        if (!firstNames.empty()) {
            xr::XMLInstance r;
            for (const std::string& n : firstNames)
                r.AddProperty(n, "REFERENCE", "TRUE", "x");
            c.AddInstance(r);
        }
        return c;
    };
    EXPECT_FALSE(xr::Session::IsAssoc(group({})));
    EXPECT_TRUE(xr::Session::IsAssoc(group({"Dependent", "Antecedent"})));
    EXPECT_TRUE(xr::Session::IsAssoc(group({"PartComponent"})));
    EXPECT_FALSE(xr::Session::IsAssoc(group({"GroupComponent", "partcomponent"})));

    Array array("80");
    std::vector<const api::meta::ClassRegistrar*> registrars(2, nullptr);
    testing::internal::CaptureStdout();
    array->getClassRegistrars(registrars);
    EXPECT_EQ("getClassRegistrars 2\n", testing::internal::GetCapturedStdout());
    EXPECT_EQ(2u, registrars.size());
}

// ------------------------------------------------------------ enumeration

TEST(SessionEnumeration, SmiS80)
{
    xr::Load load;
    Array array("80");
    EXPECT_EQ("", array.constructionOutput);
    EXPECT_EQ("-+-", xr::Session::PLUS);
    // The synchronization classes answer the list, without set-up.
    const api::InstanceRef s1 = keyed(array, "TIRSA_Element", "sync-1");
    const api::InstanceRef s2 = keyed(array, "TIRSA_Element", "sync-2");
    array->appendSynchronization(load, s1);
    array->appendSynchronization(load, s2);
    api::PropertySet constraints;
    constraints.add(api::Property(array.cls("TIRSA_Element").getProperty("InstanceID"),
                                  api::Value("other", Type::TYPE_STRING)));
    const std::vector<api::InstanceRef> synced =
        array.enumerate(array.cls("QX_StorageSynchronized_SV_SV"), constraints);
    ASSERT_EQ(2u, synced.size());
    EXPECT_EQ(s1.get(), synced[0].get());
    EXPECT_EQ(s2.get(), synced[1].get());
    EXPECT_FALSE(array->isInitialized());

    tirsatest::LogCapture log;
    const struct {
        const char* className;
        Strings expected;
    } cases[] = {
        // The vendor's systems, not the processors beside them.
        {"CIM_ComputerSystem", {"CS"}},
        {"VANTOR_ComputerSystem", {"CS"}},
        {"CIM_StorageVolume", {"V1", "V2", "V3"}},
        {"Farl_StorageVolume", {}},
        // An association class leaves out its TIRSA classes, whatever their
        // case; a plain class does not. It lists what its ends answer: the
        // system's volume of its list of volumes too.
        {"CIM_SystemDevice",
         {"SD-A", "SD-B",
          "root/vantor:VANTOR_SystemDevice%GroupComponent=root/vantor:Corv_StorageSystem\\%CreationClassName\\="
          "Corv_StorageSystem\\%Name\\=CORVANTA000123456789%PartComponent=root/vantor:Corv_StorageVolume\\%"
          "CreationClassName\\=Corv_StorageVolume\\%DeviceID\\=00003\\%SystemCreationClassName\\="
          "Corv_StorageSystem\\%SystemName\\=CORVANTA000123456789"}},
        {"TIRSA_SystemDevice", {}},
        {"TIRSA_Element", {"TE"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(joined(c.expected), joined(array.names(c.className))) << c.className;
    EXPECT_TRUE(array->isInitialized());
    const Strings all = array.names("CIM_ManagedElement");
    EXPECT_EQ(1, std::count(all.begin(), all.end(), "TE"));

    // Farlight is hidden: its ends are not registered, so its records are not
    // in the map and its pool capabilities find no instance.
    Strings expected = FULL_MAP;
    expected.erase(std::remove_if(expected.begin(), expected.end(),
                                  [](const std::string& l) { return l[0] == 'F'; }),
                   expected.end());
    EXPECT_EQ(joined(expected), joined(array.associations()));
    EXPECT_EQ(Strings{"DEBUG : some prob Attempt to dereference null reference."},
              log.lines("DEBUG : some prob"));
    const api::InstanceRef pc = array.at(PC);
    ASSERT_TRUE(pc);
    EXPECT_EQ("[3,4,5]", text(pc, "SupportedCopyTypes"));
    EXPECT_EQ("[5,32777]", text(pc, "SupportedStorageElementTypes"));

    // "+" in a key of the data is the mode's separator; the identity keeps
    // its data.
    EXPECT_EQ("CORVANTA000123456789-+-SMI", text(array.at(SW), "InstanceID"));
    const api::InstanceRef sw = array.at(SW);
    ASSERT_TRUE(sw);
    EXPECT_EQ("8 0 1 V8.0.1.0", text(sw, "MajorVersion") + " " + text(sw, "MinorVersion") + " " +
                                    text(sw, "RevisionNumber") + " " + text(sw, "VersionString"));

    // The set-up makes the chassis's eleven processors once; the chassis's
    // enumeration lists the chassis, the processors' class lists them, the
    // same ones every time.
    Strings chassis;
    for (const api::InstanceRef& i : array.enumerate(array.cls("VANTOR_ArrayChassis")))
        chassis.push_back(array.label(i.get()));
    EXPECT_EQ(joined({"CH"}), joined(chassis));
    const std::vector<api::InstanceRef> first =
        array.enumerate(array.cls("Corv_StorageProcessorSystem"));
    Strings names;
    for (const api::InstanceRef& i : first)
        names.push_back(array.label(i.get()));
    Strings procs;
    for (const char* adapter : {"FA-11A", "FA-12A", "FA-13A", "FA-14A", "FA-15A", "FA-16A",
                                "FA-17A", "FA-18A", "FA-19A", "SE-20G", "SE-21G"})
        procs.push_back("root/vantor:Corv_StorageProcessorSystem%CreationClassName=Corv_StorageProcessorSystem"
                        "%Name=CORVANTA000123456789-+-" + std::string(adapter));
    EXPECT_EQ(joined(procs), joined(names));
    const std::vector<api::InstanceRef> again =
        array.enumerate(array.cls("Corv_StorageProcessorSystem"));
    ASSERT_EQ(first.size(), again.size());
    for (std::size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ(first[i].get(), again[i].get()) << i;
}

TEST(SessionEnumeration, OutsideSmiS80)
{
    Array array("V4.6");
    tirsatest::LogCapture log;
    EXPECT_EQ(joined({"CS", "FS"}), joined(array.names("CIM_ComputerSystem")));
    EXPECT_EQ("+", xr::Session::PLUS);
    EXPECT_EQ(joined(FULL_MAP), joined(array.associations()));
    EXPECT_EQ(Strings{}, log.lines("DEBUG : some prob"));
    EXPECT_EQ("CORVANTA000123456789+SMI", text(array.at(SW), "InstanceID"));
    const api::InstanceRef sw = array.at(SW);
    ASSERT_TRUE(sw);
    EXPECT_EQ("4 6 2 V4.6.2.0", text(sw, "MajorVersion") + " " + text(sw, "MinorVersion") + " " +
                                    text(sw, "RevisionNumber") + " " + text(sw, "VersionString"));
    Strings chassis;
    for (const api::InstanceRef& i : array.enumerate(array.cls("Farl_ArrayChassis")))
        chassis.push_back(array.label(i.get()));
    EXPECT_EQ(joined({"FCH"}), joined(chassis));
    Strings names;
    for (const api::InstanceRef& i : array.enumerate(array.cls("Farl_StorageProcessorSystem")))
        names.push_back(array.label(i.get()));
    Strings procs;
    for (const char* adapter : {"SP_A+4", "SP_A+5", "SP_A+6", "SP_A+7", "SP_B+4", "SP_B+5", "SP_B+6", "SP_B+7"})
        procs.push_back("root/vantor:Farl_StorageProcessorSystem%CreationClassName=Farl_StorageProcessorSystem"
                        "%Name=Farlight+APM00001+" + std::string(adapter));
    EXPECT_EQ(joined(procs), joined(names));

    // A second set-up changes nothing, not even the separator that a later
    // session's settings would give.
    Array later("80", {}, "h70b:later");
    array->Initialize();
    EXPECT_EQ("+", xr::Session::PLUS);
    EXPECT_EQ(joined(FULL_MAP), joined(array.associations()));
}

TEST(SessionEnumeration, ConcurrentFirstRequestsBuildOnce)
{
    Array array("V4.6");
    array->findClass("", true);
    tirsatest::LogCapture log;
    std::vector<std::thread> threads;
    std::vector<Strings> answers(4);
    for (std::size_t i = 0; i < answers.size(); ++i)
        threads.emplace_back([&array, &answers, i] { answers[i] = array.names("CIM_StorageVolume"); });
    for (std::thread& t : threads)
        t.join();
    for (const Strings& answer : answers)
        EXPECT_EQ(joined({"V1", "V2", "V3", "FV"}), joined(answer));
    EXPECT_EQ(joined(FULL_MAP), joined(array.associations()));
    // The map was built once, its capabilities written without a fault.
    EXPECT_EQ(Strings{}, log.lines("DEBUG : some prob"));
}

TEST(SessionEnumeration, ClassDefinitionsAndRules)
{
    Array array("80");
    tirsatest::LogCapture log(com::vantor::pelk::bexl::log::Severity_INFO);
    ASSERT_NE(nullptr, array->findClass("root/vantor:CIM_StorageVolume"));
    EXPECT_EQ("root/vantor", xr::Session::sharedText(xr::prgNameSpace));
    Strings lines;
    for (const std::string& line : log.lines("INFO : "))
        if (line.find("PDC Config Data") != std::string::npos)
            lines.push_back(line);
    // The log drops the trailing blank.
    EXPECT_EQ(joined({"INFO :  Iterating PDC Config Data : Started",
                      "INFO :   PDC Config Data XML Parsing Started " + fixture("array_pdc.xml"),
                      "INFO :   PDC Config Data XML Parsing Completed",
                      "INFO :  Loading PDC Config Data : Completed"}),
              joined(lines));
    Strings rules;
    for (const auto& rule : array->getPerformanceDataConfiguraionsMap())
        rules.push_back(rule.first + "=" + std::to_string(rule.second->getRangeTo()));
    EXPECT_EQ(joined({"10:KBytesRead=5", "8:IOTimeCounter=9"}), joined(rules));
}

TEST(SessionEnumeration, AClassOutsideTheSessionIsTheCallersError)
{
    Array array("80");
    const tirsatest::FixtureClass outside("root/vantor:TST_Outside", nullptr, {});
    try {
        array.enumerate(outside.def());
        ADD_FAILURE() << "no exception";
    } catch (const api::Exception& e) {
        EXPECT_EQ("Class \"root/vantor:TST_Outside\" not found.", std::string(e.detail()));
    }
    EXPECT_TRUE(array->isInitialized()) << "set up before the class is looked for";
}

TEST(SessionEnumeration, NoRulesFileIsNoError)
{
    // In a process of its own: the rules file's path is process-wide.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            bexltest::TempDir dir;
            const std::string prefix = "h70b:bare/com.vantor.pelk.tirsa.xmlreader.Session.";
            Properties p;
            p.setProperty(prefix + "xmlfilepath", fixture("array_instances.xml"));
            p.setProperty(prefix + "prgxmlfilepath", fixture("array_prg.xml"));
            p.setProperty("db.dir", dir.path());
            testing::internal::CaptureStdout();
            api::SessionRef ref(new xr::Session("h70b:bare", p));
            testing::internal::GetCapturedStdout();
            tirsatest::LogCapture log;
            const bool loaded = ref->findClass("root/vantor:CIM_StorageVolume") != nullptr;
            const bool quiet = log.lines("ERROR").empty();
            const bool none =
                static_cast<xr::Session&>(*ref).getPerformanceDataConfiguraionsMap().empty();
            std::fprintf(stderr, "%d %d %d\n", loaded, quiet, none);
            std::exit(loaded && quiet && none ? 0 : 1);
        },
        testing::ExitedWithCode(0), "1 1 1");
}

TEST(SessionEnumeration, TheSetUpRegistersTheSessionsHooksOnce)
{
    // In a process of its own: the hook lists are process-wide and run once.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            Array used("80");
            Array idle("80", {}, "h70b:idle");
            used.names("CIM_StorageVolume");
            used->Initialize();
            testing::internal::CaptureStdout();
            api::MetaSession::Startup::runAll();
            api::MetaSession::Shutdown::runAll();
            const std::string out = testing::internal::GetCapturedStdout();
            const std::string down = "QUMO is shutting down!!: time and date: ";
            // The start is logged only; the console has the server's ready line.
            const bool once = out.find(down) == 0 && out.find(down, 1) == std::string::npos &&
                              out.find("QUMO has started!!") == std::string::npos;
            // The shut-down let go of the used session's instances.
            const bool released = !used.at(V1);
            std::fprintf(stderr, "%d %d\n", once, released);
            std::exit(once && released ? 0 : 1);
        },
        testing::ExitedWithCode(0), "1 1");
}

// ------------------------------------------------------------ associators

TEST(SessionAssociators, VersionSkips)
{
    const struct {
        const char* version;
        const char* v2;
        const char* source;  // a record name
        std::string skip;    // the DEBUG line, empty when not skipped
    } cases[] = {
        {"80", "yes", FS.c_str(), "SKIP "},
        {"80", "yes", "root/vantor:TIRSA_Element%InstanceID=FARL-1", "SKIP "},
        {"80", "yes", "root/vantor:TIRSA_Element%InstanceID=Farlight-1", "SKIP "},
        {"46", "no", CS.c_str(), "SKIP V2 "},
        {"46", "yes", "root/vantor:Corv_StorageSystem%CreationClassName=Corv_StorageSystem%Name=CORVANTA+9990000000", "SKIP V3 "},
        {"46", "yes", CS.c_str(), ""},
        {"V4.6", "yes", FS.c_str(), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.version) + " " + c.source);
        Array array(c.version, {{"ADD_V2_CORV", c.v2}});
        const api::InstanceRef source = named(array, c.source);
        tirsatest::LogCapture log;
        const api::ClassDef& any = array.cls("CIM_ManagedElement");
        api::Session::InstanceIteratorRef it =
            array->getAssociators(source, array.cls("CIM_SystemDevice"), any, "", "", api::PropertySet());
        const Strings skips = log.lines("DEBUG : SKIP");
        if (c.skip.empty()) {
            EXPECT_TRUE(array->isInitialized());
            for (const std::string& line : skips)
                EXPECT_EQ(std::string::npos, line.find(source->instanceName())) << line;
        } else {
            EXPECT_FALSE(it->hasNext());
            EXPECT_FALSE(array->isInitialized());
            EXPECT_EQ(Strings{"DEBUG : " + c.skip + source->instanceName()}, skips);
        }
    }
}

TEST(SessionAssociators, ReferencesSetUpFirst)
{
    Array array("80");
    const api::ClassDef& any = array.cls("CIM_ManagedElement");
    array->getReferences(named(array, CS), array.cls("CIM_SystemDevice"), any, "", api::PropertySet());
    EXPECT_TRUE(array->isInitialized());
    EXPECT_TRUE(array.at(V1));
}

// ------------------------------------------------------------ one instance

// The object layer's lookup of one instance by its name, as GetInstance
// makes it: the class's enumeration under the specified-instance
// constraint, then the first of the same name.
std::string lookUp(Array& array, const std::string& name)
{
    const api::InstanceRef found = array->findInstance(name, api::PropertySet());
    return found ? array.label(found.get()) : "(none)";
}

// A specified-instance constraint of the given value.
api::PropertySet specifying(const api::Value& value)
{
    api::PropertySet constraints;
    constraints.add(api::Property(api::InstanceConstraints::getSpecifiedInstance(), value));
    return constraints;
}

TEST(SessionEnumeration, LookupOfOneInstanceByItsNameBeforeAndAfterTheSetUp)
{
    Array array("80");
    const struct {
        const char* what;
        std::string name;
        const char* expected;
    } cases[] = {
        {"volume", V2, "V2"},
        {"volume", V1, "V1"},
        {"volume", V3, "V3"},
        {"keys in another order and case",
         "root/vantor:Corv_StorageVolume%systemname=CORVANTA000123456789%DeviceID=00003"
         "%SystemCreationClassName=Corv_StorageSystem%CreationClassName=Corv_StorageVolume",
         "V3"},
        {"no such device", volume("Corv", "CORVANTA000123456789", "00009"), "(none)"},
        {"no such system", volume("Corv", "CORVANTA000999", "00001"), "(none)"},
        {"key values compare exactly", volume("Corv", "corvanta000123456789", "00001"), "(none)"},
        {"a key short",
         "root/vantor:Corv_StorageVolume%CreationClassName=Corv_StorageVolume%DeviceID=00001"
         "%SystemCreationClassName=Corv_StorageSystem",
         "(none)"},
        {"hidden family", FV, "(none)"},
        {"system", CS, "CS"},
        {"chassis", CH, "CH"},
        {"a class the set-up leaves out", TE, "TE"},
    };
    // Before any enumeration the instances are built on demand; after the
    // set-up they are the very instances the enumeration hands out.
    for (const char* pass : {"before the set-up", "after the set-up"}) {
        for (const auto& c : cases)
            EXPECT_EQ(c.expected, lookUp(array, c.name)) << pass << ": " << c.what;
        EXPECT_EQ(joined({"V1", "V2", "V3"}), joined(array.names("CIM_StorageVolume")));
        EXPECT_TRUE(array->isInitialized());
    }
    // The chassis was handed out with its processors made, as by an
    // enumeration.
    EXPECT_EQ(11u, array->getStrVecRefMap("CORVANTA000123456789-processors").size());
}

// Lookups racing on a fresh session each get their one instance. (Two
// first enumerations may each build an instance of one record, so the
// names are compared.)
TEST(SessionEnumeration, ConcurrentLookupsOfOneInstance)
{
    Array array("80");
    array->findClass("", true);
    const std::string none = volume("Corv", "CORVANTA000123456789", "00009");
    const Strings wanted = {V1, V2, V3, none};
    std::vector<std::thread> threads;
    std::vector<Strings> answers(4);
    for (std::size_t t = 0; t < answers.size(); ++t)
        threads.emplace_back([&array, &answers, &wanted, t] {
            for (int round = 0; round < 3; ++round)
                for (std::size_t i = 0; i < wanted.size(); ++i) {
                    const api::InstanceRef found = array->findInstance(
                        wanted[(i + t) % wanted.size()], api::PropertySet());
                    answers[t].push_back(found ? found->instanceName() : "(none)");
                }
        });
    for (std::thread& t : threads)
        t.join();
    for (std::size_t t = 0; t < answers.size(); ++t) {
        Strings expected;
        for (int round = 0; round < 3; ++round)
            for (std::size_t i = 0; i < wanted.size(); ++i) {
                const std::string& name = wanted[(i + t) % wanted.size()];
                expected.push_back(name == none ? "(none)" : name);
            }
        EXPECT_EQ(joined(expected), joined(answers[t])) << "thread " << t;
    }
}

// What another thread reads while a change is open is what was stored
// before it or after it, never the change's half: here the change takes a
// volume out and then fails, so a listing and a lookup read meanwhile
// answer the volume as before.
TEST(SessionEnumeration, AReadWhileAChangeIsOpenSeesNoneOfIt)
{
    const std::string id = "h70b:read";
    Array array("80", {}, id);
    const api::ClassDef& volumes = array.cls("CIM_StorageVolume");
    const auto read = [&] {
        return joined(array.names("CIM_StorageVolume")) + " / " + lookUp(array, V1) + " " + lookUp(array, V2) + " "
               + lookUp(array, V3);
    };
    const std::string before = read();
    tirsatest::LogCapture log;
    std::promise<std::string> deleted;
    std::promise<void> mayEnd;
    std::thread changing([&] {
        xr::CallStores change(*array);
        try {
            const api::InstanceRef gone = array->deleteInstance(change, volumes);
            deleted.set_value(gone ? array.label(gone.get()) : "(none)");
        } catch (const api::Exception& e) {
            deleted.set_value(e.detail());
        }
        mayEnd.get_future().wait();
        change.abandon();
    });
    const std::string gone = deleted.get_future().get();
    EXPECT_TRUE(gone == "V1" || gone == "V2" || gone == "V3") << gone;
    std::future<std::string> meanwhile = std::async(std::launch::async, read);
    // The read ends, or says that it waits for the change.
    std::string lines;
    for (const auto start = std::chrono::steady_clock::now();
         meanwhile.wait_for(std::chrono::seconds(0)) != std::future_status::ready &&
         lines.find("DEBUG : a read of " + id + " waits") == std::string::npos &&
         std::chrono::steady_clock::now() - start < std::chrono::seconds(60);)
        lines += log.fresh();
    mayEnd.set_value();
    changing.join();
    EXPECT_EQ(before, meanwhile.get());
    EXPECT_EQ(before, read()) << "taken back";
}

// A change's work handed to another thread, where it enters the change's
// token, reads the session as the change's opener does: the volume the
// change took out is gone and the size it wrote is there, and its lookups
// wait for no lock the change holds. Other work's read meanwhile waits,
// and sees none of it once the change is taken back.
TEST(SessionEnumeration, AChangesWorkHandedToAnotherThreadReadsItAsItsOpenerDoes)
{
    Array array("80", {}, "h70b:handed");
    const api::ClassDef& volumes = array.cls("CIM_StorageVolume");
    const auto read = [&] {
        std::string out = joined(array.names("CIM_StorageVolume")) + " /";
        for (const std::string& name : {V1, V2, V3}) {
            const api::InstanceRef found = array->findInstance(name, api::PropertySet());
            out += " " + (found ? array.label(found.get()) + "=" + text(found, "BlockSize") : std::string("(none)"));
        }
        return out;
    };
    const std::string before = read();
    std::string opener, handed, other;
    bool answered = false;
    {
        xr::CallStores change(*array);
        const api::InstanceRef gone = array->deleteInstance(change, volumes);
        ASSERT_TRUE(gone);
        const api::InstanceRef kept = array.at(array.label(gone.get()) == "V1" ? V2 : V1);
        ASSERT_TRUE(kept);
        change.set(kept, "BlockSize", api::Value(api::Value::uint64(4096), Type::TYPE_UINT64));
        opener = read();
        std::future<std::string> work = std::async(std::launch::async, [&] {
            const api::base::ReadToken::Entered in(change.reads());
            return read();
        });
        answered = work.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
        std::future<std::string> meanwhile = std::async(std::launch::async, read);
        // Let go, whatever the work did, so that nothing waits past the test.
        change.abandon();
        handed = work.get();
        other = meanwhile.get();
    }
    EXPECT_TRUE(answered) << "the change's own work waited for the change";
    EXPECT_NE(before, opener);
    EXPECT_EQ(opener, handed);
    EXPECT_EQ(before, other);
    EXPECT_EQ(before, read()) << "taken back";
}

TEST(SessionEnumeration, LookupAfterDeletionAndRevivalAndANewRecord)
{
    xr::Load load;
    Array array("80");
    array.names("CIM_ManagedElement");
    const api::ClassDef& volumes = array.cls("CIM_StorageVolume");
    ASSERT_EQ("V2", lookUp(array, V2));
    const api::InstanceRef gone = array->deleteInstance(load, volumes);
    ASSERT_TRUE(gone);
    const std::string goneName = gone->instanceName();
    EXPECT_EQ("(none)", lookUp(array, goneName));
    for (const auto& v : std::vector<std::pair<std::string, std::string>>{{"V1", V1}, {"V2", V2}, {"V3", V3}})
        if (v.second != goneName) {
            EXPECT_EQ(v.first, lookUp(array, v.second));
        }
    EXPECT_EQ(gone.get(), array->reviveDeletedInstance(load, volumes).get());
    const api::InstanceRef back = array->findInstance(goneName, api::PropertySet());
    EXPECT_EQ(gone.get(), back.get());

    // A record added to the class list is found by the next lookup.
    xr::XMLInstance record;
    const std::string V4 = volume("Corv", "CORVANTA000123456789", "00004");
    record.SetInstanceName(V4);
    record.SetLeafClass("Corv_StorageVolume");
    record.AddProperty("CreationClassName", "string", "TRUE", "Corv_StorageVolume");
    record.AddProperty("DeviceID", "string", "TRUE", "00004");
    record.AddProperty("SystemCreationClassName", "string", "TRUE", "Corv_StorageSystem");
    record.AddProperty("SystemName", "string", "TRUE", "CORVANTA000123456789");
    array->getXMLClassVector().load([&record](std::vector<xr::XMLClass>& all) {
        for (xr::XMLClass& group : all)
            if (group.GetClassName() == "CIM_StorageVolume")
                group.AddInstance(record);
    });
    EXPECT_EQ(V4, lookUp(array, V4));
    EXPECT_EQ(V4, array.at(V4)->instanceName());
}

// An enumeration under a specified-instance constraint answers the named
// instance only when the constraint refers to an instance of the class;
// otherwise it answers every instance.
TEST(SessionEnumeration, UnderTheSpecifiedInstanceConstraint)
{
    Array array("80");
    array.names("CIM_ManagedElement");
    const api::ClassDef& volumes = array.cls("Corv_StorageVolume");
    auto labels = [&array, &volumes](const api::PropertySet& constraints) {
        Strings out;
        for (const api::InstanceRef& i : array.enumerate(volumes, constraints))
            out.push_back(array.label(i.get()));
        return joined(out);
    };
    const api::InstanceRef v2 = named(array, V2);
    const api::InstanceRef v9 = named(array, volume("Corv", "CORVANTA000123456789", "00009"));
    api::PropertySet partialKeys;
    partialKeys.add(api::Property(volumes.getProperty("DeviceID"), api::Value("00002", Type::TYPE_STRING)));
    const api::InstanceRef partial = xr::Instance::NewInstance(array.ref, volumes, partialKeys, partialKeys);
    const struct {
        const char* what;
        api::PropertySet constraints;
        Strings expected;
    } cases[] = {
        {"none", api::PropertySet(), {"V1", "V2", "V3"}},
        {"a volume", specifying(api::Value(v2, Type::TYPE_REFERENCE)), {"V2"}},
        {"a volume of no record", specifying(api::Value(v9, Type::TYPE_REFERENCE)), {}},
        {"a volume with a key short", specifying(api::Value(partial, Type::TYPE_REFERENCE)),
         {"V1", "V2", "V3"}},
        {"an instance of another class", specifying(api::Value(array.at(CS), Type::TYPE_REFERENCE)),
         {"V1", "V2", "V3"}},
        {"no reference", specifying(api::Value(Type::TYPE_REFERENCE)), {"V1", "V2", "V3"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(joined(c.expected), labels(c.constraints)) << c.what;
}

// ------------------------------------------------------------ deletion

TEST(SessionDeletion, DeleteAndReviveOneInstance)
{
    xr::Load load;
    Array array("80");
    array.names("CIM_ManagedElement");
    const api::ClassDef& swClass = array.cls("VANTOR_ManagementServerSoftwareIdentity");
    const api::InstanceRef sw = array.at(SW);
    ASSERT_TRUE(sw);
    const std::string keyText = api::InstanceName::encode(sw);
    array->AddInstanceRefToKeyPropsMap(load, keyText, sw);
    EXPECT_EQ(0u, array->getNoOfDeletedInstances(swClass));

    tirsatest::LogCapture log;
    EXPECT_EQ(sw.get(), array->deleteInstance(load, swClass).get());
    Strings expected;
    for (const char* group : {"CIM_ComputerSystem", "CIM_StorageVolume", "Farl_StorageVolume",
                              "Corv_PoolStorageConfigurationCapabilities",
                              "Farl_PoolStorageConfigurationCapabilities",
                              "Corv_ReplicationServiceCapabilities",
                              "VANTOR_ManagementServerSoftwareIdentity"})
        expected.push_back(std::string("DEBUG : deleteFromXMLInstance ") + group);
    expected.push_back("DEBUG : delete instance = " + SW);
    expected.push_back("DEBUG : instIDMap.erase(classID)1");
    expected.push_back("DEBUG : keyPropsIDMap.erase(keyPropsStr)1");
    Strings seen;
    for (const std::string& line : log.lines("DEBUG : "))
        if (line.find("deleteFromXMLInstance") != std::string::npos || line.find("delete instance") != std::string::npos ||
            line.find(".erase(") != std::string::npos)
            seen.push_back(line);
    EXPECT_EQ(joined(expected), joined(seen));
    EXPECT_FALSE(array.at(SW));
    EXPECT_FALSE(array->GetInstanceRefFromKeyPropsMap(keyText));
    EXPECT_EQ(1u, array->getNoOfDeletedInstances(swClass));
    EXPECT_EQ("", joined(array.names("VANTOR_ManagementServerSoftwareIdentity")));

    EXPECT_EQ(sw.get(), array->reviveDeletedInstance(load, swClass).get());
    const Strings revived = log.lines("DEBUG : ");
    EXPECT_EQ(joined({"DEBUG : classID = " + SW, "DEBUG : innerMap->size() before 1", "DEBUG : Added to InstIDMap",
                      "DEBUG : Added to KeyPropsMap"}),
              joined([&] {
                  Strings out;
                  for (const std::string& l : revived)
                      if (l.find("classID = ") != std::string::npos || l.find("innerMap") != std::string::npos ||
                          l.find("Added to") != std::string::npos)
                          out.push_back(l);
                  return out;
              }()));
    EXPECT_EQ(sw.get(), array.at(SW).get());
    EXPECT_EQ(sw.get(), array->GetInstanceRefFromKeyPropsMap(keyText).get());
    EXPECT_EQ(0u, array->getNoOfDeletedInstances(swClass));
    const std::vector<api::InstanceRef> back = array.enumerate(swClass);
    ASSERT_EQ(1u, back.size());
    EXPECT_EQ(sw.get(), back[0].get());

    // Nothing left to revive; a class never deleted from.
    EXPECT_FALSE(array->reviveDeletedInstance(load, swClass));
    EXPECT_EQ(Strings{"DEBUG : Cannot find any instance for 'creation'"}, log.lines("DEBUG : Cannot"));
    EXPECT_FALSE(array->reviveDeletedInstance(load, array.cls("TIRSA_Element")));
}

TEST(SessionDeletion, EachRecordOfTheClassOnceThenNothingToDelete)
{
    xr::Load load;
    Array array("80");
    array.names("CIM_ManagedElement");
    const api::ClassDef& volumes = array.cls("CIM_StorageVolume");
    std::map<const api::Instance*, std::string> labels;
    for (const char* l : {"V1", "V2", "V3"})
        for (const auto& entry : LABELS)
            if (entry.first == l)
                labels[array.at(entry.second).get()] = l;
    ASSERT_EQ(3u, labels.size());
    const Strings mapBefore = array.associations();
    auto records = [&array](const std::string& group) {
        for (const xr::XMLClass& c : array->getXMLClassVector().copy())
            if (c.GetClassName() == group)
                return c.GetXMLInstanceVector().size();
        return std::size_t(99);
    };

    // Drawn at random among the class's records, each once.
    Strings deleted;
    for (int i = 0; i < 3; ++i)
        deleted.push_back(labels[array->deleteInstance(load, volumes).get()]);
    std::sort(deleted.begin(), deleted.end());
    EXPECT_EQ(joined({"V1", "V2", "V3"}), joined(deleted));
    EXPECT_EQ(0u, records("CIM_StorageVolume"));
    EXPECT_EQ(3u, array->getNoOfDeletedInstances(volumes));
    EXPECT_EQ("", joined(array.names("CIM_StorageVolume")));
    // The maps of associations keep what they had.
    EXPECT_EQ(joined(mapBefore), joined(array.associations()));

    // Next comes the Farlight volume, which has no instance in this mode:
    // refused, and its record stays. A leaf class with no records of its
    // own has nothing to delete either.
    const tirsatest::Failure none{false, 0, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_FAILED, 0,
                                  "no instance of class CIM_StorageVolume to delete"};
    tirsatest::expectFailure([&] { array->deleteInstance(load, volumes); }, none);
    EXPECT_EQ(1u, records("Farl_StorageVolume"));
    EXPECT_EQ(3u, array->getNoOfDeletedInstances(volumes));
    const api::ClassDef& leaf = array.cls("Corv_StorageVolume");
    tirsatest::expectFailure([&] { array->deleteInstance(load, leaf); },
                             {false, 0, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_FAILED, 0,
                              "no instance of class Corv_StorageVolume to delete"});
    EXPECT_EQ("", array->deleteFromXMLInstance(load, leaf).GetInstanceName());
    EXPECT_EQ(0u, array->getNoOfDeletedInstances(leaf));

    // Revival by the deleted instances' order, back into the class's record.
    Strings revived;
    for (int i = 0; i < 3; ++i)
        revived.push_back(labels[array->reviveDeletedInstance(load, volumes).get()]);
    std::sort(revived.begin(), revived.end());
    EXPECT_EQ(joined({"V1", "V2", "V3"}), joined(revived));
    EXPECT_EQ(3u, records("CIM_StorageVolume"));
    Strings back = array.names("CIM_StorageVolume");
    std::sort(back.begin(), back.end());
    EXPECT_EQ(joined({"V1", "V2", "V3"}), joined(back));
    EXPECT_FALSE(array->reviveDeletedInstance(load, volumes));

    // Taking a record out alone.
    const xr::XMLInstance taken = array->deleteFromXMLInstance(load, array.cls("TIRSA_Element"));
    EXPECT_EQ(TE, taken.GetInstanceName());
    EXPECT_EQ(0u, records("TIRSA_Element"));
    EXPECT_TRUE(array.at(TE));
}

// ------------------------------------------------------------ statistics

TEST(SessionStatistics, KeysRulesAndHistory)
{
    xr::Load load;
    Array array("80");
    EXPECT_EQ("8:IOTimeCounter", xr::Session::getPDCKey(8, "IOTimeCounter"));
    EXPECT_EQ("0:N", xr::Session::getPDCKey(0, "N"));
    EXPECT_EQ("-3:X", xr::Session::getPDCKey(-3, "X"));

    xr::PerformanceDataConfiguration* first = new xr::PerformanceDataConfiguration;
    xr::PerformanceDataConfiguration* second = new xr::PerformanceDataConfiguration;
    array->pushToConfigDataMap(load, 6, "A", first);
    array->pushToConfigDataMap(load, 6, "A", second);
    const xr::Session::ConfigDataMap rules = array->getPerformanceDataConfiguraionsMap();
    ASSERT_EQ(1u, rules.size());
    EXPECT_EQ(second, rules.at("6:A"));
    EXPECT_EQ(0u, rules.count("6:B"));

    const unsigned long long none = 18446744073709551615ULL;
    EXPECT_EQ(none, array->getPDCHistoricalData("s", "k"));
    array->setPDCHistoricalData(load, "s", "k", 5);
    EXPECT_EQ(5u, array->getPDCHistoricalData("s", "k"));
    EXPECT_EQ(none, array->getPDCHistoricalData("s", "k2"));
    EXPECT_EQ(none, array->getPDCHistoricalData("t", "k"));
    array->setPDCHistoricalData(load, "s", "k", 7);
    array->setPDCHistoricalData(load, "t", "k2", 0);
    const xr::Session::HistoryMap history = array->getPDCHistoricalDataMap();
    EXPECT_EQ((xr::Session::HistoryMap{{"s", {{"k", 7}}}, {"t", {{"k2", 0}}}}), history);

    // Readers and writers of the store at once lose nothing.
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&array, t] {
            xr::Load load;
            for (int i = 0; i < 200; ++i) {
                const std::string source = "thread" + std::to_string(t) + "-" + std::to_string(i);
                array->setPDCHistoricalData(load, source, "k", static_cast<unsigned long long>(i));
                array->getPDCHistoricalData(source, "k");
            }
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(802u, array->getPDCHistoricalDataMap().size());
    EXPECT_EQ(199u, array->getPDCHistoricalData("thread3-199", "k"));
}

TEST(SessionStatistics, ManifestBookkeeping)
{
    xr::Load load;
    Array array("80");
    const api::InstanceRef collection = keyed(array, "TIRSA_Element", "collection");
    const api::InstanceRef manifest = keyed(array, "TIRSA_Element", "manifest");
    const api::InstanceRef member = keyed(array, "Corv_ReplicationServiceCapabilities", "member-1");
    const api::InstanceRef member2 = keyed(array, "Corv_ReplicationServiceCapabilities", "member-2");
    const api::InstanceRef other = keyed(array, "VANTOR_ManagementServerSoftwareIdentity", "other");
    array->pushToPDCAssocMap(load, collection, member);
    array->pushToPDCAssocMap(load, collection, member2);
    array->pushToPDCAssocMap(load, collection, other);
    array->pushToPDCAssocMap(load, manifest, member);
    auto groups = [&array](const api::InstanceRef& endpoint) {
        Strings out;
        for (const auto& group : array->getPDCAssociations(endpoint)) {
            std::string line;
            for (const api::InstanceRef& a : group)
                line += a->getProperty("InstanceID").getValue().toString() + " ";
            out.push_back(line);
        }
        return out;
    };
    EXPECT_EQ(joined({"member-1 member-2 ", "other "}), joined(groups(collection)));
    EXPECT_EQ(joined({"member-1 "}), joined(groups(manifest)));

    array->AddInstanceToPDCInstanceMap(load, manifest, "1000001");
    array->AddInstanceRefToInstIDMap(load, "1000001", manifest);
    array->AddInstanceRefToKeyPropsMap(load, api::InstanceName::encode(manifest), manifest);
    array->AddInstanceToPDCInstanceMap(load, collection, "1000002");
    array->AddInstanceRefToInstIDMap(load, "1000002", collection);
    EXPECT_EQ("1000001", array->getInstanceIDOfInstance(manifest));

    tirsatest::LogCapture log;
    array->clearPDCData(load, manifest);
    EXPECT_EQ(joined({"DEBUG : deleteFromAssociationMaps:", "DEBUG : associationMap done", "DEBUG : pdcAssocMap done",
                      "DEBUG : Removed from instIDMap", "DEBUG : Removed from keyPropsIDMap",
                      "DEBUG : Removed from getPDCInstanceMap!"}),
              joined(log.lines("DEBUG : ")));
    EXPECT_TRUE(groups(manifest).empty());
    EXPECT_EQ(joined({"member-1 member-2 ", "other "}), joined(groups(collection)));
    EXPECT_EQ("", array->getInstanceIDOfInstance(manifest));
    EXPECT_FALSE(array.at("1000001"));
    EXPECT_FALSE(array->GetInstanceRefFromKeyPropsMap(api::InstanceName::encode(manifest)));
    EXPECT_EQ(1u, array->getPDCInstanceMap().size());

    array->clearPDCData(load, collection);
    EXPECT_TRUE(groups(collection).empty());
    EXPECT_TRUE(array->getPDCInstanceMap().empty());
    log.fresh();
    // Never recorded, or no instance at all: the one line, nothing else.
    array->clearPDCData(load, manifest);
    array->clearPDCData(load, api::InstanceRef());
    EXPECT_EQ(joined({"DEBUG : deleteFromAssociationMaps:", "DEBUG : associationMap done", "DEBUG : pdcAssocMap done",
                      "DEBUG : In RemoveManifest: key not found!!", "DEBUG : deleteFromAssociationMaps:",
                      "DEBUG : associationMap done", "DEBUG : pdcAssocMap done",
                      "DEBUG : In RemoveManifest: key not found!!"}),
              joined(log.lines("DEBUG : ")));
}

TEST(SessionStatistics, MetricsRefresh)
{
    const struct {
        const char* enable;
        const char* minutes;
        bool enabled;
        long long micros;
    } cases[] = {
        {"y", "60", true, 3600000000LL},
        {"Y", "1", true, 60000000LL},
        {"yes", "60", false, 3600000000LL},
        {"y", "0", false, 0},
        {"y", "-2", false, -120000000LL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.enable) + " " + c.minutes);
        Array array("80", {{"PDC_Metrics_Refresh_Enable", c.enable}, {"PDC_Metrics_Refresh_Time", c.minutes}});
        EXPECT_EQ(c.enabled, array->isPdcMetricsRefreshEnabled());
        EXPECT_EQ(c.micros, array->getPdcMetricsRefreshTime());
    }
    Array array("80");
    EXPECT_FALSE(array->isPdcMetricsRefreshEnabled());
    array->setPdcMetricsRefreshEnabled(true);
    EXPECT_FALSE(array->isPdcMetricsRefreshEnabled()) << "no interval";
    array->setPdcMetricsRefreshTime(5);
    EXPECT_TRUE(array->isPdcMetricsRefreshEnabled());
    const api::DateTime when(1234567890123LL, false);
    array->setPdcLastSampledTime(when);
    EXPECT_EQ(1234567890123LL, array->getPdcLastSampledTime().getTime());
}

}  // namespace
