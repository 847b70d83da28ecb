// One volume creation (CreateOrModifyElementFromStoragePool on the
// Corvanta storage configuration service) over CIM-XML, WS-Management
// Invoke (the pool's reference wrapped in an EndpointReference, and bare as
// its Address and ReferenceParameters) and a REST action, each posted with curl to the real qumo on the
// shipped configuration: each answers 4096 and a reference to its job,
// whose reads count down and complete as over CIM-XML, and whose volume
// bears the name and size that were asked for.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "SimArrayMethods.h"

namespace {

using namespace simarraye2e;

// An answer in one form for every protocol: the return value, the output
// reference's class and key names, whether its identifier has at least
// nine digits, the job's reads until complete, and its volume.
struct Made {
    std::string returned;
    std::string jobClass;
    std::vector<std::string> jobKeys;
    bool numericId = false;
    std::vector<std::string> reads;
    std::string outputs;  // the output parameters but the return value, "Name=value" sorted, references by class
    std::string volume;   // "<ElementName> <ConsumableBlocks>" of the job's one volume
    std::string job;     // its INSTANCENAME, for the reads
};

bool operator==(const Made& a, const Made& b)
{
    return a.returned == b.returned && a.jobClass == b.jobClass && a.jobKeys == b.jobKeys &&
           a.numericId == b.numericId && a.reads == b.reads && a.outputs == b.outputs && a.volume == b.volume;
}

std::ostream& operator<<(std::ostream& out, const Made& m)
{
    out << "return " << m.returned << ", job " << m.jobClass << " keys";
    for (const std::string& k : m.jobKeys)
        out << " " << k;
    out << (m.numericId ? " (numeric id)" : " (id not numeric)") << ", reads";
    for (const std::string& r : m.reads)
        out << " [" << r << "]";
    return out << ", outputs " << m.outputs << ", volume " << m.volume;
}

Made fromJob(const Methods& methods, const std::string& returned, const std::string& job)
{
    Made m;
    m.returned = returned;
    m.job = job;
    m.jobClass = classOf(job);
    for (const auto& k : keysOf(job))
        m.jobKeys.push_back(k.first);
    const std::string id = key(job, "InstanceID");
    m.numericId = isNumber(id) && id.size() >= 9;
    if (job.empty())
        return m;
    m.reads = methods.statusReads(job);
    const std::vector<std::string> volumes = methods.associators(job, "CIM_StorageVolume");
    for (const std::string& v : volumes) {
        const std::string body = methods.get(v).body;
        m.volume += (m.volume.empty() ? "" : "; ") + property(body, "ElementName") + " " +
                    property(body, "ConsumableBlocks");
    }
    return m;
}

class SimArrayProtocols : public SharedRunTest<SimArrayProtocols> {
public:
    static Options options() { return Options(); }
};

TEST_F(SimArrayProtocols, ACreationOverWsManagementAndRestAnswersAsOverCimXml)
{
    const Methods methods(*run);
    const std::string service = methods.service();
    const std::string pool = methods.pool();
    ASSERT_FALSE(service.empty() || pool.empty()) << run->diagnostics();
    const std::string blocks = std::to_string(std::stoull(GIB) / 512);

    // InPool wrapped in an EndpointReference, or bare as DSP0230 gives it.
    const auto overWsManagement = [&](const std::string& elementName, bool bare, std::string& raw) {
        raw = methods.wsmanInvoke(service, CREATE,
                                  "<p:ElementName>" + tirsae2e::xmlEscaped(elementName) + "</p:ElementName><p:InPool>" +
                                      Methods::wsmanReference(pool, bare) + "</p:InPool><p:Size>" + GIB + "</p:Size>");
        if (raw.compare(0, 4, "200\n") != 0)
            return Made();
        const std::string out = element(raw, std::string(CREATE) + "_OUTPUT");
        Made m = fromJob(methods, element(out, "ReturnValue"), fromEndpoint(element(out, "Job")));
        m.outputs = wsmanOutputs(out);
        return m;
    };
    struct Protocol {
        const char* name;
        std::function<Made(const std::string& elementName, std::string& raw)> create;
    };
    const std::vector<Protocol> protocols = {
        {"CIM-XML",
         [&](const std::string& elementName, std::string& raw) {
             const Reply r = methods.create(elementName);
             raw = r.body;
             if (error(r) != "0")
                 return Made();
             Made m = fromJob(methods, returnValue(r), outReference(r, "Job"));
             m.outputs = cimxmlOutputs(r.body);
             return m;
         }},
        {"WS-Management", [&](const std::string& elementName, std::string& raw) {
             return overWsManagement(elementName, false, raw);
         }},
        {"WS-Management, the pool as Address and ReferenceParameters",
         [&](const std::string& elementName, std::string& raw) {
             return overWsManagement(elementName, true, raw);
         }},
        {"REST",
         [&](const std::string& elementName, std::string& raw) {
             std::string file;
             const Reply r = methods.restInvoke(
                 service, CREATE,
                 "\"ElementName\":" + Methods::jsonText(elementName) +
                     ",\"InPool\":" + Methods::jsonReference(pool) + ",\"Size\":" + GIB,
                 file);
             raw = std::to_string(r.status) + "\n" + r.body;
             if (r.status != 200)
                 return Made();
             Made m = fromJob(methods, restReturnValue(r.body), restJob(r.body));
             m.outputs = restOutputs(r.body);
             return m;
         }},
    };

    Made expected;
    expected.returned = "4096";
    expected.jobClass = "QX_ConcreteJob";
    expected.jobKeys = {"InstanceID"};
    expected.numericId = true;
    // The volume job takes no time here: it has ended when the method
    // answers.
    expected.reads = {"100 {17,2} 7"};
    expected.outputs = std::string("Job=QX_ConcreteJob Size=") + GIB;
    std::vector<std::string> jobs;
    for (const Protocol& p : protocols) {
        SCOPED_TRACE(p.name);
        const std::string elementName = std::string("over ") + p.name;
        expected.volume = elementName + " " + blocks;
        std::string raw;
        const Made made = p.create(elementName, raw);
        EXPECT_EQ(expected, made) << raw.substr(0, 4000);
        jobs.push_back(key(made.job, "InstanceID"));
    }
    // A job of its own each.
    EXPECT_EQ(protocols.size(), std::set<std::string>(jobs.begin(), jobs.end()).size());
}

// An XPath filter of an enumeration names a volume's properties with the
// instance's prefix or without it, and names them alike in a path, a
// comparison and a count: each volume's fragment holds its DeviceID, and
// the expressions over it agree with it.
TEST_F(SimArrayProtocols, AnXPathFilterNamesThePropertiesAlikeInEveryExpression)
{
    const Methods methods(*run);
    std::vector<std::string> ids;
    for (const std::string& name : methods.names("Corv_StorageVolume"))
        ids.push_back(keysOf(name)["DeviceID"]);
    ASSERT_FALSE(ids.empty()) << run->diagnostics();
    ASSERT_NE(ids.end(), std::find(ids.begin(), ids.end(), "0A03"));
    // Each item's fragment as text, its elements' tags left out.
    const auto fragments = [&](const std::string& expression) {
        std::string failure;
        const std::vector<std::string> files =
            wsmanEnumerate(*run, "Corv_StorageVolume", 20, failure,
                           "<wsen:Enumerate><wsman:Filter Dialect=\"http://www.w3.org/TR/1999/REC-xpath-19991116\">" +
                               tirsae2e::xmlEscaped(expression) + "</wsman:Filter></wsen:Enumerate>");
        std::vector<std::string> texts;
        if (!failure.empty())
            return std::vector<std::string>{failure};
        static const std::regex fragment("<wsman:XmlFragment[^>]*>([\\s\\S]*?)</wsman:XmlFragment>");
        static const std::regex tag("<[^>]*>");
        for (const std::string& file : files) {
            const std::string body = wxn_test::readFile(file);
            for (std::sregex_iterator it(body.begin(), body.end(), fragment), end; it != end; ++it)
                texts.push_back(std::regex_replace((*it)[1].str(), tag, ""));
        }
        std::sort(texts.begin(), texts.end());
        return texts;
    };
    const struct {
        const char* expression;
        std::function<std::string(const std::string& id)> expected;
    } rows[] = {
        {"DeviceID", [](const std::string& id) { return id; }},
        {"i:DeviceID", [](const std::string& id) { return id; }},
        {"concat(DeviceID, ' ', DeviceID = '0A03')",
         [](const std::string& id) { return id + (id == "0A03" ? " true" : " false"); }},
        {"concat(i:DeviceID, ' ', i:DeviceID = '0A03', ' ', count(DeviceID), ' ', count(i:DeviceID))",
         [](const std::string& id) { return id + (id == "0A03" ? " true" : " false") + " 1 1"; }},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.expression);
        std::vector<std::string> expected;
        for (const std::string& id : ids)
            expected.push_back(r.expected(id));
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(expected, fragments(r.expression));
    }
}

}  // namespace
