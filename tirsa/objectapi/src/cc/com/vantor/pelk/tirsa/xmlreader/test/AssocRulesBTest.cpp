// The second half of the associators rules (endpoints, front-end ports,
// pool settings, service-level pools, processor systems, remote-replication
// collections), the generic path over the association records and the
// statistics randomisation, each over a real session of the small test
// classes, with its sources and records put in place through the store.
#include <algorithm>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Instance/Instance.h"
#include "PDCConfigDataParser.h"
#include "Session.h"
#include "XMLDataApi.h"
#include "XMLInstanceParser.h"
#include "com/vantor/pelk/bexl/io/Properties.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/DateTime.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/Iterator.h"
#include "com/vantor/pelk/tirsa/api/Property.h"
#include "com/vantor/pelk/tirsa/api/PropertyDef.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/Value.h"
#include "com/vantor/pelk/tirsa/api/meta/InstanceVectorCollector.h"
#include "support/CacheFilesWait.h"
#include "support/LogCapture.h"

namespace {

namespace tapi = com::vantor::pelk::tirsa::api;
namespace xr = com::vantor::pelk::tirsa::xmlreader;
using com::vantor::pelk::bexl::io::Properties;
using tapi::Type;
using tapi::Value;
using xr::api::XMLDataApi;

typedef std::vector<std::string> Strings;
typedef std::vector<std::pair<std::string, std::string>> Texts;

const std::string PREFIX = "/com.vantor.pelk.tirsa.xmlreader.Session.";
const std::string ARRAY = "CORVANTA-+-000197800123";
const std::string ARRAY_NAME =
    "root/vantor:Corv_StorageSystem%CreationClassName=Corv_StorageSystem%Name=" + ARRAY;

std::string fixture(const std::string& name)
{
    return std::string(XMLSIM_ASSOC_FIXTURE_DIR) + "/" + name;
}

// A folder of the test's own for the session's cache file.
struct TempDir {
    TempDir()
    {
        char pattern[] = "/tmp/xmlsimrulesbXXXXXX";
        path = ::mkdtemp(pattern) != nullptr ? pattern : "";
    }
    ~TempDir()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string path;
};

std::string text(const Value& v)
{
    if (v.isNull())
        return "null";
    std::ostringstream out;
    if (v.isArray()) {
        out << "[";
        const Value::ValueArray& items = v.getArray();
        for (size_t i = 0; i < items.size(); ++i)
            out << (i ? "," : "") << text(items[i]);
        out << "]";
        return out.str();
    }
    switch (v.getType().getType()) {
    case Type::TYPE_STRING:
        return v.getString();
    case Type::TYPE_UINT16:
        return "u16:" + std::to_string(v.getUint16());
    case Type::TYPE_UINT32:
        return "u32:" + std::to_string(v.getUint32());
    case Type::TYPE_UINT64:
        return "u64:" + std::to_string(v.getUint64());
    case Type::TYPE_BOOLEAN:
        return v.getBoolean() ? "true" : "false";
    case Type::TYPE_REAL32:
        out << "r32:" << v.getReal32();
        return out.str();
    default:
        return v.toString();
    }
}

// The class and the named properties of an instance, in one line.
std::string show(const tapi::InstanceRef& x, const Strings& props)
{
    if (!x)
        return "null";
    std::string out = x->getClass().getName();
    for (const std::string& p : props) {
        const tapi::FoundProperty found = x->findProperty(p);
        out += " " + p + "=" + (found ? text(found->getValue()) : "absent");
    }
    return out;
}

Strings show(const std::vector<tapi::InstanceRef>& xs, const Strings& props)
{
    Strings out;
    for (const tapi::InstanceRef& x : xs)
        out.push_back(show(x, props));
    return out;
}

Strings names(const std::vector<tapi::InstanceRef>& xs)
{
    Strings out;
    for (const tapi::InstanceRef& x : xs)
        out.push_back(x ? x->instanceName() : "null");
    return out;
}

class RulesB : public ::testing::Test {
protected:
    void SetUp() override
    {
        static int serial = 0;
        id = "RulesB" + std::to_string(++serial);
        Properties& p = settings;
        p.setProperty(id + PREFIX + "xmlfilepath", fixture("rulesb_instances.xml"));
        p.setProperty(id + PREFIX + "prgxmlfilepath", fixture(classFile()));
        p.setProperty("PDCConfigData", fixture("rulesb_pdc.xml"));
        p.setProperty("db.dir", dir.path);
        // Process-wide: every test says which it wants.
        p.setProperty("persist_to_disk", persistence());
        p.setProperty("VERSION", "80");
        p.setProperty("ADD_V2_CORV", "yes");
        sessionRef = tapi::SessionRef(new xr::Session(id, p));
        // The separator too, which an earlier suite's session may have changed.
        xr::Session::setPLUS(true);
        ASSERT_NE(cls("CIM_ManagedElement"), nullptr) << "the test classes did not load";
    }

    // The instances the rules build and the session refer to each other:
    // the session lets go of them so that it can go too.
    void TearDown() override
    {
        if (sessionRef)
            session().releaseInstances();
    }

    // The classes every association suite shares (class definitions are
    // the process's, so all suites of this program load the same file).
    virtual const char* classFile() const { return "assoc_prg.xml"; }
    virtual const char* persistence() const { return "No"; }

    xr::Session& session() { return static_cast<xr::Session&>(*sessionRef); }

    const tapi::ClassDef* cls(const std::string& name) { return session().findClass(name, true); }

    // A simulated instance of the class, registered under its name.
    tapi::InstanceRef make(const std::string& className, const Texts& keys,
                           const std::vector<std::pair<std::string, Value>>& props = {})
    {
        xr::Load load;
        const tapi::ClassDef* c = cls(className);
        EXPECT_NE(c, nullptr) << className;
        if (c == nullptr)
            return tapi::InstanceRef();
        tapi::PropertySet keySet(static_cast<unsigned>(keys.size()));
        for (const auto& k : keys)
            keySet.add(tapi::Property(c->getProperty(k.first), Value(k.second, Type::TYPE_STRING)));
        tapi::InstanceRef x = c->newInstance(sessionRef, keySet, tapi::PropertySet::EMPTY);
        for (const auto& p : props)
            dynamic_cast<xr::Instance&>(*x).privilegedSetProperty(p.first, p.second);
        x->assurePopulated();
        session().AddInstanceRefToInstIDMap(load, x->instanceName(), x);
        return x;
    }

    tapi::InstanceRef array(const std::string& elementName, const std::string& description = "")
    {
        return make("Corv_StorageSystem",
                    {{"CreationClassName", "Corv_StorageSystem"}, {"Name", ARRAY}},
                    {{"ElementName", Value(elementName, Type::TYPE_STRING)},
                     {"Description", Value(description, Type::TYPE_STRING)}});
    }

    std::vector<tapi::InstanceRef> associators(const tapi::InstanceRef& source,
                                               const std::string& resultClass,
                                               const std::string& assocClass = "",
                                               const std::string& role = "")
    {
        tapi::meta::InstanceVectorCollector found;
        const tapi::ClassDef* result = cls(resultClass);
        // No association class named: the object layer's generic one.
        const tapi::ClassDef* assoc =
            assocClass.empty() ? &tapi::Association::classDef() : cls(assocClass);
        EXPECT_NE(result, nullptr) << resultClass;
        EXPECT_NE(assoc, nullptr) << assocClass;
        if (result == nullptr || assoc == nullptr)
            return {};
        XMLDataApi::getAssociators(sessionRef, found, tapi::ConstInstanceRef(source.get()), *assoc,
                                   *result, role, "", tapi::PropertySet::EMPTY);
        return found.getVector();
    }

    // An association record of the leaf class between the named ends, in
    // the association map under each end it names.
    void link(const std::string& leaf,
              const std::vector<std::pair<std::string, tapi::InstanceRef>>& ends,
              const std::string& recordName)
    {
        xr::Load load;
        xr::XMLInstance record;
        record.SetInstanceName(recordName);
        record.SetLeafClass(leaf);
        for (const auto& end : ends)
            record.AddProperty(end.first, "REFERENCE", "TRUE", end.second->instanceName());
        for (const auto& end : ends)
            session().pushToAssociationMap(load, end.second.get(), record);
    }

    TempDir dir;
    std::string id;
    Properties settings;
    tapi::SessionRef sessionRef;
};

// ------------------------------------------------------------ B1 to B3

TEST_F(RulesB, TcpEndpointIsBuiltOnceForAnEthernetPortAndEndsTheQuery)
{
    const tapi::InstanceRef corv = make("Corv_FrontEndEthernetPort",
                                        {{"SystemCreationClassName", "Corv_StorageSystem"},
                                         {"SystemName", ARRAY},
                                         {"CreationClassName", "Corv_FrontEndEthernetPort"},
                                         {"DeviceID", "SE-1G-0"}},
                                        {{"Name", Value("port-a", Type::TYPE_STRING)}});
    const tapi::InstanceRef farl = make("Farl_FrontEndEthernetPort",
                                        {{"SystemCreationClassName", "Farl_StorageSystem"},
                                         {"SystemName", "FARLIGHT-+-APM001"},
                                         {"CreationClassName", "Farl_FrontEndEthernetPort"},
                                         {"DeviceID", "SP_A-+-0"}},
                                        {{"Name", Value("port-f", Type::TYPE_STRING)}});
    const tapi::InstanceRef system = array("V3 array");
    const Strings props = {
        "CreationClassName", "SystemCreationClassName", "Name", "SystemName", "PortNumber",
        "ElementName"};
    struct Case {
        tapi::InstanceRef source;
        std::string expected;
    } cases[] = {
        {corv,
         "VANTOR_TCPProtocolEndpoint CreationClassName=Corv_TCPProtocolEndpoint "
         "SystemCreationClassName=Corv_StorageProcessorSystem Name=port-a SystemName=" +
             ARRAY + " PortNumber=u32:3260 ElementName=port-a"},
        {farl,
         "VANTOR_TCPProtocolEndpoint CreationClassName=Farl_TCPProtocolEndpoint "
         "SystemCreationClassName=Farl_StorageProcessorSystem Name=port-f "
         "SystemName=FARLIGHT-+-APM001 PortNumber=u32:3260 ElementName=port-f"},
    };
    for (const Case& c : cases) {
        const std::vector<tapi::InstanceRef> first =
            associators(c.source, "VANTOR_TCPProtocolEndpoint");
        EXPECT_EQ(show(first, props), Strings{c.expected});
        const std::vector<tapi::InstanceRef> second =
            associators(c.source, "VANTOR_TCPProtocolEndpoint");
        ASSERT_EQ(second.size(), 1u);
        EXPECT_EQ(first[0].get(), second[0].get()) << "the one built first";
        EXPECT_EQ(session().GetInstanceRefFromInstIDMap(second[0]->instanceName()).get(),
                  first[0].get());
    }
    // A source without a SystemName: the rule's guard, and the chain goes
    // on to an empty end.
    EXPECT_TRUE(associators(system, "VANTOR_TCPProtocolEndpoint").empty());
}

TEST_F(RulesB, IpEndpointNamesTheArrayAndPortAndTheChainGoesOn)
{
    struct Case {
        std::string portClass, systemName, deviceId, name, endpointSystem;
    } cases[] = {
        {"Corv_FrontEndEthernetPort", ARRAY, "SE-1G-0",
         "iqn.2001-05.com.corvanta:0001978001230,t,0x0001", ARRAY + "-+-SE-1G-0-+-0"},
        {"Corv_FrontEndEthernetPort", ARRAY, ARRAY + "-+-SP_A-+-1",
         "iqn.2001-05.com.corvanta:000197800123a1,t,0x0001",
         ARRAY + "-+-" + ARRAY + "-+-SP_A-+-1-+-0"},
        {"Farl_FrontEndEthernetPort", "FARLIGHT-+-APM00ABC", "SP_B-+-5",
         "iqn.2001-05.com.corvanta:farl.apm00abc.b5,t,0x0001", "FARLIGHT-+-APM00ABC"},
    };
    int n = 0;
    for (const Case& c : cases) {
        const bool farl = c.portClass.find("Farl") != std::string::npos;
        const tapi::InstanceRef port =
            make(c.portClass,
                 {{"SystemCreationClassName", farl ? "Farl_StorageSystem" : "Corv_StorageSystem"},
                  {"SystemName", c.systemName},
                  {"CreationClassName", c.portClass},
                  {"DeviceID", c.deviceId}});
        // What the data files relate to the port comes after the built one.
        const tapi::InstanceRef recorded =
            make("VANTOR_IPProtocolEndpoint",
                 {{"SystemCreationClassName", "Corv_StorageProcessorSystem"},
                  {"SystemName", "recorded"},
                  {"CreationClassName", "VANTOR_IPProtocolEndpoint"},
                  {"Name", "recorded-" + std::to_string(n)}});
        link("Corv_DeviceSAPImplementation", {{"Antecedent", port}, {"Dependent", recorded}},
             "rec-ip-" + std::to_string(n++));
        const std::vector<tapi::InstanceRef> found =
            associators(port, "VANTOR_IPProtocolEndpoint");
        const std::string prefix = farl ? "Farl" : "Corv";
        Strings got;
        for (const tapi::InstanceRef& x : found)
            got.push_back(x.get() == recorded.get()
                              ? "recorded"
                              : show(x, {"CreationClassName", "SystemCreationClassName", "Name",
                                         "SystemName", "IPv4Address"}));
        EXPECT_EQ(got, (Strings{"VANTOR_IPProtocolEndpoint CreationClassName=" + prefix +
                                    "_IPProtocolEndPoint SystemCreationClassName=" + prefix +
                                    "_StorageProcessorSystem Name=" + c.name +
                                    " SystemName=" + c.endpointSystem + " IPv4Address=192.168.2.10",
                                "recorded"}))
            << c.deviceId;
        ASSERT_EQ(found.size(), 2u);
        EXPECT_EQ(session().GetInstanceRefFromInstIDMap(found[0]->instanceName()).get(),
                  found[0].get());
    }
}

TEST_F(RulesB, IscsiEndpointEndsWithoutBuildingForPortFourAndGoesOnOtherwise)
{
    struct Case {
        std::string portClass, deviceId;
        Strings expected;
    } cases[] = {
        {"Corv_FrontEndEthernetPort",
         "SE-1G-0",
         {"Corv_iSCSIProtocolEndpoint Name=iqn.2001-05.com.corvanta:0001978001231G0,t,0x0001 "
          "SystemName=" +
              ARRAY + "-+-SE-1G-0 ConnectionType=u16:7",
          "recorded"}},
        {"Corv_FrontEndEthernetPort",
         "FA-7E-1",
         {"Corv_iSCSIProtocolEndpoint Name=iqn.2001-05.com.corvanta:000197800123-71,t,0x0001 "
          "SystemName=" +
              ARRAY + "-+-FA-7E-1 ConnectionType=u16:7",
          "recorded"}},
        // The rule ends the chain; the port's association records still answer.
        {"Corv_FrontEndEthernetPort", "SE-1G-+4", {"recorded"}},
        {"Farl_FrontEndEthernetPort",
         "SP_A-+-6",
         {"Farl_iSCSIProtocolEndpoint Name=iqn.2001-05.com.corvanta:farl.000197800123.a6,t,0x0001 "
          "SystemName=SP_A-+-6 ConnectionType=u16:7",
          "recorded"}},
    };
    int n = 0;
    for (const Case& c : cases) {
        const tapi::InstanceRef port =
            make(c.portClass, {{"SystemCreationClassName", "Corv_StorageSystem"},
                               {"SystemName", ARRAY},
                               {"CreationClassName", c.portClass},
                               {"DeviceID", c.deviceId}});
        const tapi::InstanceRef recorded =
            make("Corv_iSCSIProtocolEndpoint",
                 {{"SystemCreationClassName", "Corv_StorageProcessorSystem"},
                  {"SystemName", "recorded"},
                  {"CreationClassName", "Corv_iSCSIProtocolEndpoint"},
                  {"Name", "recorded-" + std::to_string(n)}});
        link("Corv_DeviceSAPImplementation", {{"Antecedent", port}, {"Dependent", recorded}},
             "rec-iscsi-" + std::to_string(n++));
        Strings got;
        for (const tapi::InstanceRef& x :
             associators(port, "CIM_iSCSIProtocolEndpoint")) {
            if (x.get() == recorded.get())
                got.push_back("recorded");
            else
                got.push_back(show(x, {"Name", "SystemName", "ConnectionType"}));
        }
        EXPECT_EQ(got, c.expected) << c.deviceId;
    }
}

// ------------------------------------------------------------ B4, B10

TEST_F(RulesB, ProcessorSystemsOfAV3ArrayThenTheirFrontEndPortsFromTheCache)
{
    const tapi::InstanceRef system = array("Corvanta V3 array");
    const Strings sysProps = {"Name",           "VantorSlotNumber",  "VantorProtocol",
                              "VantorNumPorts", "VantorAdapterName", "ElementName",
                              "Roles"};
    Strings expected;
    for (const char* d : {"1D", "2D", "3D", "4D"})
        expected.push_back(std::string("Corv_StorageProcessorSystem Name=") + ARRAY + "-+-FA-" + d +
                           " VantorSlotNumber=u32:1 VantorProtocol=u32:4 VantorNumPorts=u32:4 "
                           "VantorAdapterName=FA-" +
                           d + " ElementName=Adapter FA-" + d + " Roles=[Front End]");
    const std::vector<tapi::InstanceRef> built =
        associators(system, "VANTOR_StorageProcessorSystem");
    EXPECT_EQ(show(built, sysProps), expected);
    // The list holds the last inserted first.
    EXPECT_EQ(names(session().getStrVecRefMap(ARRAY + "-processors")),
              (Strings{built[3]->instanceName(), built[2]->instanceName(), built[1]->instanceName(),
                       built[0]->instanceName()}));
    const std::vector<tapi::InstanceRef> again =
        associators(system, "VANTOR_StorageProcessorSystem");
    ASSERT_EQ(again.size(), 4u);
    EXPECT_EQ(again[0].get(), built[3].get()) << "answered from the list, not built again";

    // Two ports per Fibre Channel director, with its endpoint registered.
    const tapi::InstanceRef director = built[0];  // ...-+-FA-1D
    const Strings portProps = {"CreationClassName",
                               "SystemCreationClassName",
                               "DeviceID",
                               "SystemName",
                               "PermanentAddress",
                               "VantorPortName",
                               "Speed",
                               "LinkTechnology",
                               "UsageRestriction",
                               "OperationalStatus",
                               "VantorPortAttributes"};
    const std::vector<tapi::InstanceRef> ports = associators(director, "CIM_LogicalPort");
    EXPECT_EQ(
        show(ports, portProps),
        (Strings{
            "Corv_FrontEndFCPort CreationClassName=Corv_FrontEndFCPort "
            "SystemCreationClassName=Corv_StorageProcessorSystem DeviceID=FA-1D-+-0 SystemName=" +
                ARRAY +
                " PermanentAddress=50000980001231D0 VantorPortName=FA-1D:0 "
                "Speed=u64:1143535043 LinkTechnology=u16:4 UsageRestriction=u16:2 "
                "OperationalStatus=[u16:2] VantorPortAttributes=[u16:1]",
            "Corv_FrontEndFCPort CreationClassName=Corv_FrontEndFCPort "
            "SystemCreationClassName=Corv_StorageProcessorSystem DeviceID=FA-1D-+-1 SystemName=" +
                ARRAY +
                " PermanentAddress=50000980001231D1 VantorPortName=FA-1D:1 "
                "Speed=u64:1143535043 LinkTechnology=u16:4 UsageRestriction=u16:2 "
                "OperationalStatus=[u16:2] VantorPortAttributes=[u16:1]"}));
    std::unique_ptr<xr::Session::InstanceVector> endpoints(
        session().FindInstanceRefInInstIDMap("Corv_FCSCSIProtocolEndpoint"));
    ASSERT_TRUE(endpoints);
    EXPECT_EQ(show(*endpoints, {"SystemName", "Name"}),
              (Strings{"Corv_FCSCSIProtocolEndpoint SystemName=" + ARRAY +
                           "-+-FA-1D-+-0 Name=50000980001231D0",
                       "Corv_FCSCSIProtocolEndpoint SystemName=" + ARRAY +
                           "-+-FA-1D-+-1 Name=50000980001231D1"}));
    const std::vector<tapi::InstanceRef> cachedPorts = associators(director, "CIM_LogicalPort");
    EXPECT_EQ(names(cachedPorts), (Strings{ports[1]->instanceName(), ports[0]->instanceName()}));
    EXPECT_EQ(cachedPorts[0].get(), ports[1].get());
}

TEST_F(RulesB, OneEthernetPortForAnSeDirectorAndNoneForAForeignProcessor)
{
    xr::Load load;
    const tapi::InstanceRef se =
        make("Corv_StorageProcessorSystem",
             {{"CreationClassName", "Corv_StorageProcessorSystem"}, {"Name", ARRAY + "-+-SE-4G"}});
    const tapi::InstanceRef other =
        make("Corv_StorageProcessorSystem",
             {{"CreationClassName", "Corv_StorageProcessorSystem"}, {"Name", ARRAY + "-+-FA-9H"}});
    session().InsertTostrVecRefMap(load, ARRAY + "-processors", other);
    session().InsertTostrVecRefMap(load, ARRAY + "-processors", se);
    const std::vector<tapi::InstanceRef> ports = associators(se, "CIM_LogicalPort");
    EXPECT_EQ(show(ports, {"CreationClassName", "DeviceID", "PermanentAddress", "VantorPortName",
                           "LinkTechnology"}),
              (Strings{"Corv_FrontEndEthernetPort CreationClassName=Corv_FrontEndEthernetPort "
                       "DeviceID=SE-4G-+-0 PermanentAddress=000000000000 VantorPortName=SE-4G:0 "
                       "LinkTechnology=u16:2"}));
    // Not a Fibre Channel director: no endpoint.
    std::unique_ptr<xr::Session::InstanceVector> endpoints(
        session().FindInstanceRefInInstIDMap("Corv_FCSCSIProtocolEndpoint"));
    EXPECT_TRUE(!endpoints || endpoints->empty());
}

TEST_F(RulesB, FarlightProcessorsGetOnePortEachEthernetForTheirIscsiAdapters)
{
    xr::Load load;
    const std::string farl = "Farlight-+-APM00123";
    const tapi::InstanceRef fc =
        make("Farl_StorageProcessorSystem",
             {{"CreationClassName", "Farl_StorageProcessorSystem"}, {"Name", farl + "-+-SP_B+1"}});
    const tapi::InstanceRef eth =
        make("Farl_StorageProcessorSystem",
             {{"CreationClassName", "Farl_StorageProcessorSystem"}, {"Name", farl + "-+-SP_A+6"}});
    session().InsertTostrVecRefMap(load, farl + "-processors", fc);
    session().InsertTostrVecRefMap(load, farl + "-processors", eth);
    const Strings props = {"CreationClassName", "SystemCreationClassName", "DeviceID",
                           "SystemName",        "PermanentAddress",        "VantorPortName",
                           "LinkTechnology"};
    EXPECT_EQ(show(associators(fc, "CIM_LogicalPort"), props),
              Strings{"Farl_FrontEndFCPort CreationClassName=Farl_FrontEndFCPort "
                      "SystemCreationClassName=Farl_StorageProcessorSystem DeviceID=" +
                      farl + "-+-SP_B+1 SystemName=" + farl +
                      " PermanentAddress=5000098000123110 "
                      "VantorPortName=SP_B:1 LinkTechnology=u16:4"});
    EXPECT_EQ(show(associators(eth, "CIM_LogicalPort"), props),
              Strings{"Farl_FrontEndEthernetPort CreationClassName=Farl_FrontEndEthernetPort "
                      "SystemCreationClassName=Farl_StorageProcessorSystem DeviceID=" +
                      farl + "-+-SP_A+6 SystemName=" + farl +
                      " PermanentAddress=000000000000 "
                      "VantorPortName=SP_A:6 LinkTechnology=u16:2"});
}

TEST_F(RulesB, ProcessorSystemsNeedAV3ArrayAndTheChainGoesOn)
{
    const tapi::InstanceRef system = array("Corvanta array");
    const tapi::InstanceRef recorded =
        make("Corv_StorageProcessorSystem", {{"CreationClassName", "Corv_StorageProcessorSystem"},
                                             {"Name", ARRAY + "-+-recorded"}});
    link("Corv_DeviceSAPImplementation", {{"Antecedent", system}, {"Dependent", recorded}},
         "rec-sp");
    EXPECT_EQ(names(associators(system, "VANTOR_StorageProcessorSystem", "CIM_Dependency")),
              Strings{recorded->instanceName()});
    EXPECT_TRUE(session().getStrVecRefMap(ARRAY + "-processors").empty());
}

// ------------------------------------------------------------ B5 to B9

TEST_F(RulesB, ServiceLevelPoolsOfAV3ArrayThenFromTheCache)
{
    const tapi::InstanceRef system = array("V3 array");
    const Strings props = {"InstanceID",
                           "Primordial",
                           "VantorIsBound",
                           "TotalManagedSpace",
                           "RemainingManagedSpace",
                           "VantorSubscribedCapacity",
                           "PoolID",
                           "ElementName",
                           "VantorDiskDriveType",
                           "VantorTotalRawCapacity",
                           "VantorRemainingRawCapacity",
                           "VantorMaxSubscriptionPercent",
                           "VantorPoolID",
                           "OperationalStatus"};
    auto pool = [&](const std::string& v) {
        return "Corv_SRPStoragePool InstanceID=CORVANTA-+-000197800123-+-SR-+-" + v +
               " Primordial=false VantorIsBound=true TotalManagedSpace=u64:109123668541440 "
               "RemainingManagedSpace=u64:108616745222144 VantorSubscribedCapacity=u64:833487360 "
               "PoolID=" +
               v + " ElementName=" + v +
               " VantorDiskDriveType=SATA VantorTotalRawCapacity=u64:109123668541440 "
               "VantorRemainingRawCapacity=u64:108616745222144 "
               "VantorMaxSubscriptionPercent=u16:100 VantorPoolID=" +
               v + " OperationalStatus=[u16:2]";
    };
    // A virtual pool carries its capacities, all of it remaining, as the
    // virtual pool's own query gives them.
    auto vpool = [&](const std::string& v) {
        return "Corv_VirtualProvisioningPool "
               "InstanceID=CORVANTA-+-000197800123-+-TP-+-DG1_FBA10K_" +
               v +
               " Primordial=false VantorIsBound=true TotalManagedSpace=u64:109123668541440 "
               "RemainingManagedSpace=u64:109123668541440 VantorSubscribedCapacity=u64:833487360 "
               "PoolID=DG1_FBA10K_" +
               v + " ElementName=DG1_FBA10K_" + v +
               " VantorDiskDriveType=SATA VantorTotalRawCapacity=u64:109123668541440 "
               "VantorRemainingRawCapacity=u64:109123668541440 "
               "VantorMaxSubscriptionPercent=u16:100 VantorPoolID=DG1_FBA10K_" +
               v + " OperationalStatus=[u16:2]";
    };
    EXPECT_EQ(show(associators(system, "CIM_StoragePool"), props),
              (Strings{pool("SRP_1"), vpool("SRP_1"), pool("SRP_2"), vpool("SRP_2")}));
    EXPECT_EQ(show(associators(system, "Corv_SRPStoragePool"), props),
              (Strings{pool("SRP_2"), pool("SRP_1")}));

    const tapi::InstanceRef plain =
        make("Corv_StorageSystem",
             {{"CreationClassName", "Corv_StorageSystem"}, {"Name", "CORVANTA-+-000197800999"}},
             {{"ElementName", Value("array", Type::TYPE_STRING)}});
    EXPECT_TRUE(associators(plain, "CIM_StoragePool").empty());
}

TEST_F(RulesB, ServiceLevelPoolAnswersItsVirtualPoolAndCapabilities)
{
    const std::string id = ARRAY + "-+-SR-+-SRP_1";
    const tapi::InstanceRef srp = make("Corv_SRPStoragePool", {{"InstanceID", id}});
    const Strings vprops = {"InstanceID",
                            "Primordial",
                            "VantorIsBound",
                            "TotalManagedSpace",
                            "VantorTotalRawCapacity",
                            "RemainingManagedSpace",
                            "VantorRemainingRawCapacity",
                            "VantorMaxSubscriptionPercent",
                            "VantorSubscribedCapacity",
                            "PoolID",
                            "VantorPoolID",
                            "ElementName",
                            "VantorDiskDriveType"};
    // Of the class asked for, named as the system's rule names it.
    const std::vector<tapi::InstanceRef> vpool = associators(srp, "Corv_VirtualProvisioningPool");
    EXPECT_EQ(
        show(vpool, vprops),
        Strings{
            "Corv_VirtualProvisioningPool "
            "InstanceID=CORVANTA-+-000197800123-+-TP-+-DG1_FBA10K_SRP_1 Primordial=false "
            "VantorIsBound=true TotalManagedSpace=u64:109123668541440 "
            "VantorTotalRawCapacity=u64:109123668541440 RemainingManagedSpace=u64:109123668541440 "
            "VantorRemainingRawCapacity=u64:109123668541440 VantorMaxSubscriptionPercent=u16:100 "
            "VantorSubscribedCapacity=u64:833487360 PoolID=DG1_FBA10K_SRP_1 "
            "VantorPoolID=DG1_FBA10K_SRP_1 ElementName=DG1_FBA10K_SRP_1 "
            "VantorDiskDriveType=SATA"});
    const std::vector<tapi::InstanceRef> again = associators(srp, "Corv_VirtualProvisioningPool");
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].get(), vpool[0].get());

    EXPECT_EQ(show(associators(srp, "CIM_StorageConfigurationCapabilities"),
                   {"InstanceID", "ElementName", "ThinProvisionedClientSettableReserve",
                    "SupportedCopyTypes"}),
              Strings{"Corv_PoolStorageConfigurationCapabilities "
                      "InstanceID=CORVANTA-+-000197800123-+-SR-+-SRP_1 "
                      "ElementName=SRP_1 ThinProvisionedClientSettableReserve=false "
                      "SupportedCopyTypes=[u16:2,u16:3,u16:4,u16:5]"});
    const std::vector<tapi::InstanceRef> caps = associators(srp, "VANTOR_StoragePoolCapabilities");
    EXPECT_EQ(
        show(caps, {"InstanceID", "ElementName"}),
        Strings{
            "Corv_StoragePoolCapabilities InstanceID=CORVANTA-+-000197800123-+-SR-+-SRP_1 "
            "ElementName=Capabilities for storage pool onCORVANTA-+-000197800123storage system"});
    EXPECT_EQ(names(session().getStrVecRefMap(id + "-poolcapab")), names(caps));
}

TEST_F(RulesB, NinePoolSettingsOfAV3ArrayRebuiltOnlyForTheCopySource)
{
    array("V3 array");
    struct Case {
        std::string pool;
        Strings levels;
    } cases[] = {{"SRP_1", {"Platinum", "Bronze", "Optimized"}}, {"SRP_2", {"Copper", "Iron", ""}}};
    for (const Case& c : cases) {
        const std::string id = ARRAY + "-+-SR-+-" + c.pool;
        const tapi::InstanceRef caps = make("Corv_StoragePoolCapabilities", {{"InstanceID", id}});
        Strings expected;
        for (const std::string& level : c.levels) {
            for (const char* w : {"DSS", "OLTP", "NONE"}) {
                std::string upperLevel = level;
                for (char& ch : upperLevel)
                    ch = static_cast<char>(toupper(static_cast<unsigned char>(ch)));
                expected.push_back(
                    "Corv_StoragePoolSetting InstanceID=CORVANTA-+-000197800123-+-S" + upperLevel +
                    ":" + w + "-+-F-+-0-+-SR-+-SR-+-" + c.pool +
                    " VantorPottedSetting=true ExtentStripeLength=u16:1 "
                    "VantorApproxAverageResponseTime=r32:16.2 VantorFastSetting=" +
                    level + "-+-" + w + "-+-SR-+-" + c.pool + " VantorSLO=" + level +
                    " VantorWorkload=" + w +
                    " VantorRaidLevel=RAID1;RAID1,3-way_RAID1,4-way_RAID1,RAID5,RAID6,JBOD");
            }
        }
        const Strings props = {"InstanceID",         "VantorPottedSetting",
                               "ExtentStripeLength", "VantorApproxAverageResponseTime",
                               "VantorFastSetting",  "VantorSLO",
                               "VantorWorkload",     "VantorRaidLevel"};
        const std::vector<tapi::InstanceRef> built = associators(caps, "VANTOR_StoragePoolSetting");
        EXPECT_EQ(show(built, props), expected) << c.pool;
        const std::vector<tapi::InstanceRef> cached =
            associators(caps, "VANTOR_StoragePoolSetting");
        ASSERT_EQ(cached.size(), 9u);
        EXPECT_EQ(cached[0].get(), built[8].get()) << "the cached list, last built first";
    }
    // A copy source's capabilities build the settings again; the new ones
    // take the place of the cached entries of the same names.
    const std::string copyId = ARRAY + "-+-C-+-SRP_1";
    const tapi::InstanceRef copy = make("Corv_StoragePoolCapabilities", {{"InstanceID", copyId}});
    const std::vector<tapi::InstanceRef> first = associators(copy, "VANTOR_StoragePoolSetting");
    const std::vector<tapi::InstanceRef> second = associators(copy, "VANTOR_StoragePoolSetting");
    ASSERT_EQ(first.size(), 9u);
    ASSERT_EQ(second.size(), 9u);
    EXPECT_NE(first[0].get(), second[0].get());
    EXPECT_EQ(names(first), names(second));
    EXPECT_EQ(session().getStrVecRefMap(copyId + "-poolsetting").size(), 9u);
}

TEST_F(RulesB, PoolSettingsNeedTheArrayAndAV3Array)
{
    const tapi::InstanceRef caps =
        make("Corv_StoragePoolCapabilities", {{"InstanceID", ARRAY + "-+-SR-+-SRP_1"}});
    // No such array: nothing, and the chain goes on.
    EXPECT_TRUE(associators(caps, "VANTOR_StoragePoolSetting").empty());
    array("Corvanta array");
    EXPECT_TRUE(associators(caps, "VANTOR_StoragePoolSetting").empty());
    EXPECT_TRUE(session().getStrVecRefMap(ARRAY + "-+-SR-+-SRP_1-poolsetting").empty());
}

// A pool of a class that has no InstanceID: each rule's guard logs, the
// virtual pool's then ends the chain, the others let it go on; the records
// answer either way. Every query runs each rule once.
TEST_F(RulesB, GuardsLogAndOnlyTheVirtualPoolsEndsTheQuery)
{
    const tapi::InstanceRef legacy = make("Corv_SRPStoragePoolLegacy", {{"Tag", "legacy"}});
    const tapi::InstanceRef vpool = make("Corv_VirtualProvisioningPool", {{"InstanceID", "vp"}});
    const tapi::InstanceRef storcap =
        make("Corv_PoolStorageConfigurationCapabilities", {{"InstanceID", "sc"}});
    const tapi::InstanceRef poolcap = make("Corv_StoragePoolCapabilities", {{"InstanceID", "pc"}});
    int n = 0;
    for (const tapi::InstanceRef& x : {vpool, storcap, poolcap})
        link("Corv_DeviceSAPImplementation", {{"Antecedent", legacy}, {"Dependent", x}},
             "rec-guard-" + std::to_string(n++));
    const std::string what = "C:ERROR_CLASS_RESOURCE_UNAVAILABLE F:ERROR_FAMILY_NO_SUCH_PROPERTY "
                             "Property \"InstanceID\" not "
                             "found. @";
    struct Case {
        std::string result, lead;
        Strings expected;
    } cases[] = {
        {"Corv_VirtualProvisioningPool", "associators CIM_StoragePool ", {vpool->instanceName()}},
        {"CIM_StorageConfigurationCapabilities",
         "associators CIM_StoragePool poolstor ",
         {storcap->instanceName()}},
        {"VANTOR_StoragePoolCapabilities",
         "associators CIM_StoragePool ",
         {poolcap->instanceName()}},
    };
    Strings guards;
    for (const std::size_t at : {0, 2, 1})
        guards.push_back("ERROR : " + cases[at].lead + "Corv_SRPStoragePoolLegacy result " +
                         cases[at].result + what);
    for (const Case& c : cases) {
        tirsatest::LogCapture log(com::vantor::pelk::bexl::log::Severity_ERROR);
        EXPECT_EQ(names(associators(legacy, c.result)), c.expected) << c.result;
        const std::string logged = log.fresh();
        EXPECT_EQ(tirsatest::LogCapture::select(logged, "ERROR : associators"), guards) << c.result;
        // The stack trace follows the message.
        const Strings frames = tirsatest::LogCapture::select(logged, "  [");
        ASSERT_GE(frames.size(), 2u) << c.result;
        EXPECT_TRUE(std::any_of(frames.begin(), frames.end(), [](const std::string& f) {
            return f.find("XMLDataApi.getAssociatorsRulesB():") != std::string::npos;
        })) << c.result;
    }
}

// ------------------------------------------------------------ B11

TEST_F(RulesB, TwentyNineReplicationCollectionsBuiltOncePerArray)
{
    const tapi::InstanceRef system = array("V3 array", "000197800456");
    const int64_t before = session().getNextClassID();
    const std::vector<tapi::InstanceRef> first = associators(system, "CIM_ConnectivityCollection");
    Strings expected;
    for (int i = 1; i <= 29; ++i) {
        const std::string n = std::to_string(i);
        expected.push_back("Corv_RemoteReplicationCollection InstanceID=" + ARRAY + "-+-" + n +
                           "-+-000197800456-+-" + n +
                           " ConnectivityStatus=u16:2 Active=true ElementName=VOSTREL" + n);
    }
    EXPECT_EQ(show(first, {"InstanceID", "ConnectivityStatus", "Active", "ElementName"}), expected);
    // Two records a collection, each named 9500000 past the counter.
    EXPECT_EQ(session().getNextClassID(), before + 58 + 1);
    ASSERT_EQ(first.size(), 29u);
    const std::vector<xr::Session::AssociationList> entries =
        session().getAssociationEntries(*first[0]);
    ASSERT_EQ(entries.size(), 1u);
    ASSERT_EQ(entries[0].size(), 2u);
    Strings records;
    for (const xr::XMLInstance* rec : entries[0]) {
        std::string line = rec->GetInstanceName() + " " + rec->GetLeafClass();
        for (const xr::XMLProperty& p : rec->GetXMLPropertyVector())
            line += " " + p.GetName() + "=" + p.GetValue();
        records.push_back(line);
    }
    std::unique_ptr<xr::Session::InstanceVector> ends(
        session().FindInstanceRefInInstIDMap("Corv_BackEndSCSIProtocolEndpoint"));
    ASSERT_TRUE(ends);
    EXPECT_EQ(
        show(*ends, {"SystemName", "Name"}),
        (Strings{"Corv_BackEndSCSIProtocolEndpoint SystemName=CORVANTA-+-000197800123-+-RF-10A "
                 "Name=CORVANTA-+-000197800123-+-RF-10A-+-0",
                 "Corv_BackEndSCSIProtocolEndpoint SystemName=CORVANTA-+-000197800456-+-RF-10A "
                 "Name=CORVANTA-+-000197800456-+-RF-10A-+-0"}));
    EXPECT_EQ(
        records,
        (Strings{std::to_string(before + 1 + 9500000) +
                     " Corv_MemberOfCollection_RRC_BESPE Collection=" + first[0]->instanceName() +
                     " Member=" + (*ends)[0]->instanceName(),
                 std::to_string(before + 2 + 9500000) +
                     " Corv_MemberOfCollection_RRC_BESPE Collection=" + first[0]->instanceName() +
                     " Member=" + (*ends)[1]->instanceName()}));

    const int64_t afterFirst = session().getNextClassID();
    const std::vector<tapi::InstanceRef> second = associators(system, "CIM_ConnectivityCollection");
    EXPECT_EQ(names(second), names(first));
    EXPECT_EQ(second[0].get(), first[0].get());
    EXPECT_EQ(session().getNextClassID(), afterFirst + 1) << "no records made again";
    EXPECT_EQ(session().getAssociationEntries(*first[28]).size(), 1u);
}

TEST_F(RulesB, TestPairsAreLoggedAndConcurrentFirstQueriesBuildOnce)
{
    const std::string pair = "CORVANTA-+-999024668923";
    const tapi::InstanceRef system =
        make("Corv_StorageSystem", {{"CreationClassName", "Corv_StorageSystem"}, {"Name", pair}},
             {{"ElementName", Value("V3 array", Type::TYPE_STRING)},
              {"Description", Value("999316031302", Type::TYPE_STRING)}});
    const int64_t before = session().getNextClassID();
    tirsatest::LogCapture log;
    std::vector<tapi::InstanceRef> answers[2];
    std::thread other([&] { answers[1] = associators(system, "CIM_ConnectivityCollection"); });
    answers[0] = associators(system, "CIM_ConnectivityCollection");
    other.join();
    EXPECT_EQ(names(answers[0]), names(answers[1]));
    ASSERT_EQ(answers[0].size(), 29u);
    EXPECT_EQ(answers[0][28].get(), answers[1][28].get());
    EXPECT_EQ(session().getNextClassID(), before + 58 + 1);
    EXPECT_EQ(
        tirsatest::LogCapture::select(log.fresh(), "DEBUG : vostrel"),
        (Strings(2, "DEBUG : vostrel array local " + pair + " remote CORVANTA-+-999316031302")));
}

class RulesBPersisted : public RulesB {
protected:
    const char* persistence() const override { return "yes"; }

    size_t cached(const std::string& className)
    {
        size_t n = 0;
        CI_AutoPtr_U<tapi::InstanceIterator> it =
            session().getCachedInstances(*cls(className), tapi::PropertySet::EMPTY);
        while (it.get() != nullptr && it->hasNext()) {
            it->next();
            ++n;
        }
        return n;
    }
};

// The collections and the local end go to the cache file, once.
TEST_F(RulesBPersisted, ReplicationCollectionsAreCachedAndWritten)
{
    const tapi::InstanceRef system = array("V3 array", "000197800456");
    const std::string file = xr::Session::session_persist_path(id, settings);
    // The cache file and the journal of changes beside it.
    const auto stored = [&] { return tirsatest::fileSize(file) + tirsatest::fileSize(file + ".journal"); };
    const std::size_t before = stored();
    EXPECT_EQ(associators(system, "CIM_ConnectivityCollection").size(), 29u);
    EXPECT_EQ(cached("Corv_RemoteReplicationCollection"), 29u);
    EXPECT_EQ(cached("Corv_BackEndSCSIProtocolEndpoint"), 1u);
    EXPECT_GT(stored(), before) << file;
    EXPECT_EQ(associators(system, "CIM_ConnectivityCollection").size(), 29u);
    EXPECT_EQ(cached("Corv_RemoteReplicationCollection"), 29u);
}

// ------------------------------------------------------------ generic path

class GenericPath : public RulesB {
protected:
    void SetUp() override
    {
        RulesB::SetUp();
        a = port("A");
        b = endpoint("B");
        c = endpoint("C");
    }
    tapi::InstanceRef port(const std::string& id)
    {
        return make("Corv_FrontEndFCPort", {{"SystemCreationClassName", "Corv_StorageSystem"},
                                            {"SystemName", ARRAY},
                                            {"CreationClassName", "Corv_FrontEndFCPort"},
                                            {"DeviceID", id}});
    }
    tapi::InstanceRef endpoint(const std::string& id)
    {
        return make("Corv_FCSCSIProtocolEndpoint",
                    {{"SystemCreationClassName", "Corv_StorageProcessorSystem"},
                     {"SystemName", ARRAY},
                     {"CreationClassName", "Corv_FCSCSIProtocolEndpoint"},
                     {"Name", id}});
    }
    tapi::InstanceRef a, b, c;
};

TEST_F(GenericPath, MapVariantAnswersTheOtherEndByRoleAndClass)
{
    link("Corv_DeviceSAPImplementation", {{"Antecedent", a}, {"Dependent", b}}, "r1");
    link("Corv_DeviceSAPImplementation", {{"Antecedent", c}, {"Dependent", a}}, "r2");
    const tapi::InstanceRef volume = make("CIM_StorageVolume",
                                          {{"SystemCreationClassName", "Corv_StorageSystem"},
                                           {"SystemName", ARRAY},
                                           {"CreationClassName", "CIM_StorageVolume"},
                                           {"DeviceID", "V1"}});
    link("Corv_DeviceSAPImplementation", {{"Antecedent", c}, {"Dependent", volume}}, "r3");
    struct Case {
        std::string source, result, assoc, role;
        Strings expected;
    } cases[] = {
        {"a", "CIM_ProtocolEndpoint", "CIM_Dependency", "", {"B", "C"}},
        {"a", "CIM_ProtocolEndpoint", "Corv_DeviceSAPImplementation", "", {"B", "C"}},
        {"a", "CIM_ProtocolEndpoint", "CIM_DeviceSAPImplementation", "", {"B", "C"}},
        {"a", "CIM_ManagedElement", "CIM_Dependency", "Antecedent", {"B"}},
        {"a", "CIM_ManagedElement", "CIM_Dependency", "Dependent", {"C"}},
        {"b", "CIM_LogicalPort", "CIM_Dependency", "", {"A"}},
        {"b", "CIM_LogicalPort", "CIM_Dependency", "Antecedent", {}},
        {"b", "CIM_LogicalPort", "CIM_Dependency", "Dependent", {"A"}},
        {"a", "CIM_LogicalPort", "CIM_Dependency", "", {}},
        {"a", "CIM_ProtocolEndpoint", "CIM_MemberOfCollection", "", {}},
        {"c", "CIM_LogicalElement", "CIM_Dependency", "", {"A", "VOL"}},
        // Volumes from the records too.
        {"c", "CIM_StorageVolume", "CIM_Dependency", "", {"VOL"}},
    };
    std::map<std::string, tapi::InstanceRef> by = {{"a", a}, {"b", b}, {"c", c}};
    std::map<const tapi::Instance*, std::string> label = {
        {a.get(), "A"}, {b.get(), "B"}, {c.get(), "C"}, {volume.get(), "VOL"}};
    for (const Case& k : cases) {
        Strings got;
        for (const tapi::InstanceRef& x : associators(by[k.source], k.result, k.assoc, k.role))
            got.push_back(label.count(x.get()) ? label[x.get()] : x->instanceName());
        EXPECT_EQ(got, k.expected)
            << k.source << " " << k.result << " " << k.assoc << " role " << k.role;
    }
}

TEST_F(GenericPath, EveryRecordedPortAnswersWhateverItsPlace)
{
    const tapi::InstanceRef p2 = port("P2");
    const tapi::InstanceRef p3 = port("P3");
    const tapi::InstanceRef source = endpoint("S");
    // The references name both ports, so the associators do.
    link("Corv_DeviceSAPImplementation", {{"Antecedent", source}, {"Dependent", p2}}, "s1");
    link("Corv_DeviceSAPImplementation", {{"Antecedent", source}, {"Dependent", p3}}, "s2");
    EXPECT_EQ(names(associators(source, "CIM_LogicalPort", "CIM_Dependency")),
              (Strings{p2->instanceName(), p3->instanceName()}));
    EXPECT_EQ(names(associators(source, "Corv_FrontEndFCPort", "CIM_Dependency")),
              (Strings{p2->instanceName(), p3->instanceName()}));
}

TEST_F(GenericPath, EveryOtherEndOfAThreeWayRecordAnswers)
{
    const tapi::InstanceRef system = array("array");
    link("VANTOR_PortBinding", {{"Port", a}, {"Endpoint", b}, {"System", system}}, "t1");
    struct Case {
        tapi::InstanceRef source;
        std::string result, role;
        Strings expected;
    } cases[] = {
        {a, "CIM_ProtocolEndpoint", "", {"B"}},
        {a, "CIM_System", "", {"SYS"}},
        {b, "CIM_ManagedElement", "", {"A", "SYS"}},
        {system, "CIM_ManagedElement", "", {"A", "B"}},
        {system, "CIM_ProtocolEndpoint", "", {"B"}},
        {system, "CIM_ManagedElement", "System", {"A", "B"}},
        {system, "CIM_ManagedElement", "Port", {}},
        {a, "CIM_ManagedElement", "Port", {"B", "SYS"}},
        {b, "CIM_ManagedElement", "Endpoint", {"A", "SYS"}},
    };
    std::map<const tapi::Instance*, std::string> label = {
        {a.get(), "A"}, {b.get(), "B"}, {system.get(), "SYS"}};
    for (const Case& k : cases) {
        Strings got;
        for (const tapi::InstanceRef& x :
             associators(k.source, k.result, "VANTOR_PortBinding", k.role))
            got.push_back(label.count(x.get()) ? label[x.get()] : x->instanceName());
        EXPECT_EQ(got, k.expected)
            << label[k.source.get()] << " " << k.result << " role " << k.role;
    }
}

// ------------------------------------------------------------ randomisation

class Randomize : public RulesB {
protected:
    tapi::InstanceRef stats(const std::string& id,
                            const std::vector<std::pair<std::string, Value>>& props = {})
    {
        return make("Brocade_SwitchFCPortStats", {{"InstanceID", id}}, props);
    }
    static uint64_t u64(const tapi::InstanceRef& x, const std::string& name)
    {
        return x->getProperty(name).getValue().getUint64();
    }
    static Value n64(uint64_t v) { return Value(static_cast<Value::uint64>(v), Type::TYPE_UINT64); }
};

TEST_F(Randomize, CounterStepsAndRestartsAtItsMaximumGaugeDraws)
{
    const tapi::InstanceRef x =
        stats("stats-1", {{"BytesReceived", n64(0)}, {"Load", n64(0)}, {"Plain", n64(42)}});
    std::vector<uint64_t> counter, history;
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(XMLDataApi::randomizeProperties(x, sessionRef).get(), x.get());
        counter.push_back(u64(x, "BytesReceived"));
        history.push_back(session().getPDCHistoricalData("stats-1", "0:BytesReceived"));
        EXPECT_EQ(u64(x, "Load"), 5u);
        EXPECT_EQ(u64(x, "Plain"), 42u) << "a rule of another element type";
    }
    EXPECT_EQ(counter, (std::vector<uint64_t>{11, 12, 10, 11}));
    EXPECT_EQ(history, counter);
}

TEST_F(Randomize, CounterContinuesFromItsValueOrTheHistory)
{
    xr::Load load;
    session().setPDCHistoricalData(load, "stats-2", "0:Errors", 500);
    const tapi::InstanceRef own = stats("stats-2", {{"Errors", n64(70)}});
    XMLDataApi::randomizeProperties(own, sessionRef);
    EXPECT_EQ(u64(own, "Errors"), 71u) << "its own value, whatever the history";
    const tapi::InstanceRef fresh = stats("stats-3", {{"Errors", n64(0)}});
    session().setPDCHistoricalData(load, "stats-3", "0:Errors", 500);
    XMLDataApi::randomizeProperties(fresh, sessionRef);
    EXPECT_EQ(u64(fresh, "Errors"), 501u);
    EXPECT_EQ(session().getPDCHistoricalData("stats-3", "0:Errors"), 501u);
}

TEST_F(Randomize, PortsKeepTheirHistoryByNameAndGaugesStayInRange)
{
    const tapi::InstanceRef p = make("Brocade_SwitchFCPort",
                                     {{"SystemCreationClassName", "Brocade_Switch"},
                                      {"SystemName", "switch"},
                                      {"CreationClassName", "Brocade_SwitchFCPort"},
                                      {"DeviceID", "port-7"}},
                                     {{"Name", Value("port-7", Type::TYPE_STRING)},
                                      {"BytesSent", n64(0)},
                                      {"Temperature", n64(0)}});
    for (int i = 1; i <= 3; ++i) {
        XMLDataApi::randomizeProperties(p, sessionRef);
        EXPECT_EQ(u64(p, "BytesSent"), 100u + 2u * i);
        EXPECT_LE(u64(p, "Temperature"), 9u);
    }
    EXPECT_EQ(session().getPDCHistoricalData("port-7", "0:BytesSent"), 106u);
}

TEST_F(Randomize, RefreshMovesTheSampleTimeByWholePeriods)
{
    const int64_t period = 10 * 1000000LL;
    const tapi::DateTime old(tapi::DateTime(true).getTime() - 35 * 1000000LL, false);
    session().setPdcMetricsRefreshTime(period);
    session().setPdcMetricsRefreshEnabled(true);
    session().setPdcLastSampledTime(old);
    const tapi::InstanceRef x = stats("stats-4", {{"BytesReceived", n64(0)}});
    XMLDataApi::randomizeProperties(x, sessionRef);
    const int64_t moved = session().getPdcLastSampledTime().getTime();
    EXPECT_EQ(moved, old.getTime() + 3 * period);
    EXPECT_EQ(x->getProperty("StatisticTime").getValue().getDateTime().getTime(), moved);
    const tapi::DateTime interval = x->getProperty("SampleInterval").getValue().getDateTime();
    EXPECT_TRUE(interval.isInterval());
    EXPECT_EQ(interval.getTime(), period);

    // Off, or on with no period: the times stay, the counters still move.
    for (int64_t p : {period, int64_t(0), int64_t(-5)}) {
        const bool on = p != period;
        session().setPdcMetricsRefreshEnabled(on);
        session().setPdcMetricsRefreshTime(p);
        session().setPdcLastSampledTime(old);
        const tapi::InstanceRef y =
            stats("stats-off-" + std::to_string(p), {{"BytesReceived", n64(0)}});
        XMLDataApi::randomizeProperties(y, sessionRef);
        EXPECT_EQ(session().getPdcLastSampledTime().getTime(), old.getTime()) << p;
        EXPECT_EQ(y->findProperty("StatisticTime"), nullptr) << p;
        EXPECT_EQ(y->findProperty("SampleInterval"), nullptr) << p;
        EXPECT_EQ(u64(y, "BytesReceived"), 11u) << p;
    }
}

TEST_F(Randomize, InvertedBoundsGiveAllOnes)
{
    const tapi::InstanceRef x = stats("stats-5", {{"Drops", n64(50)}, {"Noise", n64(3)}});
    XMLDataApi::randomizeProperties(x, sessionRef);
    EXPECT_EQ(u64(x, "Drops"), 49u) << "the step all ones wraps to one less";
    EXPECT_EQ(u64(x, "Noise"), UINT64_MAX);
    const tapi::InstanceRef y = stats("stats-6", {{"Drops", n64(0)}});
    XMLDataApi::randomizeProperties(y, sessionRef);
    EXPECT_EQ(u64(y, "Drops"), 9u);
}

// With both switch classes defined, collections keep their sample time too.
TEST_F(Randomize, OtherClassesPassUnchanged)
{
    const tapi::InstanceRef other = make("Corv_StoragePoolCapabilities", {{"InstanceID", "caps"}},
                                         {{"ElementName", Value("caps", Type::TYPE_STRING)}});
    const tapi::InstanceRef collection = make("CIM_StatisticsCollection", {{"InstanceID", "coll"}});
    const tapi::DateTime old(tapi::DateTime(true).getTime() - 35 * 1000000LL, false);
    session().setPdcMetricsRefreshEnabled(true);
    session().setPdcMetricsRefreshTime(10 * 1000000LL);
    session().setPdcLastSampledTime(old);
    EXPECT_EQ(XMLDataApi::randomizeProperties(other, sessionRef).get(), other.get());
    EXPECT_EQ(show(other, {"InstanceID", "ElementName"}),
              "Corv_StoragePoolCapabilities InstanceID=caps ElementName=caps");
    EXPECT_EQ(XMLDataApi::randomizeProperties(collection, sessionRef).get(), collection.get());
    EXPECT_EQ(collection->findProperty("TimeLastSampled"), nullptr);
    EXPECT_EQ(session().getPdcLastSampledTime().getTime(), old.getTime());
}

// Collections are refreshed only in a schema without the switch classes.
// Class definitions are the process's and the shared classes define them,
// so the case runs in a fresh process of its own (a re-executed copy of this
// program) whose only classes are those of its file.
class RandomizeWithoutSwitches : public Randomize {
protected:
    void SetUp() override {}
    const char* classFile() const override { return "rulesb_noswitch_prg.xml"; }

    // In the fresh process: the session, the case, and an exit status that
    // says whether every check held.
    void runAlone()
    {
        RulesB::SetUp();
        if (!HasFatalFailure()) {
            EXPECT_EQ(cls("Brocade_SwitchFCPort"), nullptr) << "not a schema without switches";
            collectionsTakeTheSampleTime();
        }
        TearDown();
        sessionRef = tapi::SessionRef();
        std::error_code ignored;
        std::filesystem::remove_all(dir.path, ignored);
        // The parent shows what the fresh process wrote to its error stream.
        const ::testing::TestResult& result =
            *::testing::UnitTest::GetInstance()->current_test_info()->result();
        for (int i = 0; i < result.total_part_count(); ++i) {
            const ::testing::TestPartResult& part = result.GetTestPartResult(i);
            if (part.failed())
                std::cerr << part.file_name() << ":" << part.line_number() << ": "
                          << part.message() << "\n";
        }
        std::exit(HasFailure() ? 1 : 0);
    }
    void inOwnProcess()
    {
        const std::string style = GTEST_FLAG_GET(death_test_style);
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        EXPECT_EXIT(runAlone(), ::testing::ExitedWithCode(0), "");
        GTEST_FLAG_SET(death_test_style, style);
    }

    void collectionsTakeTheSampleTime();
};

TEST_F(RandomizeWithoutSwitches, CollectionsTakeTheSampleTimeWhenRefreshIsOn)
{
    inOwnProcess();
}

void RandomizeWithoutSwitches::collectionsTakeTheSampleTime()
{
    const int64_t period = 10 * 1000000LL;
    const tapi::DateTime old(tapi::DateTime(true).getTime() - 35 * 1000000LL, false);
    struct Case {
        bool enabled;
        int64_t period;
        int64_t expected;
    } cases[] = {{true, period, old.getTime() + 3 * period},
                 {false, period, old.getTime()},
                 {true, 0, old.getTime()}};
    int n = 0;
    for (const Case& c : cases) {
        const tapi::InstanceRef collection =
            make("CIM_StatisticsCollection", {{"InstanceID", "coll-" + std::to_string(n++)}});
        session().setPdcMetricsRefreshEnabled(c.enabled);
        session().setPdcMetricsRefreshTime(c.period);
        session().setPdcLastSampledTime(old);
        EXPECT_EQ(XMLDataApi::randomizeProperties(collection, sessionRef).get(), collection.get());
        EXPECT_EQ(session().getPdcLastSampledTime().getTime(), c.expected) << n;
        const tapi::FoundProperty sampled = collection->findProperty("TimeLastSampled");
        if (c.expected == old.getTime()) {
            EXPECT_EQ(sampled, nullptr) << n;
        } else {
            ASSERT_NE(sampled, nullptr);
            EXPECT_EQ(sampled->getValue().getDateTime().getTime(), c.expected);
        }
    }
}

// The map variant hands what it answers through the randomisation.
TEST_F(Randomize, GenericMapAnswersCarryFreshStatistics)
{
    const tapi::InstanceRef port = make("Brocade_SwitchFCPort",
                                        {{"SystemCreationClassName", "Brocade_Switch"},
                                         {"SystemName", "switch"},
                                         {"CreationClassName", "Brocade_SwitchFCPort"},
                                         {"DeviceID", "port-9"}},
                                        {{"Name", Value("port-9", Type::TYPE_STRING)}});
    const tapi::InstanceRef x = stats("stats-9", {{"BytesReceived", n64(0)}});
    link("CIM_ElementStatisticalData", {{"ManagedElement", port}, {"Stats", x}}, "es1");
    std::vector<uint64_t> seen;
    for (int i = 0; i < 3; ++i) {
        const std::vector<tapi::InstanceRef> found =
            associators(port, "CIM_StatisticalData", "CIM_ElementStatisticalData");
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].get(), x.get());
        seen.push_back(u64(found[0], "BytesReceived"));
    }
    EXPECT_EQ(seen, (std::vector<uint64_t>{11, 12, 10}));
}

}  // namespace
