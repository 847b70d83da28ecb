// The shipped simulated array through the real qumo, in process and with
// the bridge out of process (its host QUMO_oopp a child of qumo): what
// wbemcli reads over CIM-XML, what WS-Management Enumerate and Pull and
// the REST feeds read, each compared with the records of the shipped
// instance-data file as the session serves them (composite keys with the
// "-+-" separator, the Farlight array hidden); the Farlight array shown by
// a configuration whose VERSION lacks "80". Each suite starts one server
// and its cases share it.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "SimArrayE2E.h"

namespace {

using namespace simarraye2e;

const char* const PLUS80 = "-+-";
const char* const ATOM = "application/atom+xml";
const char* const JSON = "application/json";

std::string shippedData(const SimRun& run, const std::string& file)
{
    return run.dir + "/providers/simarray/" + file;
}

std::vector<std::string> checkerLines(const std::vector<std::string>& args)
{
    std::string command = "/usr/bin/python3 " + servertest::quoted(e2eDir() + "/simarray_check.py");
    for (const std::string& a : args)
        command += " " + servertest::quoted(a);
    return tirsae2e::lines(servertest::run(command + " 2>&1"));
}

// The leaf classes of the data file's records (of the array in view).
std::vector<std::string> dataClasses(const std::string& dataFile, const std::string& kind, bool hideFarlight)
{
    std::vector<std::string> found;
    for (const std::string& l :
         checkerLines(hideFarlight ? std::vector<std::string>{"leaves", "--hide-farlight", dataFile}
                                   : std::vector<std::string>{"leaves", dataFile}))
        if (l.compare(0, kind.size() + 1, kind + " ") == 0)
            found.push_back(l.substr(kind.size() + 1));
    return found;
}

std::string firstPath(const std::string& dataFile, const std::string& cls, const std::string& plus)
{
    const std::vector<std::string> l = checkerLines({"path", "--plus", plus, dataFile, cls});
    return l.size() == 1 ? l[0] : std::string();
}

// The record names that association records of assoc join to the named
// instance, of class result or a subclass.
std::vector<std::string> related(const SimRun& run, const std::string& name, const std::string& assoc,
                                 const std::string& result)
{
    return checkerLines({"related", shippedData(run, "SimArray_instances.xml"), name, assoc, result,
                         shippedData(run, "SimArray_prg.xml")});
}

// The served form of the records of the leaf classes.
std::string expectedRecords(const std::string& dataFile, const std::vector<std::string>& leaves, bool mode80,
                            std::string& failure)
{
    std::vector<std::string> args = {"records"};
    if (mode80)
        args.insert(args.end(), {"--plus", PLUS80, "--hide-farlight"});
    args.push_back(dataFile);
    args.insert(args.end(), leaves.begin(), leaves.end());
    return normalised(args, failure);
}

std::string expectedNamed(const std::string& dataFile, const std::vector<std::string>& names, const std::string& plus,
                          std::string& failure)
{
    std::vector<std::string> args = {"named", "--plus", plus, dataFile};
    args.insert(args.end(), names.begin(), names.end());
    return normalised(args, failure);
}

// The data file's name of a record whose wbemcli path is given (the
// separator written back as "+").
std::string recordName(const std::string& path)
{
    const size_t dot = path.find('.');
    std::string name = std::string(NS) + ":" + path.substr(0, dot);
    std::string rest = path.substr(dot + 1);
    std::istringstream parts(rest);
    for (std::string kv; std::getline(parts, kv, ',');) {
        const size_t eq = kv.find('=');
        name += "%" + kv.substr(0, eq) + "=" + kv.substr(eq + 2, kv.size() - eq - 3);
    }
    return tirsae2e::replaceAll(name, PLUS80, "+");
}

// What the array made of a class at run time: the key and its values,
// and whether they are there from the start (or only once a query asked
// for them).
struct Made {
    std::string key;
    std::vector<std::string> values;
    bool always;
};

// The class lists its records, and what the array made of it, once each.
void expectRecordsAndMade(const SimRun& run, const std::string& dataFile, const std::string& cls, bool mode80,
                          const Made& made)
{
    std::string failure;
    const std::string expected = expectedRecords(dataFile, {cls}, mode80, failure);
    ASSERT_EQ("", failure);
    const std::string read = run.wbemcliRead({"ei", run.path(cls)}, failure);
    ASSERT_EQ("", failure);
    std::string listed;
    std::string names;
    for (const std::string& k : made.values) {
        listed += std::string(listed.empty() ? "" : ",") + "\"" + k + "\"";
        names += (names.empty() ? "" : ",") + k;
    }
    const std::string key = ".props." + made.key;
    const std::string ofMade = "(" + key + " | IN(" + listed + "))";
    EXPECT_EQ(jq(expected, ".entries"), jq(read, ".entries | map(select(" + ofMade + " | not))"));
    const std::string shown = jq(read, "[.entries[] | select(" + ofMade + ") | " + key + "] | sort | join(\",\")");
    if (made.always || !shown.empty()) {
        EXPECT_EQ(names, shown);
    }
}

// The class lists its records as they are and, beside them, the number of
// instances the array's rules made of it at start (those whose key no
// record has).
void expectRecordsAndMadeCount(const SimRun& run, const std::string& dataFile, const std::string& cls, bool mode80,
                               const std::string& key, unsigned made)
{
    std::string failure;
    const std::string expected = expectedRecords(dataFile, {cls}, mode80, failure);
    ASSERT_EQ("", failure);
    const std::string read = run.wbemcliRead({"ei", run.path(cls)}, failure);
    ASSERT_EQ("", failure);
    const std::string keys = jq(expected, "[.entries[].props." + key + "]");
    const std::string ofRecords = "(.props." + key + " | IN(" + keys + "[]))";
    EXPECT_EQ(jq(expected, ".entries"), jq(read, ".entries | map(select(" + ofRecords + "))"));
    EXPECT_EQ(std::to_string(made), jq(read, ".entries | map(select(" + ofRecords + " | not)) | length"));
}

// By class, the key and the number of the instances the rules of a
// Corvanta V3 array make at start beside its records: the front-end ports
// of the chassis's processors and their endpoints, the remote-replication
// collections with their back-end endpoints, the service-level pools with
// their settings and capabilities. A pool's disk drive is one of the
// drives of the records, so none is made.
const std::map<std::string, std::pair<std::string, unsigned>> CORVANTA_RULE_MADE = {
    {"Corv_FrontEndFCPort", {"DeviceID", 18}},
    {"Corv_FrontEndEthernetPort", {"DeviceID", 2}},
    {"Corv_FCSCSIProtocolEndpoint", {"Name", 18}},
    {"Corv_iSCSIProtocolEndpoint", {"SystemName", 2}},
    {"Corv_IPProtocolEndPoint", {"SystemName", 2}},
    {"Corv_TCPProtocolEndpoint", {"SystemName", 2}},
    {"Corv_RemoteReplicationCollection", {"InstanceID", 29}},
    {"Corv_BackEndSCSIProtocolEndpoint", {"Name", 2}},
    {"Corv_SRPStoragePool", {"InstanceID", 2}},
    {"Corv_StorageConfigurationCapabilities", {"InstanceID", 1}},
    {"Corv_StoragePoolSetting", {"InstanceID", 45}},
};

// ---- the suites of the shipped configuration, in and out of process

class SimArrayServed : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        std::unique_ptr<SimRun>& run = worlds()[GetParam()];
        if (!run) {
            Options o;
            o.outOfProcess = GetParam();
            run.reset(new SimRun(o));
        }
        world = run.get();
        ASSERT_TRUE(world->started) << world->diagnostics();
    }
    static void TearDownTestSuite()
    {
        for (auto& w : worlds())
            if (w.second) {
                EXPECT_EQ(4, w.second->stop()) << w.second->diagnostics();
                if (w.first) {
                    EXPECT_TRUE(cimomtest::waitUntil([&] { return w.second->hosts().empty(); }, 30));
                }
                w.second.reset();
            }
    }
    static std::map<bool, std::unique_ptr<SimRun>>& worlds()
    {
        static std::map<bool, std::unique_ptr<SimRun>> all;
        return all;
    }
    std::string data() const { return shippedData(*world, "SimArray_instances.xml"); }
    std::string volumes(std::string& failure) const
    {
        return expectedRecords(data(), {"Corv_StorageVolume", "Farl_StorageVolume"}, true, failure);
    }

    SimRun* world = nullptr;
};

TEST_P(SimArrayServed, TheStorageVolumesAreTheCorvantaArraysFortyVolumes)
{
    std::string failure;
    const std::string expected = volumes(failure);
    ASSERT_EQ("", failure);
    EXPECT_EQ("40", jq(expected, ".entries|length"));
    const std::string read = world->wbemcliRead({"ei", world->path("VANTOR_StorageVolume")}, failure);
    ASSERT_EQ("", failure) << world->diagnostics();
    EXPECT_EQ(expected, read);
    if (GetParam()) {
        EXPECT_EQ(1u, world->hosts().size());
    }

    // Their names as ein lists them: one per volume, of its own class.
    const Answer names = world->wbemcli({"ein", world->path("VANTOR_StorageVolume")});
    ASSERT_EQ(0, names.status) << names.err;
    std::vector<std::string> devices;
    for (const std::string& l : tirsae2e::lines(names.out)) {
        EXPECT_NE(std::string::npos, l.find("/root/vantor:Corv_StorageVolume.")) << l;
        devices.push_back(between(l, "DeviceID=\"", "\""));
    }
    std::sort(devices.begin(), devices.end());
    std::string listed;
    for (const std::string& d : devices)
        listed += (listed.empty() ? "" : " ") + d;
    EXPECT_EQ(jq(expected, "[.entries[].props.DeviceID]|sort|join(\" \")"), listed);
}

// Every element class of the Corvanta array (systems, pools, volumes,
// ports, processors, services, capabilities, profile, ...): its instances
// are its records and, listed with them once each, those the array made
// at start (the chassis's front-end processors, the service-level pools'
// virtual pools and capabilities, and what the rules make of them); its
// first record reads back alike by GetInstance.
TEST_P(SimArrayServed, EveryElementClassListsItsRecordsAndReadsThemBack)
{
    const std::string system = std::string("CORVANTA") + PLUS80 + "000290017351" + PLUS80;
    std::vector<std::string> processors;
    for (const char* a : {"FA-11A", "FA-12A", "FA-13A", "FA-14A", "FA-15A", "FA-16A", "FA-17A", "FA-18A", "FA-19A",
                          "SE-20G", "SE-21G"})
        processors.push_back(system + a);
    // By class, what the array made at start.
    const std::map<std::string, Made> made = {
        {"Corv_StorageProcessorSystem", {"Name", processors, true}},
        {"Corv_VirtualProvisioningPool",
         {"InstanceID", {system + "TP" + PLUS80 + "DG1_FBA10K_SRP_1", system + "TP" + PLUS80 + "DG1_FBA10K_SRP_2"},
          true}},
        // Every pool has its capabilities: the service-level pools' and their
        // virtual pools' are made with them.
        {"Corv_StoragePoolCapabilities",
         {"InstanceID",
          {system + "SR" + PLUS80 + "SRP_1", system + "SR" + PLUS80 + "SRP_2",
           system + "TP" + PLUS80 + "DG1_FBA10K_SRP_1", system + "TP" + PLUS80 + "DG1_FBA10K_SRP_2"},
          true}},
        {"Corv_PoolStorageConfigurationCapabilities",
         {"InstanceID",
          {system + "SR" + PLUS80 + "SRP_1", system + "SR" + PLUS80 + "SRP_2",
           system + "TP" + PLUS80 + "DG1_FBA10K_SRP_1", system + "TP" + PLUS80 + "DG1_FBA10K_SRP_2"},
          true}},
    };
    const std::vector<std::string> classes = dataClasses(data(), "plain", true);
    ASSERT_FALSE(classes.empty());
    for (const std::string& cls : classes) {
        // A chassis also lists the processors made for it.
        if (cls.find("ArrayChassis") != std::string::npos)
            continue;
        SCOPED_TRACE(cls);
        std::string failure;
        const auto extra = made.find(cls);
        const auto counted = CORVANTA_RULE_MADE.find(cls);
        if (counted != CORVANTA_RULE_MADE.end()) {
            expectRecordsAndMadeCount(*world, data(), cls, true, counted->second.first, counted->second.second);
        } else if (extra == made.end()) {
            const std::string expected = expectedRecords(data(), {cls}, true, failure);
            ASSERT_EQ("", failure);
            EXPECT_EQ(expected, world->wbemcliRead({"ei", world->path(cls)}, failure));
            ASSERT_EQ("", failure);
        } else {
            expectRecordsAndMade(*world, data(), cls, true, extra->second);
        }
        const std::string path = firstPath(data(), cls, PLUS80);
        ASSERT_FALSE(path.empty());
        const std::string one = world->wbemcliRead({"gi", world->path(path)}, failure);
        ASSERT_EQ("", failure) << path;
        EXPECT_EQ(expectedNamed(data(), {recordName(path)}, PLUS80, failure), one) << path;
    }
}

TEST_P(SimArrayServed, EnumerateClassNamesNamesEveryDefinedClass)
{
    const Answer a = world->wbemcli({"ecn", world->wbemUrl() + "/" + NS});
    ASSERT_EQ(0, a.status) << a.err << world->diagnostics();
    std::set<std::string> listed;
    for (const std::string& l : tirsae2e::lines(a.out))
        listed.insert(l.substr(l.rfind(':') + 1));
    const std::vector<std::string> classes = checkerLines({"classes", shippedData(*world, "SimArray_prg.xml")});
    EXPECT_EQ(std::set<std::string>(classes.begin(), classes.end()), listed);
}

// The adapters of the processors made for a chassis, in order.
const std::vector<std::string> CORVANTA_ADAPTERS = {"FA-11A", "FA-12A", "FA-13A", "FA-14A", "FA-15A", "FA-16A",
                                                    "FA-17A", "FA-18A", "FA-19A", "SE-20G", "SE-21G"};
const std::vector<std::string> FARLIGHT_ADAPTERS = {"SP_A+4", "SP_A+5", "SP_A+6", "SP_A+7",
                                                    "SP_B+4", "SP_B+5", "SP_B+6", "SP_B+7"};

// A chassis class lists the chassis; the processors made for it at start
// are listed by their own class, the same on every enumeration.
void expectChassisAndProcessors(const SimRun& run, const std::string& dataFile, const std::string& chassisClass,
                                const std::string& processorClass, const std::vector<std::string>& adapters,
                                const std::string& plus)
{
    std::string failure;
    const std::string expected = expectedRecords(dataFile, {chassisClass}, plus == PLUS80, failure);
    ASSERT_EQ("", failure);
    ASSERT_EQ("1", jq(expected, ".entries|length"));
    const std::string tag = jq(expected, ".entries[0].props.Tag");
    std::string processors;
    for (const std::string& adapter : adapters) {
        const bool se = adapter.find("SE") != std::string::npos;
        processors += std::string(processors.empty() ? "" : ",") + "{\"CreationClassName\":\"" + processorClass +
                      "\",\"Name\":\"" + tag + plus + adapter + "\",\"VantorProtocol\":\"" + (se ? "5" : "4") +
                      "\",\"VantorSlotNumber\":\"0\",\"VantorNumPorts\":\"2\",\"Roles\":[\"Front End\"]," +
                      "\"VantorAdapterName\":\"" + adapter + "\",\"ElementName\":\"" + adapter + "\"}";
    }
    std::string names;
    for (const std::string& adapter : adapters)
        names += std::string(names.empty() ? "" : ",") + "\"" + tag + plus + adapter + "\"";
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE("enumeration " + std::to_string(round + 1));
        const std::string read = run.wbemcliRead({"ei", run.path(chassisClass)}, failure);
        ASSERT_EQ("", failure) << run.diagnostics();
        EXPECT_EQ(jq(expected, ".entries"), jq(read, ".entries")) << "the chassis alone";
        const std::string made = run.wbemcliRead({"ei", run.path(processorClass)}, failure);
        ASSERT_EQ("", failure) << run.diagnostics();
        EXPECT_EQ(jq("[" + processors + "]", "sort_by(.Name)"),
                  jq(made, "[.entries[]|select(.props.Name|IN(" + names + "))|.props]|sort_by(.Name)"));
    }
}

TEST_P(SimArrayServed, TheCorvantaChassisListsItsElevenProcessors)
{
    expectChassisAndProcessors(*world, data(), "Corv_ArrayChassis", "Corv_StorageProcessorSystem",
                               CORVANTA_ADAPTERS, PLUS80);
}

// A client's narrowed reads: the system's volumes by result class alone
// and through its device association, a pool's volumes and a volume's pool
// are the instances the records join, the references name the same ones,
// and the replication service has its capabilities.
TEST_P(SimArrayServed, NarrowedAssociatorsAreTheRecordedOnesAndAgreeWithTheReferences)
{
    std::string failure;
    const std::string system = firstPath(data(), "Corv_StorageSystem", PLUS80);
    const std::string pool = firstPath(data(), "Corv_VirtualProvisioningPool", PLUS80);
    const std::string volume = firstPath(data(), "Corv_StorageVolume", PLUS80);
    const std::string service = firstPath(data(), "Corv_ReplicationService", PLUS80);
    ASSERT_FALSE(system.empty() || pool.empty() || volume.empty() || service.empty());

    struct Case {
        std::string source, assoc, result;
        size_t count;
    };
    const std::vector<Case> cases = {
        {system, "", "CIM_StorageVolume", 40},
        {system, "CIM_SystemDevice", "CIM_StorageVolume", 40},
        {pool, "", "CIM_StorageVolume", 14},
        {pool, "CIM_AllocatedFromStoragePool", "CIM_StorageVolume", 14},
        {volume, "CIM_AllocatedFromStoragePool", "CIM_StoragePool", 1},
        {volume, "", "CIM_StoragePool", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source + " " + c.assoc + " " + c.result);
        const std::vector<std::string> recorded =
            related(*world, recordName(c.source), c.assoc.empty() ? "*" : c.assoc, c.result);
        ASSERT_EQ(c.count, recorded.size());
        std::vector<std::string> args = {"ai", "-arc", c.result};
        if (!c.assoc.empty())
            args.insert(args.end(), {"-ac", c.assoc});
        args.push_back(world->path(c.source));
        EXPECT_EQ(expectedNamed(data(), recorded, PLUS80, failure), world->wbemcliRead(args, failure));
        EXPECT_EQ("", failure);
    }

    // The references through the device association: one per recorded
    // element of the system, each naming the system.
    const std::vector<std::string> devices = related(*world, recordName(system), "CIM_SystemDevice", "CIM_ManagedElement");
    const Answer refs = world->wbemcli({"rin", "-arc", "CIM_SystemDevice", world->path(system)});
    ASSERT_EQ(0, refs.status) << refs.err;
    const std::vector<std::string> refLines = tirsae2e::lines(refs.out);
    EXPECT_EQ(devices.size(), refLines.size()) << refs.out;
    const std::string systemName = between(system, ",Name=\"", "\"");
    for (const std::string& l : refLines) {
        EXPECT_NE(std::string::npos, l.find(":VANTOR_SystemDevice.")) << l;
        EXPECT_NE(std::string::npos, l.find(systemName)) << l;
    }

    const std::string caps =
        world->wbemcliRead({"ai", "-arc", "CIM_ReplicationServiceCapabilities", world->path(service)}, failure);
    ASSERT_EQ("", failure);
    EXPECT_EQ("[\"Corv_ReplicationServiceCapabilities\"]", jq(caps, "[.entries[].class]")) << caps;
    EXPECT_EQ("[\"" + systemName + "\"]", jq(caps, "[.entries[].props.InstanceID]")) << caps;
}

// Associators by the association records (the generic path) and by the
// class-pair rules: a system's processors from the session's list (the
// chassis's) and its records, a director's ports from its records, a
// chassis processor's ports built (Speed 1143535043), a system's
// service-level pools (109123668541440 bytes); and a volume's pool with
// its one reference.
TEST_P(SimArrayServed, AssociatorsAndReferencesOfTheCorvantaArray)
{
    std::string failure;
    const std::string volume = firstPath(data(), "Corv_StorageVolume", PLUS80);
    const std::string system = firstPath(data(), "Corv_StorageSystem", PLUS80);
    ASSERT_FALSE(volume.empty());
    ASSERT_FALSE(system.empty());
    const std::string systemName = between(system, ",Name=\"", "\"");

    // The system's processors: the chassis's eleven and those its records
    // join to it.
    const std::vector<std::string> joined =
        related(*world, recordName(system), "*", "VANTOR_StorageProcessorSystem");
    std::set<std::string> names;
    for (const std::string& adapter : CORVANTA_ADAPTERS)
        names.insert(systemName + PLUS80 + adapter);
    for (const std::string& r : joined)
        names.insert(tirsae2e::replaceAll(between(r + "\n", "%Name=", "\n"), "+", PLUS80));
    const std::string processors =
        world->wbemcliRead({"ai", "-arc", "VANTOR_StorageProcessorSystem", world->path(system)}, failure);
    ASSERT_EQ("", failure) << world->diagnostics();
    std::string namesJson;
    for (const std::string& n : names)
        namesJson += (namesJson.empty() ? "\"" : ",\"") + n + "\"";
    EXPECT_EQ(jq("[" + namesJson + "]", "sort"), jq(processors, "[.entries[].props.Name]|sort"));

    // A director of the records: its ports are the records joined to it.
    const std::string director = "Corv_StorageProcessorSystem.CreationClassName=\"Corv_StorageProcessorSystem\",Name=\"" +
                                 systemName + PLUS80 + "FA-1D\"";
    const std::vector<std::string> recordPorts = related(*world, recordName(director), "*", "CIM_LogicalPort");
    EXPECT_FALSE(recordPorts.empty());
    EXPECT_EQ(expectedNamed(data(), recordPorts, PLUS80, failure),
              world->wbemcliRead({"ai", "-arc", "CIM_LogicalPort", world->path(director)}, failure));
    EXPECT_EQ("", failure);

    // A chassis processor: two ports built for it.
    const std::string made = "Corv_StorageProcessorSystem.CreationClassName=\"Corv_StorageProcessorSystem\",Name=\"" +
                             systemName + PLUS80 + "FA-11A\"";
    const std::string ports = world->wbemcliRead({"ai", "-arc", "CIM_LogicalPort", world->path(made)}, failure);
    ASSERT_EQ("", failure);
    EXPECT_EQ(std::string("[\"FA-11A") + PLUS80 + "0\",\"FA-11A" + PLUS80 + "1\"]",
              jq(ports, "[.entries[].props.DeviceID]|sort"));
    EXPECT_EQ("[\"1143535043\"]", jq(ports, "[.entries[].props.Speed]|unique")) << ports;
    EXPECT_EQ("[\"Corv_FrontEndFCPort\"]", jq(ports, "[.entries[].class]|unique")) << ports;

    // The system's pools: those it hosts by its records and its
    // service-level pools.
    const std::string pools = world->wbemcliRead({"ai", "-arc", "CIM_StoragePool", world->path(system)}, failure);
    ASSERT_EQ("", failure);
    std::string poolIds;
    for (const char* id : {"P-+-PRIMORDIAL", "SR-+-SRP_1", "SR-+-SRP_2", "TP-+-TP00001", "TP-+-TP00002", "TP-+-TP00003"})
        poolIds += std::string(poolIds.empty() ? "[" : ",") + "\"" + systemName + PLUS80 + id + "\"";
    EXPECT_EQ(poolIds + "]", jq(pools, "[.entries[].props.InstanceID]|sort")) << pools;
    EXPECT_EQ("[\"109123668541440\"]",
              jq(pools, "[.entries[]|select(.class==\"Corv_SRPStoragePool\")|.props.TotalManagedSpace]|unique"))
        << pools;
    EXPECT_EQ(expectedNamed(data(), related(*world, recordName(system), "CIM_HostedStoragePool", "CIM_StoragePool"),
                            PLUS80, failure),
              world->wbemcliRead({"ai", "-ac", "CIM_HostedStoragePool", world->path(system)}, failure));
    EXPECT_EQ("", failure);

    // The volume's pool, from its AllocatedFromStoragePool record (a volume
    // reaches the association records for this result class only), and
    // its one reference to it.
    const std::vector<std::string> volumePools =
        related(*world, recordName(volume), "CIM_AllocatedFromStoragePool", "VANTOR_ConcreteStoragePool");
    ASSERT_EQ(1u, volumePools.size());
    const std::string pool = world->wbemcliRead(
        {"ai", "-ac", "CIM_AllocatedFromStoragePool", "-arc", "VANTOR_ConcreteStoragePool", world->path(volume)}, failure);
    ASSERT_EQ("", failure);
    EXPECT_EQ(expectedNamed(data(), volumePools, PLUS80, failure), pool);
    const Answer refs = world->wbemcli({"rin", "-arc", "CIM_AllocatedFromStoragePool", world->path(volume)});
    ASSERT_EQ(0, refs.status) << refs.err;
    const std::vector<std::string> refLines = tirsae2e::lines(refs.out);
    ASSERT_EQ(1u, refLines.size()) << refs.out;
    EXPECT_NE(std::string::npos, refLines[0].find(":VANTOR_AllocatedFromStoragePool.")) << refLines[0];
    EXPECT_NE(std::string::npos, refLines[0].find(between(volume, "DeviceID=\"", "\""))) << refLines[0];
    EXPECT_NE(std::string::npos,
              refLines[0].find(tirsae2e::replaceAll(between(volumePools[0] + "\n", "InstanceID=", "\n"), "+", PLUS80)))
        << refLines[0];
}

// The same volumes over WS-Management: an Enumerate and Pulls of seven.
TEST_P(SimArrayServed, WsManagementEnumerateAndPullReadTheSameVolumes)
{
    std::string failure;
    const std::vector<std::string> files = wsmanEnumerate(*world, "Corv_StorageVolume", 7, failure);
    ASSERT_EQ("", failure) << world->diagnostics();
    EXPECT_LE(6u, files.size());
    std::vector<std::string> args = {"wsman", shippedData(*world, "SimArray_prg.xml")};
    args.insert(args.end(), files.begin(), files.end());
    const std::string read = normalised(args, failure);
    ASSERT_EQ("", failure);
    const std::string expected = volumes(failure);
    EXPECT_EQ(expected, read);
}

// The same volumes and a volume's pool over REST, as Atom and as JSON.
TEST_P(SimArrayServed, RestFeedsAndRelationshipsReadTheSameValues)
{
    std::string failure;
    const std::string expected = volumes(failure);
    const std::string volume = firstPath(data(), "Corv_StorageVolume", PLUS80);
    std::string keys;
    {
        std::istringstream parts(volume.substr(volume.find('.') + 1));
        for (std::string kv; std::getline(parts, kv, ',');) {
            const size_t eq = kv.find('=');
            keys += (keys.empty() ? "" : ",") + kv.substr(0, eq) + "::" +
                    tirsae2e::replaceAll(kv.substr(eq + 2, kv.size() - eq - 3), "+", "%2B");
        }
    }
    const std::vector<std::string> pools =
        related(*world, recordName(volume), "CIM_AllocatedFromStoragePool", "VANTOR_ConcreteStoragePool");
    ASSERT_EQ(1u, pools.size());
    const std::string pool = expectedNamed(data(), pools, PLUS80, failure);
    for (const char* accept : {ATOM, JSON}) {
        SCOPED_TRACE(accept);
        EXPECT_EQ(expected, restFeed(*world, "/types/Corv_StorageVolume/instances", accept, failure));
        EXPECT_EQ("", failure);
        EXPECT_EQ(pool, restFeed(*world, "/instances/Corv_StorageVolume/" + keys + "/relationships/VANTOR_ConcreteStoragePool",
                                 accept, failure));
        EXPECT_EQ("", failure);
    }
}

INSTANTIATE_TEST_SUITE_P(InProcess, SimArrayServed, ::testing::Values(false));
INSTANTIATE_TEST_SUITE_P(OutOfProcess, SimArrayServed, ::testing::Values(true));

// ---- the Farlight array, shown outside the SMI-S 8.0 mode

TEST(SimArrayFarlight, AVersionWithoutEightyShowsTheFarlightArray)
{
    Options o;
    o.conf = {{"VERSION", "46"}};
    SimRun run(o);
    ASSERT_TRUE(run.started) << run.diagnostics();
    const std::string data = shippedData(run, "SimArray_instances.xml");
    std::string failure;
    const std::string expected = expectedRecords(data, {"Corv_StorageVolume", "Farl_StorageVolume"}, false, failure);
    ASSERT_EQ("", failure);
    EXPECT_EQ("80", jq(expected, ".entries|length"));
    EXPECT_EQ(expected, run.wbemcliRead({"ei", run.path("VANTOR_StorageVolume")}, failure));
    EXPECT_EQ("", failure) << run.diagnostics();
    // The processors the array made for its chassis are listed with the
    // records of their class.
    Made processors{"Name", {}, true};
    const std::string tag = jq(expectedRecords(data, {"Farl_ArrayChassis"}, false, failure), ".entries[0].props.Tag");
    for (const std::string& adapter : FARLIGHT_ADAPTERS)
        processors.values.push_back(tag + "+" + adapter);
    for (const std::string& cls : dataClasses(data, "plain", false)) {
        if (cls.compare(0, 5, "Farl_") != 0 || cls.find("ArrayChassis") != std::string::npos)
            continue;
        SCOPED_TRACE(cls);
        if (cls == "Farl_StorageProcessorSystem") {
            expectRecordsAndMade(run, data, cls, false, processors);
            continue;
        }
        // The front-end ports of the processors and their endpoints and the
        // capabilities of the configuration service.
        static const std::map<std::string, std::pair<std::string, unsigned>> ruleMade = {
            {"Farl_FrontEndFCPort", {"DeviceID", 2}},
            {"Farl_FrontEndEthernetPort", {"DeviceID", 6}},
            {"Farl_iSCSIProtocolEndpoint", {"SystemName", 6}},
            {"Farl_IPProtocolEndPoint", {"Name", 6}},
            {"Farl_TCPProtocolEndpoint", {"SystemName", 6}},
            {"Farl_StorageConfigurationCapabilities", {"InstanceID", 1}},
        };
        const auto counted = ruleMade.find(cls);
        if (counted != ruleMade.end()) {
            expectRecordsAndMadeCount(run, data, cls, false, counted->second.first, counted->second.second);
            continue;
        }
        EXPECT_EQ(expectedRecords(data, {cls}, false, failure), run.wbemcliRead({"ei", run.path(cls)}, failure));
        EXPECT_EQ("", failure);
    }
    expectChassisAndProcessors(run, data, "Farl_ArrayChassis", "Farl_StorageProcessorSystem", FARLIGHT_ADAPTERS,
                               "+");
    // A Farlight volume's pool, by its record.
    const std::string volume = firstPath(data, "Farl_StorageVolume", "+");
    const std::vector<std::string> pools =
        related(run, recordName(volume), "CIM_AllocatedFromStoragePool", "VANTOR_ConcreteStoragePool");
    ASSERT_EQ(1u, pools.size());
    EXPECT_EQ(expectedNamed(data, pools, "+", failure),
              run.wbemcliRead({"ai", "-ac", "CIM_AllocatedFromStoragePool", "-arc", "VANTOR_ConcreteStoragePool",
                               run.path(volume)},
                              failure));
    EXPECT_EQ("", failure);
    EXPECT_EQ(4, run.stop()) << run.diagnostics();
}

// ---- names that every protocol escapes

TEST(SimArrayNames, AmpersandsAnglesQuotesAndUtf8ReadBackEqualOverCimXmlAndRest)
{
    const std::string data = fixtureDir() + "/names_instances.xml";
    Options o;
    o.conf = {{"xmlfilepath", data}};
    SimRun run(o);
    ASSERT_TRUE(run.started) << run.diagnostics();
    std::string failure;
    for (const char* cls : {"Corv_StorageVolume", "Corv_StorageSystem"}) {
        SCOPED_TRACE(cls);
        const std::string expected = expectedRecords(data, {cls}, true, failure);
        ASSERT_EQ("", failure);
        EXPECT_EQ(expected, run.wbemcliRead({"ei", run.path(cls)}, failure));
        EXPECT_EQ("", failure) << run.diagnostics();
        for (const char* accept : {ATOM, JSON}) {
            EXPECT_EQ(expected, restFeed(run, "/types/" + std::string(cls) + "/instances", accept, failure))
                << accept;
            EXPECT_EQ("", failure);
        }
    }
    // The volume whose key holds "&" and UTF-8, by GetInstance over CIM-XML
    // (curl: wbemcli cannot send such a key) and over REST.
    const std::string name = "root/vantor:Corv_StorageVolume%CreationClassName=Corv_StorageVolume%DeviceID=Gr\xc3\xb6\xc3\x9f"
                             "e&1%SystemCreationClassName=Corv_StorageSystem%SystemName=CORVANTA+000290099999";
    const std::string one = expectedNamed(data, {name}, PLUS80, failure);
    ASSERT_EQ("1", jq(one, ".entries|length"));
    const std::string request = tirsae2e::imethodCall(
        NS, "GetInstance",
        tirsae2e::iparam("InstanceName",
                         tirsae2e::instanceName("Corv_StorageVolume",
                                                {{"CreationClassName", "Corv_StorageVolume"},
                                                 {"DeviceID", "Gr\xc3\xb6\xc3\x9f" "e&1"},
                                                 {"SystemCreationClassName", "Corv_StorageSystem"},
                                                 {"SystemName", std::string("CORVANTA") + PLUS80 + "000290099999"}})));
    const Reply got = run.cimxml("GetInstance", NS, request);
    ASSERT_EQ(200, got.status) << got.body;
    {
        // The checker reads the second document, as wbemcli -dx prints them.
        wxn_test::ScratchDir scratch;
        cimomtest::writeFile(scratch.path() + "/getinstance", request + got.body);
        EXPECT_EQ(one, normalised({"cimxml", scratch.path() + "/getinstance"}, failure));
        EXPECT_EQ("", failure);
    }
    for (const char* accept : {ATOM, JSON}) {
        EXPECT_EQ(one,
                  restFeed(run,
                           "/instances/Corv_StorageVolume/CreationClassName::Corv_StorageVolume,"
                           "DeviceID::Gr%C3%B6%C3%9Fe%261,SystemCreationClassName::Corv_StorageSystem,"
                           "SystemName::CORVANTA-%2B-000290099999",
                           accept, failure))
            << accept;
        EXPECT_EQ("", failure);
    }

    // The raw texts, as JSON carries them.
    std::string file;
    const Reply r = run.rest("/types/Corv_StorageVolume/instances", JSON, file);
    ASSERT_EQ(200, r.status) << r.body;
    EXPECT_EQ("[\"0B00\",\"0B01\",\"Gr\xc3\xb6\xc3\x9f" "e&1\"]", jq(r.body, "[.entries[].content[\"i$DeviceID\"]]|sort"));
    EXPECT_EQ("[\"data & logs <primary>\",\"na\xc3\xafve caf\xc3\xa9 \xe2\x9c\x93 \xe5\x8d\xb7\",\"the \\\"quoted\\\" 'one'\"]",
              jq(r.body, "[.entries[].content[\"i$ElementName\"]]|sort"));
    EXPECT_EQ(4, run.stop()) << run.diagnostics();
}

}  // namespace
