// The simulated array's shipped data files, read by the provider's own
// loaders: every class built once with its base and referenced classes
// resolved, every instance read with its keys and references resolved,
// every statistics rule accepted, and the run directory's copies that
// scripts/make-run-config makes and keeps.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <xercesc/dom/DOM.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLString.hpp>

#include "PDCConfigDataParser.h"
#include "PRGParser.h"
#include "Session.h"
#include "XMLInstanceParser.h"
#include "com/vantor/pelk/bexl/io/Properties.h"
#include "com/vantor/pelk/bexl/log/LogTypes.h"
#include "com/vantor/pelk/bexl/log/Write.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/Iterator.h"
#include "com/vantor/pelk/tirsa/api/MethodDef.h"
#include "com/vantor/pelk/tirsa/api/ParameterDef.h"
#include "com/vantor/pelk/tirsa/api/PropertyDef.h"
#include "com/vantor/pelk/tirsa/api/SessionRef.h"
#include "com/vantor/pelk/tirsa/api/Type.h"
#include "com/vantor/pelk/tirsa/api/Value.h"

namespace {

namespace api = com::vantor::pelk::tirsa::api;
namespace xr = com::vantor::pelk::tirsa::xmlreader;
namespace xc = XERCES_CPP_NAMESPACE;
namespace blog = com::vantor::pelk::bexl::log;

const std::string DATA_DIR = XMLSIM_DATA_DIR;
const std::string SOURCE_ROOT = XMLSIM_SOURCE_ROOT;
const std::string PRG = DATA_DIR + "/SimArray_prg.xml";
const std::string INSTANCES = DATA_DIR + "/SimArray_instances.xml";
const std::string PDC = DATA_DIR + "/SimArray_pdc.xml";
const std::string NS = "root/vantor";

// Every class of the class-definition file, in listing order, with its base.
const std::vector<std::pair<std::string, std::string>> CLASSES = {
    {"CIM_ManagedElement", ""},
    {"CIM_ManagedSystemElement", "CIM_ManagedElement"},
    {"CIM_LogicalElement", "CIM_ManagedSystemElement"},
    {"CIM_EnabledLogicalElement", "CIM_LogicalElement"},
    {"CIM_System", "CIM_EnabledLogicalElement"},
    {"CIM_ComputerSystem", "CIM_System"},
    {"VANTOR_ComputerSystem", "CIM_ComputerSystem"},
    {"VANTOR_StorageSystem", "VANTOR_ComputerSystem"},
    {"VANTOR_StorageProcessorSystem", "VANTOR_ComputerSystem"},
    {"CIM_Service", "CIM_EnabledLogicalElement"},
    {"CIM_StorageConfigurationService", "CIM_Service"},
    {"VANTOR_StorageConfigurationService", "CIM_StorageConfigurationService"},
    {"CIM_LogicalDevice", "CIM_EnabledLogicalElement"},
    {"CIM_StorageExtent", "CIM_LogicalDevice"},
    {"CIM_StorageVolume", "CIM_StorageExtent"},
    {"VANTOR_StorageVolume", "CIM_StorageVolume"},
    {"VANTOR_DiskExtent", "CIM_StorageExtent"},
    {"CIM_LogicalPort", "CIM_LogicalDevice"},
    {"VANTOR_FrontEndFCPort", "CIM_LogicalPort"},
    {"CIM_StoragePool", "CIM_LogicalElement"},
    {"VANTOR_StoragePool", "CIM_StoragePool"},
    {"CIM_StatisticalData", "CIM_ManagedElement"},
    {"CIM_BlockStorageStatisticalData", "CIM_StatisticalData"},
    {"VANTOR_BlockStorageStatisticalData", "CIM_BlockStorageStatisticalData"},
    {"CIM_Dependency", ""},
    {"CIM_Component", ""},
    {"CIM_SystemComponent", "CIM_Component"},
    {"CIM_SystemDevice", "CIM_SystemComponent"},
    {"CIM_ComponentCS", "CIM_SystemComponent"},
    {"CIM_ConcreteDependency", "CIM_Dependency"},
    {"CIM_AllocatedFromStoragePool", "CIM_Dependency"},
    {"CIM_ElementStatisticalData", ""},
    {"VANTOR_ComponentCS", "CIM_ComponentCS"},
    {"VANTOR_SystemDevice", "CIM_SystemDevice"},
    {"VANTOR_AllocatedFromStoragePool", "CIM_AllocatedFromStoragePool"},
    {"VANTOR_ConcreteDependency", "CIM_ConcreteDependency"},
    {"VANTOR_ElementStatisticalData", "CIM_ElementStatisticalData"},
    {"Corv_StorageSystem", "VANTOR_StorageSystem"},
    {"Corv_StorageProcessorSystem", "VANTOR_StorageProcessorSystem"},
    {"Corv_StorageConfigurationService", "VANTOR_StorageConfigurationService"},
    {"Corv_StorageVolume", "VANTOR_StorageVolume"},
    {"Corv_DiskExtent", "VANTOR_DiskExtent"},
    {"Corv_FrontEndFCPort", "VANTOR_FrontEndFCPort"},
    {"Corv_BlockStorageStatisticalData", "VANTOR_BlockStorageStatisticalData"},
    {"Farl_StorageSystem", "VANTOR_StorageSystem"},
    {"Farl_StorageProcessorSystem", "VANTOR_StorageProcessorSystem"},
    {"Farl_StorageConfigurationService", "VANTOR_StorageConfigurationService"},
    {"Farl_StorageVolume", "VANTOR_StorageVolume"},
    {"Farl_DiskExtent", "VANTOR_DiskExtent"},
    {"Farl_FrontEndFCPort", "VANTOR_FrontEndFCPort"},
    {"Farl_BlockStorageStatisticalData", "VANTOR_BlockStorageStatisticalData"},
    {"Corv_PrimordialStoragePool", "VANTOR_StoragePool"},
    {"Corv_VirtualProvisioningPool", "VANTOR_StoragePool"},
    {"Farl_PrimordialStoragePool", "VANTOR_StoragePool"},
    {"Farl_UnifiedStoragePool", "VANTOR_StoragePool"},
};

const std::set<std::string> ASSOCIATIONS = {
    "CIM_Dependency",
    "CIM_Component",
    "CIM_SystemComponent",
    "CIM_SystemDevice",
    "CIM_ComponentCS",
    "CIM_ConcreteDependency",
    "CIM_AllocatedFromStoragePool",
    "CIM_ElementStatisticalData",
    "VANTOR_ComponentCS",
    "VANTOR_SystemDevice",
    "VANTOR_AllocatedFromStoragePool",
    "VANTOR_ConcreteDependency",
    "VANTOR_ElementStatisticalData",
};

// Instances per leaf class: per array one system, two processors, one
// configuration service, 16 disks, one primordial and three concrete pools,
// 40 volumes, 8 ports and 49 statistics, and the associations of both.
const std::map<std::string, size_t> INSTANCE_COUNTS = {
    {"Corv_StorageSystem", 1},
    {"Corv_StorageProcessorSystem", 2},
    {"Corv_StorageConfigurationService", 1},
    {"Corv_DiskExtent", 16},
    {"Corv_PrimordialStoragePool", 1},
    {"Corv_VirtualProvisioningPool", 3},
    {"Corv_StorageVolume", 40},
    {"Corv_FrontEndFCPort", 8},
    {"Corv_BlockStorageStatisticalData", 49},
    {"Farl_StorageSystem", 1},
    {"Farl_StorageProcessorSystem", 2},
    {"Farl_StorageConfigurationService", 1},
    {"Farl_DiskExtent", 16},
    {"Farl_PrimordialStoragePool", 1},
    {"Farl_UnifiedStoragePool", 3},
    {"Farl_StorageVolume", 40},
    {"Farl_FrontEndFCPort", 8},
    {"Farl_BlockStorageStatisticalData", 49},
    {"VANTOR_ComponentCS", 4},
    {"VANTOR_SystemDevice", 128},
    {"VANTOR_AllocatedFromStoragePool", 86},
    {"VANTOR_ConcreteDependency", 32},
    {"VANTOR_ElementStatisticalData", 98},
};

struct Rule {
    int elementType;
    const char* property;
    uint64_t from, to;
    int latency;
};
// Every rule of the statistics file: system (2), volume (8), port (6).
const std::vector<Rule> RULES = {
    {2, "TotalIOs", 500, 5000, 2},        {2, "KBytesTransferred", 4000, 40000, 2},
    {2, "ReadIOs", 300, 3000, 2},         {2, "ReadHitIOs", 100, 1500, 1},
    {2, "WriteIOs", 200, 2000, 3},        {2, "WriteHitIOs", 50, 1000, 1},
    {2, "KBytesRead", 2400, 24000, 2},    {2, "KBytesWritten", 1600, 16000, 3},
    {2, "IOTimeCounter", 100, 1200, 5},   {2, "ReadIOTimeCounter", 50, 600, 4},
    {2, "WriteIOTimeCounter", 50, 800, 6}, {2, "IdleTimeCounter", 1000, 10000, 1},
    {8, "TotalIOs", 50, 500, 2},          {8, "KBytesTransferred", 400, 4000, 2},
    {8, "ReadIOs", 30, 300, 2},           {8, "ReadHitIOs", 10, 150, 1},
    {8, "WriteIOs", 20, 200, 3},          {8, "WriteHitIOs", 5, 100, 1},
    {8, "KBytesRead", 240, 2400, 2},      {8, "KBytesWritten", 160, 1600, 3},
    {8, "IOTimeCounter", 10, 120, 5},     {8, "ReadIOTimeCounter", 5, 60, 4},
    {8, "WriteIOTimeCounter", 5, 80, 6},  {8, "IdleTimeCounter", 100, 1000, 1},
    {6, "TotalIOs", 200, 2000, 2},        {6, "KBytesTransferred", 1600, 16000, 2},
    {6, "ReadIOs", 120, 1200, 2},         {6, "WriteIOs", 80, 800, 3},
    {6, "KBytesRead", 960, 9600, 2},      {6, "KBytesWritten", 640, 6400, 3},
    {6, "IOTimeCounter", 40, 480, 5},     {6, "IdleTimeCounter", 400, 4000, 1},
};
const uint64_t RULE_MAX = 9223372036854775807ULL;

// The loaders' log records (module name and severity, then the text)
// while it lives: the lines a stand-alone reader would print.
class Records {
public:
    Records()
        : log(blog::default_write_instance()), mask(log.getOutputMask()), level(log.getSeverity())
    {
        log.setStream(text);
        log.setOutputMask(blog::Mask_MODULENAME | blog::Mask_SEVERITY);
        log.setSeverity(blog::Severity_INFO);
    }
    ~Records()
    {
        log.setSeverity(level);
        log.setOutputMask(mask);
        log.setStream("STDERR");
    }
    // The xmlreader module's records, each "SEVERITY : text", a record's
    // further lines joined to it, trailing blanks dropped.
    std::vector<std::string> str() const
    {
        static const std::string ours = "com.vantor.pelk.tirsa.xmlreader ";
        std::vector<std::string> found;
        std::istringstream in(text.str());
        std::string line;
        bool inOurs = false;
        while (std::getline(in, line)) {
            if (line.compare(0, ours.size(), ours) == 0) {
                found.push_back(line.substr(ours.size()));
                inOurs = true;
            } else if (line.compare(0, 12, "com.vantor.p") == 0) {
                inOurs = false;
            } else if (inOurs) {
                found.back() += "\n" + line;
            }
        }
        for (std::string& r : found)
            r.erase(r.find_last_not_of(' ') + 1);
        return found;
    }

private:
    blog::Write& log;
    std::stringstream text;
    unsigned int mask;
    blog::Severity level;
};

std::string narrow(const XMLCh* text)
{
    char* c = xc::XMLString::transcode(text);
    std::string s(c);
    xc::XMLString::release(&c);
    return s;
}

std::string attr(const xc::DOMElement* e, const char* name)
{
    XMLCh* n = xc::XMLString::transcode(name);
    std::string v = narrow(e->getAttribute(n));
    xc::XMLString::release(&n);
    return v;
}

std::vector<const xc::DOMElement*> children(const xc::DOMElement* e, const std::string& name = "")
{
    std::vector<const xc::DOMElement*> out;
    for (const xc::DOMElement* c = e->getFirstElementChild(); c; c = c->getNextElementSibling())
        if (name.empty() || narrow(c->getTagName()) == name)
            out.push_back(c);
    return out;
}

std::vector<const xc::DOMElement*> descendants(const xc::DOMElement* e, const std::string& name)
{
    std::vector<const xc::DOMElement*> out;
    for (const xc::DOMElement* c : children(e)) {
        if (narrow(c->getTagName()) == name)
            out.push_back(c);
        for (const xc::DOMElement* d : descendants(c, name))
            out.push_back(d);
    }
    return out;
}

std::string lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return s;
}

// The class named after "REF " in a type text, or empty.
std::string refClass(std::string type)
{
    if (lower(type).compare(0, 4, "ref ") != 0)
        return "";
    type = type.substr(4);
    if (type.size() > 2 && type.compare(type.size() - 2, 2, "[]") == 0)
        type.resize(type.size() - 2);
    return type;
}

// The type code a record's type text names.
int typeCode(std::string text)
{
    static const std::map<std::string, int> codes = {
        {"boolean", 80}, {"datetime", 74}, {"string", 65}, {"uint16", 10}, {"uint32", 14},
        {"uint64", 18},  {"reference", 75}};
    int array = 0;
    if (text.size() > 2 && text.compare(text.size() - 2, 2, "[]") == 0) {
        array = 128;
        text.resize(text.size() - 2);
    }
    auto it = codes.find(lower(text));
    return it == codes.end() ? -1 : it->second + array;
}

std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Output and status of a shell command.
std::string run(const std::string& command, int* status)
{
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) {
        *status = -1;
        return out;
    }
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    int rc = pclose(p);
    *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    return out;
}

std::string quoted(const std::string& s)
{
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// The loaders' results, read once for the whole program: the class
// definitions are the process's for its life.
class ShippedData : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        xc::XMLPlatformUtils::Initialize();
        prgParser = new xc::XercesDOMParser();
        prgParser->setLoadExternalDTD(false);
        prgParser->parse(PRG.c_str());
        const xc::DOMDocument* doc = prgParser->getDocument();
        prgRoot = doc ? doc->getDocumentElement() : nullptr;

        {
            Records records;
            testing::internal::CaptureStdout();
            testing::internal::CaptureStderr();
            xr::PRGParser parser;
            defs = new xr::PRGParser::ClassDefList(parser.processPRGXML(PRG, &ns));
            prgOut = new std::string(testing::internal::GetCapturedStdout());
            prgErr = new std::string(testing::internal::GetCapturedStderr());
            prgLog = new std::vector<std::string>(records.str());
        }

        classes = new std::vector<xr::XMLClass>();
        {
            Records records;
            testing::internal::CaptureStdout();
            testing::internal::CaptureStderr();
            instanceCode = xr::XMLInstanceParser(INSTANCES.c_str()).ParseXMLInstanceFile(classes);
            instanceOut = new std::string(testing::internal::GetCapturedStdout());
            instanceErr = new std::string(testing::internal::GetCapturedStderr());
            instanceLog = new std::vector<std::string>(records.str());
        }
    }
    static void TearDownTestSuite()
    {
        delete prgParser;
        prgParser = nullptr;
        xc::XMLPlatformUtils::Terminate();
    }

    static const api::ClassDef* def(const std::string& name)
    {
        for (const api::ClassDef* d : *defs)
            if (d->getName() == name)
                return d;
        return nullptr;
    }

    static xc::XercesDOMParser* prgParser;
    static const xc::DOMElement* prgRoot;
    static std::string ns;
    static xr::PRGParser::ClassDefList* defs;
    static std::vector<std::string>* prgLog;
    static std::string* prgOut;
    static std::string* prgErr;
    static std::vector<xr::XMLClass>* classes;
    static int instanceCode;
    static std::vector<std::string>* instanceLog;
    static std::string* instanceOut;
    static std::string* instanceErr;
};
xc::XercesDOMParser* ShippedData::prgParser = nullptr;
const xc::DOMElement* ShippedData::prgRoot = nullptr;
std::string ShippedData::ns;
xr::PRGParser::ClassDefList* ShippedData::defs = nullptr;
std::vector<std::string>* ShippedData::prgLog = nullptr;
std::string* ShippedData::prgOut = nullptr;
std::string* ShippedData::prgErr = nullptr;
std::vector<xr::XMLClass>* ShippedData::classes = nullptr;
int ShippedData::instanceCode = -1;
std::vector<std::string>* ShippedData::instanceLog = nullptr;
std::string* ShippedData::instanceOut = nullptr;
std::string* ShippedData::instanceErr = nullptr;

TEST(ShippedDataFiles, XmllintAcceptsEach)
{
    for (const std::string& f : {PRG, INSTANCES, PDC}) {
        int status = -1;
        std::string out = run("xmllint --noout " + quoted(f) + " 2>&1", &status);
        EXPECT_EQ(0, status) << f;
        EXPECT_EQ("", out) << f;
    }
}

// The checked-in files are what make_sample.py writes, so an edit of the
// one without the other shows.
TEST(ShippedDataFiles, AreWhatTheirScriptWrites)
{
    char dir[] = "/tmp/xmlsim-sample-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(dir));
    int status = -1;
    const std::string script = DATA_DIR + "/make_sample.py";
    EXPECT_EQ("", run("python3 " + quoted(script) + " " + quoted(dir) + " 2>&1", &status));
    EXPECT_EQ(0, status);
    for (const char* n : {"SimArray_prg.xml", "SimArray_instances.xml", "SimArray_pdc.xml"}) {
        const std::string shipped = slurp(DATA_DIR + "/" + n);
        EXPECT_FALSE(shipped.empty()) << n;
        EXPECT_TRUE(shipped == slurp(std::string(dir) + "/" + n)) << n;
    }
    run("rm -rf " + quoted(dir), &status);
}

TEST_F(ShippedData, EveryClassIsBuiltOnceWithNothingReported)
{
    EXPECT_EQ(NS, ns);
    const std::vector<std::string> reading = {"INFO : PRG XML Parsing Started",
                                              "INFO :  Namespace => root/vantor",
                                              "INFO :   PRG XML Parsing Completed"};
    EXPECT_EQ(reading, *prgLog);
    EXPECT_EQ("", *prgOut);
    EXPECT_EQ("", *prgErr);
    ASSERT_EQ(CLASSES.size(), defs->size());
    for (size_t i = 0; i < CLASSES.size(); ++i) {
        const api::ClassDef& d = *(*defs)[i];
        EXPECT_EQ(CLASSES[i].first, d.getName());
        EXPECT_EQ(NS, d.getNamespace());
        EXPECT_EQ(NS + ":" + CLASSES[i].first, d.getFqName());
        ASSERT_TRUE(d.hasSuperClass()) << d.getName();
        const api::ClassDef& parent = d.getSuperClass();
        if (CLASSES[i].second.empty()) {
            const api::ClassDef& root = ASSOCIATIONS.count(CLASSES[i].first)
                                            ? api::Association::classDef()
                                            : api::Instance::classDef();
            EXPECT_EQ(&root, &parent) << d.getName();
        } else {
            EXPECT_EQ(def(CLASSES[i].second), &parent) << d.getName();
        }
        EXPECT_EQ(ASSOCIATIONS.count(CLASSES[i].first) == 1, d.isA(api::Association::classDef()))
            << d.getName();
    }
    // A second reading hands back the same definitions, none built again.
    std::string again;
    std::vector<std::string> log;
    xr::PRGParser::ClassDefList second;
    {
        Records records;
        xr::PRGParser parser;
        second = parser.processPRGXML(PRG, &again);
        log = records.str();
    }
    EXPECT_EQ(*prgLog, log);
    EXPECT_EQ(NS, again);
    EXPECT_EQ(*defs, second);
}

TEST_F(ShippedData, FileListsEveryBaseReferenceAndQualifierItUses)
{
    ASSERT_NE(nullptr, prgRoot);
    std::set<std::string> names;
    auto lists = children(prgRoot, "ClassList");
    ASSERT_EQ(1u, lists.size());
    std::vector<std::pair<std::string, std::string>> listed;
    for (const xc::DOMElement* c : children(lists[0])) {
        listed.emplace_back(attr(c, "Name"), attr(c, "BaseClass"));
        names.insert(attr(c, "Name"));
    }
    EXPECT_EQ(CLASSES, listed);
    // Bases come before their classes, so nothing is built twice.
    std::set<std::string> seen;
    for (const auto& c : listed) {
        if (!c.second.empty()) {
            EXPECT_EQ(1u, seen.count(c.second)) << c.first;
        }
        seen.insert(c.first);
    }
    size_t refs = 0;
    for (const char* tag : {"Property", "Parameter"})
        for (const xc::DOMElement* m : descendants(lists[0], tag)) {
            std::string r = refClass(attr(m, "Type"));
            if (r.empty())
                continue;
            ++refs;
            EXPECT_EQ(1u, names.count(r)) << attr(m, "Name") << " " << r;
        }
    EXPECT_EQ(40u, refs);

    std::set<std::string> defined, used;
    auto qdefs = children(prgRoot, "QualifierDefList");
    ASSERT_EQ(1u, qdefs.size());
    for (const xc::DOMElement* q : children(qdefs[0]))
        EXPECT_TRUE(defined.insert(lower(attr(q, "Name"))).second) << attr(q, "Name");
    for (const xc::DOMElement* q : descendants(lists[0], "Qualifier"))
        used.insert(lower(attr(q, "name")));
    EXPECT_EQ(18u, defined.size());
    EXPECT_EQ(defined, used);
}

// Each class of the arrays, with what it inherits, has an array, a
// datetime, a reference and a uint64 property.
TEST_F(ShippedData, ArrayClassesCarryEveryKindOfProperty)
{
    size_t checked = 0;
    for (const api::ClassDef* d : *defs) {
        const std::string& n = d->getName();
        if (n.rfind("VANTOR_", 0) != 0 && n.rfind("Corv_", 0) != 0 && n.rfind("Farl_", 0) != 0)
            continue;
        ++checked;
        bool array = false, datetime = false, reference = false, uint64 = false;
        auto it = d->getProperties(false);
        while (it->hasNext()) {
            const api::Type& t = it->next().getType();
            array |= t.isArray();
            datetime |= t.getBase() == api::Type::TYPE_DATETIME;
            reference |= t.getBase() == api::Type::TYPE_REFERENCE;
            uint64 |= t.getBase() == api::Type::TYPE_UINT64;
        }
        EXPECT_TRUE(array && datetime && reference && uint64) << n;
    }
    EXPECT_EQ(32u, checked);
    // The configuration service's methods, inherited, with their parameters.
    const api::ClassDef* svc = def("Corv_StorageConfigurationService");
    ASSERT_NE(nullptr, svc);
    std::map<std::string, std::map<std::string, int>> methods;
    auto mit = svc->getMethods(false);
    while (mit->hasNext()) {
        const api::MethodDef& m = mit->next();
        EXPECT_EQ(api::Type::TYPE_UINT32, m.getType().getType()) << m.getName();
        std::map<std::string, int>& params = methods[m.getName()];
        auto pit = m.getParameters();
        while (pit->hasNext()) {
            const api::ParameterDef& p = pit->next();
            params[p.getName()] = p.getType().getType();
        }
    }
    const std::map<std::string, std::map<std::string, int>> expected = {
        {"CreateOrModifyElementFromStoragePool",
         {{"ElementName", 65}, {"ElementType", 10}, {"Job", 75}, {"Goal", 75}, {"InPool", 75},
          {"TheElement", 75}, {"Size", 18}}},
        {"ReturnToStoragePool", {{"TheElement", 75}}}};
    EXPECT_EQ(expected, methods);
}

// Decodes a record name: class and key texts in ascending key order.
bool parseName(const std::string& name, std::string* cls,
               std::vector<std::pair<std::string, std::string>>* keys)
{
    size_t colon = name.find(':');
    size_t pct = name.find('%');
    if (colon == std::string::npos || pct == std::string::npos || colon > pct)
        return false;
    *cls = name.substr(0, pct);
    std::string key, value;
    bool inValue = false;
    for (size_t i = pct + 1; i <= name.size(); ++i) {
        char c = i < name.size() ? name[i] : '%';
        if (c == '\\' && i + 1 < name.size()) {
            (inValue ? value : key) += name[++i];
        } else if (c == '%') {
            if (!inValue)
                return false;
            keys->emplace_back(key, value);
            key.clear();
            value.clear();
            inValue = false;
        } else if (c == '=' && !inValue) {
            inValue = true;
        } else {
            (inValue ? value : key) += c;
        }
    }
    return true;
}

TEST_F(ShippedData, EveryInstanceIsReadWithItsKeysAndReferencesResolved)
{
    EXPECT_EQ(0, instanceCode);
    EXPECT_EQ(std::vector<std::string>(), *instanceLog);
    EXPECT_EQ("", *instanceOut);
    EXPECT_EQ("", *instanceErr);
    std::map<std::string, size_t> counts;
    std::map<std::string, const xr::XMLInstance*> byName;
    size_t total = 0;
    for (const xr::XMLClass& c : *classes)
        for (const xr::XMLInstance& i : c.GetXMLInstanceVector()) {
            EXPECT_EQ(c.GetClassName(), i.GetLeafClass());
            ++counts[i.GetLeafClass()];
            ++total;
            EXPECT_TRUE(byName.emplace(i.GetInstanceName(), &i).second) << i.GetInstanceName();
        }
    EXPECT_EQ(INSTANCE_COUNTS, counts);
    EXPECT_EQ(590u, total);
    EXPECT_EQ(INSTANCE_COUNTS.size(), classes->size());

    size_t references = 0, values = 0;
    for (const auto& [name, inst] : byName) {
        const api::ClassDef* d = def(inst->GetLeafClass());
        ASSERT_NE(nullptr, d) << inst->GetLeafClass();
        std::set<std::string> classKeys;
        auto it = d->getKeyProperties();
        while (it->hasNext())
            classKeys.insert(it->next().getName());

        std::vector<std::pair<std::string, std::string>> recordKeys;
        for (const xr::XMLProperty& p : inst->GetXMLPropertyVector()) {
            const api::PropertyDef* pd = d->findProperty(p.GetName(), false);
            ASSERT_NE(nullptr, pd) << name << " " << p.GetName();
            EXPECT_EQ(static_cast<int>(pd->getType().getType()), typeCode(p.GetType()))
                << name << " " << p.GetName();
            EXPECT_EQ(pd->isKey(), p.GetIsKey() == "TRUE") << name << " " << p.GetName();
            if (p.GetIsKey() == "TRUE")
                recordKeys.emplace_back(p.GetName(), p.GetValue());
            if (p.GetType() == "REFERENCE") {
                ++references;
                EXPECT_EQ(1u, byName.count(p.GetValue())) << name << " " << p.GetName();
            } else {
                // Every value reads back as the text it was written in.
                const api::Type::TypeE base = pd->getType().getBase();
                const std::vector<std::string> texts =
                    pd->getType().isArray() ? p.GetValues()
                                            : std::vector<std::string>{p.GetValue()};
                for (const std::string& t : texts) {
                    try {
                        EXPECT_EQ(t, api::Value(t, base).toString()) << name << " " << p.GetName();
                    } catch (const std::exception& e) {
                        ADD_FAILURE() << name << " " << p.GetName() << " " << t << ": " << e.what();
                    }
                }
                ++values;
            }
        }
        std::set<std::string> keyNames;
        for (const auto& k : recordKeys)
            keyNames.insert(k.first);
        EXPECT_EQ(classKeys, keyNames) << name;
        // The record's name is the instance name of its class and keys.
        std::sort(recordKeys.begin(), recordKeys.end());
        std::string cls;
        std::vector<std::pair<std::string, std::string>> nameKeys;
        ASSERT_TRUE(parseName(name, &cls, &nameKeys)) << name;
        EXPECT_EQ(NS + ":" + inst->GetLeafClass(), cls);
        EXPECT_EQ(recordKeys, nameKeys) << name;
    }
    EXPECT_EQ(696u, references);
    EXPECT_EQ(5772u, values);
}

// Values that tie the instances together: capacities add up, each element
// has one statistics instance of its element type, devices sit on their
// array or processor.
TEST_F(ShippedData, CapacitiesAndStatisticsAgreeAcrossAssociations)
{
    std::map<std::string, std::map<std::string, std::string>> props;
    std::map<std::string, std::string> leaf;
    std::map<std::string, std::vector<const xr::XMLInstance*>> byAssoc;
    for (const xr::XMLClass& c : *classes)
        for (const xr::XMLInstance& i : c.GetXMLInstanceVector()) {
            leaf[i.GetInstanceName()] = i.GetLeafClass();
            for (const xr::XMLProperty& p : i.GetXMLPropertyVector())
                props[i.GetInstanceName()][p.GetName()] = p.GetValue();
            byAssoc[i.GetLeafClass()].push_back(&i);
        }
    auto u64 = [&](const std::string& inst, const std::string& p) {
        return std::stoull(props.at(inst).at(p));
    };

    // Pools: what is allocated from each, and what is left.
    std::map<std::string, uint64_t> allocated;
    std::map<std::string, size_t> dependents;
    for (const xr::XMLInstance* a : byAssoc["VANTOR_AllocatedFromStoragePool"]) {
        const std::string& pool = props[a->GetInstanceName()]["Antecedent"];
        const std::string& dep = props[a->GetInstanceName()]["Dependent"];
        uint64_t space = u64(a->GetInstanceName(), "SpaceConsumed");
        allocated[pool] += space;
        ++dependents[dep];
        if (leaf[dep].find("StorageVolume") != std::string::npos) {
            EXPECT_EQ(space, u64(dep, "VantorSpaceConsumed"));
            EXPECT_EQ(space, u64(dep, "NumberOfBlocks") * u64(dep, "BlockSize"));
        } else {
            EXPECT_EQ(space, u64(dep, "TotalManagedSpace"));
        }
    }
    const std::set<std::string> poolClasses = {
        "Corv_PrimordialStoragePool", "Corv_VirtualProvisioningPool",
        "Farl_PrimordialStoragePool", "Farl_UnifiedStoragePool"};
    size_t pools = 0;
    for (const auto& [name, cls] : leaf) {
        if (!poolClasses.count(cls))
            continue;
        ++pools;
        EXPECT_EQ(u64(name, "TotalManagedSpace"),
                  u64(name, "RemainingManagedSpace") + allocated[name])
            << name;
        EXPECT_EQ(props[name]["Primordial"] == "true", dependents.count(name) == 0) << name;
    }
    EXPECT_EQ(8u, pools);
    // Every volume and concrete pool is allocated from exactly one pool.
    for (const auto& [dep, n] : dependents)
        EXPECT_EQ(1u, n) << dep;
    EXPECT_EQ(86u, dependents.size());

    // The primordial pool's disks hold its whole capacity.
    std::map<std::string, uint64_t> diskBytes;
    for (const xr::XMLInstance* a : byAssoc["VANTOR_ConcreteDependency"]) {
        const std::string& disk = props[a->GetInstanceName()]["Antecedent"];
        diskBytes[props[a->GetInstanceName()]["Dependent"]] +=
            u64(disk, "NumberOfBlocks") * u64(disk, "BlockSize");
    }
    EXPECT_EQ(2u, diskBytes.size());
    for (const auto& [pool, bytes] : diskBytes)
        EXPECT_EQ(u64(pool, "TotalManagedSpace"), bytes) << pool;

    // One statistics instance per system, volume and port, of its type.
    std::map<std::string, int> statsOf;
    for (const xr::XMLInstance* a : byAssoc["VANTOR_ElementStatisticalData"]) {
        const std::string& element = props[a->GetInstanceName()]["ManagedElement"];
        const std::string& stats = props[a->GetInstanceName()]["Stats"];
        const std::string& cls = leaf[element];
        int expected = cls.find("StorageSystem") != std::string::npos   ? 2
                       : cls.find("StorageVolume") != std::string::npos ? 8
                       : cls.find("FrontEndFCPort") != std::string::npos ? 6
                                                                         : -1;
        EXPECT_EQ(expected, std::stoi(props[stats]["ElementType"])) << element;
        EXPECT_TRUE(statsOf.emplace(element, expected).second) << element;
    }
    EXPECT_EQ(98u, statsOf.size());

    // Volumes and disks on their array, ports on their processor, which is
    // on that array.
    std::map<std::string, std::string> system;
    for (const xr::XMLInstance* a : byAssoc["VANTOR_SystemDevice"]) {
        const std::string& group = props[a->GetInstanceName()]["GroupComponent"];
        const std::string& part = props[a->GetInstanceName()]["PartComponent"];
        EXPECT_EQ(props[group]["Name"], props[part]["SystemName"]) << part;
        EXPECT_TRUE(system.emplace(part, group).second) << part;
    }
    EXPECT_EQ(128u, system.size());
    for (const xr::XMLInstance* a : byAssoc["VANTOR_ComponentCS"]) {
        const std::string& group = props[a->GetInstanceName()]["GroupComponent"];
        const std::string& part = props[a->GetInstanceName()]["PartComponent"];
        EXPECT_EQ(0u, props[part]["Name"].rfind(props[group]["Name"] + "+", 0)) << part;
    }
}

// The session tells the families apart by substrings of a record's name:
// "FARL" or "Farl_" (hidden in the SMI-S 8.0 mode) and "CORV" or "Corv_".
// Each name names one family, and no element is one that the session
// leaves out of statistics ("+DF-") or builds itself ("V3" arrays).
TEST_F(ShippedData, EveryNameTellsItsArrayFamily)
{
    auto has = [](const std::string& s, const char* part) {
        return s.find(part) != std::string::npos;
    };
    std::map<std::string, size_t> perFamily;
    for (const xr::XMLClass& c : *classes)
        for (const xr::XMLInstance& i : c.GetXMLInstanceVector()) {
            const std::string& n = i.GetInstanceName();
            const bool farl = has(n, "FARL") || has(n, "Farl_");
            const bool corv = has(n, "CORV") || has(n, "Corv_");
            EXPECT_NE(farl, corv) << n;
            ++perFamily[farl ? "Farlight" : "Corvanta"];
            EXPECT_FALSE(has(n, "+DF-")) << n;
            for (const xr::XMLProperty& p : i.GetXMLPropertyVector()) {
                if (p.GetName() == "ElementName") {
                    EXPECT_FALSE(has(p.GetValue(), "V3")) << n;
                }
            }
        }
    const std::map<std::string, size_t> expected = {{"Corvanta", 295}, {"Farlight", 295}};
    EXPECT_EQ(expected, perFamily);
}

TEST_F(ShippedData, EveryStatisticsRuleIsAccepted)
{
    char dir[] = "/tmp/xmlsim-data-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(dir));
    com::vantor::pelk::bexl::io::Properties settings;
    settings.setProperty("db.dir", dir);
    {
    xr::Session* session = new xr::Session("ShippedDataTest", settings);
    api::SessionRef ref(session);
    std::vector<std::string> log;
    std::string out, err;
    {
        Records records;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        xr::PDCConfigDataParser().parsePDCConfigData(ref, PDC);
        out = testing::internal::GetCapturedStdout();
        err = testing::internal::GetCapturedStderr();
        log = records.str();
    }
    EXPECT_EQ("", out);
    EXPECT_EQ("", err);
    const std::vector<std::string> reading = {
        "INFO :   PDC Config Data XML Parsing Started " + PDC,
        "INFO :   PDC Config Data XML Parsing Completed"};
    EXPECT_EQ(reading, log);

    const xr::Session::ConfigDataMap rules = session->getPerformanceDataConfiguraionsMap();
    EXPECT_EQ(RULES.size(), rules.size());
    for (const Rule& r : RULES) {
        std::string key = std::to_string(r.elementType) + ":" + r.property;
        auto it = rules.find(key);
        ASSERT_NE(rules.end(), it) << key;
        const xr::PerformanceDataConfiguration& c = *it->second;
        EXPECT_EQ(r.property, c.getPropertyName()) << key;
        EXPECT_EQ(r.elementType, c.getElementType()) << key;
        EXPECT_EQ(r.from, c.getRangeFrom()) << key;
        EXPECT_EQ(r.to, c.getRangeTo()) << key;
        EXPECT_EQ(r.latency, c.getLatency()) << key;
        EXPECT_TRUE(c.isCounter()) << key;
        EXPECT_EQ(100u, c.getInitialValue()) << key;
        EXPECT_EQ(RULE_MAX, c.getMaxValue()) << key;
    }

    // The rules of each element type are the counters its statistics
    // instances carry, and each names a property of the statistics class.
    std::map<int, std::set<std::string>> ruled, carried;
    for (const Rule& r : RULES)
        ruled[r.elementType].insert(r.property);
    const api::ClassDef* statsClass = def("VANTOR_BlockStorageStatisticalData");
    ASSERT_NE(nullptr, statsClass);
    for (const Rule& r : RULES)
        EXPECT_NE(nullptr, statsClass->findProperty(r.property, false)) << r.property;
    for (const xr::XMLClass& c : *classes)
        for (const xr::XMLInstance& i : c.GetXMLInstanceVector()) {
            if (i.GetLeafClass().find("BlockStorageStatisticalData") == std::string::npos)
                continue;
            int type = -1;
            std::set<std::string> counters;
            for (const xr::XMLProperty& p : i.GetXMLPropertyVector()) {
                if (p.GetName() == "ElementType")
                    type = std::stoi(p.GetValue());
                else if (p.GetType() == "uint64" && p.GetName() != "VantorSequence")
                    counters.insert(p.GetName());
            }
            if (carried.count(type)) {
                EXPECT_EQ(carried[type], counters) << i.GetInstanceName();
            } else {
                carried[type] = counters;
            }
        }
    EXPECT_EQ(ruled, carried);
    }
    std::remove(xr::Session::session_persist_path("ShippedDataTest", settings).c_str());
    rmdir(dir);
}

// scripts/make-run-config puts the data files into the run directory when
// they are missing and leaves the administrator's edited copy alone.
TEST(ShippedDataRunConfig, CopiesMissingFilesAndKeepsEditedOnes)
{
    char dir[] = "/tmp/xmlsim-run-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(dir));
    const std::string runDir = std::string(dir) + "/run";
    const std::string target = runDir + "/providers/simarray/";
    const std::string command = "QUMO_BUILD_DIR=" + quoted(dir) + " bash " +
                                quoted(SOURCE_ROOT + "/scripts/make-run-config") + " " +
                                quoted(runDir) + " 2>" + quoted(std::string(dir) + "/err");
    const std::vector<std::string> names = {"SimArray_instances.xml", "SimArray_pdc.xml",
                                            "SimArray_prg.xml"};
    int status = -1;
    EXPECT_EQ(runDir + "/config\n", run(command, &status));
    EXPECT_EQ(0, status);
    EXPECT_EQ("", slurp(std::string(dir) + "/err"));
    for (const std::string& n : names)
        EXPECT_EQ(slurp(DATA_DIR + "/" + n), slurp(target + n)) << n;
    EXPECT_EQ("SimArray_instances.xml\nSimArray_pdc.xml\nSimArray_prg.xml\n",
              run("ls " + quoted(target), &status));

    // An edited rules file stays; a removed class file comes back.
    const std::string edited = slurp(PDC) + "<!-- administrator's note -->\n";
    std::ofstream(target + "SimArray_pdc.xml", std::ios::binary) << edited;
    std::remove((target + "SimArray_prg.xml").c_str());
    EXPECT_EQ(runDir + "/config\n", run(command, &status));
    EXPECT_EQ(0, status);
    EXPECT_EQ(edited, slurp(target + "SimArray_pdc.xml"));
    EXPECT_EQ(slurp(PRG), slurp(target + "SimArray_prg.xml"));
    EXPECT_EQ(slurp(INSTANCES), slurp(target + "SimArray_instances.xml"));
    EXPECT_EQ("make-run-config: kept " + target +
                  "SimArray_pdc.xml, which differs from the one that would be made now "
                  "(delete it to have that made)\n",
              slurp(std::string(dir) + "/err"));
    run("rm -rf " + quoted(dir), &status);
}

}  // namespace
