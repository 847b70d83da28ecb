// How an SMI-S client finds the shipped simulated array through the real
// qumo, in process and with the bridge out of process: from the array's
// registered profile in "interop" to its system in root/vantor by
// Associators and OpenAssociatorInstances, each answer checked whole
// against AssociatorNames and against each instance's own GetInstance; the
// classes of its storage configuration and replication services, whose
// method parameters tell inputs from outputs; a replica that names the copy
// state to wait for; and a method the array does not have.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <iterator>
#include <regex>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "SimArrayProvisioningE2E.h"

namespace {

using namespace simarraye2e;
using tirsae2e::className;
using tirsae2e::iparam;

const char* const INTEROP = "interop";
const char* const ARRAY_PROFILE = "CORVANTA-+-000290017351-+-Array";
const char* const SYSTEM = "root/vantor:Corv_StorageSystem.CreationClassName=Corv_StorageSystem,"
                           "Name=CORVANTA-+-000290017351";

// An instance path's namespace: its LOCALNAMESPACEPATH's names joined by
// "/".
std::string nameSpaceOf(const std::string& instancePath)
{
    std::string joined;
    static const std::regex name("<NAMESPACE NAME=\"([^\"]*)\"");
    for (std::sregex_iterator it(instancePath.begin(), instancePath.end(), name), end; it != end; ++it)
        joined += (joined.empty() ? "" : "/") + (*it)[1].str();
    return joined;
}

// "namespace:Class.Key=value,..." of an INSTANCENAME, its keys in order.
std::string pathText(const std::string& nameSpace, const std::string& instanceNameXml)
{
    std::string keys;
    static const std::regex binding("<KEYBINDING NAME=\"([^\"]*)\">\\s*<KEYVALUE[^>]*>([^<]*)</KEYVALUE>");
    for (std::sregex_iterator it(instanceNameXml.begin(), instanceNameXml.end(), binding), end; it != end; ++it)
        keys += (keys.empty() ? "" : ",") + (*it)[1].str() + "=" + unescaped((*it)[2].str());
    return nameSpace + ":" + classOf(instanceNameXml) + "." + keys;
}

// One object of an answer: its path as pathText writes it, the
// INSTANCENAME and the INSTANCE (empty in a names answer).
struct Found {
    std::string path;
    std::string nameXml;
    std::string instance;
};

// Every INSTANCEPATH of the answer with the INSTANCE after it, if any.
std::vector<Found> found(const std::string& body)
{
    std::vector<Found> all;
    static const std::regex object(
        "<INSTANCEPATH>([\\s\\S]*?)</INSTANCEPATH>\\s*(<INSTANCE [\\s\\S]*?</INSTANCE>)?");
    for (std::sregex_iterator it(body.begin(), body.end(), object), end; it != end; ++it) {
        const std::string instancePath = (*it)[1].str();
        const std::vector<std::string> names = instanceNames(instancePath);
        const std::string nameXml = names.size() == 1 ? names[0] : std::string();
        all.push_back({pathText(nameSpaceOf(instancePath), nameXml), nameXml, (*it)[2].str()});
    }
    return all;
}

std::vector<std::string> pathsOf(const std::vector<Found>& objects)
{
    std::vector<std::string> paths;
    for (const Found& f : objects)
        paths.push_back(f.path);
    std::sort(paths.begin(), paths.end());
    return paths;
}

// The ERROR element of an answer; empty when there is none.
std::string errorOf(const servertest::Reply& r)
{
    std::smatch m;
    return std::regex_search(r.body, m, std::regex("<ERROR [^>]*>")) ? m[0].str() : std::string();
}

class SimArrayDiscovery : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        std::unique_ptr<SimRun>& r = runs()[GetParam()];
        if (!r) {
            Options o;
            o.outOfProcess = GetParam();
            r.reset(new SimRun(o));
        }
        run = r.get();
        ASSERT_TRUE(run->started) << run->diagnostics();
    }
    static void TearDownTestSuite()
    {
        for (std::unique_ptr<SimRun>& r : runs()) {
            if (r && r->started) {
                EXPECT_EQ(4, r->stop()) << r->diagnostics();
            }
            r.reset();
        }
    }
    // In process, out of process.
    static std::array<std::unique_ptr<SimRun>, 2>& runs()
    {
        static std::array<std::unique_ptr<SimRun>, 2> both;
        return both;
    }

    servertest::Reply call(const std::string& nameSpace, const std::string& name, const std::string& params) const
    {
        return run->cimxml(name, nameSpace, tirsae2e::imethodCall(nameSpace, name, params));
    }

    // OpenAssociatorInstances and its pulls of at most two until the end:
    // every object in order; failure names what went wrong.
    std::vector<Found> openAssociators(const std::string& params, std::string& failure) const
    {
        const std::string most = iparam("MaxObjectCount", "<VALUE>2</VALUE>");
        std::vector<Found> all;
        servertest::Reply r = call(INTEROP, "OpenAssociatorInstances", params + most);
        for (unsigned requests = 1;; ++requests) {
            if (r.status != 200 || !errorOf(r).empty() || requests > 50) {
                failure = std::to_string(r.status) + " " + r.body.substr(0, 3000);
                return all;
            }
            const std::vector<Found> some = found(r.body);
            all.insert(all.end(), some.begin(), some.end());
            std::smatch m;
            if (!std::regex_search(r.body, m,
                                   std::regex("<PARAMVALUE NAME=\"EnumerationContext\"[^>]*>\\s*<VALUE>([^<]*)</VALUE>")) ||
                std::regex_search(r.body, std::regex("NAME=\"EndOfSequence\"[^>]*>\\s*<VALUE>(TRUE|true)</VALUE>")))
                return all;
            r = call(INTEROP, "PullInstancesWithPath",
                     iparam("EnumerationContext", "<VALUE>" + m[1].str() + "</VALUE>") + most);
        }
    }

    SimRun* run = nullptr;
};

// The system is found from its profile however a client asks: with the
// result class CIM_ComputerSystem or with none, the instances are those
// AssociatorNames names (the system among them, in root/vantor), each the
// instance GetInstance reads in its own namespace.
TEST_P(SimArrayDiscovery, TheArrayProfileLeadsToTheArraysSystem)
{
    const std::string profile = iparam(
        "ObjectName", tirsae2e::instanceName("QUMO_RegisteredProfile", {{"InstanceID", ARRAY_PROFILE}}));
    const std::string openProfile = iparam(
        "InstanceName", tirsae2e::instanceName("QUMO_RegisteredProfile", {{"InstanceID", ARRAY_PROFILE}}));
    for (const std::string& resultClass : {std::string("CIM_ComputerSystem"), std::string()}) {
        SCOPED_TRACE("result class " + (resultClass.empty() ? std::string("none") : resultClass));
        const std::string filter = resultClass.empty() ? std::string() : iparam("ResultClass", className(resultClass));
        const servertest::Reply names = call(INTEROP, "AssociatorNames", profile + filter);
        ASSERT_EQ(200, names.status);
        ASSERT_EQ("", errorOf(names)) << names.body.substr(0, 3000);
        const std::vector<std::string> named = pathsOf(found(names.body));
        if (resultClass.empty())
            EXPECT_NE(named.end(), std::find(named.begin(), named.end(), SYSTEM)) << names.body.substr(0, 3000);
        else
            EXPECT_EQ(std::vector<std::string>{SYSTEM}, named) << names.body.substr(0, 3000);

        const servertest::Reply associators = call(INTEROP, "Associators", profile + filter);
        ASSERT_EQ(200, associators.status);
        ASSERT_EQ("", errorOf(associators)) << associators.body.substr(0, 3000);
        const std::vector<Found> objects = found(associators.body);
        EXPECT_EQ(named, pathsOf(objects)) << run->diagnostics();

        std::string failure;
        const std::vector<Found> opened = openAssociators(openProfile + filter, failure);
        EXPECT_EQ("", failure);
        EXPECT_EQ(named, pathsOf(opened));

        for (const std::vector<Found>* answer : {&objects, &opened}) {
            for (const Found& f : *answer) {
                const std::string nameSpace = f.path.substr(0, f.path.find(':'));
                const servertest::Reply read =
                    call(nameSpace, "GetInstance",
                         iparam("InstanceName", f.nameXml) + iparam("LocalOnly", "<VALUE>FALSE</VALUE>"));
                std::smatch m;
                ASSERT_TRUE(std::regex_search(read.body, m, std::regex("<INSTANCE [\\s\\S]*</INSTANCE>")))
                    << f.path << ": " << read.body.substr(0, 3000);
                EXPECT_EQ(m[0].str(), f.instance) << f.path;
            }
        }
    }
}

// Every parameter of a method carries both In and Out, each true or false
// as it is an input or an output, so that a client reading the class
// knows what to send and what it gets back: per method of the table its
// parameters in order.
struct MethodParameters {
    const char* cls;
    const char* method;
    std::vector<std::string> parameters;
};
const std::vector<MethodParameters> METHOD_PARAMETERS = {
    {"Corv_StorageConfigurationService",
     "CreateOrModifyElementFromStoragePool",
     {
         "PARAMETER ElementName TYPE=\"string\" IN=true OUT=false",
         "PARAMETER ElementType TYPE=\"uint16\" IN=true OUT=false",
         "PARAMETER.REFERENCE Job REFERENCECLASS=\"CIM_ConcreteJob\" IN=false OUT=true",
         "PARAMETER.REFERENCE Goal REFERENCECLASS=\"CIM_ManagedElement\" IN=true OUT=false",
         "PARAMETER.REFERENCE InPool REFERENCECLASS=\"CIM_StoragePool\" IN=true OUT=false",
         "PARAMETER.REFERENCE TheElement REFERENCECLASS=\"CIM_LogicalElement\" IN=true OUT=true",
         "PARAMETER Size TYPE=\"uint64\" IN=true OUT=true",
         "PARAMETER.REFARRAY VantorCollections REFERENCECLASS=\"CIM_ManagedElement\" IN=true OUT=false",
         "PARAMETER VantorNumberOfDevices TYPE=\"uint32\" IN=true OUT=false",
     }},
    // The copy state a client waits for is an input of its own.
    {"Corv_ReplicationService",
     "CreateElementReplica",
     {
         "PARAMETER ElementName TYPE=\"string\" IN=true OUT=false",
         "PARAMETER SyncType TYPE=\"uint16\" IN=true OUT=false",
         "PARAMETER Mode TYPE=\"uint16\" IN=true OUT=false",
         "PARAMETER.REFERENCE ConnectivityCollection REFERENCECLASS=\"CIM_ManagedElement\" IN=true OUT=false",
         "PARAMETER.REFERENCE SourceElement REFERENCECLASS=\"CIM_LogicalElement\" IN=true OUT=false",
         "PARAMETER.REFERENCE TargetElement REFERENCECLASS=\"CIM_LogicalElement\" IN=true OUT=true",
         "PARAMETER.REFERENCE TargetPool REFERENCECLASS=\"CIM_StoragePool\" IN=true OUT=false",
         "PARAMETER ReplicationSettingData TYPE=\"string\" IN=true OUT=false",
         "PARAMETER WaitForCopyState TYPE=\"uint16\" IN=true OUT=false",
         "PARAMETER.REFERENCE Job REFERENCECLASS=\"CIM_ConcreteJob\" IN=false OUT=true",
         "PARAMETER.REFERENCE Synchronization REFERENCECLASS=\"CIM_Synchronized\" IN=false OUT=true",
     }},
};

TEST_P(SimArrayDiscovery, MethodParametersTellInputsFromOutputs)
{
    for (const MethodParameters& m : METHOD_PARAMETERS) {
        const servertest::Reply r =
            call(NS, "GetClass",
                 iparam("ClassName", className(m.cls)) + iparam("LocalOnly", "<VALUE>FALSE</VALUE>") +
                     iparam("IncludeQualifiers", "<VALUE>TRUE</VALUE>"));
        ASSERT_EQ(200, r.status) << m.cls;
        ASSERT_EQ("", errorOf(r)) << r.body.substr(0, 3000);
        std::smatch method;
        ASSERT_TRUE(std::regex_search(
            r.body, method, std::regex("<METHOD NAME=\"" + std::string(m.method) + "\"[\\s\\S]*?</METHOD>")))
            << r.body.substr(0, 3000);
        const std::string text = method[0].str();
        // Each parameter: its element, name, type or reference class, and its
        // qualifiers In and Out (their names in any case) with their values.
        std::vector<std::string> parameters;
        static const std::regex parameter(
            "<(PARAMETER[.A-Z]*) NAME=\"([^\"]*)\"([^>/]*)(/>|>([\\s\\S]*?)</\\1>)");
        static const std::regex qualifier("<QUALIFIER NAME=\"([^\"]*)\"[^>]*>\\s*<VALUE>([^<]*)</VALUE>");
        for (std::sregex_iterator it(text.begin(), text.end(), parameter), end; it != end; ++it) {
            std::string line = (*it)[1].str() + " " + (*it)[2].str() + (*it)[3].str();
            const std::string inner = (*it)[5].str();
            for (std::sregex_iterator q(inner.begin(), inner.end(), qualifier); q != end; ++q) {
                std::string name = (*q)[1].str();
                std::transform(name.begin(), name.end(), name.begin(), ::toupper);
                if (name == "IN" || name == "OUT")
                    line += " " + name + "=" + (*q)[2].str();
            }
            parameters.push_back(line);
        }
        EXPECT_EQ(m.parameters, parameters) << m.cls << "." << m.method << "\n" << text;
    }
}

// A replica asked for with the copy state to wait for is started as a
// job, as one asked for without it.
TEST_P(SimArrayDiscovery, AReplicaMayNameTheCopyStateToWaitFor)
{
    const std::string service = tirsae2e::instanceName(
        "Corv_ReplicationService", {{"CreationClassName", "Corv_ReplicationService"},
                                    {"Name", "VantorReplicationService"},
                                    {"SystemCreationClassName", "Corv_StorageSystem"},
                                    {"SystemName", "CORVANTA-+-000290017351"}});
    const std::string volume = tirsae2e::instanceName(
        "Corv_StorageVolume", {{"CreationClassName", "Corv_StorageVolume"},
                               {"DeviceID", "0A00"},
                               {"SystemCreationClassName", "Corv_StorageSystem"},
                               {"SystemName", "CORVANTA-+-000290017351"}});
    const servertest::Reply r = run->cimxml(
        "CreateElementReplica", std::string(NS) + ":Corv_ReplicationService",
        tirsae2e::methodCall(NS, service, "CreateElementReplica",
                             tirsae2e::param("ElementName", "string", "waiting_replica") +
                                 tirsae2e::param("SyncType", "uint16", "7") +
                                 "<PARAMVALUE NAME=\"SourceElement\" PARAMTYPE=\"reference\"><VALUE.REFERENCE>" +
                                 volume + "</VALUE.REFERENCE></PARAMVALUE>" +
                                 tirsae2e::param("WaitForCopyState", "uint16", "4")));
    ASSERT_EQ(200, r.status);
    EXPECT_EQ("", errorOf(r)) << r.body.substr(0, 3000);
    std::smatch returned;
    ASSERT_TRUE(std::regex_search(r.body, returned, std::regex("<RETURNVALUE[^>]*>\\s*<VALUE>([^<]*)</VALUE>")))
        << r.body.substr(0, 3000);
    EXPECT_EQ("4096", returned[1].str());
    EXPECT_NE(std::string::npos, r.body.find("<PARAMVALUE NAME=\"Job\"")) << r.body.substr(0, 3000);
}

// A method the array's system does not have: the status a client tests
// for, the method and the class named, and nothing of where in the
// object layer's code it was looked for.
TEST_P(SimArrayDiscovery, AnUnknownMethodIsNotFound)
{
    const std::string system = tirsae2e::instanceName(
        "Corv_StorageSystem", {{"CreationClassName", "Corv_StorageSystem"}, {"Name", "CORVANTA-+-000290017351"}});
    const servertest::Reply r =
        run->cimxml("NoSuchMethod", std::string(NS) + ":Corv_StorageSystem",
                    tirsae2e::methodCall(NS, system, "NoSuchMethod", tirsae2e::param("Size", "uint64", "1")));
    ASSERT_EQ(200, r.status);
    EXPECT_EQ("<ERROR CODE=\"17\" DESCRIPTION=\"The specified extrinsic method does not exist. "
              "(Operation not found: Method &quot;NoSuchMethod&quot; is not a "
              "method of class Corv_StorageSystem.)\"/>",
              errorOf(r))
        << r.body.substr(0, 3000);
}

// An element of the array's iSCSI target ports: its class and keys.
struct Element {
    std::string cls;
    std::vector<std::pair<std::string, std::string>> keys;

    std::string nameXml() const { return tirsae2e::instanceName(cls, keys); }
    // "Class.Key=value,..." in key order.
    std::string text() const
    {
        std::vector<std::pair<std::string, std::string>> sorted = keys;
        std::sort(sorted.begin(), sorted.end());
        std::string out = cls;
        for (std::size_t i = 0; i < sorted.size(); ++i)
            out += (i == 0 ? "." : ",") + sorted[i].first + "=" + sorted[i].second;
        return out;
    }
};

// "Class.Key=value,..." of an INSTANCENAME, its keys in key order (a
// reference key's value is the referenced name in the same form).
std::string textOf(const std::string& instanceNameXml)
{
    std::vector<std::pair<std::string, std::string>> keys;
    static const std::regex binding("<KEYBINDING NAME=\"([^\"]*)\">\\s*<KEYVALUE[^>]*>([^<]*)</KEYVALUE>");
    for (std::sregex_iterator it(instanceNameXml.begin(), instanceNameXml.end(), binding), end; it != end; ++it)
        keys.emplace_back((*it)[1].str(), unescaped((*it)[2].str()));
    std::sort(keys.begin(), keys.end());
    std::string out = classOf(instanceNameXml);
    for (std::size_t i = 0; i < keys.size(); ++i)
        out += (i == 0 ? "." : ",") + keys[i].first + "=" + keys[i].second;
    return out;
}

// The array's iSCSI target ports as a client reads them, from every element
// of theirs: the iSCSI Target Ports subprofile, a subprofile of the Array
// profile, names the portal group
// (iSCSI endpoint) of each of the two Ethernet ports, which the port's
// processor hosts and the port implements; the group runs over its TCP
// endpoint, which runs over the port's IP endpoint, which the port
// implements too; the group's iSCSI node is reached through it. Each
// element's AssociatorNames through each of those associations are the far
// ends of its ReferenceNames through it, both exactly what the model says,
// and every association named reads back; unfiltered too, for the
// subprofile, the nodes, the groups and their TCP endpoints, whose every
// association is one of those.
TEST_P(SimArrayDiscovery, TheIscsiTargetPortsAnswerAlikeFromEitherEnd)
{
    const std::string array = "CORVANTA-+-000290017351";
    const std::string plus = "-+-";
    const Element subprofile{"QX_RegisteredSubProfile", {{"InstanceID", array + plus + "iSCSITargetPorts"}}};
    // (association class, one end, other end)
    std::vector<std::tuple<std::string, Element, Element>> links;
    std::vector<Element> elements{subprofile};
    std::vector<std::string> unfiltered{subprofile.text()};
    links.emplace_back("VANTOR_SubProfileRequiresProfile",
                       Element{"QX_RegisteredProfile", {{"InstanceID", array + plus + "Array"}}}, subprofile);
    for (const char* adapter : {"20G", "21G"}) {
        const std::string device = std::string("SE-") + adapter + plus + "0";
        const std::string system = array + plus + device;
        const std::string node = "iqn.2001-05.com.corvanta:000290017351" + std::string(adapter, 2) + "0";
        const Element group{"Corv_iSCSIProtocolEndpoint",
                            {{"CreationClassName", "Corv_iSCSIProtocolEndpoint"},
                             {"Name", node + ",t,0x0001"},
                             {"SystemCreationClassName", "Corv_StorageProcessorSystem"},
                             {"SystemName", system}}};
        const Element tcp{"Corv_TCPProtocolEndpoint",
                          {{"CreationClassName", "Corv_TCPProtocolEndpoint"},
                           {"Name", node + ",t,0x0001"},
                           {"SystemCreationClassName", "Corv_StorageProcessorSystem"},
                           {"SystemName", system}}};
        const Element ip{"Corv_IPProtocolEndPoint",
                         {{"CreationClassName", "Corv_IPProtocolEndPoint"},
                          {"Name", "iqn.2001-05.com.corvanta:0002900173510,t,0x0001"},
                          {"SystemCreationClassName", "Corv_StorageProcessorSystem"},
                          {"SystemName", system + plus + "0"}}};
        const Element iscsiNode{"Corv_iSCSINode",
                                {{"CreationClassName", "Corv_iSCSINode"},
                                 {"DeviceID", node},
                                 {"SystemCreationClassName", "Corv_StorageProcessorSystem"},
                                 {"SystemName", system}}};
        const Element processor{"Corv_StorageProcessorSystem",
                                {{"CreationClassName", "Corv_StorageProcessorSystem"},
                                 {"Name", array + plus + "SE-" + adapter}}};
        const Element port{"Corv_FrontEndEthernetPort",
                           {{"CreationClassName", "Corv_FrontEndEthernetPort"},
                            {"DeviceID", device},
                            {"SystemCreationClassName", "Corv_StorageProcessorSystem"},
                            {"SystemName", array}}};
        links.emplace_back("VANTOR_ElementConformsToProfile", subprofile, group);
        links.emplace_back("VANTOR_HostedAccessPoint", processor, group);
        links.emplace_back("VANTOR_DeviceSAPImplementation", port, group);
        links.emplace_back("VANTOR_BindsTo", tcp, group);
        links.emplace_back("VANTOR_BindsTo", ip, tcp);
        links.emplace_back("VANTOR_DeviceSAPImplementation", port, ip);
        links.emplace_back("VANTOR_SAPAvailableForElement", iscsiNode, group);
        for (const Element& e : {group, tcp, ip, iscsiNode, processor, port})
            elements.push_back(e);
        for (const Element& e : {group, tcp, iscsiNode})
            unfiltered.push_back(e.text());
    }
    const char* const ASSOCIATIONS[] = {"VANTOR_SubProfileRequiresProfile", "VANTOR_ElementConformsToProfile",
                                        "VANTOR_HostedAccessPoint",
                                        "VANTOR_DeviceSAPImplementation", "VANTOR_BindsTo",
                                        "VANTOR_SAPAvailableForElement"};
    for (const Element& e : elements) {
        std::vector<std::string> through(std::begin(ASSOCIATIONS), std::end(ASSOCIATIONS));
        if (std::find(unfiltered.begin(), unfiltered.end(), e.text()) != unfiltered.end())
            through.push_back(std::string());
        for (const std::string& association : through) {
            SCOPED_TRACE(e.text() + " through " + (association.empty() ? "any association" : association));
            std::vector<std::string> expected;
            for (const auto& link : links)
                if (association.empty() || std::get<0>(link) == association) {
                    if (std::get<1>(link).text() == e.text())
                        expected.push_back(std::get<2>(link).text());
                    else if (std::get<2>(link).text() == e.text())
                        expected.push_back(std::get<1>(link).text());
                }
            std::sort(expected.begin(), expected.end());
            const std::string object = iparam("ObjectName", e.nameXml());
            const servertest::Reply associated =
                call(NS, "AssociatorNames",
                     object + (association.empty() ? std::string() : iparam("AssocClass", className(association))));
            ASSERT_EQ("", errorOf(associated)) << associated.body.substr(0, 3000);
            std::vector<std::string> ends;
            for (const std::string& n : instanceNames(associated.body))
                ends.push_back(textOf(n));
            std::sort(ends.begin(), ends.end());
            EXPECT_EQ(expected, ends);

            const servertest::Reply referring =
                call(NS, "ReferenceNames",
                     object + (association.empty() ? std::string() : iparam("ResultClass", className(association))));
            ASSERT_EQ("", errorOf(referring)) << referring.body.substr(0, 3000);
            std::vector<std::string> farEnds;
            for (const std::string& named : outerNames(referring.body)) {
                if (!association.empty())
                    EXPECT_EQ(association, classOf(named));
                // The ends are the names inside the association's name.
                const std::vector<std::string> inside = instanceNames(named.substr(named.find('>') + 1));
                EXPECT_EQ(2u, inside.size()) << named;
                for (const std::string& end : inside)
                    if (textOf(end) != e.text())
                        farEnds.push_back(textOf(end));
                const servertest::Reply read = call(NS, "GetInstance", iparam("InstanceName", named));
                EXPECT_EQ("", errorOf(read)) << named;
            }
            std::sort(farEnds.begin(), farEnds.end());
            EXPECT_EQ(expected, farEnds);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(InProcess, SimArrayDiscovery, ::testing::Values(false));
INSTANTIATE_TEST_SUITE_P(OutOfProcess, SimArrayDiscovery, ::testing::Values(true));

}  // namespace
