// A storage administrator's main road through the real qumo on the shipped
// configuration (volume creation delay 30 s): a CIM-XML listener subscribed
// in "interop" to the creations, modifications and deletions of
// root/vantor; a volume created with InvokeMethod on the Corvanta storage
// configuration service, its job read until complete, the creation and
// modification indications it sends, the new volume among the associators
// of its job and of its system; its return to the pool by a job and the
// deletion indication; a failure on demand; and which of the methods an
// account of the role "manager" may call.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "SimArrayE2E.h"
#include "TirsaIndicationSupport.h"

namespace {

using namespace simarraye2e;
using tirsae2e::className;
using tirsae2e::iparam;
using tirsae2e::param;

const char* const MANAGER = "storeman";
const char* const MANAGER_PASSWORD = "Manager-Pass-1";
const char* const CREATE = "CreateOrModifyElementFromStoragePool";
const char* const GIB = "1073741824";

std::string unescaped(std::string s)
{
    for (const auto& e : std::vector<std::pair<std::string, std::string>>{
             {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&#10;", "\n"}, {"&#32;", " "},
             {"&#xA;", "\n"}, {"&#xa;", "\n"}, {"&amp;", "&"}})
        s = tirsae2e::replaceAll(s, e.first, e.second);
    return s;
}

// Every INSTANCENAME element of the text, in order (keys of string values).
std::vector<std::string> instanceNames(const std::string& text)
{
    std::vector<std::string> out;
    static const std::regex re("<INSTANCENAME [^>]*>[\\s\\S]*?</INSTANCENAME>");
    for (std::sregex_iterator it(text.begin(), text.end(), re), end; it != end; ++it)
        out.push_back((*it)[0].str());
    return out;
}

std::string classOf(const std::string& instanceNameXml)
{
    std::smatch m;
    return std::regex_search(instanceNameXml, m, std::regex("CLASSNAME=\"([^\"]*)\"")) ? m[1].str()
                                                                                      : std::string();
}

std::string key(const std::string& instanceNameXml, const std::string& name)
{
    std::smatch m;
    return std::regex_search(instanceNameXml, m,
                             std::regex("<KEYBINDING NAME=\"" + name + "\">\\s*<KEYVALUE[^>]*>([^<]*)</KEYVALUE>"))
               ? unescaped(m[1].str())
               : std::string("<absent>");
}

// A property of the (first) instance of the text: its value, arrays as
// {a,b}; "<absent>" when it has none.
std::string property(const std::string& text, const std::string& name)
{
    std::smatch m;
    if (std::regex_search(text, m,
                          std::regex("<PROPERTY NAME=\"" + name + "\"[^>]*>\\s*<VALUE>([^<]*)</VALUE>")))
        return unescaped(m[1].str());
    if (std::regex_search(text, m,
                          std::regex("<PROPERTY.ARRAY NAME=\"" + name +
                                     "\"[^>]*>\\s*<VALUE.ARRAY>([\\s\\S]*?)</VALUE.ARRAY>"))) {
        std::string inner = m[1].str(), out;
        static const std::regex value("<VALUE>([^<]*)</VALUE>");
        for (std::sregex_iterator it(inner.begin(), inner.end(), value), end; it != end; ++it)
            out += (out.empty() ? "" : ",") + unescaped((*it)[1].str());
        return "{" + out + "}";
    }
    return "<absent>";
}

std::string returnValue(const servertest::Reply& r)
{
    std::smatch m;
    return std::regex_search(r.body, m, std::regex("<RETURNVALUE[^>]*>\\s*<VALUE>([^<]*)</VALUE>"))
               ? m[1].str()
               : std::string("<none>");
}

// The INSTANCENAME of a reference output parameter.
std::string outReference(const servertest::Reply& r, const std::string& name)
{
    std::smatch m;
    if (!std::regex_search(r.body, m,
                           std::regex("<PARAMVALUE NAME=\"" + name +
                                      "\"[^>]*>\\s*<VALUE.REFERENCE>([\\s\\S]*?)</VALUE.REFERENCE>")))
        return std::string();
    const std::vector<std::string> names = instanceNames(m[1].str());
    return names.size() == 1 ? names[0] : std::string();
}

// Code and description of a CIM-XML error answer; "0" for none.
std::string error(const servertest::Reply& r)
{
    std::smatch m;
    if (!std::regex_search(r.body, m, std::regex("<ERROR CODE=\"([0-9]+)\"(?: DESCRIPTION=\"([^\"]*)\")?")))
        return r.status == 200 ? "0" : "HTTP " + std::to_string(r.status);
    return m[1].str() + " " + unescaped(m[2].str());
}

// The whole error of a handler that raised the object layer's failure
// with reason 6 and the detail, as error() gives it: CIM status 1 and the
// server's description around the exception's text.
std::regex failedBy(const std::string& handler, const std::string& detail)
{
    std::string quoted;
    for (char c : detail) {
        if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos)
            quoted += '\\';
        quoted += c;
    }
    return std::regex("1 A general error occurred that is not covered by a more specific error code\\. "
                      "\\(com\\.vantor\\.pelk\\.tirsa\\.xmlreader\\.Instance\\." +
                      handler + "\\(\\):[0-9]+ C:ERROR_CLASS_SOFTWARE F:ERROR_FAMILY_FAILED R:6 " + quoted +
                      "\\)");
}

std::string reference(const std::string& name, const std::string& instanceNameXml)
{
    return "<PARAMVALUE NAME=\"" + name + "\" PARAMTYPE=\"reference\"><VALUE.REFERENCE>" + instanceNameXml +
           "</VALUE.REFERENCE></PARAMVALUE>";
}
std::string references(const std::string& name, const std::vector<std::string>& names)
{
    std::string xml = "<PARAMVALUE NAME=\"" + name + "\" PARAMTYPE=\"reference\"><VALUE.REFARRAY>";
    for (const std::string& n : names)
        xml += "<VALUE.REFERENCE>" + n + "</VALUE.REFERENCE>";
    return xml + "</VALUE.REFARRAY></PARAMVALUE>";
}

// The kind of an exported indication and its source instance's class.
struct Export {
    std::string indication;
    std::string sourceClass;
    std::string source;  // the embedded instance, unescaped
};
Export exportOf(const std::string& body)
{
    Export e;
    e.indication = tirsae2e::exportedClass(body);
    std::smatch m;
    if (std::regex_search(body, m,
                          std::regex("<PROPERTY NAME=\"SourceInstance\"[^>]*>\\s*<VALUE>([^<]*)</VALUE>"))) {
        e.source = unescaped(m[1].str());
        std::smatch c;
        if (std::regex_search(e.source, c, std::regex("<INSTANCE CLASSNAME=\"([^\"]*)\"")))
            e.sourceClass = c[1].str();
    }
    return e;
}

class SimArrayProvisioning : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        run = new SimRun();
        if (!run->started)
            return;
        // The manager's account is made with the server stopped.
        run->stop();
        accountStatus = servertest::createAccount(run->conf, run->dir, run->password.c_str(), MANAGER,
                                                  MANAGER_PASSWORD, "manager");
        if (accountStatus != 0 || !run->start())
            return;
        listener = new tirsae2e::Listener();
        subscribed = subscribe();
    }
    static void TearDownTestSuite()
    {
        if (run != nullptr)
            run->stop();
        delete listener;
        listener = nullptr;
        delete run;
        run = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(run->started) << run->diagnostics();
        ASSERT_EQ(0, accountStatus) << servertest::accountOutput(run->dir);
        ASSERT_TRUE(listener != nullptr && listener->ready);
        ASSERT_EQ("", subscribed) << run->diagnostics();
    }

    static std::string filterKeys(const std::string& cls, const std::string& name)
    {
        return cls + ".CreationClassName=\"" + cls + "\",Name=\"" + name +
               "\",SystemCreationClassName=\"CIM_System\",SystemName=\"provisioning\"";
    }
    static servertest::Reply interop(const std::string& name, const std::string& params)
    {
        return run->cimxml(name, "interop", tirsae2e::imethodCall("interop", name, params));
    }
    // Filters and the destination by wbemcli, the subscriptions (whose
    // references wbemcli cannot write) over CIM-XML; what failed, or "".
    static std::string subscribe()
    {
        const std::vector<std::pair<std::string, std::string>> filters = {
            {"made", "CIM_InstCreation"}, {"changed", "CIM_InstModification"}, {"gone", "CIM_InstDeletion"}};
        for (const auto& f : filters) {
            const Answer a = run->wbemcli(
                {"ci", run->wbemUrl() + "/interop:" + filterKeys("CIM_IndicationFilter", f.first),
                 "Name=\"" + f.first + "\",Query=\"SELECT * FROM " + f.second +
                     "\",QueryLanguage=\"DMTF:CQL\",SourceNamespace=\"" + NS + "\""});
            if (a.status != 0)
                return "wbemcli ci filter " + f.first + ": " + a.out + a.err;
        }
        const Answer d = run->wbemcli(
            {"ci", run->wbemUrl() + "/interop:" + filterKeys("CIM_ListenerDestinationCIMXML", "listener"),
             "Name=\"listener\",Destination=\"" + listener->url() + "\",PersistenceType=2"});
        if (d.status != 0)
            return "wbemcli ci destination: " + d.out + d.err;
        const std::vector<std::string> made =
            instanceNames(interop("EnumerateInstanceNames", iparam("ClassName", className("CIM_IndicationFilter"))).body);
        const std::vector<std::string> destinations = instanceNames(
            interop("EnumerateInstanceNames", iparam("ClassName", className("CIM_ListenerDestinationCIMXML"))).body);
        if (made.size() != filters.size() || destinations.size() != 1)
            return "filters and destination not listed: " + std::to_string(made.size()) + " " +
                   std::to_string(destinations.size());
        for (const std::string& filter : made) {
            const servertest::Reply r = interop(
                "CreateInstance",
                iparam("NewInstance", "<INSTANCE CLASSNAME=\"CIM_IndicationSubscription\">"
                                      "<PROPERTY.REFERENCE NAME=\"Filter\"><VALUE.REFERENCE>" +
                                          filter +
                                          "</VALUE.REFERENCE></PROPERTY.REFERENCE>"
                                          "<PROPERTY.REFERENCE NAME=\"Handler\"><VALUE.REFERENCE>" +
                                          destinations[0] + "</VALUE.REFERENCE></PROPERTY.REFERENCE></INSTANCE>"));
            if (error(r) != "0")
                return "subscription: " + r.body.substr(0, 3000);
        }
        return std::string();
    }

    // The one instance name of the class in root/vantor.
    static std::string only(const std::string& cls, const std::string& containing = std::string())
    {
        std::vector<std::string> found;
        for (const std::string& n :
             instanceNames(run->intrinsic("EnumerateInstanceNames", iparam("ClassName", className(cls))).body))
            if (containing.empty() || n.find(containing) != std::string::npos)
                found.push_back(n);
        return found.empty() ? std::string() : found[0];
    }
    static servertest::Reply invoke(const std::string& target, const std::string& method, const std::string& params,
                                    const std::string& user = std::string())
    {
        return run->cimxml(method, std::string(NS) + ":" + classOf(target),
                           tirsae2e::methodCall(NS, target, method, params), user);
    }
    static servertest::Reply get(const std::string& name)
    {
        return run->intrinsic("GetInstance", iparam("InstanceName", name));
    }
    // The instance names of the associators of the class.
    static std::vector<std::string> associators(const std::string& name, const std::string& resultClass)
    {
        return instanceNames(
            run->intrinsic("Associators", iparam("ObjectName", name) + iparam("ResultClass", className(resultClass)))
                .body);
    }
    static std::string service() { return only("Corv_StorageConfigurationService"); }
    static std::string pool() { return only("Corv_VirtualProvisioningPool", "TP00001"); }
    static servertest::Reply create(const std::string& elementName, const std::string& user = std::string())
    {
        return invoke(service(), CREATE,
                      reference("InPool", pool()) + param("ElementName", "string", elementName) +
                          param("Size", "uint64", GIB),
                      user);
    }

    // The exports that arrived after the first seen, waiting for count of
    // them (and a moment longer for any that should not come).
    static std::vector<std::string> exportsAfter(size_t seen, size_t count)
    {
        std::vector<std::string> all = listener->received(seen + count, 60, 2);
        return std::vector<std::string>(all.begin() + static_cast<long>(std::min(seen, all.size())), all.end());
    }

    static SimRun* run;
    static tirsae2e::Listener* listener;
    static int accountStatus;
    static std::string subscribed;
};

SimRun* SimArrayProvisioning::run = nullptr;
tirsae2e::Listener* SimArrayProvisioning::listener = nullptr;
int SimArrayProvisioning::accountStatus = -1;
std::string SimArrayProvisioning::subscribed;

TEST_F(SimArrayProvisioning, AVolumeIsCreatedByItsJobAnnouncedFoundAndReturned)
{
    const std::string servicePath = service();
    const std::string poolPath = pool();
    const std::string system = only("Corv_StorageSystem");
    ASSERT_FALSE(servicePath.empty() || poolPath.empty() || system.empty()) << run->diagnostics();
    const std::string poolBefore = property(get(poolPath).body, "RemainingManagedSpace");
    const std::vector<std::string> volumesBefore = associators(system, "CIM_StorageVolume");
    const size_t seen = listener->bodies().size();

    const servertest::Reply made = create("road volume");
    ASSERT_EQ("0", error(made)) << made.body;
    EXPECT_EQ("4096", returnValue(made)) << made.body;
    const std::string job = outReference(made, "Job");
    ASSERT_EQ("QX_ConcreteJob", classOf(job)) << made.body;
    EXPECT_TRUE(isNumber(key(job, "InstanceID")) && key(job, "InstanceID").size() >= 9) << job;

    // Listed running, then three reads: counting down, counting down, done.
    const servertest::Reply listed = run->enumerate("QX_ConcreteJob");
    std::string listedJob;
    for (size_t from = 0, end; (end = listed.body.find("</VALUE.NAMEDINSTANCE>", from)) != std::string::npos;
         from = end + 1) {
        const std::string part = listed.body.substr(from, end - from);
        if (part.find("<VALUE>" + key(job, "InstanceID") + "</VALUE>") != std::string::npos)
            listedJob = part;
    }
    ASSERT_FALSE(listedJob.empty()) << listed.body.substr(0, 3000);
    EXPECT_EQ("10", property(listedJob, "PercentComplete"));
    EXPECT_EQ("{7,2}", property(listedJob, "OperationalStatus"));
    EXPECT_EQ("CreateVolume", property(listedJob, "Notify"));

    const std::vector<std::pair<std::string, std::string>> reads = {{"50", "<any>"}, {"50", "<any>"}, {"100", "{17,2}"}};
    std::vector<std::string> afterFirst;
    for (size_t i = 0; i < reads.size(); ++i) {
        SCOPED_TRACE("read " + std::to_string(i + 1));
        const servertest::Reply r = get(job);
        ASSERT_EQ("0", error(r)) << r.body;
        EXPECT_EQ(reads[i].first, property(r.body, "PercentComplete")) << r.body;
        if (reads[i].second != "<any>") {
            EXPECT_EQ(reads[i].second, property(r.body, "OperationalStatus"));
        }
        if (i == 0)
            afterFirst = exportsAfter(seen, 2);
    }

    // One creation (the new view) and one modification (the pool, less the
    // size). The session sends them in that order; the server's delivery
    // threads may hand them to the listener in either.
    ASSERT_EQ(2u, afterFirst.size()) << run->diagnostics();
    std::map<std::string, Export> byKind;
    for (const std::string& body : afterFirst) {
        const Export e = exportOf(body);
        byKind[e.indication] = e;
    }
    ASSERT_EQ((std::vector<std::string>{"TIRSA_InstCreation", "TIRSA_InstModification"}),
              [&] {
                  std::vector<std::string> kinds;
                  for (const auto& k : byKind)
                      kinds.push_back(k.first);
                  return kinds;
              }())
        << afterFirst[0] << afterFirst[1];
    const Export& creation = byKind["TIRSA_InstCreation"];
    const Export& change = byKind["TIRSA_InstModification"];
    EXPECT_EQ("Corv_VolumeView", creation.sourceClass) << creation.source;
    EXPECT_EQ("road volume", property(creation.source, "SVElementName"));
    EXPECT_EQ("Corv_VirtualProvisioningPool", change.sourceClass) << change.source;
    ASSERT_TRUE(isNumber(poolBefore)) << poolBefore;
    EXPECT_EQ(std::to_string(std::stoull(poolBefore) - std::stoull(GIB)),
              property(change.source, "RemainingManagedSpace"));
    EXPECT_EQ(property(change.source, "RemainingManagedSpace"),
              property(get(poolPath).body, "RemainingManagedSpace"));
    for (size_t i = 0; i < afterFirst.size(); ++i)
        EXPECT_EQ("", indicationtest::dtdVerdict(run->dir + "/export" + std::to_string(i) + ".xml", afterFirst[i]));

    // The new volume: the job's one associator, and one more of the system.
    const std::vector<std::string> ofJob = associators(job, "CIM_StorageVolume");
    ASSERT_EQ(1u, ofJob.size()) << run->diagnostics();
    const std::string volume = ofJob[0];
    EXPECT_EQ("Corv_StorageVolume", classOf(volume));
    EXPECT_EQ("road volume", property(get(volume).body, "ElementName"));
    unsigned found = 0;
    std::vector<std::string> others;
    for (const std::string& v : associators(system, "CIM_StorageVolume")) {
        if (key(v, "DeviceID") == key(volume, "DeviceID"))
            ++found;
        else
            others.push_back(v);
    }
    EXPECT_EQ(1u, found);
    EXPECT_EQ(volumesBefore, others);

    // Returned by a job: still there until the job is read, then gone with
    // one deletion indication.
    const size_t beforeReturn = listener->bodies().size();
    const servertest::Reply returned =
        invoke(servicePath, "VantorReturnToStoragePool", references("TheElements", {volume}));
    ASSERT_EQ("0", error(returned)) << returned.body;
    EXPECT_EQ("4096", returnValue(returned));
    const std::string deleting = outReference(returned, "Job");
    ASSERT_EQ("QX_ConcreteJob", classOf(deleting)) << returned.body;
    EXPECT_EQ(volumesBefore.size() + 1, associators(system, "CIM_StorageVolume").size());
    const servertest::Reply done = get(deleting);
    EXPECT_EQ("100", property(done.body, "PercentComplete")) << done.body;
    const std::vector<std::string> deletion = exportsAfter(beforeReturn, 1);
    ASSERT_EQ(1u, deletion.size()) << run->diagnostics();
    const Export gone = exportOf(deletion[0]);
    EXPECT_EQ("TIRSA_InstDeletion", gone.indication) << deletion[0];
    EXPECT_EQ("Corv_StorageVolume", gone.sourceClass);
    EXPECT_EQ(key(volume, "DeviceID"), property(gone.source, "DeviceID"));
    EXPECT_EQ("", indicationtest::dtdVerdict(run->dir + "/deletion.xml", deletion[0]));
    EXPECT_EQ(volumesBefore, associators(system, "CIM_StorageVolume"));
    EXPECT_TRUE(associators(deleting, "CIM_StorageVolume").empty());
}

TEST_F(SimArrayProvisioning, AFailureOnDemandFailsTheNextCreationOnceAndLeavesItsJob)
{
    const servertest::Reply set =
        invoke(service(), "SetFailOnDemand", param("MethodName", "string", CREATE) + param("Count", "uint16", "1"));
    ASSERT_EQ("0", error(set)) << set.body;
    EXPECT_EQ("0", returnValue(set));

    const size_t jobsBefore = instanceNames(run->intrinsic("EnumerateInstanceNames",
                                                           iparam("ClassName", className("QX_ConcreteJob")))
                                                .body)
                                  .size();
    const servertest::Reply failed = create("failing volume");
    EXPECT_TRUE(std::regex_match(error(failed), failedBy("invokeMethodCreateOrModifyElementFromStoragePool",
                                                        std::string("ERROR  Fail on Demand ") + CREATE + " \n")))
        << error(failed);
    const std::vector<std::string> jobs =
        instanceNames(run->intrinsic("EnumerateInstanceNames", iparam("ClassName", className("QX_ConcreteJob"))).body);
    EXPECT_EQ(jobsBefore + 1, jobs.size());

    const servertest::Reply next = create("next volume");
    EXPECT_EQ("0", error(next)) << next.body;
    EXPECT_EQ("4096", returnValue(next));
    EXPECT_EQ("QX_ConcreteJob", classOf(outReference(next, "Job")));
}

TEST_F(SimArrayProvisioning, AManagerCreatesVolumesButOnlyTheAdministratorCallsTheTestMethods)
{
    const std::string user = std::string(MANAGER) + ":" + MANAGER_PASSWORD;
    const servertest::Reply made = create("manager volume", user);
    ASSERT_EQ("0", error(made)) << made.body;
    EXPECT_EQ("4096", returnValue(made));

    struct TestMethod {
        const char* name;
        std::string params;
        std::string administrators;  // the administrator's answer: error, or "0 <return value>"
    };
    const std::vector<TestMethod> methods = {
        {"TriggerModifyEvent", "", "0 0"},
        {"TriggerAddOrDeleteEvent", "", "0 0"},
        {"SetFailOnDemand", param("MethodName", "string", "NoSuchMethod"), "0 0"},
        {"GetErrors", "", "<GetErrors>"},
    };
    for (const TestMethod& m : methods) {
        SCOPED_TRACE(m.name);
        const servertest::Reply refused = invoke(service(), m.name, m.params, user);
        EXPECT_EQ("2", error(refused).substr(0, 1)) << refused.body;
        const servertest::Reply allowed = invoke(service(), m.name, m.params);
        const std::string answer = error(allowed) == "0" ? "0 " + returnValue(allowed) : error(allowed);
        if (m.administrators == "<GetErrors>") {
            EXPECT_TRUE(std::regex_match(answer, failedBy("invokeMethodGetErrors", "GetErrors \n"))) << answer;
        } else {
            EXPECT_EQ(m.administrators, answer) << allowed.body;
        }
    }
}

}  // namespace
