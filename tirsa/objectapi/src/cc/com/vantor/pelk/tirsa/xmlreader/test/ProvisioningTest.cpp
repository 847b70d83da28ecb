// The storage configuration service's volume methods on the shipped array,
// called as a client calls them, through the instance's method dispatch:
// the job that carries a creation request and what it holds, the answers
// without a size, after a caught failure and on demand, volumes returned at
// by a job that deletes them as it ends, and binding.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "AssocTestSupport.h"
#include "IndicationListener.h"
#include "MethodArgs.h"
#include "com/vantor/pelk/bexl/test/bexl_test_support.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/InstanceConstraints.h"
#include "com/vantor/pelk/tirsa/api/MethodDef.h"
#include "com/vantor/pelk/tirsa/api/Parameter.h"
#include "com/vantor/pelk/tirsa/api/ParameterDef.h"
#include "com/vantor/pelk/tirsa/api/ParameterSet.h"
#include "com/vantor/pelk/tirsa/api/Property.h"
#include "com/vantor/pelk/tirsa/api/Value.h"
#include "support/LogCapture.h"

namespace {

using namespace methodargs;
typedef tapi::Type T;

const char* const SERVICE_CLASS = "VANTOR_StorageConfigurationService";

template <class N>
tapi::Value numbers(const std::vector<N>& ns, T::TypeE type)
{
    tapi::Value v(type);
    v.getArray();
    for (N n : ns)
        v.getArray().push_back(tapi::Value(n, T::baseType(type)));
    return v;
}

// The value as the test compares it: "<unset>" when the instance has no
// value, else its text, arrays as {a,b}.
std::string shown(const tapi::InstanceRef& instance, const std::string& name)
{
    const tapi::FoundProperty p = instance->findProperty(name);
    if (p == nullptr || p->getValue().isNull())
        return "<unset>";
    const tapi::Value& v = p->getValue();
    if (!v.isArray())
        return v.toString();
    std::string out;
    for (const tapi::Value& e : v.getArray())
        out += (out.empty() ? "" : ",") + e.toString();
    return "{" + out + "}";
}


// The shipped array's session with its Corvanta storage configuration
// service, a pool and the volumes of that system. Outside the "80" mode
// the instances' names are the names the data file registers them under.
class Provisioning : public ::testing::Test {
public:
    // The pool the volume was made from, as the session knows it.
    tapi::InstanceRef poolOf(const tapi::InstanceRef& volume)
    {
        xr::Load load;
        return sim.session().poolOfVolume(load, volume);
    }

protected:
    explicit Provisioning(const std::string& version = "76", const assoctest::Texts& more = {})
        : sim(version, "ProvisioningTest", true, longJobs(more), shippedFiles())
    {
        service = first("Corv_StorageConfigurationService");
        pool = first("Corv_VirtualProvisioningPool");
        systemName = shown(service, "SystemName");
    }
    ~Provisioning() override
    {
        for (const std::string& key : failKeys)
            sim.session().setFailOnDemandOperation(key, 0);
    }

    // Jobs that run five minutes: the test ends each when it is ready.
    static assoctest::Texts longJobs(assoctest::Texts more)
    {
        for (const char* delay : {"corv_vol_create_delay_sec", "farl_vol_create_delay_sec",
                                  "corv_vol_delete_delay_sec", "farl_vol_delete_delay_sec"})
            more.insert(more.begin(), {delay, "300"});
        return more;
    }
    // The job ended now, as its clock would end it; as a client reads it then.
    tapi::InstanceRef ended(const tapi::InstanceRef& job)
    {
        const tapi::InstanceRef held = sim.session().GetInstanceRefFromInstIDMap(job->instanceName());
        if (held)
            sim.session().endJob(held);
        return sim.session().getJob(job->instanceName(), tapi::PropertySet::EMPTY);
    }
    tapi::InstanceRef first(const std::string& className) { return sim.first(":" + className + "%"); }
    Refs all(const std::string& fragment) { return sim.all(fragment); }
    Names jobNames() { return methodargs::jobNames(sim); }

    // The arguments bound to the parameter definitions of the service
    // class's method.
    tapi::ParameterSet parameters(const std::string& method, const Args& args)
    {
        return bound(sim.cls(SERVICE_CLASS).getMethod(method, false), args);
    }
    // The method invoked on the instance as a client's call reaches it.
    tapi::Value call(const std::string& method, tapi::ParameterSet& set,
                     tapi::InstanceRef on = tapi::InstanceRef())
    {
        return (on ? on : service)->invokeMethod(method, set);
    }
    int32_t code(const std::string& method, const Args& args)
    {
        tapi::ParameterSet set = parameters(method, args);
        return call(method, set).getSint32();
    }
    // The job of the output parameter Job, which must be the one registered
    // under its name.
    tapi::InstanceRef jobOf(const tapi::ParameterSet& set)
    {
        return outputJob(sim, set, nullptr);
    }
    // What a call on a volume another job is at work on raises: the words
    // naming the volume, the work and the job.
    static Raised refusalOf(const tapi::InstanceRef& volume, const char* work, const tapi::InstanceRef& job)
    {
        return Raised{0, tapi::ERROR_CLASS_SOFTWARE, tapi::ERROR_FAMILY_FAILED,
                      "The volume Corv_StorageVolume.CreationClassName=\"Corv_StorageVolume\",DeviceID=\"" +
                          shown(volume, "DeviceID") +
                          "\",SystemCreationClassName=\"Corv_StorageSystem\",SystemName=\"" +
                          shown(volume, "SystemName") + "\" is being " + work +
                          " by the job QX_ConcreteJob.InstanceID=\"" + shown(job, "InstanceID") + "\""};
    }
    void failNext(const std::string& method, unsigned short count)
    {
        const std::string key = systemName + "+" + method;
        failKeys.push_back(key);
        sim.session().setFailOnDemandOperation(key, count);
    }

    AssocSession sim;
    tapi::InstanceRef service;
    tapi::InstanceRef pool;
    std::string systemName;
    std::vector<std::string> failKeys;
};

// ---- creation

struct CreateCase {
    const char* name;
    const char* method;
    // The arguments, made from the fixture.
    Args (*args)(Provisioning&, const tapi::InstanceRef& pool, const Refs& volumes,
                 const Refs& groups);
    // The job's request properties; "<pool>" and "<volume0>" stand for
    // those instances' names, "<digits>" for the time in microseconds.
    std::map<std::string, std::string> job;
};

const std::vector<std::string> REQUEST = {"Notify",       "JobStatus",  "Name",
                                          "OtherRecoveryAction", "ElementName", "ElementNames",
                                          "MethodName"};

const tapi::Value GIB(static_cast<tapi::Value::uint64>(1073741824), T::TYPE_UINT64);

const std::vector<CreateCase> CREATE_CASES = {
    {"pool, element name, count, type", "CreateOrModifyElementFromStoragePool",
     [](Provisioning&, const tapi::InstanceRef& pool, const Refs&, const Refs&) {
         return Args{{"InPool", ref(pool)},
                     {"ElementName", text("vol one")},
                     {"ElementType", tapi::Value(static_cast<tapi::Value::uint16>(5), T::TYPE_UINT16)},
                     {"Size", tapi::Value(static_cast<tapi::Value::uint64>(104857600), T::TYPE_UINT64)},
                     {"VantorNumberOfDevices", tapi::Value(static_cast<tapi::Value::uint32>(3), T::TYPE_UINT32)}};
     },
     {{"JobStatus", "3"}, {"Name", "<pool>"}, {"OtherRecoveryAction", "104857600"},
      {"ElementName", "vol one"}, {"ElementNames", "<unset>"}, {"MethodName", ""}}},
    {"the element with its own pool grows", "CreateOrModifyElementFromStoragePool",
     [](Provisioning& p, const tapi::InstanceRef&, const Refs& volumes, const Refs&) {
         return Args{{"InPool", ref(p.poolOf(volumes[0]))},
                     {"TheElement", ref(volumes[0])},
                     {"Size", tapi::Value(static_cast<tapi::Value::uint64>(68719476736), T::TYPE_UINT64)},
                     {"VantorNumberOfDevices", tapi::Value(static_cast<tapi::Value::uint32>(3), T::TYPE_UINT32)}};
     },
     {{"JobStatus", "1"}, {"Name", "<volume0>"}, {"OtherRecoveryAction", "68719476736"},
      {"ElementName", "<digits>"}, {"ElementNames", "<unset>"}, {"MethodName", ""}}},
    {"the element without a pool, no devices", "CreateOrModifyElementFromStoragePool",
     [](Provisioning&, const tapi::InstanceRef&, const Refs& volumes, const Refs&) {
         return Args{{"TheElement", ref(volumes[0])},
                     {"Size", tapi::Value(static_cast<tapi::Value::uint64>(68719476736), T::TYPE_UINT64)},
                     {"VantorNumberOfDevices", tapi::Value(static_cast<tapi::Value::uint32>(0), T::TYPE_UINT32)}};
     },
     // The one volume named grows.
     {{"JobStatus", "1"}, {"Name", "<volume0>"}, {"OtherRecoveryAction", "68719476736"},
      {"ElementName", "<digits>"}, {"ElementNames", "<unset>"}, {"MethodName", ""}}},
    {"the last collection names the group", "CreateOrModifyElementFromStoragePool",
     [](Provisioning&, const tapi::InstanceRef& pool, const Refs&, const Refs& groups) {
         return Args{{"InPool", ref(pool)}, {"Size", GIB}, {"VantorCollections", refs(groups)}};
     },
     {{"JobStatus", "1"}, {"Name", "<pool>"}, {"OtherRecoveryAction", "1073741824"},
      {"ElementName", "<digits>"}, {"ElementNames", "<unset>"}, {"MethodName", "<group1>"}}},
    {"several configurations and names", "VantorCreateMultipleTypeElementsFromStoragePool",
     [](Provisioning&, const tapi::InstanceRef& pool, const Refs&, const Refs& groups) {
         return Args{{"InPool", refs({pool})},
                     {"ElementNames", strings({"a", "b", "c", "d", "e"})},
                     {"Size", numbers<tapi::Value::uint64>({2048, 4096}, T::TYPE_UINT64_ARRAY)},
                     {"VantorNumberOfDeviceForEachConfig",
                      numbers<tapi::Value::uint32>({2, 3}, T::TYPE_UINT32_ARRAY)},
                     {"VantorCollections", refs(groups)}};
     },
     {{"JobStatus", "5"}, {"Name", "<pool>"}, {"OtherRecoveryAction", "2048"},
      {"ElementName", "xx"}, {"ElementNames", "{a,b,c,d,e}"}, {"MethodName", "<group1>"}}},
    {"a single pool reference, empty names", "VantorCreateMultipleTypeElementsFromStoragePool",
     [](Provisioning&, const tapi::InstanceRef& pool, const Refs&, const Refs&) {
         return Args{{"InPool", ref(pool)},
                     {"ElementNames", strings({})},
                     {"Size", numbers<tapi::Value::uint64>({1073741824}, T::TYPE_UINT64_ARRAY)}};
     },
     {{"JobStatus", "1"}, {"Name", "<pool>"}, {"OtherRecoveryAction", "1073741824"},
      {"ElementName", "xx"}, {"ElementNames", "<unset>"}, {"MethodName", ""}}},
    {"no pools, an element", "VantorCreateMultipleTypeElementsFromStoragePool",
     [](Provisioning&, const tapi::InstanceRef&, const Refs& volumes, const Refs&) {
         return Args{{"InPool", refs({})},
                     {"TheElement", ref(volumes[0])},
                     {"Size", numbers<tapi::Value::uint64>({68719476736}, T::TYPE_UINT64_ARRAY)},
                     {"VantorNumberOfDeviceForEachConfig",
                      numbers<tapi::Value::uint32>({}, T::TYPE_UINT32_ARRAY)}};
     },
     {{"JobStatus", "0"}, {"Name", "<volume0>"}, {"OtherRecoveryAction", "68719476736"},
      {"ElementName", "xx"}, {"ElementNames", "<unset>"}, {"MethodName", ""}}},
};

TEST_F(Provisioning, ACreationRequestIsWrittenIntoOneRunningJob)
{
    const Refs volumes = all(":Corv_StorageVolume%");
    ASSERT_FALSE(volumes.empty());
    // Two storage groups, as a client names them.
    const Refs groups = {sim.make("QX_DeviceMaskingGroup", {{"InstanceID", "A"}}),
                         sim.make("QX_DeviceMaskingGroup", {{"InstanceID", "B"}})};
    const std::map<std::string, std::string> stands = {
        {"<pool>", pool->instanceName()},
        {"<volume0>", volumes[0]->instanceName()},
        {"<group1>", "B"}};
    for (const CreateCase& c : CREATE_CASES) {
        SCOPED_TRACE(c.name);
        const Names before = jobNames();
        tapi::ParameterSet set = parameters(c.method, c.args(*this, pool, volumes, groups));
        const size_t inputs = set.size();
        const int64_t called = tapi::DateTime::getCurrentDateTime().getTime();
        const tapi::Value answer = call(c.method, set);
        EXPECT_EQ(T::TYPE_SINT32, answer.getType().getType());
        EXPECT_EQ(4096, answer.getSint32());
        ASSERT_EQ(inputs + 1, set.size());
        const tapi::InstanceRef job = jobOf(set);
        ASSERT_TRUE(job);
        EXPECT_EQ(before.size() + 1, jobNames().size());
        EXPECT_EQ(0u, job->instanceName().find(JOB_PREFIX));
        for (const std::string& name : REQUEST) {
            std::string want = name == "Notify" ? "CreateVolume" : c.job.at(name);
            const std::string got = shown(job, name);
            if (want == "<digits>") {
                EXPECT_GE(got.size(), 10u) << got;
                EXPECT_EQ(std::string::npos, got.find_first_not_of("0123456789")) << got;
                EXPECT_LE(called, std::stoll(got));
                continue;
            }
            if (stands.count(want))
                want = stands.at(want);
            EXPECT_EQ(want, got) << name;
        }
        // Still running: the request changed nothing that createJob set.
        EXPECT_EQ("{2}", shown(job, "OperationalStatus"));
        EXPECT_EQ("4", shown(job, "JobState"));
        EXPECT_EQ("0", shown(job, "PercentComplete"));
        if (c.job.at("Name") == "<pool>") {
            EXPECT_TRUE(sim.session().GetInstanceRefFromInstIDMap(pool->instanceName()));
        }
    }
}

TEST_F(Provisioning, WithoutASizeOrOfSizeZeroNothingIsMadeAndNoFailureIsUsed)
{
    const std::vector<std::pair<std::string, Args>> cases = {
        {"CreateOrModifyElementFromStoragePool", {{"InPool", ref(pool)}}},
        {"VantorCreateMultipleTypeElementsFromStoragePool", {{"InPool", refs({pool})}}},
        {"VantorCreateMultipleTypeElementsFromStoragePool",
         {{"Size", numbers<tapi::Value::uint64>({}, T::TYPE_UINT64_ARRAY)}}},
        // A size of nothing is no volume either.
        {"CreateOrModifyElementFromStoragePool",
         {{"InPool", ref(pool)}, {"Size", tapi::Value(static_cast<tapi::Value::uint64>(0), T::TYPE_UINT64)}}},
        {"VantorCreateMultipleTypeElementsFromStoragePool",
         {{"InPool", refs({pool})}, {"Size", numbers<tapi::Value::uint64>({0}, T::TYPE_UINT64_ARRAY)}}},
    };
    failNext("CreateOrModifyElementFromStoragePool", 1);
    failNext("invokeMethodVantorCreateMultipleTypeElementsFromStoragePool", 1);
    tirsatest::LogCapture log;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        const Names before = jobNames();
        tapi::ParameterSet set = parameters(c.first, c.second);
        EXPECT_EQ(5, call(c.first, set).getSint32());
        EXPECT_EQ(nullptr, set.find("Job"));
        EXPECT_EQ(before, jobNames());
        const tapi::Parameter* size = set.find("Size");
        const bool zero = size != nullptr &&
                          (size->getValue().isArray() ? !size->getValue().getArray().empty()
                                                      : !size->getValue().isNull());
        EXPECT_EQ(std::vector<std::string>{zero ? "ERROR : Size is 0.." : "ERROR : Size is null.."},
                  log.lines("ERROR"));
    }
    for (const std::string& key : failKeys)
        EXPECT_EQ(1, sim.session().getFailOnDemandOperation(key)) << key;
}

const char CREATE_METHOD[] = "CreateOrModifyElementFromStoragePool";
const char MULTIPLE_METHOD[] = "VantorCreateMultipleTypeElementsFromStoragePool";

// A creation names its pool, or the volume to grow: anything else is
// refused before a job is made, and a volume does not shrink.
TEST_F(Provisioning, ARequestForNoPoolOrNoVolumeToGrowIsRefused)
{
    const Refs volumes = all(":Corv_StorageVolume%");
    ASSERT_FALSE(volumes.empty());
    const tapi::Value held(static_cast<tapi::Value::uint64>(std::stoull(shown(volumes[0], "ConsumableBlocks")) * 512),
                           T::TYPE_UINT64);
    const tapi::Value smaller(static_cast<tapi::Value::uint64>(held.getUint64() - 512), T::TYPE_UINT64);
    const tapi::InstanceRef ownPool = poolOf(volumes[0]);
    ASSERT_TRUE(ownPool);
    tapi::InstanceRef otherPool;
    for (const tapi::InstanceRef& candidate : all("Pool%InstanceID="))
        if (!otherPool && candidate->getClass().isA(sim.cls("CIM_StoragePool")) &&
            candidate->instanceName() != ownPool->instanceName())
            otherPool = candidate;
    ASSERT_TRUE(otherPool);
    const auto sizes = [](const tapi::Value& one) {
        return numbers<tapi::Value::uint64>({one.getUint64()}, T::TYPE_UINT64_ARRAY);
    };
    const struct {
        const char* name;
        const char* method;
        Args args;
        int32_t code;
        const char* logged;
    } cases[] = {
        {"a size and nothing else", CREATE_METHOD, {{"Size", GIB}}, 5, "neither InPool nor TheElement"},
        {"sizes and nothing else", MULTIPLE_METHOD, {{"Size", sizes(GIB)}}, 5, "neither InPool nor TheElement"},
        {"the service as one of the pools", MULTIPLE_METHOD, {{"InPool", refs({service})}, {"Size", sizes(GIB)}},
         5, "InPool is no pool: "},
        {"one block less of several", MULTIPLE_METHOD, {{"TheElement", ref(volumes[0])}, {"Size", sizes(smaller)}},
         4097, "a volume does not shrink: "},
        {"the service as the pool", CREATE_METHOD, {{"InPool", ref(service)}, {"Size", GIB}}, 5,
         "InPool is no pool: "},
        {"a pool as the element", CREATE_METHOD, {{"TheElement", ref(pool)}, {"Size", GIB}}, 5,
         "TheElement is no volume: "},
        {"one block less", CREATE_METHOD, {{"TheElement", ref(volumes[0])}, {"Size", smaller}}, 4097,
         "a volume does not shrink: "},
        {"another pool than the element's", CREATE_METHOD,
         {{"InPool", ref(otherPool)}, {"TheElement", ref(volumes[0])}, {"Size", held}}, 5, "InPool "},
        {"another pool than the element's, one block less", CREATE_METHOD,
         {{"InPool", ref(otherPool)}, {"TheElement", ref(volumes[0])}, {"Size", smaller}}, 4097,
         "a volume does not shrink: "},
        {"the element's pool, one block less", CREATE_METHOD,
         {{"InPool", ref(ownPool)}, {"TheElement", ref(volumes[0])}, {"Size", smaller}}, 4097,
         "a volume does not shrink: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Names before = jobNames();
        tirsatest::LogCapture log;
        tapi::ParameterSet set = parameters(c.method, c.args);
        EXPECT_EQ(c.code, call(c.method, set).getSint32());
        EXPECT_EQ(nullptr, set.find("Job"));
        EXPECT_EQ(before, jobNames());
        const std::vector<std::string> errors = log.lines("ERROR");
        ASSERT_EQ(1u, errors.size());
        EXPECT_EQ(0u, errors[0].find(std::string("ERROR : ") + c.logged)) << errors[0];
    }
    EXPECT_EQ(std::to_string(held.getUint64() / 512), shown(volumes[0], "ConsumableBlocks"));
    // The same size is taken: a job that changes nothing.
    EXPECT_EQ(4096, code("CreateOrModifyElementFromStoragePool", {{"TheElement", ref(volumes[0])}, {"Size", held}}));
}

TEST_F(Provisioning, ACaughtFailureIsLoggedAndStillMeetsTheFailureOnDemand)
{
    // A text where the pool's reference belongs: no job, no output, and 4.
    tirsatest::LogCapture log;
    const Names before = jobNames();
    tapi::ParameterSet set =
        parameters("CreateOrModifyElementFromStoragePool", {{"InPool", text("not a pool")}, {"Size", GIB}});
    EXPECT_EQ(4, call("CreateOrModifyElementFromStoragePool", set).getSint32());
    EXPECT_EQ(nullptr, set.find("Job"));
    EXPECT_EQ(before, jobNames());
    const std::vector<std::string> errors = log.lines("ERROR");
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(0u, errors[0].find("ERROR : invokeMethodCreateOrModifyElementFromStoragePool: ")) << errors[0];
    EXPECT_EQ(" @", errors[0].substr(errors[0].size() - 2)) << errors[0];

    // The same cut-short call with a failure pending fails and uses it up.
    failNext("CreateOrModifyElementFromStoragePool", 1);
    tapi::ParameterSet again =
        parameters("CreateOrModifyElementFromStoragePool", {{"InPool", text("not a pool")}, {"Size", GIB}});
    try {
        call("CreateOrModifyElementFromStoragePool", again);
        ADD_FAILURE() << "no failure on demand";
    } catch (const tapi::Exception& e) {
        EXPECT_STREQ("ERROR  Fail on Demand CreateOrModifyElementFromStoragePool \n", e.detail());
    }
    EXPECT_EQ(0, sim.session().getFailOnDemandOperation(failKeys.back()));
    EXPECT_EQ(4, code("CreateOrModifyElementFromStoragePool", {{"InPool", text("not a pool")}, {"Size", GIB}}));
}

TEST_F(Provisioning, NullReferencesAreRefusedWithoutAJob)
{
    // A reference parameter that names nothing: the call is cut short with 4
    // and leaves no job behind.
    const tapi::Value none = ref(tapi::InstanceRef());
    const tapi::Value u64s = numbers<tapi::Value::uint64>({1073741824}, T::TYPE_UINT64_ARRAY);
    const struct {
        const char* what;
        const char* method;
        Args args;
    } cases[] = {
        {"null pool", "CreateOrModifyElementFromStoragePool", {{"InPool", none}, {"Size", GIB}}},
        {"null element", "CreateOrModifyElementFromStoragePool", {{"TheElement", none}, {"Size", GIB}}},
        {"null pool in the array", "VantorCreateMultipleTypeElementsFromStoragePool",
         {{"InPool", refs({tapi::InstanceRef()})}, {"Size", u64s}}},
        {"single null pool", "VantorCreateMultipleTypeElementsFromStoragePool",
         {{"InPool", none}, {"Size", u64s}}},
        {"null element of many", "VantorCreateMultipleTypeElementsFromStoragePool",
         {{"TheElement", none}, {"Size", u64s}}},
        {"null element to return", "ReturnToStoragePool", {{"TheElement", none}}},
        {"null among elements to return", "ReturnToStoragePool",
         {{"TheElements", refs({tapi::InstanceRef()})}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Names before = jobNames();
        tapi::ParameterSet set = parameters(c.method, c.args);
        EXPECT_EQ(4, call(c.method, set).getSint32());
        EXPECT_EQ(nullptr, set.find("Job"));
        EXPECT_EQ(before, jobNames());
    }
}

struct FailCase {
    const char* method;       // the CIM method called
    const char* storedUnder;  // the method name the count is stored with
    bool fails;
    const char* detail;
};

// A call failed on demand is taken back whole: it leaves no job.
TEST_F(Provisioning, FailuresOnDemandLeaveNoJobAndAreUsedOnePerCall)
{
    const char* const CREATE = "CreateOrModifyElementFromStoragePool";
    const char* const MULTI = "VantorCreateMultipleTypeElementsFromStoragePool";
    const std::vector<FailCase> cases = {
        {CREATE, CREATE, true, "ERROR  Fail on Demand CreateOrModifyElementFromStoragePool \n"},
        {MULTI, MULTI, false, ""},
        {MULTI, "invokeMethodVantorCreateMultipleTypeElementsFromStoragePool", true,
         "ERROR  Fail on Demand CreateMultipleTypeElementsFromStoragePool\n"},
        {"VantorBindElement", "VantorBindElement", true, "ERROR  Fail on Demand VantorBindElement\n"},
    };
    for (const FailCase& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " with a count under " + c.storedUnder);
        failNext(c.storedUnder, 2);
        const Args args = std::string(c.method) == CREATE ? Args{{"InPool", ref(pool)}, {"Size", GIB}}
                          : std::string(c.method) == MULTI
                              ? Args{{"InPool", refs({pool})},
                                     {"Size", numbers<tapi::Value::uint64>({GIB.getUint64()}, T::TYPE_UINT64_ARRAY)}}
                              : Args{};
        for (int round = 1; round <= 3; ++round) {
            SCOPED_TRACE("call " + std::to_string(round));
            const Names before = jobNames();
            tapi::ParameterSet set = parameters(c.method, args);
            const bool failing = c.fails && round <= 2;
            try {
                EXPECT_EQ(4096, call(c.method, set).getSint32());
                EXPECT_FALSE(failing);
            } catch (const tapi::Exception& e) {
                EXPECT_TRUE(failing);
                EXPECT_EQ(6u, e.reason());
                EXPECT_EQ(tapi::ERROR_CLASS_SOFTWARE, e.classification());
                EXPECT_EQ(tapi::ERROR_FAMILY_FAILED, e.family());
                EXPECT_EQ(0u, e.flags());
                EXPECT_EQ(0u, e.location());
                EXPECT_STREQ(c.detail, e.detail());
            }
            if (failing) {
                EXPECT_EQ(before, jobNames());
            } else {
                EXPECT_EQ(before.size() + 1, jobNames().size());
                EXPECT_TRUE(jobOf(set));
            }
        }
        const unsigned short left = sim.session().getFailOnDemandOperation(failKeys.back());
        EXPECT_EQ(c.fails ? 0 : 2, left);
        sim.session().setFailOnDemandOperation(failKeys.back(), 0);
    }
}

// ---- returning volumes

// A volume returned stays listed until its job ends, which deletes it.
TEST_F(Provisioning, AReturnedVolumeIsDeletedByItsJobUnderEitherName)
{
    for (const char* method : {"ReturnToStoragePool", "ReturnElementsToStoragePool"}) {
        SCOPED_TRACE(method);
        const Refs volumes = all(":Corv_StorageVolume%");
        ASSERT_GE(volumes.size(), 3u);
        // The system's volume list, as made volumes join it.
        const std::string system = shown(volumes[0], "SystemName");
        const Refs listed(volumes.begin(), volumes.begin() + 3);
        sim.list(system, listed);
        // ReturnElementsToStoragePool has no TheElement: the element goes
        // as the only member of TheElements.
        const bool single = std::string(method) == "ReturnToStoragePool";
        tapi::ParameterSet set =
            single ? parameters(method, {{"TheElement", ref(volumes[0])}, {"TheElements", refs({volumes[1]})}})
                   : parameters(method, {{"TheElements", refs({volumes[0]})}});
        const Names jobsBefore = jobNames();
        EXPECT_EQ(4096, call(method, set).getSint32());
        const tapi::InstanceRef job = jobOf(set);
        ASSERT_TRUE(job);
        EXPECT_EQ("DeleteVolume", shown(job, "Notify"));
        EXPECT_EQ("1", shown(job, "JobStatus"));
        EXPECT_EQ(volumes[0]->instanceName(),
                  sim.session().GetInstanceRefFromJobVolRefMap(job->instanceName() + "dev=1"));
        EXPECT_EQ(jobsBefore.size() + 1, jobNames().size());
        // Listed still while its job runs.
        EXPECT_TRUE(sim.session().GetInstanceRefFromInstIDMap(volumes[0]->instanceName()));
        EXPECT_EQ(assoctest::names(listed), assoctest::names(sim.session().getStrVecRefMap(system)));
        // Gone from the map and the system's list once it ends; the other
        // stays.
        ASSERT_TRUE(ended(job));
        EXPECT_EQ("7", shown(job, "JobState"));
        EXPECT_FALSE(sim.session().GetInstanceRefFromInstIDMap(volumes[0]->instanceName()));
        EXPECT_TRUE(sim.session().GetInstanceRefFromInstIDMap(volumes[1]->instanceName()));
        Refs expected;
        for (const tapi::InstanceRef& r : listed)
            if (shown(r, "DeviceID") != shown(volumes[0], "DeviceID"))
                expected.push_back(r);
        EXPECT_EQ(assoctest::names(expected), assoctest::names(sim.session().getStrVecRefMap(system)));
    }
}

// While a volume's deletion job runs, every other way to delete it, to
// grow it or to mask it is refused in words naming the job, having made
// no job and changed nothing (the other volume of a refused return stays
// too); the job then ends and deletes it.
TEST_F(Provisioning, EveryWayToAVolumeBeingDeletedIsRefusedNamingTheJobUntilTheJobEnds)
{
    const Refs volumes = all(":Corv_StorageVolume%");
    ASSERT_GE(volumes.size(), 3u);
    const tapi::InstanceRef volume = volumes[0];
    const tapi::InstanceRef controller = first("Corv_ControllerConfigurationService");
    ASSERT_TRUE(controller);
    tapi::ParameterSet set = bound(controller->getClass().getMethod("CreateGroup", false),
                                   {{"GroupName", text("KEPT_SG")},
                                    {"Type", tapi::Value(static_cast<tapi::Value::uint16>(4), T::TYPE_UINT16)},
                                    {"Members", refs({volumes[2]})}});
    ASSERT_EQ(0, controller->invokeMethod("CreateGroup", set).getSint32());
    const tapi::InstanceRef group = output(set, "MaskingGroup");
    ASSERT_TRUE(group);
    set = parameters("ReturnToStoragePool", {{"TheElement", ref(volume)}});
    ASSERT_EQ(4096, call("ReturnToStoragePool", set).getSint32());
    const tapi::InstanceRef job = jobOf(set);
    ASSERT_TRUE(job);
    const Raised refusal = refusalOf(volume, "deleted", job);
    const tapi::Value big(static_cast<tapi::Value::uint64>(68719476736), T::TYPE_UINT64);
    const struct {
        const char* method;
        bool onController;
        Args args;
    } cases[] = {
        {"ReturnToStoragePool", false, {{"TheElement", ref(volume)}}},
        {"ReturnElementsToStoragePool", false, {{"TheElements", refs({volumes[1], volume})}}},
        {"VantorReturnToStoragePool", false, {{"TheElements", refs({volume})}}},
        {"CreateOrModifyElementFromStoragePool", false, {{"TheElement", ref(volume)}, {"Size", big}}},
        {"VantorCreateMultipleTypeElementsFromStoragePool", false,
         {{"TheElement", ref(volume)}, {"Size", numbers<tapi::Value::uint64>({68719476736}, T::TYPE_UINT64_ARRAY)}}},
        {"AddMembers", true, {{"MaskingGroup", ref(group)}, {"Members", refs({volume})}}},
        {"CreateGroup", true,
         {{"GroupName", text("DOOMED_SG")},
          {"Type", tapi::Value(static_cast<tapi::Value::uint16>(4), T::TYPE_UINT16)},
          {"Members", refs({volume})}}},
    };
    const Names jobs = jobNames();
    const std::string size = shown(volume, "NumberOfBlocks");
    const Refs members = sim.session().getStrVecRefMap(shown(group, "InstanceID") + "-volume");
    ASSERT_EQ(Names{volumes[2]->instanceName()}, assoctest::names(members));
    for (const auto& c : cases) {
        const tapi::InstanceRef on = c.onController ? controller : service;
        tapi::ParameterSet args = boundLoosely(on->getClass().getMethod(c.method, false), c.args);
        expectRaised([&] { on->invokeMethod(c.method, args); }, refusal, c.method);
        EXPECT_EQ(jobs, jobNames()) << c.method;
        EXPECT_EQ(size, shown(volume, "NumberOfBlocks")) << c.method;
        EXPECT_TRUE(sim.session().GetInstanceRefFromInstIDMap(volumes[1]->instanceName())) << c.method;
        EXPECT_EQ(assoctest::names(members),
                  assoctest::names(sim.session().getStrVecRefMap(shown(group, "InstanceID") + "-volume")))
            << c.method;
    }
    EXPECT_TRUE(all("DOOMED_SG").empty());
    ASSERT_TRUE(ended(job));
    EXPECT_EQ("7", shown(ended(job), "JobState"));
    EXPECT_FALSE(sim.session().GetInstanceRefFromInstIDMap(volume->instanceName()));
    EXPECT_TRUE(sim.session().GetInstanceRefFromInstIDMap(volumes[1]->instanceName()));
}

// Replica jobs that run five minutes too.
class ProvisioningWhileCopying : public Provisioning {
protected:
    ProvisioningWhileCopying() : Provisioning("76", {{"corv_snap_create_delay_sec", "300"}}) {}
};

// While a replica job copies a volume, each way to delete it is refused in
// words naming the job, having made no job and left both volumes of a
// refused return in place; the job then ends and makes the replica at the
// volume's size, paired with it, and the volume's deletion is taken.
TEST_F(ProvisioningWhileCopying, EveryDeletionOfAVolumeBeingCopiedIsRefusedNamingTheJobUntilTheJobEnds)
{
    const Refs volumes = all(":Corv_StorageVolume%");
    ASSERT_GE(volumes.size(), 2u);
    const tapi::InstanceRef volume = volumes[0];
    const tapi::InstanceRef replication = first("Corv_ReplicationService");
    ASSERT_TRUE(replication);
    const tapi::MethodDef& replicate = replication->getClass().getMethod("CreateElementReplica", false);
    tapi::ParameterSet set =
        bound(replicate, {{"SourceElement", ref(volume)},
                          {"SyncType", tapi::Value(static_cast<tapi::Value::uint16>(8), T::TYPE_UINT16)}});
    ASSERT_EQ(4096, replication->invokeMethod("CreateElementReplica", set).getSint32());
    const tapi::InstanceRef job = outputJob(sim, set, &replicate);
    ASSERT_TRUE(job);
    const Raised refusal = refusalOf(volume, "copied", job);
    const struct {
        const char* method;
        Args args;
    } cases[] = {
        {"ReturnToStoragePool", {{"TheElement", ref(volume)}}},
        {"ReturnElementsToStoragePool", {{"TheElements", refs({volumes[1], volume})}}},
        {"VantorReturnToStoragePool", {{"TheElements", refs({volume})}}},
    };
    const Names jobs = jobNames();
    for (const auto& c : cases) {
        tapi::ParameterSet args = boundLoosely(service->getClass().getMethod(c.method, false), c.args);
        expectRaised([&] { service->invokeMethod(c.method, args); }, refusal, c.method);
        EXPECT_EQ(jobs, jobNames()) << c.method;
        for (const tapi::InstanceRef& v : {volume, volumes[1]})
            EXPECT_TRUE(sim.session().GetInstanceRefFromInstIDMap(v->instanceName())) << c.method;
    }
    ASSERT_TRUE(ended(job));
    EXPECT_EQ("7", shown(ended(job), "JobState"));
    const tapi::InstanceRef replica = sim.session().GetInstanceRefFromVoltoVolRefMap(volume);
    ASSERT_TRUE(replica);
    for (const char* size : {"BlockSize", "NumberOfBlocks"})
        EXPECT_EQ(shown(volume, size), shown(replica, size)) << size;
    EXPECT_EQ(4096, code("ReturnToStoragePool", {{"TheElement", ref(volume)}}));
}

// A volume returned goes as a deleted one: a client's listener hears of
// it, and its pool has its space back, however many come and go.
TEST_F(Provisioning, AReturnedVolumeIsAnnouncedAndItsSpaceGoesBackToItsPool)
{
    xr::Load load;
    const com::vantor::pelk::bexl::mem::RcoRef<indicationtest::Listener> listener(new indicationtest::Listener);
    const tapi::InstanceRef subscription = indicationtest::subscribe(sim.sessionRef(), listener);
    const Refs volumes = all(":Corv_StorageVolume%");
    ASSERT_GE(volumes.size(), 2u);
    const tapi::InstanceRef volumePool = sim.session().poolOfVolume(load, volumes[0]);
    ASSERT_TRUE(volumePool);
    const uint64_t shipped = std::stoull(shown(volumePool, "RemainingManagedSpace"));
    const uint64_t held = std::stoull(shown(volumes[0], "ConsumableBlocks")) * 512;
    // Announced and given back as its job ends.
    const auto returned = [&](const tapi::InstanceRef& volume) {
        tapi::ParameterSet set = parameters("ReturnToStoragePool", {{"TheElement", ref(volume)}});
        EXPECT_EQ(4096, call("ReturnToStoragePool", set).getSint32());
        const tapi::InstanceRef job = jobOf(set);
        return job && ended(job);
    };
    EXPECT_TRUE(returned(volumes[0]));
    EXPECT_EQ((std::vector<std::string>{"TIRSA_InstDeletion " + volumes[0]->instanceName(),
                                        "TIRSA_InstModification " + volumePool->instanceName()}),
              listener->all());
    EXPECT_EQ(std::to_string(shipped + held), shown(volumePool, "RemainingManagedSpace"));
    EXPECT_FALSE(sim.session().GetInstanceRefFromInstIDMap(volumes[0]->instanceName()));

    // Made and returned twenty times over: the pool ends where it was.
    const uint64_t before = shipped + held;
    for (int i = 0; i < 20; ++i) {
        tapi::ParameterSet set = parameters("CreateOrModifyElementFromStoragePool",
                                            {{"InPool", ref(volumePool)}, {"Size", GIB}});
        ASSERT_EQ(4096, call("CreateOrModifyElementFromStoragePool", set).getSint32());
        const tapi::InstanceRef job = jobOf(set);
        ASSERT_TRUE(ended(job));
        const tapi::InstanceRef made = sim.session().GetInstanceRefFromInstIDMap(
            sim.session().GetInstanceRefFromJobVolRefMap(job->instanceName() + "dev=1"));
        ASSERT_TRUE(made) << i;
        EXPECT_EQ(std::to_string(before - 1073741824), shown(volumePool, "RemainingManagedSpace"));
        EXPECT_TRUE(returned(made));
        EXPECT_EQ(std::to_string(before), shown(volumePool, "RemainingManagedSpace"));
    }
    tapi::ind::Operations::setSubscriptionState(
        subscription, tapi::CIM_AbstractIndicationSubscription::kSubscriptionState_Disabled);
}

// Several volumes made by one call: each volume's view is announced, then
// its pool as that volume's charge left it, so a listener reads the space
// falling step by step, not the pool's final state three times.
TEST_F(Provisioning, EachPoolChangeOfAManyVolumeCreationCarriesThePoolAsItThenWas)
{
    const com::vantor::pelk::bexl::mem::RcoRef<indicationtest::Listener> listener(new indicationtest::Listener);
    const tapi::InstanceRef subscription = indicationtest::subscribe(sim.sessionRef(), listener);
    const uint64_t start = std::stoull(shown(pool, "RemainingManagedSpace"));
    ASSERT_GE(start, 3 * 1073741824ULL);
    tapi::ParameterSet set = parameters(
        "CreateOrModifyElementFromStoragePool",
        {{"InPool", ref(pool)}, {"Size", GIB},
         {"VantorNumberOfDevices", tapi::Value(static_cast<tapi::Value::uint32>(3), T::TYPE_UINT32)}});
    ASSERT_EQ(4096, call("CreateOrModifyElementFromStoragePool", set).getSint32());
    const tapi::InstanceRef job = jobOf(set);
    ASSERT_TRUE(ended(job));
    tapi::ind::Operations::setSubscriptionState(
        subscription, tapi::CIM_AbstractIndicationSubscription::kSubscriptionState_Disabled);

    std::vector<std::string> expected;
    for (int i = 1; i <= 3; ++i) {
        const std::string volume =
            sim.session().GetInstanceRefFromJobVolRefMap(job->instanceName() + "dev=" + std::to_string(i));
        ASSERT_FALSE(volume.empty()) << i;
        expected.push_back("TIRSA_InstCreation " + volume);
        expected.push_back("TIRSA_InstCreation " + sim.session().GetInstanceRefFromJobVolRefMap(volume));
        expected.push_back("TIRSA_InstModification " + pool->instanceName());
    }
    ASSERT_EQ(expected, listener->all());
    // The job took the space of all three when it was checked: each volume
    // then holds its part of it.
    const std::vector<std::string> steps(3, std::to_string(start - 3 * 1073741824ULL));
    std::vector<std::string> remaining, raw;
    for (std::size_t i = 2; i < listener->sources.size(); i += 3) {
        remaining.push_back(shown(listener->sources[i], "RemainingManagedSpace"));
        raw.push_back(shown(listener->sources[i], "VantorRemainingRawCapacity"));
    }
    EXPECT_EQ(steps, remaining);
    EXPECT_EQ(steps, raw);
    EXPECT_EQ(steps.back(), shown(pool, "RemainingManagedSpace"));
}

// A client that started a creation or a growth finds its volume from the
// job, through the association of a job and the elements it affected.
TEST_F(Provisioning, AJobLeadsToTheVolumesItMadeOrGrew)
{
    const auto run = [&](const Args& args) {
        tapi::ParameterSet set = parameters("CreateOrModifyElementFromStoragePool", args);
        EXPECT_EQ(4096, call("CreateOrModifyElementFromStoragePool", set).getSint32());
        const tapi::InstanceRef job = jobOf(set);
        EXPECT_TRUE(ended(job));
        return job;
    };
    const tapi::Value three(static_cast<tapi::Value::uint32>(3), T::TYPE_UINT32);
    const tapi::InstanceRef made = run({{"InPool", ref(pool)}, {"Size", GIB}, {"VantorNumberOfDevices", three}});
    Names volumes;
    for (int i = 1; i <= 3; ++i)
        volumes.push_back(sim.session().GetInstanceRefFromJobVolRefMap(made->instanceName() + "dev=" + std::to_string(i)));
    ASSERT_EQ(3u, std::set<std::string>(volumes.begin(), volumes.end()).size());
    for (const char* through : {"CIM_AffectedJobElement", "VANTOR_AffectedJobElement"})
        EXPECT_EQ(volumes, sim.sessionAssociators(made, "CIM_StorageVolume", through)) << through;
    EXPECT_EQ(Names{}, sim.sessionAssociators(made, "CIM_StoragePool", "CIM_AffectedJobElement"));

    const tapi::InstanceRef grown = sim.session().GetInstanceRefFromInstIDMap(volumes[0]);
    ASSERT_TRUE(grown);
    const tapi::InstanceRef growth =
        run({{"TheElement", ref(grown)},
             {"Size", tapi::Value(static_cast<tapi::Value::uint64>(2 * 1073741824ULL), T::TYPE_UINT64)}});
    EXPECT_EQ("7 4194304", shown(sim.session().GetInstanceRefFromInstIDMap(growth->instanceName()), "JobState") +
                               " " + shown(grown, "ConsumableBlocks"));
    EXPECT_EQ(Names{volumes[0]}, sim.sessionAssociators(growth, "CIM_StorageVolume", "CIM_AffectedJobElement"));
    // Enumerated: each job with each of its volumes, once.
    std::multiset<std::string> pairs;
    for (auto it = sim.sessionRef()->getInstances(sim.cls("CIM_AffectedJobElement"), tapi::PropertySet::EMPTY);
         it->hasNext();) {
        const tapi::InstanceRef one = it->next();
        const std::string job = one->getProperty("AffectingElement").getValue().getReference()->instanceName();
        if (job == made->instanceName() || job == growth->instanceName())
            pairs.insert((job == made->instanceName() ? "made " : "grown ") +
                         one->getProperty("AffectedElement").getValue().getReference()->instanceName());
    }
    EXPECT_EQ((std::multiset<std::string>{"made " + volumes[0], "made " + volumes[1], "made " + volumes[2],
                                          "grown " + volumes[0]}),
              pairs);
    // And from the volume, the jobs that made and grew it.
    Names jobs = sim.sessionAssociators(grown, "CIM_ConcreteJob", "CIM_AffectedJobElement");
    std::sort(jobs.begin(), jobs.end());
    Names expected = {made->instanceName(), growth->instanceName()};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, jobs);
}

// A job is owned by the service whose method made it, from either end, by
// association and by reference, and in the enumeration of the
// association; a retired job leaves its owner.
TEST_F(Provisioning, AJobIsOwnedByTheServiceWhoseMethodMadeIt)
{
    const tapi::InstanceRef replication = first("Corv_ReplicationService");
    ASSERT_TRUE(replication);
    const tapi::InstanceRef volume = first("Corv_StorageVolume");
    ASSERT_TRUE(volume);
    tapi::ParameterSet creation = parameters("CreateOrModifyElementFromStoragePool", {{"InPool", ref(pool)}, {"Size", GIB}});
    ASSERT_EQ(4096, call("CreateOrModifyElementFromStoragePool", creation).getSint32());
    const tapi::InstanceRef made = jobOf(creation);
    tapi::ParameterSet replica = bound(sim.cls("VANTOR_ReplicationService").getMethod("CreateElementReplica", false),
                                       {{"SourceElement", ref(volume)}});
    ASSERT_EQ(4096, replication->invokeMethod("CreateElementReplica", replica).getSint32());
    const tapi::InstanceRef copied = jobOf(replica);
    ASSERT_TRUE(made && copied);

    // Each reference of an association instance, "role=name", in name order.
    const auto ends = [](const tapi::InstanceRef& association) {
        Names out;
        for (const char* role : {"OwnedElement", "OwningElement"})
            out.push_back(std::string(role) + "=" +
                          association->getProperty(role).getValue().getReference()->instanceName());
        return out;
    };
    const auto references = [&](const tapi::InstanceRef& source, const std::string& role) {
        std::vector<Names> out;
        for (auto it = sim.sessionRef()->getReferences(source, tapi::Instance::classDef(),
                                                       sim.cls("CIM_OwningJobElement"), role,
                                                       tapi::PropertySet::EMPTY);
             it->hasNext();) {
            const tapi::InstanceRef one = it->next();
            EXPECT_EQ("VANTOR_OwningJobElement", one->getClass().getName());
            out.push_back(ends(one));
        }
        return out;
    };
    const struct {
        const char* name;
        tapi::InstanceRef job;
        tapi::InstanceRef owner;
    } cases[] = {{"a volume's creation", made, service}, {"a replica", copied, replication}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Names owned = {"OwnedElement=" + c.job->instanceName(), "OwningElement=" + c.owner->instanceName()};
        for (const char* through : {"CIM_OwningJobElement", "VANTOR_OwningJobElement"}) {
            EXPECT_EQ(Names{c.owner->instanceName()}, sim.sessionAssociators(c.job, "", through)) << through;
            EXPECT_EQ(Names{c.job->instanceName()}, sim.sessionAssociators(c.owner, "CIM_ConcreteJob", through))
                << through;
        }
        EXPECT_EQ(Names{}, sim.sessionAssociators(c.job, "CIM_StoragePool", "CIM_OwningJobElement"));
        EXPECT_EQ(std::vector<Names>{owned}, references(c.job, ""));
        EXPECT_EQ(std::vector<Names>{owned}, references(c.job, "OwnedElement"));
        EXPECT_EQ(std::vector<Names>{}, references(c.job, "OwningElement"));
        EXPECT_EQ(std::vector<Names>{owned}, references(c.owner, "OwningElement"));
    }
    // Enumerated: each job with its owner, once.
    const auto enumerated = [&] {
        std::multiset<Names> out;
        for (auto it = sim.sessionRef()->getInstances(sim.cls("CIM_OwningJobElement"), tapi::PropertySet::EMPTY);
             it->hasNext();)
            out.insert(ends(it->next()));
        return out;
    };
    EXPECT_EQ((std::multiset<Names>{{"OwnedElement=" + made->instanceName(), "OwningElement=" + service->instanceName()},
                                    {"OwnedElement=" + copied->instanceName(),
                                     "OwningElement=" + replication->instanceName()}}),
              enumerated());

    // Removed once it has ended and its time is up, the creation's job has
    // no owner left.
    ASSERT_TRUE(ended(made));
    xr::JobClock::Job removal;
    removal.step = xr::JobClock::Step::Removal;
    removal.name = made->instanceName();
    sim.session().jobStep(removal);
    EXPECT_FALSE(sim.session().findInstance(made->instanceName(), tapi::PropertySet::EMPTY));
    EXPECT_EQ(Names{}, sim.sessionAssociators(service, "CIM_ConcreteJob", "CIM_OwningJobElement"));
    EXPECT_EQ((std::multiset<Names>{{"OwnedElement=" + copied->instanceName(),
                                     "OwningElement=" + replication->instanceName()}}),
              enumerated());
}

// A client that polls a job only through an association sees it as one
// that reads it by name does: running until its end, ended after, from the
// owner's end and from its volume's; no answer changes it.
TEST_F(Provisioning, AJobPolledThroughItsAssociationsIsAnsweredAsItIs)
{
    tapi::PropertySet populated;
    populated.add(tapi::Property(tapi::InstanceConstraints::getAssurePopulated(),
                                 tapi::Value(true, T::TYPE_BOOLEAN)));
    // The job of the only instance of the answer, "JobState PercentComplete
    // OperationalStatus", or what the answer held instead.
    const auto polled = [&](const tapi::InstanceRef& source, const char* through,
                            const tapi::PropertySet& constraints) {
        Names seen;
        for (auto it = sim.sessionRef()->getAssociators(source, sim.cls(through), sim.cls("CIM_ConcreteJob"), "",
                                                        "", constraints);
             it->hasNext();) {
            const tapi::InstanceRef one = it->next();
            seen.push_back(shown(one, "JobState") + " " + shown(one, "PercentComplete") + " " +
                           shown(one, "OperationalStatus"));
        }
        return seen;
    };
    tapi::ParameterSet creation =
        parameters("CreateOrModifyElementFromStoragePool", {{"InPool", ref(pool)}, {"Size", GIB}});
    ASSERT_EQ(4096, call("CreateOrModifyElementFromStoragePool", creation).getSint32());
    const tapi::InstanceRef job = jobOf(creation);
    ASSERT_TRUE(job);
    EXPECT_EQ(Names{job->instanceName()}, sim.sessionAssociators(service, "CIM_ConcreteJob", "CIM_OwningJobElement"));
    for (int poll = 0; poll < 3; ++poll) {
        EXPECT_EQ(Names{"4 0 {2}"}, polled(service, "CIM_OwningJobElement", populated)) << poll;
        EXPECT_EQ(Names{"4 0 {2}"}, polled(service, "CIM_OwningJobElement", tapi::PropertySet::EMPTY)) << poll;
    }
    ASSERT_TRUE(ended(job));
    const Refs made = sim.associatorRefs(job, "CIM_StorageVolume");
    ASSERT_EQ(1u, made.size());
    for (int poll = 0; poll < 3; ++poll) {
        EXPECT_EQ(Names{"7 100 {17,2}"}, polled(service, "CIM_OwningJobElement", populated)) << poll;
        EXPECT_EQ(Names{"7 100 {17,2}"}, polled(made[0], "CIM_AffectedJobElement", populated)) << poll;
    }
    EXPECT_TRUE(sim.session().GetInstanceRefFromInstIDMap(job->instanceName())) << "kept its TimeBeforeRemoval";
}

TEST_F(Provisioning, ReturnAnswersFiveWithoutElementsAndAnEmptyArrayStillMakesAJob)
{
    const Names before = jobNames();
    EXPECT_EQ(5, code("ReturnToStoragePool", {}));
    EXPECT_EQ(5, code("VantorReturnToStoragePool", {}));
    EXPECT_EQ(before, jobNames());

    // No element: the keys of the failure begin with "+"; the failed call
    // leaves no job, and the next one's job finds nothing.
    failKeys.push_back("+ReturnToStoragePool");
    sim.session().setFailOnDemandOperation("+ReturnToStoragePool", 1);
    tapi::ParameterSet set = parameters("ReturnElementsToStoragePool", {{"TheElements", refs({})}});
    try {
        call("ReturnElementsToStoragePool", set);
        ADD_FAILURE() << "no failure on demand";
    } catch (const tapi::Exception& e) {
        EXPECT_STREQ("ERROR  Fail on Demand ReturnToStoragePool\n", e.detail());
    }
    EXPECT_EQ(before, jobNames());
    EXPECT_EQ(4096, code("ReturnToStoragePool", {{"TheElements", refs({})}}));
    EXPECT_EQ(before.size() + 1, jobNames().size());
}

TEST_F(Provisioning, AReturnCountUnderEitherNameServesBothAndGoesFromBoth)
{
    failNext("ReturnElementsToStoragePool", 2);
    const std::string other = systemName + "+ReturnToStoragePool";
    failKeys.push_back(other);
    const Refs volumes = all(":Corv_StorageVolume%");
    ASSERT_GE(volumes.size(), 3u);
    ASSERT_EQ(systemName, shown(volumes[0], "SystemName"));
    const std::vector<const char*> methods = {"ReturnToStoragePool", "ReturnElementsToStoragePool",
                                              "ReturnToStoragePool"};
    for (size_t i = 0; i < methods.size(); ++i) {
        SCOPED_TRACE(std::string(methods[i]) + " call " + std::to_string(i + 1));
        tapi::ParameterSet set = parameters(methods[i], {{"TheElements", refs({volumes[i]})}});
        bool failed = false;
        try {
            EXPECT_EQ(4096, call(methods[i], set).getSint32());
        } catch (const tapi::Exception& e) {
            failed = true;
            EXPECT_STREQ("ERROR  Fail on Demand ReturnToStoragePool\n", e.detail());
        }
        EXPECT_EQ(i < 2, failed);
        // A failed call leaves the volume and no job; the job of one that
        // answers deletes it.
        const tapi::InstanceRef job = failed ? tapi::InstanceRef() : jobOf(set);
        EXPECT_EQ(failed, !job);
        if (job) {
            EXPECT_TRUE(ended(job));
        }
        EXPECT_EQ(failed, !!sim.session().GetInstanceRefFromInstIDMap(volumes[i]->instanceName()));
    }
    EXPECT_EQ(0, sim.session().getFailOnDemandOperation(failKeys.front()));
    EXPECT_EQ(0, sim.session().getFailOnDemandOperation(other));
}

TEST_F(Provisioning, AJobReturnRecordsThePresentVolumesByPosition)
{
    xr::Load load;
    const Refs volumes = all(":Corv_StorageVolume%");
    ASSERT_GE(volumes.size(), 3u);
    const std::string system = shown(volumes[0], "SystemName");
    sim.list(system, {volumes[0], volumes[1], volumes[2], volumes[3]});
    // The second is gone from the map before the call.
    sim.session().RemoveInstanceRefToInstIDMap(load, volumes[1]->instanceName());
    tirsatest::LogCapture log;
    tapi::ParameterSet set =
        parameters("VantorReturnToStoragePool", {{"TheElements", refs({volumes[0], volumes[1], volumes[2]})}});
    EXPECT_EQ(4096, call("VantorReturnToStoragePool", set).getSint32());
    // The log keeps no blank at the end of a line.
    EXPECT_EQ(std::vector<std::string>{"ERROR : delete volume  not found"}, log.lines("ERROR"));
    const tapi::InstanceRef job = jobOf(set);
    ASSERT_TRUE(job);
    EXPECT_EQ("DeleteVolume", shown(job, "Notify"));
    EXPECT_EQ("3", shown(job, "JobStatus"));
    const std::string path = job->instanceName();
    EXPECT_EQ(volumes[0]->instanceName(), sim.session().GetInstanceRefFromJobVolRefMap(path + "dev=1"));
    EXPECT_EQ("", sim.session().GetInstanceRefFromJobVolRefMap(path + "dev=2"));
    EXPECT_EQ(volumes[2]->instanceName(), sim.session().GetInstanceRefFromJobVolRefMap(path + "dev=3"));
    // Nothing removed yet; the job's end removes the first and third.
    EXPECT_TRUE(sim.session().GetInstanceRefFromInstIDMap(volumes[0]->instanceName()));
    EXPECT_TRUE(sim.session().GetInstanceRefFromInstIDMap(volumes[2]->instanceName()));
    EXPECT_EQ(4u, sim.session().getStrVecRefMap(system).size());
    const tapi::InstanceRef read = ended(job);
    ASSERT_TRUE(read);
    EXPECT_EQ("100", shown(read, "PercentComplete"));
    EXPECT_FALSE(sim.session().GetInstanceRefFromInstIDMap(volumes[0]->instanceName()));
    EXPECT_FALSE(sim.session().GetInstanceRefFromInstIDMap(volumes[2]->instanceName()));
    EXPECT_TRUE(sim.session().GetInstanceRefFromInstIDMap(volumes[3]->instanceName()));
    EXPECT_EQ((Names{volumes[1]->instanceName(), volumes[3]->instanceName()}),
              assoctest::names(sim.session().getStrVecRefMap(system)));

    // Failed on demand: no job is left to delete the volume.
    failNext("VantorReturnToStoragePool", 1);
    const Names jobsBefore = jobNames();
    tapi::ParameterSet failing = parameters("VantorReturnToStoragePool", {{"TheElements", refs({volumes[3]})}});
    try {
        call("VantorReturnToStoragePool", failing);
        ADD_FAILURE() << "no failure on demand";
    } catch (const tapi::Exception& e) {
        EXPECT_STREQ("ERROR  Fail on Demand VantorReturnToStoragePool\n", e.detail());
    }
    EXPECT_EQ(jobsBefore, jobNames());
    EXPECT_TRUE(sim.session().GetInstanceRefFromInstIDMap(volumes[3]->instanceName()));
}

// The ways a volume goes back to its pool, each by a job that deletes it
// as it ends.
struct ReturnCase {
    const char* method;
    const char* parameter;  // TheElement or TheElements
};

const ReturnCase RETURN_CASES[] = {
    {"ReturnToStoragePool", "TheElement"},
    {"ReturnElementsToStoragePool", "TheElements"},
    {"VantorReturnToStoragePool", "TheElements"},
};

// As the shipped configuration runs it: instances made at run time are
// kept in the session's cache file.
class PersistedProvisioning : public Provisioning {
protected:
    PersistedProvisioning() : Provisioning("76", {{"persist_to_disk", "yes"}}) {}

    tapi::ErrorFamily failureOf(const std::string& name)
    {
        try {
            sim.session().getInstance(name, tapi::PropertySet::EMPTY);
        } catch (const tapi::Exception& e) {
            return e.family();
        }
        return tapi::ERROR_FAMILY_UNKNOWN;
    }
    // Neither the maps nor the cache know it any more.
    void expectGone(const std::string& name)
    {
        EXPECT_FALSE(sim.session().searchCache(name, nullptr));
        EXPECT_FALSE(sim.session().findInstance(name, tapi::PropertySet::EMPTY));
        EXPECT_EQ(tapi::ERROR_FAMILY_NOT_FOUND, failureOf(name));
    }
};

TEST_F(PersistedProvisioning, AReturnedVolumeIsNotFoundInTheCacheEither)
{
    for (const ReturnCase& c : RETURN_CASES) {
        SCOPED_TRACE(c.method);
        tapi::ParameterSet create = parameters(
            "CreateOrModifyElementFromStoragePool",
            {{"InPool", ref(pool)},
             {"Size", tapi::Value(static_cast<tapi::Value::uint64>(1048576), T::TYPE_UINT64)}});
        ASSERT_EQ(4096, call("CreateOrModifyElementFromStoragePool", create).getSint32());
        const tapi::InstanceRef made = jobOf(create);
        ASSERT_TRUE(made);
        ended(made);
        const std::string volume =
            sim.session().GetInstanceRefFromJobVolRefMap(made->instanceName() + "dev=1");
        ASSERT_FALSE(volume.empty());
        const tapi::InstanceRef element = sim.session().GetInstanceRefFromInstIDMap(volume);
        ASSERT_TRUE(element);
        ASSERT_TRUE(sim.session().searchCache(volume, nullptr)) << "made volumes are cached";

        tapi::ParameterSet set = parameters(
            c.method,
            {{c.parameter, std::string(c.parameter) == "TheElements" ? refs({element}) : ref(element)}});
        EXPECT_EQ(4096, call(c.method, set).getSint32());
        const tapi::InstanceRef job = jobOf(set);
        ASSERT_TRUE(job);
        EXPECT_TRUE(sim.session().findInstance(volume, tapi::PropertySet::EMPTY)) << "there until its job ends";
        ended(job);
        expectGone(volume);
    }
}

TEST_F(PersistedProvisioning, AVolumeDeletedOnDemandIsNotFoundInTheCacheUntilItIsRevived)
{
    xr::Load load;
    const Refs volumes = all(":Corv_StorageVolume%");
    ASSERT_GE(volumes.size(), 2u);
    // A list that holds them puts them into the cache.
    sim.list(shown(volumes[0], "SystemName"), volumes);
    for (const tapi::InstanceRef& v : volumes)
        ASSERT_TRUE(sim.session().searchCache(v->instanceName(), nullptr)) << v->instanceName();

    const tapi::ClassDef& type = sim.cls("Corv_StorageVolume");
    const tapi::InstanceRef deleted = sim.session().deleteInstance(load, type);
    ASSERT_TRUE(deleted);
    expectGone(deleted->instanceName());

    EXPECT_EQ(deleted.get(), sim.session().reviveDeletedInstance(load, type).get());
    EXPECT_EQ(deleted.get(),
              sim.session().findInstance(deleted->instanceName(), tapi::PropertySet::EMPTY).get());
}

// In the "80" mode the data's "+" reads "-+-" in the instances' names,
// while the identifier map keeps the names of the records they were loaded
// from.
class ProvisioningInTheEightyMode : public Provisioning {
protected:
    ProvisioningInTheEightyMode() : Provisioning("80", {{"ADD_V2_CORV", "yes"}}) {}

    std::string recordNameOf(const tapi::InstanceRef& instance)
    {
        for (const auto& entry : sim.session().getInstIDMapCopy())
            if (entry.second.get() == instance.get())
                return entry.first;
        return std::string();
    }
};

TEST_F(ProvisioningInTheEightyMode, DataVolumesAreReturnedUnderTheirRecordsNames)
{
    const Refs volumes = all(":Corv_StorageVolume%");
    const std::size_t count = sizeof RETURN_CASES / sizeof RETURN_CASES[0];
    ASSERT_GT(volumes.size(), count);
    const std::string system = shown(volumes[0], "SystemName");
    const Refs listed(volumes.begin(), volumes.begin() + count + 1);
    sim.list(system, listed);
    for (std::size_t i = 0; i < count; ++i) {
        const ReturnCase& c = RETURN_CASES[i];
        SCOPED_TRACE(c.method);
        const tapi::InstanceRef volume = volumes[i];
        const std::string path = volume->instanceName();
        const std::string record = recordNameOf(volume);
        ASSERT_NE(std::string::npos, path.find("-+-")) << path;
        ASSERT_NE(path, record);

        tirsatest::LogCapture log;
        tapi::ParameterSet set = parameters(
            c.method, {{c.parameter, std::string(c.parameter) == "TheElements" ? refs({volume})
                                                                                : ref(volume)}});
        EXPECT_EQ(4096, call(c.method, set).getSint32());
        const tapi::InstanceRef job = jobOf(set);
        ASSERT_TRUE(job);
        EXPECT_EQ(path, sim.session().GetInstanceRefFromJobVolRefMap(job->instanceName() + "dev=1"));
        EXPECT_EQ(volume.get(), sim.session().GetInstanceRefFromInstIDMap(record).get());
        ASSERT_TRUE(ended(job));
        EXPECT_EQ(std::vector<std::string>(), log.lines("ERROR"));
        EXPECT_FALSE(sim.session().GetInstanceRefFromInstIDMap(record));
        EXPECT_EQ(assoctest::names(Refs(listed.begin() + static_cast<std::ptrdiff_t>(i) + 1, listed.end())),
                  assoctest::names(sim.session().getStrVecRefMap(system)));
        // Nor does the volume list build it again from its record.
        size_t again = 0;
        tapi::Session::InstanceIteratorRef listedNow =
            sim.sessionRef()->getInstances(volume->getClass(), tapi::PropertySet::EMPTY);
        while (listedNow->hasNext())
            again += listedNow->next()->instanceName() == path;
        EXPECT_EQ(0u, again);
        EXPECT_FALSE(sim.session().GetInstanceRefFromInstIDMap(record));
    }
    EXPECT_TRUE(sim.session().GetInstanceRefFromInstIDMap(recordNameOf(volumes[count])));
}

TEST_F(Provisioning, BindingMakesAJobOfItsOwnAndChangesNothing)
{
    const size_t instances = sim.session().getInstIDMapCopy().size();
    tapi::ParameterSet set;
    EXPECT_EQ(4096, call("VantorBindElement", set).getSint32());
    ASSERT_EQ(1u, set.size());
    const tapi::InstanceRef job = jobOf(set);
    ASSERT_TRUE(job);
    EXPECT_EQ("VantorBindElement", shown(job, "Notify"));
    EXPECT_EQ("1", shown(job, "JobStatus"));
    EXPECT_EQ("NA", shown(job, "ElementName"));
    EXPECT_EQ(instances + 1, sim.session().getInstIDMapCopy().size());
}

// ---- after a restart

// A volume a job made, returned by a session that started from the cache
// file and was asked nothing before the method, as a provider started
// again after it was killed is.
class ReturnAfterRestart : public ::testing::Test {
protected:
    ReturnAfterRestart() : savedPersistence(xr::Session::persist_operation) {}
    ~ReturnAfterRestart() override { xr::Session::persist_operation = savedPersistence; }

    std::unique_ptr<AssocSession> started(bool initialise)
    {
        return std::unique_ptr<AssocSession>(new AssocSession(
            "80", "ReturnAfterRestart", initialise, {{"persist_to_disk", "yes"}, {"db.dir", disk.path()}},
            shippedFiles()));
    }
    static tapi::InstanceRef first(AssocSession& s, const std::string& fragment)
    {
        std::unique_ptr<xr::Session::InstanceVector> found(
            s.session().FindInstanceRefInInstIDMap(":" + fragment + "%"));
        if (!found || found->empty())
            throw std::runtime_error("no " + fragment + " in the shipped array");
        return found->front();
    }
    // The method on the service; the job it answered in Job.
    static int32_t call(AssocSession& s, const tapi::InstanceRef& service, const std::string& method,
                        const Args& args, tapi::InstanceRef& job)
    {
        const tapi::MethodDef& m = s.cls(SERVICE_CLASS).getMethod(method, false);
        tapi::ParameterSet set;
        for (const Arg& a : args)
            set.add(tapi::Parameter(m.getParameter(a.name), a.value));
        const int32_t code = service->invokeMethod(method, set).getSint32();
        const tapi::Parameter* out = set.find("Job");
        job = out == nullptr ? tapi::InstanceRef() : out->getValue().getReference();
        return code;
    }
    // The job ended; its PercentComplete then.
    static std::string completed(AssocSession& s, const tapi::InstanceRef& job)
    {
        const tapi::InstanceRef now = s.ended(job);
        return now ? shown(now, "PercentComplete") : "<no job>";
    }

    bexltest::TempDir disk;
    std::string savedPersistence;
};

// A job of the run before, which the cache file keeps, is still owned by
// the service that made it, from either end and in the enumeration.
TEST_F(ReturnAfterRestart, AJobKeepsItsOwnerAcrossARestart)
{
    std::string jobName, serviceName;
    {
        std::unique_ptr<AssocSession> sim = started(true);
        const tapi::InstanceRef service = first(*sim, "Corv_StorageConfigurationService");
        serviceName = service->instanceName();
        tapi::InstanceRef job;
        ASSERT_EQ(4096, call(*sim, service, "CreateOrModifyElementFromStoragePool",
                             {{"InPool", ref(first(*sim, "Corv_VirtualProvisioningPool"))}, {"Size", GIB}}, job));
        ASSERT_TRUE(job);
        jobName = job->instanceName();
    }
    std::unique_ptr<AssocSession> again = started(true);
    const tapi::InstanceRef service = again->session().findInstance(serviceName, tapi::PropertySet::EMPTY);
    ASSERT_TRUE(service) << serviceName;
    // The cache's record, which no read has changed.
    const tapi::InstanceRef job = again->session().searchCache(jobName, nullptr);
    ASSERT_TRUE(job) << jobName;
    EXPECT_EQ(Names{serviceName}, again->sessionAssociators(job, "", "CIM_OwningJobElement"));
    EXPECT_EQ(Names{jobName}, again->sessionAssociators(service, "CIM_ConcreteJob", "CIM_OwningJobElement"));
    Names pairs;
    for (auto it = again->sessionRef()->getInstances(again->cls("CIM_OwningJobElement"), tapi::PropertySet::EMPTY);
         it->hasNext();) {
        const tapi::InstanceRef one = it->next();
        pairs.push_back(one->getProperty("OwnedElement").getValue().getReference()->instanceName() + " " +
                        one->getProperty("OwningElement").getValue().getReference()->instanceName());
    }
    EXPECT_EQ(Names{jobName + " " + serviceName}, pairs);
}

// A name a client gives reads as no record of another kind: a volume whose
// ElementName spells the deletion mark of a shipped volume, or the key of
// another volume's view or a job's volume, changes none of them, before a
// restart or after it. Marks that name no shipped record, and an entry
// under a mark's key that a client's name left in a file kept before names
// had a key of their own, delete nothing; a shipped volume deleted for good
// stays deleted.
TEST_F(ReturnAfterRestart, NoVolumeNameReadsAsAnotherRecord)
{
    std::string shippedName, oldEntryName, deletedName, madeName, madeView, madeJob;
    Names tricks;
    std::map<std::string, std::string> entries;
    {
        xr::Load load;
        std::unique_ptr<AssocSession> sim = started(true);
        xr::Session& s = sim->session();
        const tapi::InstanceRef service = first(*sim, "Corv_StorageConfigurationService");
        const tapi::InstanceRef pool = first(*sim, "Corv_VirtualProvisioningPool");
        std::unique_ptr<xr::Session::InstanceVector> shipped(s.FindInstanceRefInInstIDMap(":Corv_StorageVolume%"));
        ASSERT_TRUE(shipped && shipped->size() >= 3);
        shippedName = (*shipped)[0]->instanceName();
        oldEntryName = (*shipped)[1]->instanceName();
        deletedName = (*shipped)[2]->instanceName();
        const auto make = [&](const std::string& elementName, std::string& jobName) {
            tapi::InstanceRef job;
            EXPECT_EQ(4096, call(*sim, service, "CreateOrModifyElementFromStoragePool",
                                 {{"InPool", ref(pool)}, {"ElementName", text(elementName)}, {"Size", GIB}}, job));
            if (!job)
                return std::string();
            EXPECT_EQ("100", completed(*sim, job));
            jobName = job->instanceName();
            return s.GetInstanceRefFromJobVolRefMap(jobName + "dev=1");
        };
        madeName = make("plain", madeJob);
        ASSERT_FALSE(madeName.empty());
        madeView = s.GetInstanceRefFromJobVolRefMap(madeName);
        ASSERT_FALSE(madeView.empty());
        std::string ignored;
        for (const std::string& trick :
             {std::string(xr::Session::DELETED_RECORD) + s.registeredIdOf(shippedName),
              std::string(xr::Session::DELETED_RECORD) + shippedName, madeName, madeView, madeJob + "dev=1"}) {
            tricks.push_back(make(trick, ignored));
            ASSERT_FALSE(tricks.back().empty()) << trick;
        }
        // What a client's name left under a mark's key before names had a
        // key of their own; a mark of a volume made at run time.
        s.AddInstanceRefToJobVolRefMap(load,
                                       std::string(xr::Session::DELETED_RECORD) + s.registeredIdOf(oldEntryName),
                                       "00042");
        s.AddInstanceRefToJobVolRefMap(load, std::string(xr::Session::DELETED_RECORD) + madeName,
                                       xr::Session::DELETED_MARK);
        tapi::InstanceRef job;
        const tapi::InstanceRef gone = s.findInstance(deletedName, tapi::PropertySet::EMPTY);
        ASSERT_TRUE(gone);
        ASSERT_EQ(4096, call(*sim, service, "VantorReturnToStoragePool", {{"TheElements", refs({gone})}}, job));
        ASSERT_EQ("100", completed(*sim, job));
        for (const std::string& key : {madeName, madeView, madeJob + "dev=1"})
            entries[key] = s.GetInstanceRefFromJobVolRefMap(key);
        EXPECT_EQ((std::map<std::string, std::string>{
                      {madeName, madeView}, {madeView, madeName}, {madeJob + "dev=1", madeName}}),
                  entries);
        Names all = tricks;
        all.insert(all.end(), {shippedName, oldEntryName, madeName});
        for (const std::string& name : all)
            EXPECT_TRUE(s.findInstance(name, tapi::PropertySet::EMPTY)) << name;
        EXPECT_FALSE(s.findInstance(deletedName, tapi::PropertySet::EMPTY));
    }
    std::unique_ptr<AssocSession> again = started(true);
    xr::Session& s = again->session();
    for (const auto& entry : entries)
        EXPECT_EQ(entry.second, s.GetInstanceRefFromJobVolRefMap(entry.first)) << entry.first;
    std::unique_ptr<xr::Session::InstanceVector> shipped(s.FindInstanceRefInInstIDMap(":Corv_StorageVolume%"));
    ASSERT_TRUE(shipped);
    Names present;
    for (const tapi::InstanceRef& v : *shipped)
        present.push_back(v->instanceName());
    Names kept = tricks;
    kept.insert(kept.end(), {shippedName, oldEntryName, madeName});
    for (const std::string& name : kept) {
        EXPECT_NE(present.end(), std::find(present.begin(), present.end(), name)) << name;
        EXPECT_TRUE(s.findInstance(name, tapi::PropertySet::EMPTY)) << name;
    }
    EXPECT_EQ(present.end(), std::find(present.begin(), present.end(), deletedName)) << "the deleted volume came back";
    EXPECT_FALSE(s.findInstance(deletedName, tapi::PropertySet::EMPTY));
}

TEST_F(ReturnAfterRestart, AJobMadeVolumeIsFoundAndDeletedByTheFirstRequest)
{
    std::string volumeName, serviceName;
    {
        std::unique_ptr<AssocSession> sim = started(true);
        const tapi::InstanceRef service = first(*sim, "Corv_StorageConfigurationService");
        serviceName = service->instanceName();
        tapi::InstanceRef job;
        ASSERT_EQ(4096, call(*sim, service, "CreateOrModifyElementFromStoragePool",
                             {{"InPool", ref(first(*sim, "Corv_VirtualProvisioningPool"))},
                              {"ElementName", text("kept")},
                              {"Size", GIB}},
                             job));
        ASSERT_TRUE(job);
        ASSERT_EQ("100", completed(*sim, job));
        volumeName = sim->session().GetInstanceRefFromJobVolRefMap(job->instanceName() + "dev=1");
        ASSERT_FALSE(volumeName.empty());
        ASSERT_TRUE(sim->session().GetInstanceRefFromInstIDMap(volumeName));
    }
    std::unique_ptr<AssocSession> again = started(false);
    // The service and the volume as a client's references to them resolve.
    const tapi::InstanceRef service = again->session().findInstance(serviceName, tapi::PropertySet::EMPTY);
    ASSERT_TRUE(service) << serviceName;
    const tapi::InstanceRef volume = again->session().findInstance(volumeName, tapi::PropertySet::EMPTY);
    ASSERT_TRUE(volume) << volumeName;
    EXPECT_EQ("kept", shown(volume, "ElementName"));
    tirsatest::LogCapture log;
    tapi::InstanceRef job;
    EXPECT_EQ(4096, call(*again, service, "VantorReturnToStoragePool", {{"TheElements", refs({volume})}}, job));
    EXPECT_EQ(std::vector<std::string>(), log.lines("ERROR"));
    ASSERT_TRUE(job);
    EXPECT_EQ((std::vector<std::string>{"DeleteVolume", "1", volumeName}),
              (std::vector<std::string>{shown(job, "Notify"), shown(job, "JobStatus"),
                                        again->session().GetInstanceRefFromJobVolRefMap(job->instanceName() +
                                                                                         "dev=1")}));
    EXPECT_EQ("100", completed(*again, job));
    EXPECT_FALSE(again->session().findInstance(volumeName, tapi::PropertySet::EMPTY)) << "the volume stayed";
}

}  // namespace
