// Forced failures: SetFailOnDemand's keys and counts per system, clearing,
// the unused "NotApplicable" key, the failures it catches, GetErrors, and
// the one-step use of a count by concurrent callers.
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "MethodTestSupport.h"
#include "support/ExpectFailure.h"
#include "support/LogCapture.h"

namespace {

using namespace methodtest;
typedef std::vector<std::string> Strings;

const std::string SCS1 =
    "root/vantor:Corv_StorageConfigurationService%CreationClassName=Corv_StorageConfigurationService"
    "%Name=SCS1%SystemCreationClassName=Corv_StorageSystem%SystemName=CORVANTA+0001";
const std::string SCS2 =
    "root/vantor:Corv_StorageConfigurationService%CreationClassName=Corv_StorageConfigurationService"
    "%Name=SCS2%SystemCreationClassName=Corv_StorageSystem%SystemName=CORVANTA+0002";
const char METHOD[] = "CreateOrModifyElementFromStoragePool";

class FailOnDemand : public ::testing::Test {
protected:
    FailOnDemand() : first(s.registered(SCS1)), second(s.registered(SCS2))
    {
        if (!first || !second)
            throw std::runtime_error("fixture services not registered");
        firstSystem = first->getProperty("SystemName").getValue().getString();
        secondSystem = second->getProperty("SystemName").getValue().getString();
    }
    std::string set(const tapi::InstanceRef& on, const tapi::Value* method, const tapi::Value* count)
    {
        tapi::ParameterSet p;
        if (method != nullptr)
            addParameter(p, "MethodName", *method);
        if (count != nullptr)
            addParameter(p, "Count", *count);
        return answer(on->invokeMethod("SetFailOnDemand", p));
    }
    unsigned short count(const std::string& key) const
    {
        return s.session().getFailOnDemandOperation(key);
    }
    MethodSession s;
    tapi::InstanceRef first, second;
    std::string firstSystem, secondSystem;
};

TEST_F(FailOnDemand, CountsPerSystemAreUsedUpOneAtATime)
{
    const tapi::Value method = str(METHOD), two = u16(2);
    const std::string key = firstSystem + "+" + METHOD;
    tirsatest::LogCapture log;
    EXPECT_EQ("0:SINT32", set(first, &method, &two));
    EXPECT_EQ(Strings{"DEBUG : setFailOnDemand  methodname " + key + " 2"},
              log.lines("DEBUG : setFailOnDemand"));
    // Reading keeps the count; another system's key is not set.
    EXPECT_EQ(2u, count(key));
    EXPECT_EQ(2u, count(key));
    EXPECT_EQ(Strings({"DEBUG : FailOnDemand set for " + key, "DEBUG : FailOnDemand set for " + key}),
              log.lines("DEBUG : FailOnDemand"));
    EXPECT_EQ(0u, count(secondSystem + "+" + METHOD));
    EXPECT_EQ(Strings{}, log.lines("DEBUG : FailOnDemand"));

    xr::Instance& consumer = dynamic_cast<xr::Instance&>(*first);
    EXPECT_EQ(key, consumer.failOnDemandKey(METHOD));
    const std::vector<unsigned short> taken = {consumer.takeFailOnDemand(key),
                                               consumer.takeFailOnDemand(key),
                                               consumer.takeFailOnDemand(key)};
    EXPECT_EQ((std::vector<unsigned short>{2, 1, 0}), taken);
    EXPECT_EQ(0u, count(key));
}

TEST_F(FailOnDemand, ClearingAndTheKeyWithoutAMethod)
{
    const tapi::Value method = str(METHOD), three = u16(3), zero = u16(0);
    const std::string key = firstSystem + "+" + METHOD;
    struct Step {
        const char* name;
        const tapi::Value* method;
        const tapi::Value* count;
        unsigned short stored;
        unsigned short notApplicable;
    };
    const std::vector<Step> steps = {
        {"set 3", &method, &three, 3, 0},
        {"count 0 clears", &method, &zero, 0, 0},
        {"set 3 again", &method, &three, 3, 0},
        {"no count clears", &method, nullptr, 0, 0},
        {"no method: NotApplicable", nullptr, &three, 0, 3},
        {"no method, no count", nullptr, nullptr, 0, 0},
    };
    for (const Step& st : steps) {
        EXPECT_EQ("0:SINT32", set(first, st.method, st.count)) << st.name;
        EXPECT_EQ(st.stored, count(key)) << st.name;
        EXPECT_EQ(st.notApplicable, count("NotApplicable")) << st.name;
    }
    EXPECT_EQ("NotApplicable", xr::Session::getFailOnDemandOperation());
}

TEST_F(FailOnDemand, UnreadableParametersAreLoggedAndChangeNothing)
{
    const tapi::Value method = str(METHOD), two = u16(2);
    const std::string key = firstSystem + "+" + METHOD;
    ASSERT_EQ("0:SINT32", set(first, &method, &two));
    const tapi::Value wideCount(static_cast<tapi::Value::uint32>(7), tapi::Type::TYPE_UINT32);
    const tapi::Value numericMethod = u16(9);
    tirsatest::LogCapture log;
    EXPECT_EQ("0:SINT32", set(first, &method, &wideCount));
    EXPECT_EQ("0:SINT32", set(first, &numericMethod, &two));
    EXPECT_EQ(2u, count(key));
    const Strings errors = log.lines("ERROR : ");
    EXPECT_EQ(2u, errors.size());
    for (const std::string& e : errors)
        EXPECT_NE(std::string::npos, e.find(" @")) << e;
    // An instance without a system name.
    const tapi::InstanceRef system = s.registered(
        "root/vantor:Corv_StorageSystem%CreationClassName=Corv_StorageSystem%Name=CORVANTA+0001");
    ASSERT_TRUE(system);
    EXPECT_EQ("0:SINT32", set(system, &method, &two));
    EXPECT_EQ(1u, log.lines("ERROR : ").size());
    EXPECT_EQ(0u, count("+" + std::string(METHOD)));
}

TEST_F(FailOnDemand, GetErrorsAlwaysFailsAndRemoveMembersDoesNothing)
{
    tapi::ParameterSet p;
    addParameter(p, "MethodName", str(METHOD));
    for (const tapi::InstanceRef& on : {first, second}) {
        tirsatest::expectFailure([&] { on->invokeMethod("GetErrors", p); },
                                 {false, 6, tapi::ERROR_CLASS_SOFTWARE, tapi::ERROR_FAMILY_FAILED, 0,
                                  "GetErrors \n"});
    }
    EXPECT_EQ(1u, p.size());
    xr::Instance& me = dynamic_cast<xr::Instance&>(*first);
    {
        xr::CallStores change(dynamic_cast<xr::Session&>(*me.getSession()));
        EXPECT_EQ("0:SINT32", answer(me.invokeMethodLomarRemoveMembers(change, p)));
    }
    EXPECT_EQ(1u, p.size());
}

TEST_F(FailOnDemand, ConcurrentCallersNeverUseOneCountTwice)
{
    const std::string key = firstSystem + "+" + METHOD;
    const std::string other = secondSystem + "+" + METHOD;
    const unsigned short total = 4000;
    s.session().setFailOnDemandOperation(key, total);
    xr::Instance& consumer = dynamic_cast<xr::Instance&>(*first);
    std::atomic<unsigned> failures{0};
    std::vector<std::vector<unsigned short>> seen(8);
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 800; ++i) {
                const unsigned short c = consumer.takeFailOnDemand(key);
                if (c != 0) {
                    ++failures;
                    seen[t].push_back(c);
                }
                // Writers of other keys at the same time.
                s.session().setFailOnDemandOperation(other, static_cast<unsigned short>(i + 1));
            }
        });
    }
    for (std::thread& th : threads)
        th.join();
    EXPECT_EQ(total, failures.load());
    // Every count from 1 to total was handed out exactly once.
    std::vector<int> handed(total + 1, 0);
    for (const auto& list : seen)
        for (unsigned short c : list)
            ++handed.at(c);
    EXPECT_EQ(0, handed[0]);
    for (unsigned c = 1; c <= total; ++c)
        ASSERT_EQ(1, handed[c]) << c;
    EXPECT_EQ(0u, count(key));
}

}  // namespace
