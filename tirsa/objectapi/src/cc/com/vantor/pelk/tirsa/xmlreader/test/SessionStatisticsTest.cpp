// Block statistics of the simulated arrays: manifest collections and
// manifests, and the records of GetStatisticsCollection, on the shipped
// sample array (data/) with its own statistics rules or the counter rules
// of fixtures/statistics.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Instance/Instance.h"
#include "Session.h"
#include "XMLInstanceParser.h"
#include "com/vantor/pelk/bexl/io/Properties.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/Iterator.h"
#include "com/vantor/pelk/tirsa/api/MethodDef.h"
#include "com/vantor/pelk/tirsa/api/Parameter.h"
#include "com/vantor/pelk/tirsa/api/ParameterSet.h"
#include "com/vantor/pelk/tirsa/api/Property.h"
#include "com/vantor/pelk/tirsa/api/PropertyDef.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/Value.h"
#include "support/LogCapture.h"

namespace {

namespace api = com::vantor::pelk::tirsa::api;
namespace xr = com::vantor::pelk::tirsa::xmlreader;
using api::Type;
using api::Value;
typedef std::vector<std::string> Strings;
typedef std::vector<std::pair<std::string, std::string>> Texts;
typedef std::vector<api::InstanceRef> Refs;

const std::string DATA = std::string(XMLSIM_TEST_DIR) + "/../data/";
const std::string COUNTER_RULES = std::string(XMLSIM_TEST_DIR) + "/fixtures/statistics/counters_pdc.xml";
const std::string CORV_SYSTEM = "CORVANTA+000290017351";

// A session over the shipped sample array, its classes loaded and its
// instances built. The version sets the separator for the process: "80"
// gives "-+-", anything else "+".
class Array {
public:
    explicit Array(const std::string& version, const std::string& rules = DATA + "SimArray_pdc.xml")
    {
        char pattern[] = "/tmp/xmlsim_stats_XXXXXX";
        const char* made = mkdtemp(pattern);
        if (made == nullptr)
            throw std::runtime_error("no temporary folder");
        dir = made;
        com::vantor::pelk::bexl::io::Properties config;
        const std::string prefix = std::string("StatsTest/com.vantor.pelk.tirsa.xmlreader.Session.");
        config.setProperty(prefix + "xmlfilepath", DATA + "SimArray_instances.xml");
        config.setProperty(prefix + "prgxmlfilepath", DATA + "SimArray_prg.xml");
        config.setProperty("PDCConfigData", rules);
        config.setProperty("VERSION", version);
        config.setProperty("ADD_V2_CORV", "yes");
        config.setProperty("persist_to_disk", "No");
        config.setProperty("db.dir", dir);
        testing::internal::CaptureStdout();
        sim = new xr::Session("StatsTest", config);
        ref = api::SessionRef(sim);
        sim->findClass("CIM_ManagedElement", true);
        sim->Initialize();
        testing::internal::GetCapturedStdout();
    }
    Array(const Array&) = delete;
    Array& operator=(const Array&) = delete;
    ~Array()
    {
        sim->releaseInstances();
        ref = api::SessionRef();
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }

    xr::Session* operator->() const { return sim; }
    const api::SessionRef& sessionRef() const { return ref; }

    const api::ClassDef& cls(const std::string& name) const
    {
        const api::ClassDef* found = sim->findClass(name, true);
        if (found == nullptr)
            throw std::runtime_error("no class " + name);
        return *found;
    }

    Refs enumerate(const std::string& className) const
    {
        Refs out;
        api::Session::InstanceIteratorRef it = sim->getInstances(cls(className), api::PropertySet::EMPTY);
        while (it->hasNext())
            out.push_back(it->next());
        return out;
    }

    // The shipped service of the family's array.
    xr::Instance& service(const std::string& family) const
    {
        const Refs services = enumerate(family + "_BlockStatisticsService");
        if (services.size() != 1)
            throw std::runtime_error("expected one " + family + " service");
        keep.push_back(services.front());
        return dynamic_cast<xr::Instance&>(*services.front());
    }

    // A simulated instance with the properties as texts, keys first.
    api::InstanceRef make(const std::string& className, const Texts& keys, const Texts& more = Texts()) const
    {
        const api::ClassDef& type = cls(className);
        api::PropertySet keySet(static_cast<unsigned>(keys.size()));
        for (const auto& key : keys) {
            const api::PropertyDef& def = type.getProperty(key.first, false);
            keySet.add(api::Property(def, xr::Instance::Convert(key.second, def.getType().getType(), ref)));
        }
        api::InstanceRef made = type.newInstance(ref, keySet, api::PropertySet::EMPTY);
        for (const auto& value : more) {
            const api::PropertyDef& def = type.getProperty(value.first, false);
            dynamic_cast<xr::Instance&>(*made).privilegedSetProperty(
                value.first, xr::Instance::Convert(value.second, def.getType().getType(), ref));
        }
        keep.push_back(made);
        return made;
    }

    // A block statistics service of a system of that name.
    xr::Instance& serviceOf(const std::string& family, const std::string& systemName) const
    {
        api::InstanceRef made = make(family + "_BlockStatisticsService",
                                     {{"CreationClassName", family + "_BlockStatisticsService"},
                                      {"Name", "VantorBlockStatisticsService"},
                                      {"SystemCreationClassName", family + "_StorageSystem"},
                                      {"SystemName", systemName}});
        return dynamic_cast<xr::Instance&>(*made);
    }

private:
    std::string dir;
    xr::Session* sim = nullptr;
    api::SessionRef ref;
    mutable Refs keep;
};

// In-parameters on the block statistics service's definition of the method.
api::ParameterSet params(const Array& array, const std::string& method,
                         const std::vector<std::pair<std::string, Value>>& values)
{
    const api::MethodDef& def = array.cls("CIM_BlockStatisticsService").getMethod(method, false);
    api::ParameterSet out;
    for (const auto& value : values)
        out.add(api::Parameter(def.getParameter(value.first), value.second));
    return out;
}

Value str(const std::string& text)
{
    return Value(text, Type::TYPE_STRING);
}
Value u16(unsigned short v)
{
    return Value(static_cast<Value::uint16>(v), Type::TYPE_UINT16);
}
Value ref(const api::InstanceRef& instance)
{
    return Value(instance, Type::TYPE_REFERENCE);
}
Value strings(const Strings& texts)
{
    Value out(Type::TYPE_STRING_ARRAY);
    for (const std::string& t : texts)
        out.getArray().emplace_back(t, Type::TYPE_STRING);
    return out;
}
Value u16s(const std::vector<unsigned short>& values)
{
    Value out(Type::TYPE_UINT16_ARRAY);
    for (unsigned short v : values)
        out.getArray().emplace_back(static_cast<Value::uint16>(v), Type::TYPE_UINT16);
    return out;
}

// Every method answers sint32 0.
void expectZero(const Value& answer, const std::string& what)
{
    ASSERT_FALSE(answer.isNull()) << what;
    EXPECT_EQ(Type::TYPE_SINT32, answer.getType().getType()) << what;
    EXPECT_EQ(0, answer.getSint32()) << what;
}

std::string text(const api::InstanceRef& instance, const std::string& name)
{
    const api::FoundProperty p = instance->findProperty(name);
    if (p == nullptr)
        return "<absent>";
    const Value& v = p->getValue();
    if (v.isArray()) {
        std::string out = "[";
        for (const Value& e : v.getArray())
            out += (out.size() > 1 ? "," : "") + e.toString();
        return out + "]";
    }
    return v.getType().getType() == Type::TYPE_STRING ? v.getString() : v.toString();
}

// The names of the properties the instance holds, in its order.
Strings held(const api::InstanceRef& instance)
{
    Strings out;
    CI_AutoPtr_U<api::ConstPropertyIterator> it = instance->getProperties(false);
    while (it->hasNext())
        out.push_back(it->next().getName());
    return out;
}
Strings heldSorted(const api::InstanceRef& instance)
{
    Strings out = held(instance);
    std::sort(out.begin(), out.end());
    return out;
}

// A statistics method's handler as its dispatcher calls it, in a change of
// its own.
api::Value alone(xr::Instance& service,
                 api::Value (xr::Instance::*handler)(xr::CallStores&, api::ParameterSet&),
                 api::ParameterSet& set)
{
    xr::CallStores change(dynamic_cast<xr::Session&>(*service.getSession()));
    const api::Value answer = (service.*handler)(change, set);
    change.commit();
    return answer;
}

api::InstanceRef outRef(const api::ParameterSet& set, const std::string& name)
{
    const api::Parameter* p = set.find(name);
    if (p == nullptr)
        return api::InstanceRef();
    return p->getValue().getReference();
}

api::InstanceRef createCollection(const Array& array, xr::Instance& service,
                                  const std::string& name = "stats")
{
    api::ParameterSet set = params(array, "CreateManifestCollection", {{"ElementName", str(name)}});
    expectZero(alone(service, &xr::Instance::invokeMethodCreateManifestCollection, set),
               "CreateManifestCollection");
    return outRef(set, "ManifestCollection");
}

api::InstanceRef addManifest(const Array& array, xr::Instance& service, const api::InstanceRef& collection,
                             unsigned short type, const Strings* list)
{
    std::vector<std::pair<std::string, Value>> values = {
        {"ManifestCollection", ref(collection)}, {"ElementType", u16(type)}, {"ElementName", str("m")}};
    if (list != nullptr)
        values.emplace_back("StatisticsList", strings(*list));
    api::ParameterSet set = params(array, "AddOrModifyManifest", values);
    expectZero(alone(service, &xr::Instance::invokeMethodAddOrModifyManifest, set), "AddOrModifyManifest");
    return outRef(set, "Manifest");
}

// GetStatisticsCollection's Statistics texts; "<absent>" without one.
Strings statistics(const Array& array, xr::Instance& service, const api::InstanceRef& collection,
                   const std::vector<unsigned short>* types = nullptr)
{
    std::vector<std::pair<std::string, Value>> values;
    if (collection)
        values.emplace_back("ManifestCollection", ref(collection));
    if (types != nullptr)
        values.emplace_back("ElementTypes", u16s(*types));
    api::ParameterSet set = params(array, "GetStatisticsCollection", values);
    expectZero(alone(service, &xr::Instance::invokeMethodGetStatisticsCollection, set),
               "GetStatisticsCollection");
    const api::Parameter* p = set.find("Statistics");
    if (p == nullptr)
        return {"<absent>"};
    EXPECT_EQ(Type::TYPE_STRING_ARRAY, p->getValue().getType().getType());
    return p->getValue().getStringArray();
}

Strings names(const Refs& refs)
{
    Strings out;
    for (const api::InstanceRef& r : refs)
        out.push_back(r ? r->instanceName() : std::string("<null>"));
    return out;
}

// ---------------------------------------------------------------- collections

TEST(ManifestCollection, IdsAreStemSeparatorAndCounterWrappingAfter9999)
{
    struct Case {
        const char* version;
        const char* family;
        const char* systemName;
        int32_t counter;
        const char* id;
        int32_t next;
        const char* className;
        const char* stem;
    };
    const Case cases[] = {
        {"V2", "Corv", "CORVANTA+0001", 7, "CORVANTA+0001+7", 8, "Corv_ManifestCollection", "CORVANTA+0001"},
        {"80", "Corv", "CORVANTA+0001", 7, "CORVANTA+0001-+-7", 8, "Corv_ManifestCollection",
         "CORVANTA+0001"},
        {"V2", "Corv", "CORVANTA+0001", 0, "CORVANTA+0001+0", 1, "Corv_ManifestCollection", "CORVANTA+0001"},
        {"V2", "Corv", "CORVANTA+0001", 9999, "CORVANTA+0001+9999", 0, "Corv_ManifestCollection",
         "CORVANTA+0001"},
        {"V2", "Farl", "FARLIGHT+APM1", 12, "FARLIGHT+APM1+12", 13, "Farl_ManifestCollection",
         "FARLIGHT+APM1"},
        // A name of the "ID=" form keeps what follows "ID=".
        {"V2", "Corv", "SYSID=ARRAY9", 3, "ARRAY9+3", 4, "Corv_ManifestCollection", "ARRAY9"},
    };
    // One session per mode: the separator is the process's.
    for (const std::string version : {"V2", "80"}) {
        Array array(version);
        for (const Case& c : cases) {
            if (version != c.version)
                continue;
            SCOPED_TRACE(std::string(c.version) + " " + c.systemName + " " + std::to_string(c.counter));
            xr::Instance& service = array.serviceOf(c.family, c.systemName);
            array->setManifestCollectionCounter(c.counter);
            const int64_t ids = array->getMaxClassID();
            const api::InstanceRef collection = createCollection(array, service, "mine");
            ASSERT_TRUE(collection);
            EXPECT_EQ(c.className, collection->getClass().getName());
            EXPECT_EQ("root/vantor", collection->getNamespace());
            EXPECT_EQ(c.id, text(collection, "InstanceID"));
            EXPECT_EQ("CIM_SystemSpecificCollection", text(collection, "CreationClassName"));
            EXPECT_EQ("mine", text(collection, "ElementName"));
            EXPECT_EQ("false", text(collection, "IsDefault"));
            EXPECT_EQ(Type::TYPE_DATETIME,
                      collection->getProperty("TimeLastSampled").getValue().getType().getType());
            EXPECT_EQ(
                (Strings{"CreationClassName", "ElementName", "InstanceID", "IsDefault", "TimeLastSampled"}),
                heldSorted(collection));
            EXPECT_EQ(c.next, array->getManifestCollectionCounter());
            // Registered: one class id, the InstanceID map, the front of the
            // system's collection list.
            EXPECT_EQ(ids + 1, array->getMaxClassID());
            EXPECT_EQ(std::to_string(ids + 1), array->getInstanceIDOfInstance(collection));
            EXPECT_EQ(collection.get(),
                      array
                          ->GetInstanceRefFromInstIDMap(
                              "root/vantor:" + std::string(c.className) +
                              "%CreationClassName=CIM_SystemSpecificCollection%InstanceID=" + c.id)
                          .get());
            const Refs listed = array->getStrVecRefMap(std::string(c.stem) + "+Collection");
            ASSERT_FALSE(listed.empty());
            EXPECT_EQ(collection.get(), listed.front().get());
        }
    }
}

TEST(ManifestCollection, WithoutElementNameNothingIsMade)
{
    Array array("V2");
    xr::Instance& service = array.service("Corv");
    tirsatest::LogCapture log;
    array->setManifestCollectionCounter(5);
    const int64_t ids = array->getMaxClassID();
    api::ParameterSet set = params(array, "CreateManifestCollection", {});
    expectZero(alone(service, &xr::Instance::invokeMethodCreateManifestCollection, set), "no ElementName");
    EXPECT_EQ(0u, set.size());
    EXPECT_EQ(5, array->getManifestCollectionCounter());
    EXPECT_EQ(ids, array->getMaxClassID());
    EXPECT_TRUE(array->getStrVecRefMap(CORV_SYSTEM + "+Collection").empty());
    const std::string lines = log.fresh();
    EXPECT_NE(std::string::npos, lines.find("ElementName is null")) << lines;
}

// ---------------------------------------------------------------- manifests

TEST(Manifest, IdsArrayIdAndCollectionIdInBothSeparators)
{
    struct Case {
        const char* version;
        unsigned short type;
        const char* id;
        const char* arrayId;
        const char* collectionId;
        const char* listKey;
    };
    const Case cases[] = {
        {"V2", 2, "CORVANTA+0001+7+Array", "CORVANTA Array 0001", "7", "CORVANTA+0001+7+Manifest"},
        {"V2", 3, "CORVANTA+0001+7+FEAdapt", "CORVANTA Array 0001", "7", "CORVANTA+0001+7+Manifest"},
        {"V2", 6, "CORVANTA+0001+7+FEPort", "CORVANTA Array 0001", "7", "CORVANTA+0001+7+Manifest"},
        {"V2", 7, "CORVANTA+0001+7+BEPort", "CORVANTA Array 0001", "7", "CORVANTA+0001+7+Manifest"},
        {"V2", 8, "CORVANTA+0001+7+Volume", "CORVANTA Array 0001", "7", "CORVANTA+0001+7+Manifest"},
        {"V2", 10, "CORVANTA+0001+7+Disk", "CORVANTA Array 0001", "7", "CORVANTA+0001+7+Manifest"},
        // A type without a word takes the collection's own InstanceID.
        {"V2", 4, "CORVANTA+0001+7", "CORVANTA Array 0001", "7", "CORVANTA+0001+7+Manifest"},
        {"80", 8, "CORVANTA+0001-+-7-+-Volume", "CORVANTA Array 0001-", "-7", "CORVANTA+0001-+-7+Manifest"},
        {"80", 4, "CORVANTA+0001-+-7", "CORVANTA Array 0001-", "-7", "CORVANTA+0001-+-7+Manifest"},
    };
    for (const std::string version : {"V2", "80"}) {
        Array array(version);
        for (const Case& c : cases) {
            if (version != c.version)
                continue;
            SCOPED_TRACE(std::string(c.version) + " type " + std::to_string(c.type));
            xr::Instance& service = array.serviceOf("Corv", "CORVANTA+0001");
            array->setManifestCollectionCounter(7);
            const api::InstanceRef collection = createCollection(array, service);
            const Strings list = {"IOTimeCounter"};
            const api::InstanceRef manifest = addManifest(array, service, collection, c.type, &list);
            ASSERT_TRUE(manifest);
            EXPECT_EQ("Corv_BlockManifest", manifest->getClass().getName());
            EXPECT_EQ(c.id, text(manifest, "InstanceID"));
            EXPECT_EQ(c.arrayId, text(manifest, "VantorArrayID"));
            EXPECT_EQ(c.collectionId, text(manifest, "VantorCollectionId"));
            EXPECT_EQ("m", text(manifest, "ElementName"));
            EXPECT_EQ(std::to_string(c.type), text(manifest, "ElementType"));
            EXPECT_EQ("true", text(manifest, "IncludeIOTimeCounter"));
            EXPECT_EQ("[InstanceID,ElementType,IOTimeCounter]", text(manifest, "CSVSequence"));
            EXPECT_EQ((Strings{"CSVSequence", "ElementName", "ElementType", "IncludeIOTimeCounter",
                               "InstanceID", "VantorArrayID", "VantorCollectionId"}),
                      heldSorted(manifest));
            // The newest manifest of the list comes first.
            const Refs listed = array->getStrVecRefMap(c.listKey);
            ASSERT_FALSE(listed.empty());
            EXPECT_EQ(manifest.get(), listed.front().get());
        }
    }
}

TEST(Manifest, RegistrationMembershipAndAssociationRecord)
{
    Array array("V2");
    xr::Instance& service = array.serviceOf("Farl", "FARLIGHT+APM1");
    const api::InstanceRef collection = createCollection(array, service);
    const int64_t before = array->getMaxClassID();
    const api::InstanceRef manifest = addManifest(array, service, collection, 8, nullptr);
    ASSERT_TRUE(manifest);
    EXPECT_EQ("Farl_BlockManifest", manifest->getClass().getName());
    // Three fresh ids: the manifest's, the record's, the collection's new one.
    const std::string m = std::to_string(before + 1);
    const std::string r = std::to_string(before + 2);
    const std::string c = std::to_string(before + 3);
    EXPECT_EQ(before + 3, array->getMaxClassID());
    EXPECT_EQ(m, array->getInstanceIDOfInstance(manifest));
    EXPECT_EQ(c, array->getInstanceIDOfInstance(collection));
    EXPECT_EQ(collection.get(), array->GetInstanceRefFromInstIDMap(c).get());
    EXPECT_EQ(manifest.get(), array->GetInstanceRefFromInstIDMap(m).get());
    EXPECT_EQ(manifest.get(), array->GetInstanceRefFromInstIDMap(manifest->instanceName()).get());

    // One membership association in one group at each end.
    std::vector<std::pair<const api::Instance*, std::string>> groups;
    {
        for (const auto& entry : array->getPDCAssocMap()) {
            ASSERT_EQ(1u, entry.second.size());
            const api::InstanceRef& assoc = entry.second.front();
            EXPECT_EQ("Farl_MemberOfCollection_MC_BM", assoc->getClass().getName());
            EXPECT_EQ(collection.get(), assoc->getProperty("Collection").getValue().getReference().get());
            EXPECT_EQ(manifest.get(), assoc->getProperty("Member").getValue().getReference().get());
            groups.emplace_back(entry.first.get(), assoc->instanceName());
        }
    }
    ASSERT_EQ(2u, groups.size());
    EXPECT_EQ(groups[0].second, groups[1].second);
    std::set<const api::Instance*> ends = {groups[0].first, groups[1].first};
    EXPECT_EQ((std::set<const api::Instance*>{collection.get(), manifest.get()}), ends);

    // The XML record: name r, both ends by their statistics ids.
    for (const api::InstanceRef& end : {collection, manifest}) {
        const std::vector<xr::Session::AssociationList> lists = array->getAssociationEntries(*end);
        ASSERT_EQ(1u, lists.size());
        ASSERT_EQ(1u, lists.front().size());
        const xr::XMLInstance& record = *lists.front().front();
        EXPECT_EQ(r, record.GetInstanceName());
        EXPECT_EQ("Farl_MemberOfCollection_MC_BM", record.GetLeafClass());
        Strings props;
        for (const xr::XMLProperty& p : record.GetXMLPropertyVector())
            props.push_back(p.GetName() + "|" + p.GetType() + "|" + p.GetIsKey() + "|" + p.GetValue());
        EXPECT_EQ((Strings{"Collection|REFERENCE|TRUE|" + c, "Member|REFERENCE|TRUE|" + m}), props);
    }

    // The statistics associators of the collection find the manifest.
    EXPECT_EQ(names({manifest}),
              names(service.getAssociatorsPDC(collection, "CIM_MemberOfCollection", "Collection", "Member")));
    // The wrong role, or an unrelated association class, finds nothing.
    EXPECT_EQ(Strings{},
              names(service.getAssociatorsPDC(collection, "CIM_MemberOfCollection", "Member", "Collection")));
    EXPECT_EQ(Strings{}, names(service.getAssociatorsPDC(collection, "CIM_ElementCapabilities", "Collection",
                                                         "Member")));
}

TEST(ManifestStatistics, WithoutStatisticsListEveryIncludeIsSet)
{
    Array array("V2");
    xr::Instance& service = array.service("Corv");
    const api::InstanceRef manifest =
        addManifest(array, service, createCollection(array, service), 2, nullptr);
    ASSERT_TRUE(manifest);
    std::set<std::string> includes;
    CI_AutoPtr_U<api::ConstPropertyDefIterator> defs = manifest->getClass().getProperties(false);
    while (defs->hasNext()) {
        const std::string name = defs->next().getName();
        if (name.compare(0, 7, "Include") == 0)
            includes.insert(name);
    }
    ASSERT_EQ(17u, includes.size());
    for (const std::string& name : includes)
        EXPECT_EQ("true", text(manifest, name)) << name;
    // The sequence follows the instance's own order of its properties.
    std::string sequence = "[InstanceID,ElementType";
    for (const std::string& name : held(manifest))
        if (includes.count(name) != 0)
            sequence += "," + name.substr(7);
    EXPECT_EQ(sequence + "]", text(manifest, "CSVSequence"));
    EXPECT_EQ("[InstanceID,ElementType,IdleTimeCounter,IOTimeCounter,KBytesRead,KBytesTransferred,"
              "KBytesWritten,ReadHitIOs,ReadIOs,ReadIOTimeCounter,StartStatisticTime,StatisticTime,TotalIOs,"
              "VantorCollectionTimeDir,VantorIdleTimeDir,VantorPercentBusyTime,WriteHitIOs,WriteIOs,"
              "WriteIOTimeCounter]",
              text(manifest, "CSVSequence"));
}

TEST(ManifestStatistics, StatisticsListChoosesByExactName)
{
    Array array("V2");
    xr::Instance& service = array.service("Corv");
    const api::InstanceRef collection = createCollection(array, service);
    // "iotimecounter" is not "IOTimeCounter"; "Bogus" names no property.
    const Strings list = {"TotalIOs", "iotimecounter", "Bogus", "StatisticTime"};
    const api::InstanceRef manifest = addManifest(array, service, collection, 8, &list);
    ASSERT_TRUE(manifest);
    EXPECT_EQ("[InstanceID,ElementType,StatisticTime,TotalIOs]", text(manifest, "CSVSequence"));
    EXPECT_EQ("<absent>", text(manifest, "IncludeIOTimeCounter"));
}

TEST(Manifest, MissingRequiredParametersMakeNothing)
{
    Array array("V2");
    xr::Instance& service = array.service("Corv");
    const api::InstanceRef collection = createCollection(array, service);
    const api::InstanceRef other =
        array.make("Corv_StorageVolume", {{"CreationClassName", "Corv_StorageVolume"},
                                          {"DeviceID", "X1"},
                                          {"SystemCreationClassName", "Corv_StorageSystem"},
                                          {"SystemName", CORV_SYSTEM}});
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, Value>> values;
    };
    const Case cases[] = {
        {"no collection", {{"ElementType", u16(8)}, {"ElementName", str("m")}}},
        {"no type", {{"ManifestCollection", ref(collection)}, {"ElementName", str("m")}}},
        {"no name", {{"ManifestCollection", ref(collection)}, {"ElementType", u16(8)}}},
        {"not a manifest collection",
         {{"ManifestCollection", ref(other)}, {"ElementType", u16(8)}, {"ElementName", str("m")}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int64_t ids = array->getMaxClassID();
        api::ParameterSet set = params(array, "AddOrModifyManifest", c.values);
        const std::size_t given = set.size();
        expectZero(alone(service, &xr::Instance::invokeMethodAddOrModifyManifest, set), c.what);
        EXPECT_EQ(given, set.size());
        EXPECT_FALSE(set.contains("Manifest"));
        EXPECT_EQ(ids, array->getMaxClassID());
    }
    EXPECT_TRUE(array->getPDCAssocMap().empty());
}

TEST(ManifestRemoval, RemoveManifestsClearsTheListedThenTheCollection)
{
    Array array("V2");
    xr::Instance& service = array.service("Corv");
    const api::InstanceRef collection = createCollection(array, service);
    const api::InstanceRef volumes = addManifest(array, service, collection, 8, nullptr);
    const api::InstanceRef system = addManifest(array, service, collection, 2, nullptr);
    const std::string volumesId = array->getInstanceIDOfInstance(volumes);
    const std::string collectionId = array->getInstanceIDOfInstance(collection);

    // Only the manifests: their entries go, the collection's stay.
    api::ParameterSet onlyManifests = params(array, "RemoveManifests", {});
    {
        Value list(Type::TYPE_REFERENCE_ARRAY);
        list.getArray().emplace_back(volumes, Type::TYPE_REFERENCE);
        onlyManifests.add(api::Parameter(array.cls("CIM_BlockStatisticsService")
                                             .getMethod("RemoveManifests", false)
                                             .getParameter("Manifests"),
                                         list));
    }
    tirsatest::LogCapture log;
    expectZero(alone(service, &xr::Instance::invokeMethodRemoveManifests, onlyManifests), "manifests only");
    const std::string lines = log.fresh();
    EXPECT_NE(std::string::npos, lines.find("In RemoveManifest: key not found!!")) << lines;
    EXPECT_EQ("", array->getInstanceIDOfInstance(volumes));
    EXPECT_FALSE(array->GetInstanceRefFromInstIDMap(volumesId));
    EXPECT_EQ(collectionId, array->getInstanceIDOfInstance(collection));
    EXPECT_TRUE(array->getAssociationEntries(*volumes).empty());
    // The collection's groups still hold both memberships.
    EXPECT_EQ(names({volumes, system}),
              names(service.getAssociatorsPDC(collection, "CIM_MemberOfCollection", "Collection", "Member")));

    // Then the collection.
    api::ParameterSet withCollection =
        params(array, "RemoveManifests", {{"ManifestCollection", ref(collection)}});
    expectZero(alone(service, &xr::Instance::invokeMethodRemoveManifests, withCollection), "collection");
    EXPECT_EQ("", array->getInstanceIDOfInstance(collection));
    EXPECT_FALSE(array->GetInstanceRefFromInstIDMap(collectionId));
    EXPECT_EQ(Strings{},
              names(service.getAssociatorsPDC(collection, "CIM_MemberOfCollection", "Collection", "Member")));
    EXPECT_EQ((Strings{"<absent>"}), statistics(array, service, collection));
}

// ---------------------------------------------------------------- elements

// Lists volumes of those DeviceIDs under the shipped system's Name, as the
// volume creation does.
void listVolumes(const Array& array, const Strings& devices)
{
    xr::Load load;
    Refs volumes;
    for (const std::string& device : devices)
        volumes.push_back(array.make("Corv_StorageVolume", {{"CreationClassName", "Corv_StorageVolume"},
                                                            {"DeviceID", device},
                                                            {"SystemCreationClassName", "Corv_StorageSystem"},
                                                            {"SystemName", CORV_SYSTEM}}));
    array->AddTostrVecRefMap(load, CORV_SYSTEM, volumes);
}

// The DeviceIDs of the shipped system's 40 volumes, in record order.
Strings dataVolumeIds()
{
    Strings ids;
    for (int n = 0; n < 40; ++n) {
        char id[8];
        std::snprintf(id, sizeof id, "0A%02X", n);
        ids.push_back(id);
    }
    return ids;
}

// One volume record per DeviceID, in order, each with one value.
std::string volumeRecords(const Strings& ids, const std::string& value)
{
    std::string text;
    for (const std::string& id : ids)
        text += "CORV+000290017351+Volume+" + id + ";8;" + value + ";\n";
    return text;
}

TEST(StatisticsElements, EachTypeOnTheShippedArray)
{
    Array array("V2");
    xr::Instance& service = array.service("Corv");
    const std::string system =
        "root/vantor:Corv_StorageSystem%CreationClassName=Corv_StorageSystem%Name=" + CORV_SYSTEM;
    EXPECT_EQ(Strings{system}, names(service.getElements(2)));

    Strings processors;
    for (const api::InstanceRef& p : service.getElements(3))
        processors.push_back(text(p, "Name"));
    std::sort(processors.begin(), processors.end());
    Strings shippedProcessors;
    for (const char* sp : {"FA-11A", "FA-12A", "FA-13A", "FA-14A", "FA-15A", "FA-16A", "FA-17A", "FA-18A",
                           "FA-19A", "FA-1D", "FA-2D", "SE-20G", "SE-21G"})
        shippedProcessors.push_back(CORV_SYSTEM + "+" + sp);
    EXPECT_EQ(shippedProcessors, processors);

    Strings ports;
    for (const api::InstanceRef& p : service.getElements(6))
        ports.push_back(text(p, "VantorPortName"));
    std::sort(ports.begin(), ports.end());
    EXPECT_EQ((Strings{"FA-11A:0", "FA-11A:1", "FA-12A:0", "FA-12A:1", "FA-13A:0", "FA-13A:1",
                       "FA-14A:0", "FA-14A:1", "FA-15A:0", "FA-15A:1", "FA-16A:0", "FA-16A:1",
                       "FA-17A:0", "FA-17A:1", "FA-18A:0", "FA-18A:1", "FA-19A:0", "FA-19A:1",
                       "FA-1D:0",  "FA-1D:1",  "FA-1D:2",  "FA-1D:3",  "FA-2D:0",  "FA-2D:1",
                       "FA-2D:2",  "FA-2D:3",  "SE-20G:0", "SE-21G:0"}),
              ports);
    // The sample array has no back-end ports.
    EXPECT_EQ(Strings{}, names(service.getElements(7)));

    // The system's volumes: the 40 of its records, then those made at run
    // time (listed under its Name), but one whose name holds the separator
    // and "DF-".
    const Strings dataVolumes = dataVolumeIds();
    const auto volumeIds = [&] {
        Strings ids;
        for (const api::InstanceRef& v : service.getElements(8))
            ids.push_back(text(v, "DeviceID"));
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    EXPECT_EQ(dataVolumes, volumeIds());
    listVolumes(array, {"0F00", "0F01+DF-9", "0F02"});
    Strings withMade = dataVolumes;
    withMade.push_back("0F00");
    withMade.push_back("0F02");
    EXPECT_EQ(withMade, volumeIds());

    EXPECT_EQ(16u, service.getElements(10).size());
    EXPECT_EQ(Strings{}, names(service.getElements(4)));
}

TEST(StatisticsElements, UnknownSystemGivesOneNullForTheArrayOnly)
{
    Array array("V2");
    xr::Instance& service = array.serviceOf("Corv", "CORVANTA+NOSUCH");
    EXPECT_EQ(Strings{"<null>"}, names(service.getElements(2)));
    for (unsigned short type : {3, 6, 7, 8, 10})
        EXPECT_EQ(Strings{}, names(service.getElements(type))) << type;
}

TEST(StatisticsElements, GetElementByNameCopyOfTheFirstOrNull)
{
    Array array("V2");
    xr::Instance& service = array.service("Corv");
    const api::ClassDef& processors = array.cls("Corv_StorageProcessorSystem");
    const api::InstanceRef found = service.getElement(&processors, "corvanta+000290017351+fa-2d");
    ASSERT_TRUE(found);
    EXPECT_EQ(CORV_SYSTEM + "+FA-2D", text(found, "Name"));
    const Refs all = array.enumerate("Corv_StorageProcessorSystem");
    for (const api::InstanceRef& i : all)
        i->assurePopulated();
    EXPECT_NE(all.end(), std::find_if(all.begin(), all.end(),
                                      [&](const api::InstanceRef& i) { return i.get() == found.get(); }));

    // No such name: a new instance with the first instance's properties.
    const api::InstanceRef copy = service.getElement(&processors, "nothing of that name");
    ASSERT_TRUE(copy);
    for (const api::InstanceRef& i : all)
        EXPECT_NE(i.get(), copy.get());
    EXPECT_EQ(text(all.front(), "Name"), text(copy, "Name"));
    EXPECT_EQ(heldSorted(all.front()), heldSorted(copy));

    // A class without instances, and no class.
    EXPECT_FALSE(service.getElement(&array.cls("Corv_BackEndFCPort"), "x"));
    EXPECT_FALSE(service.getElement(nullptr, "x"));
}

// ---------------------------------------------------------------- records

TEST(StatisticsCollection, ArrayRecordsByteForByteAndCountersGrow)
{
    Array array("V2");
    xr::Instance& service = array.service("Corv");
    const api::InstanceRef collection = createCollection(array, service);
    const Strings list = {"TotalIOs", "KBytesTransferred"};
    addManifest(array, service, collection, 2, &list);
    EXPECT_EQ(Strings{"CORV+000290017351+Array;2;100;100;865;230;30949;\n"},
              statistics(array, service, collection));
    EXPECT_EQ(Strings{"CORV+000290017351+Array;2;36100;36100;865;230;30949;\n"},
              statistics(array, service, collection));
    EXPECT_EQ(Strings{"CORV+000290017351+Array;2;72100;72100;865;230;30949;\n"},
              statistics(array, service, collection));
    EXPECT_EQ(72100u, array->getPDCHistoricalData("CORV+000290017351+Array", "2:TotalIOs"));
}

TEST(StatisticsCollection, SeparatorReplacesEveryPlusOfTheText)
{
    xr::Load load;
    Array array("80");
    xr::Instance& service = array.service("Corv");
    const api::InstanceRef collection = createCollection(array, service);
    const Strings list = {"TotalIOs"};
    addManifest(array, service, collection, 2, &list);
    // The system is CORVANTA-+-000290017351 in this mode: manifest
    // CORVANTA-+-000290017351-+-0-+-Array, key CORV+-000290017351-+Array.
    EXPECT_EQ(Strings{"CORV-+--000290017351--+-Array;2;100;865;230;30949;\n"},
              statistics(array, service, collection));
    // The history keeps the key as built, before the replacement.
    EXPECT_EQ(100u, array->getPDCHistoricalData("CORV+-000290017351-+Array", "2:TotalIOs"));

    // A volume manifest of collection CORVANTA+1234-+-7.
    const api::InstanceRef other =
        array.make("Corv_ManifestCollection", {{"InstanceID", "CORVANTA+1234-+-7"},
                                               {"CreationClassName", "CIM_SystemSpecificCollection"}});
    const api::InstanceRef volumes = addManifest(array, service, other, 8, &list);
    EXPECT_EQ("CORVANTA+1234-+-7-+-Volume", text(volumes, "InstanceID"));
    const api::InstanceRef volume =
        array.make("Corv_StorageVolume", {{"CreationClassName", "Corv_StorageVolume"},
                                          {"DeviceID", "0A1"},
                                          {"SystemCreationClassName", "Corv_StorageSystem"},
                                          {"SystemName", "CORVANTA+1234"}});
    EXPECT_EQ("CORV-+-1234--+-Volume-+-0A1;8;100;\n", service.processAManifest(load, volumes, {volume}));
    EXPECT_EQ(100u, array->getPDCHistoricalData("CORV+1234-+Volume+0A1", "8:TotalIOs"));
}

TEST(StatisticsCollection, VolumeRecordsOnePerVolumeInElementOrder)
{
    Array array("V2");
    xr::Instance& service = array.service("Corv");
    // The data volumes, then those made at run time.
    listVolumes(array, {"0F00", "0F01", "0F02"});
    const api::InstanceRef collection = createCollection(array, service);
    const Strings list = {"ReadIOs"};
    addManifest(array, service, collection, 8, &list);
    Strings volumes = dataVolumeIds();
    volumes.insert(volumes.end(), {"0F00", "0F01", "0F02"});
    EXPECT_EQ(Strings{volumeRecords(volumes, "100")}, statistics(array, service, collection));
    EXPECT_EQ(Strings{volumeRecords(volumes, "36100")}, statistics(array, service, collection));
}

TEST(StatisticsCollection, OnlyTheFirstManifestWithDataIsReported)
{
    Array array("V2");
    xr::Instance& service = array.service("Corv");
    listVolumes(array, {"0F00", "0F01"});
    const api::InstanceRef collection = createCollection(array, service);
    const Strings list = {"WriteIOs"};
    // Types 4 (no elements), 8 and 2, in that order.
    addManifest(array, service, collection, 4, &list);
    addManifest(array, service, collection, 8, &list);
    addManifest(array, service, collection, 2, &list);
    Strings volumes = dataVolumeIds();
    volumes.insert(volumes.end(), {"0F00", "0F01"});
    EXPECT_EQ(Strings{volumeRecords(volumes, "100")}, statistics(array, service, collection));

    // Only type 2 asked for: the volume manifest is passed over.
    const std::vector<unsigned short> arrayOnly = {2};
    EXPECT_EQ(Strings{"CORV+000290017351+Array;2;100;865;230;30949;\n"},
              statistics(array, service, collection, &arrayOnly));
    // A type no manifest has: no Statistics at all.
    const std::vector<unsigned short> disksOnly = {10};
    EXPECT_EQ(Strings{"<absent>"}, statistics(array, service, collection, &disksOnly));
}

TEST(StatisticsCollection, AManifestThatFailsIsLostAlone)
{
    Array array("V2");
    xr::Instance& service = array.service("Corv");
    const api::InstanceRef collection = createCollection(array, service);
    const Strings list = {"TotalIOs"};
    const api::InstanceRef broken = addManifest(array, service, collection, 2, &list);
    addManifest(array, service, collection, 2, &list);
    // The array's own write takes it away; no client may.
    broken->setProperty("ElementType", api::Value(api::Type::TYPE_UINT16));
    tirsatest::LogCapture log(com::vantor::pelk::bexl::log::Severity_ERROR);
    EXPECT_EQ(Strings{"CORV+000290017351+Array;2;100;865;230;30949;\n"}, statistics(array, service, collection));
    const Strings errors = log.lines("ERROR : invokeMethodGetStatistics: ");
    EXPECT_EQ(1u, errors.size()) << log.fresh();
}

TEST(StatisticsCollection, NoCollectionOrNoSystemGivesNoStatistics)
{
    Array array("V2");
    xr::Instance& service = array.service("Corv");
    tirsatest::LogCapture log;
    EXPECT_EQ(Strings{"<absent>"}, statistics(array, service, api::InstanceRef()));
    const std::string lines = log.fresh();
    EXPECT_NE(std::string::npos, lines.find("ManifestCollection is null")) << lines;
    EXPECT_NE(std::string::npos, lines.find("DEBUG : GetStatisticsCollection no stats for this manifest"))
        << lines;

    // A service of a system that does not exist: the array's one null
    // element is skipped.
    xr::Instance& lost = array.serviceOf("Corv", "CORVANTA+NOSUCH");
    const api::InstanceRef collection = createCollection(array, lost);
    const Strings list = {"TotalIOs"};
    addManifest(array, lost, collection, 2, &list);
    EXPECT_EQ(Strings{"<absent>"}, statistics(array, lost, collection));
    EXPECT_NE(std::string::npos, log.fresh().find("Element is null"));
}

TEST(StatisticsValues, TimesAreNowOrTheFixedTexts)
{
    Array array("V2");
    xr::Instance& service = array.service("Corv");
    const api::InstanceRef collection = createCollection(array, service);
    const Strings list = {"StatisticTime", "StartStatisticTime", "TotalIOs"};
    addManifest(array, service, collection, 2, &list);
    const Strings all = statistics(array, service, collection);
    ASSERT_EQ(1u, all.size());
    const std::regex record("CORV\\+000290017351\\+Array;2;[0-9]{14}\\.[0-9]{6}\\+000;[0-9]{14}\\.[0-9]{6}\\+"
                            "000;100;865;230;30949;\n");
    EXPECT_TRUE(std::regex_match(all.front(), record)) << all.front();
}

// The step of a counter from its first value (100) to its second, by the
// element key's parts and the statistics property.
TEST(StatisticsValues, CounterStepsTable)
{
    struct Case {
        unsigned short type;
        const char* element;  // port name (6) or adapter name (3)
        const char* property;
        bool toggle;
        const char* second;  // the second value
    };
    const Case cases[] = {
        {6, "FA-1D:0", "TotalIOs", false, "36100"},
        {6, "FA-12:0", "TotalIOs", false, "3600100"},
        {6, "FA-13:0", "TotalIOs", false, "7200100"},
        {6, "FA-14:0", "TotalIOs", false, "10800100"},
        {6, "FA-15:0", "TotalIOs", false, "14400100"},
        {6, "FA-16:0", "TotalIOs", false, "18000100"},
        {6, "FA-17:0", "TotalIOs", false, "36000100"},
        {6, "FA-18:0", "TotalIOs", false, "54000100"},
        {6, "FA-19:0", "TotalIOs", false, "108000100"},
        {6, "FA-19/FA-12", "TotalIOs", false, "108000100"},  // the last port rule that matches
        {6, "FA-0:1", "TotalIOs", false, "100"},             // inactive
        {6, "FA-0:1", "TotalIOs", true, "36100"},            // the toggle makes it active
        {6, "FA-11:0", "TotalIOs", false, "100"},
        {6, "FA-4D:0", "TotalIOs", false, "100"},
        {6, "SP_B:0", "TotalIOs", false, "100"},
        {6, "FA-1D:0", "VantorCollectionTimeDir", false, "36100"},
        {6, "FA-4D:0", "VantorCollectionTimeDir", false, "3700"},
        {6, "FA-4D:0", "VantorCollectionTimeDir", true, "36100"},
        {6, "FA-12:0", "VantorCollectionTimeDir", false, "100"},
        {6, "FA-1D:0", "VantorIdleTimeDir", false, "18100"},
        {6, "FA-4D:0", "VantorIdleTimeDir", false, "1900"},
        {6, "FA-13:0", "VantorIdleTimeDir", false, "1900"},
        {6, "FA-1D:0", "VantorPercentBusyTime", false, "1900"},
        {6, "FA-2D:0", "VantorPercentBusyTime", false, "18100"},
        {6, "FA-3D:0", "VantorPercentBusyTime", false, "36100"},
        {6, "FA-4D:0", "VantorPercentBusyTime", false, "100"},
        {6, "FA-1D:0", "IOTimeCounter", false, "3700"},
        {6, "FA-4D:0", "IOTimeCounter", false, "3700"},
        {6, "FA-1D:0", "ReadIOTimeCounter", false, "36100"},
        {6, "FA-1D:0", "IdleTimeCounter", false, "1800100"},
        {6, "FA-4D:0", "IdleTimeCounter", false, "1900"},
        {3, "SP_A", "TotalIOs", false, "36100"},
        {3, "SP_B", "TotalIOs", false, "100"},  // "SP-B" in the key: inactive
        {3, "FA-11", "TotalIOs", false, "100"},
        {3, "SP_B+4", "IOTimeCounter", false, "0"},  // restarted from 0, no step
        {3, "SP_B:4", "IdleTimeCounter", false, "0"},
        {3, "SP_B", "IdleTimeCounter", false, "1900"},
    };
    Array array("V2", COUNTER_RULES);
    xr::Instance& service = array.service("Corv");
    int n = 0;
    for (const Case& c : cases) {
        xr::Load load;
        ++n;
        const std::string serial = "S" + std::to_string(n);
        SCOPED_TRACE(std::to_string(c.type) + " " + c.element + " " + c.property +
                     (c.toggle ? " toggle" : ""));
        const api::InstanceRef collection =
            array.make("Corv_ManifestCollection", {{"InstanceID", "CORVANTA+" + serial + "+0"},
                                                   {"CreationClassName", "CIM_SystemSpecificCollection"}});
        const Strings list = {c.property};
        const api::InstanceRef manifest = addManifest(array, service, collection, c.type, &list);
        ASSERT_TRUE(manifest);
        const api::InstanceRef element =
            c.type == 6
                ? array.make("Corv_FrontEndFCPort",
                             {{"CreationClassName", "Corv_FrontEndFCPort"},
                              {"DeviceID", c.element},
                              {"SystemCreationClassName", "Corv_StorageProcessorSystem"},
                              {"SystemName", CORV_SYSTEM}},
                             {{"VantorPortName", c.element}})
                : array.make("Corv_StorageProcessorSystem",
                             {{"CreationClassName", "Corv_StorageProcessorSystem"}, {"Name", c.element}});
        if (c.toggle)
            array->setFailOnDemandOperation("+" + serial + "+MetricsToggle", 1);
        // An adapter's name has its first "_" written "-" in the key.
        std::string name = c.element;
        if (c.type == 3 && name.find('_') != std::string::npos)
            name[name.find('_')] = '-';
        const std::string key = "CORV+" + serial + (c.type == 6 ? "+FEPort+" : "+FEAdapt+") + name + ";" +
                                std::to_string(c.type) + ";";
        EXPECT_EQ(key + "100;\n", service.processAManifest(load, manifest, {element}));
        EXPECT_EQ(key + c.second + ";\n", service.processAManifest(load, manifest, {element}));
    }
}

TEST(StatisticsValues, RangedValuesAndFalseIncludes)
{
    Array array("V2", COUNTER_RULES);
    xr::Instance& service = array.service("Corv");
    const api::InstanceRef collection = createCollection(array, service);
    const Strings list = {"TotalIOs", "WriteIOs"};
    const api::InstanceRef manifest = addManifest(array, service, collection, 2, &list);
    ASSERT_TRUE(manifest);
    // A ranged rule whose range holds one number gives that number.
    EXPECT_EQ(Strings{"CORV+000290017351+Array;2;100;40;865;230;30949;\n"},
              statistics(array, service, collection));
    // An Include set to false adds nothing, even with a rule.
    dynamic_cast<xr::Instance&>(*manifest).privilegedSetProperty("IncludeWriteIOs",
                                                                 Value(false, Type::TYPE_BOOLEAN));
    EXPECT_EQ(Strings{"CORV+000290017351+Array;2;36100;865;230;30949;\n"},
              statistics(array, service, collection));
}

// Keys from the parts an InstanceID has: no "+" left for the serial, and
// an element without the property the key takes.
TEST(StatisticsValues, KeysFromShortInstanceIds)
{
    xr::Load load;
    Array array("V2");
    xr::Instance& service = array.service("Corv");
    const Strings list = {"TotalIOs"};
    const api::InstanceRef bare = array.make(
        "Corv_ManifestCollection", {{"InstanceID", "ARRAY"}, {"CreationClassName", "CIM_SystemSpecificCollection"}});
    const api::InstanceRef volumes = addManifest(array, service, bare, 8, &list);
    EXPECT_EQ("ARRAY+Volume", text(volumes, "InstanceID"));
    const api::InstanceRef volume = array.make("Corv_StorageVolume", {{"CreationClassName", "Corv_StorageVolume"},
                                                                      {"DeviceID", "0A1"},
                                                                      {"SystemCreationClassName", "Corv_StorageSystem"},
                                                                      {"SystemName", CORV_SYSTEM}});
    EXPECT_EQ("FARL+Volume+0A1;8;100;\n", service.processAManifest(load, volumes, {volume}));
    const api::InstanceRef noId = array.make("Corv_StorageVolume", {{"CreationClassName", "Corv_StorageVolume"}});
    EXPECT_EQ("FARL+Volume+;8;100;\n", service.processAManifest(load, volumes, {noId}));
    // A type without a word keeps the collection's InstanceID as the key.
    const api::InstanceRef other = addManifest(array, service, bare, 4, &list);
    EXPECT_EQ("ARRAY", text(other, "InstanceID"));
    EXPECT_EQ("ARRAY;4;\n", service.processAManifest(load, other, {volume}));
}

TEST(StatisticsValues, FixedStatisticTimeForSideBOfFA14)
{
    for (const char* version : {"V2", "80"}) {
        xr::Load load;
        SCOPED_TRACE(version);
        Array array(version, COUNTER_RULES);
        xr::Instance& service = array.service("Corv");
        const std::string plus = version[0] == '8' ? "-+-" : "+";
        const api::InstanceRef collection =
            array.make("Corv_ManifestCollection", {{"InstanceID", "CORVANTA+T1" + plus + "0"},
                                                   {"CreationClassName", "CIM_SystemSpecificCollection"}});
        const Strings list = {"StatisticTime"};
        const api::InstanceRef manifest = addManifest(array, service, collection, 3, &list);
        const api::InstanceRef adapter =
            array.make("Corv_StorageProcessorSystem",
                       {{"CreationClassName", "Corv_StorageProcessorSystem"}, {"Name", "SP_B-FA-14"}});
        const std::string keyTail =
            plus == "+" ? "CORV+T1+FEAdapt+SP-B-FA-14" : "CORV-+-T1--+-FEAdapt-+-SP-B-FA-14";
        EXPECT_EQ(keyTail + ";3;20141000000000.000000" + plus + "000;\n",
                  service.processAManifest(load, manifest, {adapter}));
    }
}

}  // namespace

namespace {

// A client's road through the instance's invokeMethod, names in any case.
TEST(StatisticsDispatch, ClientRoadThroughInvokeMethod)
{
    Array array("V2");
    xr::Instance& service = array.service("Corv");
    api::ParameterSet create = params(array, "CreateManifestCollection", {{"ElementName", str("road")}});
    EXPECT_EQ("0", service.invokeMethod("createmanifestcollection", create).toString());
    const api::InstanceRef collection = outRef(create, "ManifestCollection");
    ASSERT_TRUE(collection);

    api::ParameterSet add = params(array, "AddOrModifyManifest",
                                   {{"ManifestCollection", ref(collection)},
                                    {"ElementType", u16(2)},
                                    {"ElementName", str("m")},
                                    {"StatisticsList", strings({"ReadIOs", "WriteIOs"})}});
    EXPECT_EQ("0", service.invokeMethod("AddOrModifyManifest", add).toString());
    const api::InstanceRef manifest = outRef(add, "Manifest");
    ASSERT_TRUE(manifest);

    api::ParameterSet get = params(array, "GetStatisticsCollection", {{"ManifestCollection", ref(collection)}});
    const Value answer = service.invokeMethod("GETSTATISTICSCOLLECTION", get);
    EXPECT_EQ(Type::TYPE_SINT32, answer.getType().getType());
    EXPECT_EQ(0, answer.getSint32());
    ASSERT_TRUE(get.contains("Statistics"));
    EXPECT_EQ(Strings{"CORV+000290017351+Array;2;100;100;865;230;30949;\n"},
              get.get("Statistics").getValue().getStringArray());

    api::ParameterSet remove = params(array, "RemoveManifests", {{"ManifestCollection", ref(collection)}});
    EXPECT_EQ("0", service.invokeMethod("RemoveManifests", remove).toString());
    EXPECT_EQ(Strings{}, names(service.getAssociatorsPDC(collection, "CIM_MemberOfCollection", "Collection",
                                                         "Member")));

    // The same names on an instance that is no statistics service: no
    // handler runs.
    const api::InstanceRef volume =
        array.make("Corv_StorageVolume", {{"CreationClassName", "Corv_StorageVolume"},
                                          {"DeviceID", "0A00"},
                                          {"SystemCreationClassName", "Corv_StorageSystem"},
                                          {"SystemName", CORV_SYSTEM}});
    const int32_t counter = array->getManifestCollectionCounter();
    api::ParameterSet again = params(array, "CreateManifestCollection", {{"ElementName", str("road")}});
    EXPECT_TRUE(volume->invokeMethod("CreateManifestCollection", again).isNull());
    EXPECT_FALSE(again.contains("ManifestCollection"));
    EXPECT_EQ(counter, array->getManifestCollectionCounter());
}

}  // namespace
