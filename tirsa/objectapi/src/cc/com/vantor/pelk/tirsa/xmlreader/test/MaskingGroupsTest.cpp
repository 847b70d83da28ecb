// The Corvanta controller configuration service's masking groups on the
// shipped array, called as a client calls them, through the instance's
// method dispatch: CreateGroup of the three kinds, cascades and pool
// settings, AddMembers, RemoveMembers and VantorMoveMembers of masking and
// replication groups, and DeleteGroup. Each case checks the answer, the
// output parameters and their definitions, the group's properties and
// every related-instance list the call may touch.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "AssocTestSupport.h"
#include "MethodArgs.h"
#include "support/LogCapture.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/MethodDef.h"
#include "com/vantor/pelk/tirsa/api/Parameter.h"
#include "com/vantor/pelk/tirsa/api/ParameterDef.h"
#include "com/vantor/pelk/tirsa/api/ParameterSet.h"
#include "com/vantor/pelk/tirsa/api/Property.h"
#include "com/vantor/pelk/tirsa/api/Value.h"
#include "com/vantor/pelk/tirsa/api/meta/ParameterDef.h"

namespace {

using namespace methodargs;
typedef tapi::Type T;
typedef std::map<std::string, Names> Lists;
typedef std::vector<std::pair<std::string, std::string>> Props;

const char CCS[] = "Corv_ControllerConfigurationService";
const char REPLICATION[] = "VANTOR_ReplicationService";

tapi::Value boolean(bool b) { return tapi::Value(b, T::TYPE_BOOLEAN); }

const std::vector<std::string> GROUP_PROPERTIES = {
    "InstanceID",          "ElementName",     "DeleteWhenBecomesUnassociated",
    "VantorMaximumBandwidth", "VantorMaximumIO", "VantorAssociatedToView",
    "VantorSLO",           "VantorSRP",       "VantorWorkload",
    "VantorFastSetting"};

// The shipped array's session with the Corvanta controller configuration
// and replication services, three of its volumes, two of its ports and
// three host identifiers. Texts name the system "$S"; instances of the
// fixture are shown by their short names, others by their InstanceID.
struct Array {
    Array() : sim("76", "MaskingTest", true, {}, shippedFiles())
    {
        const Refs volumes = all(":Corv_StorageVolume%");
        const Refs ports = all(":Corv_FCSCSIProtocolEndpoint%");
        if (volumes.size() < 3 || ports.size() < 2)
            throw std::runtime_error("the shipped array lacks volumes or ports");
        for (int n = 0; n < 3; ++n)
            vol.push_back(named("vol" + std::to_string(n), volumes[n]));
        for (int n = 0; n < 2; ++n)
            ep.push_back(named("ep" + std::to_string(n), ports[n]));
    }
    // A system of its own for each case, so that no two cases share a
    // list: its services and three host identifiers. "$S" stands for its
    // name, "$N" for a tag of the case that the name holds but that does
    // not hold the name.
    void begin(int index)
    {
        tag = "N" + std::string(index < 10 ? "0" : "") + std::to_string(index);
        systemName = "ARRAY+" + tag;
        service = sim.make(CCS, {{"CreationClassName", CCS},
                                 {"Name", "VantorControllerConfigurationService"},
                                 {"SystemCreationClassName", "Corv_StorageSystem"},
                                 {"SystemName", systemName}});
        replicationService = sim.make("Corv_ReplicationService",
                                      {{"CreationClassName", "Corv_ReplicationService"},
                                       {"Name", "VantorReplicationService"},
                                       {"SystemCreationClassName", "Corv_StorageSystem"},
                                       {"SystemName", systemName}});
        hid = {named("hid0", identifier(expand("$S+10000000C9ABCDEF5000C50012345678"))),
               named("hid1", identifier(expand("$S.iqn"))),
               named("hid2", identifier(expand("$S+2100000E1E0F0A0B")))};
    }
    Array(const Array&) = delete;
    Array& operator=(const Array&) = delete;
    ~Array()
    {
        for (const std::string& key : failKeys)
            sim.session().setFailOnDemandOperation(key, 0);
        xr::Session::corvExportDelay = 0;
        xr::Session::corvUnExportDelay = 0;
    }

    tapi::InstanceRef first(const std::string& className) { return sim.first(":" + className + "%"); }
    Refs all(const std::string& fragment) { return sim.all(fragment); }
    tapi::InstanceRef named(const std::string& token, const tapi::InstanceRef& instance)
    {
        tokens[instance->instanceName()] = token;
        byToken[token] = instance;
        return instance;
    }
    tapi::InstanceRef identifier(const std::string& id)
    {
        return sim.make("QX_StorageHardwareID", {{"InstanceID", id}});
    }
    // "$S" in a text stands for the system's name.
    std::string expand(const std::string& t) const
    {
        return replaced(t, {{"$S", systemName}, {"$N", tag}});
    }
    std::string shorten(const std::string& t) const
    {
        return replaced(t, {{systemName, "$S"}, {tag, "$N"}});
    }
    tapi::InstanceRef group(const std::string& className, const std::string& id)
    {
        return sim.make(className, {{"InstanceID", expand(id)}});
    }
    tapi::InstanceRef view(const std::string& deviceId)
    {
        return named(deviceId, sim.make("Corv_LunMaskingView",
                                        {{"CreationClassName", "Corv_LunMaskingView"},
                                         {"DeviceID", expand("$S-" + deviceId)},
                                         {"SystemCreationClassName", "Corv_StorageSystem"},
                                         {"SystemName", systemName}}));
    }
    void list(const std::string& key, const Refs& members)
    {
        xr::Load load;
        sim.session().AddTostrVecRefMap(load, expand(key), members);
    }
    // The list under the key, in order, as short names.
    Names listed(const std::string& key)
    {
        Names out;
        for (const tapi::InstanceRef& r : sim.session().getStrVecRefMap(expand(key))) {
            const auto token = tokens.find(r->instanceName());
            if (token != tokens.end())
                out.push_back(token->second);
            else
                out.push_back(shorten(r->getProperty("InstanceID").getValue().getString()));
        }
        return out;
    }
    void expectLists(const Lists& lists, const std::string& context)
    {
        for (const auto& entry : lists)
            EXPECT_EQ(entry.second, listed(entry.first)) << context << ": list " << entry.first;
    }
    std::string shown(const tapi::InstanceRef& instance, const std::string& name)
    {
        const tapi::FoundProperty p = instance->findProperty(name);
        if (p == nullptr || p->getValue().isNull())
            return "<unset>";
        return shorten(p->getValue().toString());
    }
    std::size_t jobCount() { return jobNames(sim).size(); }

    // The arguments bound to the method's own parameter definitions, or to
    // one of another type when the value's type differs.
    tapi::ParameterSet parameters(const std::string& className, const std::string& method,
                                  const Args& args)
    {
        return boundLoosely(sim.cls(className).getMethod(method, false), args);
    }
    tapi::Value call(const std::string& method, tapi::ParameterSet& set,
                     const tapi::InstanceRef& on = tapi::InstanceRef())
    {
        return (on ? on : service)->invokeMethod(method, set);
    }
    // The output Job: defined by the method of the class, the job the
    // session registered, made for the method.
    tapi::InstanceRef jobOf(const tapi::ParameterSet& set, const std::string& className,
                            const std::string& method, const std::string& notify)
    {
        tapi::InstanceRef job = outputJob(sim, set, &sim.cls(className).getMethod(method, false));
        if (job) {
            EXPECT_EQ(notify, shown(job, "Notify"));
        }
        return job;
    }
    void failNext(const std::string& key, unsigned short count)
    {
        failKeys.push_back(systemName + "+" + key);
        sim.session().setFailOnDemandOperation(failKeys.back(), count);
    }
    // The forced failure the call must raise.
    void expectFailure(const std::function<void()>& run, tapi::ErrorFamily family,
                       const std::string& detail, const std::string& context)
    {
        try {
            run();
            ADD_FAILURE() << context << ": no failure";
        } catch (const tapi::Exception& e) {
            EXPECT_EQ(6u, e.reason()) << context;
            EXPECT_EQ(tapi::ERROR_CLASS_SOFTWARE, e.classification()) << context;
            EXPECT_EQ(family, e.family()) << context;
            EXPECT_EQ(0u, e.location()) << context;
            EXPECT_EQ(detail, std::string(e.detail())) << context;
        }
    }

    AssocSession sim;
    tapi::InstanceRef service;
    tapi::InstanceRef replicationService;
    std::string systemName;
    std::string tag;
    Refs vol, ep, hid;
    std::map<std::string, std::string> tokens;
    std::map<std::string, tapi::InstanceRef> byToken;
    std::vector<std::string> failKeys;
};

// One array for a test of one scenario.
class Masking : public ::testing::Test, public Array {
protected:
    Masking() { begin(0); }
};

// ---------------------------------------------------------------- CreateGroup

struct CreateCase {
    const char* name;
    // Prepares the session and gives the arguments.
    std::function<Args(Array&)> args;
    int32_t code;
    // The properties of the group in MaskingGroup, in GROUP_PROPERTIES
    // order; empty when the call adds no output.
    Names properties;
    Lists lists;
};

const Names NO_POOL = {"NULL", "NULL", "NULL", "NULL"};

Names device(const std::string& id, const std::string& elementName, const std::string& deleteFlag,
             const Names& settings)
{
    Names out = {id, elementName, deleteFlag, "0", "0", "true"};
    out.insert(out.end(), settings.begin(), settings.end());
    return out;
}

Names plain(const std::string& id, const std::string& elementName, const std::string& deleteFlag)
{
    return {id, elementName, deleteFlag, "<unset>", "<unset>", "<unset>",
            "<unset>", "<unset>", "<unset>", "<unset>"};
}

const std::vector<CreateCase> CREATE_CASES = {
    {"device group of two volumes",
     [](Array& t) {
         return Args{{"GroupName", text("SG1")}, {"Type", u16(4)}, {"Members", refs({t.vol[0], t.vol[1]})}};
     },
     0, device("$S+SG1", "SG1", "true", NO_POOL),
     {{"$S+SG1-volume", {"vol1", "vol0"}}, {"$S-groups", {"$S+SG1"}}, {"$S+SG1-group", {}}}},
    {"a name that holds the system's name is a name like any other",
     [](Array&) { return Args{{"GroupName", text("$S+SG1")}, {"Type", u16(4)}}; },
     0, device("$S+SG+$S+SG1", "$S+SG1", "true", NO_POOL),
     {{"$S+SG+$S+SG1-volume", {}}, {"$S-groups", {"$S+SG+$S+SG1"}}}},
    {"so is one that ends in it",
     [](Array&) { return Args{{"GroupName", text("hosts$S")}, {"Type", u16(4)}}; },
     0, device("$S+SG+hosts$S", "hosts$S", "true", NO_POOL), {{"$S-groups", {"$S+SG+hosts$S"}}}},
    {"one character of pool is no pool",
     [](Array&) {
         return Args{{"GroupName", text("SG1")}, {"Type", u16(4)}, {"VantorSRP", text("S")},
                     {"VantorSLO", text("Gold")}, {"DeleteWhenBecomesUnassociated", boolean(false)}};
     },
     0, device("$S+SG1", "SG1", "false", NO_POOL), {{"$S-groups", {"$S+SG1"}}}},
    {"device group with pool settings",
     [](Array&) {
         return Args{{"GroupName", text("SG1")}, {"Type", u16(4)}, {"VantorSRP", text("SRP_1")},
                     {"VantorSLO", text("Gold")}, {"VantorWorkload", text("OLTP")}};
     },
     0, device("$S+SG1", "SG1", "true", {"Gold", "SRP_1", "OLTP", "Gold+OLTP+SRP_1"}),
     {{"$S-groups", {"$S+SG1"}}}},
    {"a group with pool links no children",
     [](Array& t) {
         t.list("$S+C1-volume", {t.vol[0]});
         return Args{{"GroupName", text("SG1")}, {"Type", u16(4)}, {"VantorSRP", text("SRP_1")},
                     {"Members", refs({t.group("QX_DeviceMaskingGroup", "$S+C1")})}};
     },
     0, device("$S+SG1", "SG1", "true", {"", "SRP_1", "", "++SRP_1"}),
     {{"$S+SG1-group", {}}, {"$S+SG1-volume", {}}, {"$S+C1-pgroup", {}}}},
    {"cascade: the parent shows the last child's volumes",
     [](Array& t) {
         t.list("$S+C1-volume", {t.vol[0]});
         t.list("$S+C2-volume", {t.vol[2], t.vol[1]});
         return Args{{"GroupName", text("SG1")}, {"Type", u16(4)},
                     {"Members", refs({t.group("QX_DeviceMaskingGroup", "$S+C1"),
                                       t.group("QX_DeviceMaskingGroup", "$S+C2")})}};
     },
     0, device("$S+SG1", "SG1", "true", NO_POOL),
     {{"$S+SG1-group", {"$S+C2", "$S+C1"}},
      {"$S+SG1-volume", {"vol2", "vol1"}},
      {"$S+C1-pgroup", {"$S+SG1"}},
      {"$S+C2-pgroup", {"$S+SG1"}}}},
    {"a first volume makes every member a volume",
     [](Array& t) {
         return Args{{"GroupName", text("SG1")}, {"Type", u16(4)}, {"Members", refs({t.vol[0], t.ep[0]})}};
     },
     0, device("$S+SG1", "SG1", "true", NO_POOL), {{"$S+SG1-volume", {"ep0", "vol0"}}}},
    {"an empty member array has no first member",
     [](Array&) {
         tapi::Value none(T::TYPE_REFERENCE_ARRAY);
         none.getArray();
         return Args{{"GroupName", text("SG1")}, {"Type", u16(4)}, {"Members", none}};
     },
     0, device("$S+SG1", "SG1", "true", NO_POOL),
     {{"$S+SG1-volume", {}}, {"$S-groups", {"$S+SG1"}}}},
    {"target group of ports only",
     [](Array& t) {
         return Args{{"GroupName", text("PG1")}, {"Type", u16(3)},
                     {"Members", refs({t.ep[0], t.vol[0], t.ep[1]})}};
     },
     0, plain("$S+PG1", "PG1", "true"), {{"$S+PG1-twwn", {"ep1", "ep0"}}, {"$S-groups", {}}}},
    {"target group named with the system",
     [](Array&) {
         return Args{{"GroupName", text("$S+PG1")}, {"Type", u16(3)},
                     {"DeleteWhenBecomesUnassociated", boolean(false)}};
     },
     0, plain("$S+PG+$S+PG1", "$S+PG1", "false"), {{"$S+PG+$S+PG1-twwn", {}}}},
    {"initiator group of identifiers, a short id whole",
     [](Array& t) {
         return Args{{"GroupName", text("IG1")}, {"Type", u16(2)}, {"Members", refs({t.hid[0], t.hid[1]})}};
     },
     0, plain("$S+IG1", "IG1", "true"),
     {{"$S+IG1-iwwn", {"hid1", "hid0"}},
      {"$S-iwwn", {"hid1", "hid0"}},
      {"$S+10000000C9ABCDEF5000C50012345678-wwnToGroup", {"$S+IG1"}},
      {"$S.iqn-wwnToGroup", {"$S+IG1"}},
      {"$S+IG1-Igroup", {}}}},
    // The array has iSCSI target ports: an iSCSI initiator joins a group as
    // a host port does, whatever the form of its id.
    {"an iSCSI initiator joins beside a host port",
     [](Array& t) {
         return Args{{"GroupName", text("IG1")}, {"Type", u16(2)},
                     {"Members", refs({t.hid[0], t.identifier("I+IQN.1994-05.COM.REDHAT:ABC124")})}};
     },
     0, plain("$S+IG1", "IG1", "true"),
     {{"$S+IG1-iwwn", {"I+IQN.1994-05.COM.REDHAT:ABC124", "hid0"}},
      {"$S-iwwn", {"I+IQN.1994-05.COM.REDHAT:ABC124", "hid0"}},
      {"$S+10000000C9ABCDEF5000C50012345678-wwnToGroup", {"$S+IG1"}},
      {"I+IQN.1994-05.COM.REDHAT:ABC124-wwnToGroup", {"$S+IG1"}}}},
    {"an initiator of IDType 5 joins whatever its id",
     [](Array& t) {
         return Args{{"GroupName", text("IG1")}, {"Type", u16(2)},
                     {"Members", refs({t.sim.make("QX_StorageHardwareID", {{"InstanceID", "W+iqn.2001-04.x:y"}},
                                                  {{"StorageID", "iqn.2001-04.x:y"}, {"IDType", "5"}})})}};
     },
     0, plain("$S+IG1", "IG1", "true"),
     {{"$S+IG1-iwwn", {"W+iqn.2001-04.x:y"}}, {"$S-iwwn", {"W+iqn.2001-04.x:y"}},
      {"W+iqn.2001-04.x:y-wwnToGroup", {"$S+IG1"}}}},
    {"cascaded initiator group",
     [](Array& t) {
         return Args{{"GroupName", text("$S+IG1")}, {"Type", u16(2)},
                     {"DeleteWhenBecomesUnassociated", boolean(false)},
                     {"Members", refs({t.group("QX_InitiatorMaskingGroup", "$S+C1"),
                                       t.group("QX_InitiatorMaskingGroup", "$S+C2")})}};
     },
     0, plain("$S+IG+$S+IG1", "$S+IG1", "false"),
     {{"$S+IG+$S+IG1-Igroup", {"$S+C2", "$S+C1"}},
      {"$S+C1-pgroup", {"$S+IG+$S+IG1"}},
      {"$S+C2-pgroup", {"$S+IG+$S+IG1"}},
      {"$S+IG+$S+IG1-iwwn", {}}}},
    {"initiator group whose first member is a volume links nothing",
     [](Array& t) {
         return Args{{"GroupName", text("IG1")}, {"Type", u16(2)}, {"Members", refs({t.vol[0], t.hid[0]})}};
     },
     0, plain("$S+IG1", "IG1", "true"),
     {{"$S+IG1-iwwn", {}}, {"$S-iwwn", {}}, {"$S+IG1-Igroup", {}}}},
    {"another type is refused and makes nothing",
     [](Array& t) {
         return Args{{"GroupName", text("X1")}, {"Type", u16(9)},
                     {"Members", refs({t.group("QX_DeviceMaskingGroup", "$S+M1")})}};
     },
     5, {}, {{"$S+X1-volume", {}}, {"$S-groups", {}}}},
    {"no type",
     [](Array& t) {
         return Args{{"GroupName", text("SG1")}, {"Members", refs({t.group("QX_DeviceMaskingGroup", "$S+M1")})}};
     },
     5, {}, {{"$S+SG1-volume", {}}, {"$S-groups", {}}}},
    {"a type given as text",
     [](Array& t) {
         return Args{{"GroupName", text("SG1")}, {"Type", text("4")},
                     {"Members", refs({t.group("QX_DeviceMaskingGroup", "$S+M1")})}};
     },
     5, {}, {{"$S+SG1-volume", {}}, {"$S-groups", {}}}},
};

TEST_F(Masking, CreateGroupBuildsEachKind)
{
    int index = 0;
    for (const CreateCase& c : CREATE_CASES) {
        SCOPED_TRACE(c.name);
        Array& t = *this;
        t.begin(++index);
        Args args = c.args(t);
        for (Arg& a : args)
            if (a.value.getType().getType() == T::TYPE_STRING)
                a.value = text(t.expand(a.value.getString()));
        const std::size_t jobs = t.jobCount();
        tapi::ParameterSet set = t.parameters(CCS, "CreateGroup", args);
        const tapi::Value answer = t.call("CreateGroup", set);
        EXPECT_EQ(T::TYPE_SINT32, answer.getType().getType());
        EXPECT_EQ(c.code, answer.getSint32());
        EXPECT_EQ(jobs, t.jobCount()) << "CreateGroup starts no job";
        EXPECT_EQ(nullptr, set.find("Job"));
        const tapi::Parameter* out = set.find("MaskingGroup");
        if (c.properties.empty()) {
            EXPECT_EQ(nullptr, out);
        } else if (out == nullptr) {
            ADD_FAILURE() << "no MaskingGroup";
        } else {
            EXPECT_EQ(&t.sim.cls(CCS).getMethod("CreateGroup", false).getParameter("MaskingGroup"),
                      &out->getDefinition());
            const tapi::InstanceRef made = out->getValue().getReference();
            EXPECT_EQ(made.get(),
                      t.sim.session().GetInstanceRefFromInstIDMap(made->instanceName()).get());
            Names got;
            for (const std::string& p : GROUP_PROPERTIES)
                got.push_back(t.shown(made, p));
            EXPECT_EQ(c.properties, got);
        }
        t.expectLists(c.lists, c.name);
        // Members reach the key-property map only once the call was typed
        // and its members taken.
        for (const Arg& a : args) {
            if (a.name != "Members")
                continue;
            for (const tapi::InstanceRef& m : a.value.getReferenceArray())
                EXPECT_EQ(c.code == 0, static_cast<bool>(t.sim.session().GetInstanceRefFromKeyPropsMap(
                                           m->instanceName())))
                    << m->instanceName();
        }
    }
}

TEST_F(Masking, CreateGroupSetsTheIdentifiersStorageIDs)
{
    tapi::ParameterSet set = parameters(
        CCS, "CreateGroup",
        {{"GroupName", text("IG1")}, {"Type", u16(2)}, {"Members", refs({hid[0], hid[1], hid[2]})}});
    ASSERT_EQ(0, call("CreateGroup", set).getSint32());
    EXPECT_EQ((Names{"5000C50012345678", "$S.iqn", "2100000E1E0F0A0B"}),
              (Names{shown(hid[0], "StorageID"), shown(hid[1], "StorageID"),
                     shown(hid[2], "StorageID")}));
    for (const tapi::InstanceRef& h : hid)
        EXPECT_EQ(h.get(), sim.session().GetInstanceRefFromInstIDMap(h->instanceName()).get());
}

// An identifier keeps the StorageID it was made with as it joins a group,
// by either method: none is cut to its last characters or changed in case.
TEST_F(Masking, MembersKeepTheStorageIDTheyWereMadeWith)
{
    const tapi::InstanceRef made = sim.make("QX_StorageHardwareID", {{"InstanceID", "W+20000000C9ABCD0110000000c9abcd01"}},
                                            {{"StorageID", "10:00:00:00:c9:ab:cd:01"}, {"IDType", "2"}});
    const tapi::InstanceRef added = sim.make("QX_StorageHardwareID", {{"InstanceID", "W+10000000C9ABCD02"}},
                                             {{"StorageID", "10000000c9abcd02"}, {"IDType", "2"}});
    tapi::ParameterSet set =
        parameters(CCS, "CreateGroup", {{"GroupName", text("IG1")}, {"Type", u16(2)}, {"Members", refs({made})}});
    ASSERT_EQ(0, call("CreateGroup", set).getSint32());
    tapi::ParameterSet more = parameters(CCS, "AddMembers", {{"MaskingGroup", ref(set.find("MaskingGroup")->getValue().getReference())},
                                                              {"Members", refs({added})}});
    ASSERT_EQ(4096, call("AddMembers", more).getSint32());
    EXPECT_EQ((Names{"10:00:00:00:c9:ab:cd:01 2", "10000000c9abcd02 2"}),
              (Names{shown(made, "StorageID") + " " + shown(made, "IDType"),
                     shown(added, "StorageID") + " " + shown(added, "IDType")}));
    EXPECT_EQ((Names{"W+10000000C9ABCD02", "W+20000000C9ABCD0110000000c9abcd01"}), listed("$S+IG1-iwwn"));
}

// An iSCSI initiator joins a group as a host port does, the array having
// iSCSI target ports: the call's job is started and both members are
// listed, the host port taking the StorageID of its id, the initiator
// keeping the name it was made with.
TEST_F(Masking, AnISCSIInitiatorIsAddedToAGroupBesideAHostPort)
{
    const tapi::InstanceRef group = sim.add("QX_InitiatorMaskingGroup", {{"InstanceID", expand("$S+IG1")}});
    list("$S+IG1-iwwn", {hid[0]});
    const std::size_t jobs = jobCount();
    const tapi::InstanceRef iscsi = sim.make("QX_StorageHardwareID", {{"InstanceID", "I+IQN.1994-05.COM.REDHAT:ABC124"}},
                                             {{"StorageID", "iqn.1994-05.com.redhat:abc124"}, {"IDType", "5"}});
    tapi::ParameterSet set =
        parameters(CCS, "AddMembers", {{"MaskingGroup", ref(group)}, {"Members", refs({hid[2], iscsi})}});
    EXPECT_EQ(4096, call("AddMembers", set).getSint32());
    EXPECT_NE(nullptr, set.find("Job"));
    EXPECT_EQ(jobs + 1, jobCount());
    expectLists({{"$S+IG1-iwwn", {"I+IQN.1994-05.COM.REDHAT:ABC124", "hid2", "hid0"}},
                 {"$S-iwwn", {"I+IQN.1994-05.COM.REDHAT:ABC124", "hid2"}},
                 {"$S+2100000E1E0F0A0B-wwnToGroup", {"$S+IG1"}},
                 {"I+IQN.1994-05.COM.REDHAT:ABC124-wwnToGroup", {"$S+IG1"}}},
                "AddMembers");
    EXPECT_EQ("iqn.1994-05.com.redhat:abc124", shown(iscsi, "StorageID"));
    EXPECT_EQ("2100000E1E0F0A0B", shown(hid[2], "StorageID"));
}

// A name names one group of each kind of the system: a second CreateGroup
// of it and its kind is refused and leaves the first as it was; a group
// of another kind of that name is made under a key that names its kind
// before the name, with the name as given, and lists of its own.
TEST_F(Masking, CreateGroupOfATakenNameIsRefusedForItsKindOnly)
{
    tapi::ParameterSet first =
        parameters(CCS, "CreateGroup", {{"GroupName", text("SG1")}, {"Type", u16(4)}, {"Members", refs({vol[0]})}});
    ASSERT_EQ(0, call("CreateGroup", first).getSint32());
    const tapi::InstanceRef made = first.find("MaskingGroup")->getValue().getReference();
    const auto refused = [&](uint16_t type) {
        SCOPED_TRACE(type);
        tapi::ParameterSet again = parameters(
            CCS, "CreateGroup", {{"GroupName", text("SG1")}, {"Type", u16(type)}, {"Members", refs({vol[1]})}});
        EXPECT_EQ(5, call("CreateGroup", again).getSint32());
        EXPECT_EQ(nullptr, again.find("MaskingGroup"));
        EXPECT_EQ(made.get(), sim.session().GetInstanceRefFromInstIDMap(made->instanceName()).get());
        EXPECT_EQ(Names{"$S+SG1"}, listed("$S-groups"));
        EXPECT_EQ(Names{"vol0"}, listed("$S+SG1-volume"));
    };
    refused(4);
    struct Other {
        uint16_t type;
        const char* className;
        const char* key;
        tapi::InstanceRef member;
        std::string shownMember;
        const char* list;
    };
    for (const Other& o : {Other{3, "QX_TargetMaskingGroup", "$S+PG+SG1", ep[0], "ep0", "-twwn"},
                           Other{2, "QX_InitiatorMaskingGroup", "$S+IG+SG1", hid[0], "hid0", "-iwwn"}}) {
        SCOPED_TRACE(o.className);
        tapi::ParameterSet set = parameters(
            CCS, "CreateGroup", {{"GroupName", text("SG1")}, {"Type", u16(o.type)}, {"Members", refs({o.member})}});
        ASSERT_EQ(0, call("CreateGroup", set).getSint32());
        const tapi::InstanceRef group = set.find("MaskingGroup")->getValue().getReference();
        ASSERT_TRUE(group);
        EXPECT_EQ(o.className, group->getClass().getName());
        EXPECT_EQ(o.key, shown(group, "InstanceID"));
        EXPECT_EQ("SG1", shown(group, "ElementName"));
        EXPECT_EQ(Names{o.shownMember}, listed(std::string(o.key) + o.list));
        refused(o.type);
    }
    EXPECT_EQ(Names{}, listed("$S+SG1-twwn"));
    EXPECT_EQ(Names{}, listed("$S+SG1-iwwn"));
}

// A group's id is built from its whole name and no group of any kind
// shares it: names that hold the separator, or spell another kind's id,
// make groups of ids and lists of their own, each listed under its own
// name; a second group of a name and kind is still refused.
TEST_F(Masking, EveryGroupHasAnIdOfItsOwnBuiltFromItsWholeName)
{
    const struct {
        const char* name;
        uint16_t type;
        int32_t code;
        const char* id;  // "" when refused
    } steps[] = {
        {"IG+foo", 4, 0, "$S+SG+IG+foo"},
        {"foo", 3, 0, "$S+foo"},
        {"foo", 2, 0, "$S+IG+foo"},
        {"p+q", 3, 0, "$S+PG+p+q"},
        {"q", 2, 0, "$S+q"},
        {"$S+foo", 4, 0, "$S+SG+$S+foo"},
        {"foo", 4, 0, "$S+SG+foo"},
        {"foo", 2, 5, ""},
        {"IG+foo", 4, 5, ""},
        {"p+q", 3, 5, ""},
        {"$S+foo", 3, 0, "$S+PG+$S+foo"},
        {"$S+foo", 3, 5, ""},
    };
    Names ids;
    for (const auto& step : steps) {
        SCOPED_TRACE(std::string(step.name) + " of type " + std::to_string(step.type));
        const std::size_t jobs = jobCount();
        tapi::ParameterSet set = parameters(
            CCS, "CreateGroup", {{"GroupName", text(expand(step.name))}, {"Type", u16(step.type)}});
        EXPECT_EQ(step.code, call("CreateGroup", set).getSint32());
        EXPECT_EQ(jobs, jobCount());
        const tapi::Parameter* out = set.find("MaskingGroup");
        if (step.code != 0) {
            EXPECT_EQ(nullptr, out);
            continue;
        }
        ASSERT_NE(nullptr, out);
        const tapi::InstanceRef group = out->getValue().getReference();
        EXPECT_EQ((Names{step.id, step.name}), (Names{shown(group, "InstanceID"), shown(group, "ElementName")}));
        ids.push_back(shown(group, "InstanceID"));
    }
    // Each group is registered under its own name, and none under another's.
    Names registered;
    for (const char* cls : {"QX_DeviceMaskingGroup", "QX_TargetMaskingGroup", "QX_InitiatorMaskingGroup"})
        for (const tapi::InstanceRef& g : all(":" + std::string(cls) + "%InstanceID=" + systemName))
            registered.push_back(shown(g, "InstanceID"));
    std::sort(ids.begin(), ids.end());
    std::sort(registered.begin(), registered.end());
    EXPECT_EQ(ids, registered);
    EXPECT_EQ((Names{"$S+SG+$S+foo", "$S+SG+IG+foo", "$S+SG+foo"}), [&] {
        Names device = listed("$S-groups");
        std::sort(device.begin(), device.end());
        return device;
    }());

    // A child keeps its whole name as it joins a parent, by either method.
    const auto made = [&](const std::string& name, uint16_t type, const Refs& members) {
        tapi::ParameterSet set = parameters(
            CCS, "CreateGroup", {{"GroupName", text(name)}, {"Type", u16(type)}, {"Members", refs(members)}});
        EXPECT_EQ(0, call("CreateGroup", set).getSint32()) << name;
        const tapi::Parameter* out = set.find("MaskingGroup");
        return out == nullptr ? tapi::InstanceRef() : out->getValue().getReference();
    };
    const tapi::InstanceRef initiatorChild = made("c+d", 2, {});
    const tapi::InstanceRef deviceChild = made("e+f", 4, {});
    const tapi::InstanceRef deviceParent = made("parent", 4, {});
    ASSERT_TRUE(initiatorChild && deviceChild && deviceParent);
    ASSERT_TRUE(made("parent", 2, {initiatorChild}));
    tapi::ParameterSet added =
        parameters(CCS, "AddMembers", {{"MaskingGroup", ref(deviceParent)}, {"Members", refs({deviceChild})}});
    ASSERT_EQ(4096, call("AddMembers", added).getSint32());
    EXPECT_EQ((Names{"$S+IG+c+d c+d", "$S+SG+e+f e+f"}),
              (Names{shown(initiatorChild, "InstanceID") + " " + shown(initiatorChild, "ElementName"),
                     shown(deviceChild, "InstanceID") + " " + shown(deviceChild, "ElementName")}));
    // A view's device groups, read through the association, keep theirs.
    const tapi::InstanceRef shownBy = view("V1");
    list("$S-V1-group", {deviceChild});
    EXPECT_EQ(Names{deviceChild->instanceName()}, sim.sessionAssociators(shownBy, "QX_DeviceMaskingGroup", ""));
    EXPECT_EQ("e+f", shown(deviceChild, "ElementName"));
}

// A host port is in one initiator group of the system: a second group of
// it is refused and makes nothing; once its group is deleted it may join
// another.
TEST_F(Masking, AnInitiatorGroupOfAPortAnotherHoldsIsRefused)
{
    const auto create = [&](const char* name, const Refs& members) {
        tapi::ParameterSet set = parameters(CCS, "CreateGroup",
                                            {{"GroupName", text(name)}, {"Type", u16(2)}, {"Members", refs(members)}});
        const int32_t code = call("CreateGroup", set).getSint32();
        const tapi::Parameter* out = set.find("MaskingGroup");
        return std::make_pair(code, out == nullptr ? tapi::InstanceRef() : out->getValue().getReference());
    };
    const auto first = create("IG1", {hid[0]});
    ASSERT_EQ(0, first.first);
    const auto second = create("IG2", {hid[1], hid[0]});
    EXPECT_EQ(5, second.first);
    EXPECT_FALSE(second.second);
    EXPECT_FALSE(sim.session().GetInstanceRefFromInstIDMap(
        "root/vantor:QX_InitiatorMaskingGroup%InstanceID=" + expand("$S+IG2")));
    EXPECT_EQ(Names{"$S+IG1"}, listed(shown(hid[0], "InstanceID") + "-wwnToGroup"));
    EXPECT_EQ(Names{}, listed(shown(hid[1], "InstanceID") + "-wwnToGroup"));
    EXPECT_EQ(Names{}, listed("$S+IG2-iwwn"));

    tapi::ParameterSet deletion = parameters(CCS, "DeleteGroup", {{"MaskingGroup", ref(first.second)}});
    ASSERT_EQ(4096, call("DeleteGroup", deletion).getSint32());
    const auto third = create("IG2", {hid[1], hid[0]});
    EXPECT_EQ(0, third.first);
    EXPECT_EQ(Names{"$S+IG2"}, listed(shown(hid[0], "InstanceID") + "-wwnToGroup"));
}

TEST_F(Masking, CreateGroupRefusesOnlyAboveTenThousandPaths)
{
    xr::Load load;
    const tapi::InstanceRef filler = group("QX_DeviceMaskingGroup", "filler");
    for (int n = 0; n < 10000; ++n)
        sim.session().AddInstanceRefToInstIDMap(load,
            "root/vantor:QX_DeviceMaskingGroup%InstanceID=CROWD" + std::to_string(n), filler);
    tapi::ParameterSet first =
        parameters(CCS, "CreateGroup", {{"GroupName", text("CROWD")}, {"Type", u16(3)}});
    EXPECT_EQ(0, call("CreateGroup", first).getSint32()) << "10000 paths are no refusal";
    // The new group itself is the 10001st path.
    tapi::ParameterSet second =
        parameters(CCS, "CreateGroup", {{"GroupName", text("CROWD")}, {"Type", u16(4)}});
    expectFailure([&] { call("CreateGroup", second); }, tapi::ERROR_FAMILY_NOT_FOUND,
                  "ERROR Create Group failed , existing group found = CROWD\n", "10001 paths");
    EXPECT_EQ(nullptr, second.find("MaskingGroup"));
    EXPECT_EQ(Names{}, listed("$S-groups"));
}

// Two calls for one name at the same moment, each waiting out the export
// delay: one makes the group, the other finds the name taken.
TEST_F(Masking, ConcurrentCreateGroupsOfOneNameMakeOneGroup)
{
    xr::Session::corvExportDelay = 1;
    std::atomic<int> made{0}, refused{0}, other{0};
    std::vector<std::thread> callers;
    for (int i = 0; i < 4; ++i)
        callers.emplace_back([&] {
            tapi::ParameterSet set =
                parameters(CCS, "CreateGroup", {{"GroupName", text("SG1")}, {"Type", u16(4)}});
            const int32_t code = call("CreateGroup", set).getSint32();
            (code == 0 ? made : code == 5 ? refused : other)++;
        });
    for (std::thread& t : callers)
        t.join();
    EXPECT_EQ("1 3 0", std::to_string(made) + " " + std::to_string(refused) + " " + std::to_string(other));
    EXPECT_EQ(Names{"$S+SG1"}, listed("$S-groups"));
}

// What a group holds, a client reads back through the association of
// members and collections: the volumes of a device group in their order,
// the identifiers of an initiator group, the ports of a target group; and
// from an identifier, the groups that hold it.
TEST_F(Masking, GroupMembersAreListedThroughTheMemberAssociation)
{
    const auto create = [&](const char* name, uint16_t type, const Refs& members) {
        tapi::ParameterSet set = parameters(CCS, "CreateGroup",
                                            {{"GroupName", text(name)}, {"Type", u16(type)}, {"Members", refs(members)}});
        EXPECT_EQ(0, call("CreateGroup", set).getSint32()) << name;
        const tapi::Parameter* out = set.find("MaskingGroup");
        return out == nullptr ? tapi::InstanceRef() : out->getValue().getReference();
    };
    const tapi::InstanceRef devices = create("SG1", 4, {vol[0], vol[1]});
    const tapi::InstanceRef initiators = create("IG1", 2, {hid[0]});
    const tapi::InstanceRef targets = create("PG1", 3, {ep[0], ep[1]});
    ASSERT_TRUE(devices && initiators && targets);
    {
        tapi::ParameterSet set =
            parameters(CCS, "AddMembers", {{"MaskingGroup", ref(devices)}, {"Members", refs({vol[2]})}});
        EXPECT_EQ(4096, call("AddMembers", set).getSint32());
        set = parameters(CCS, "AddMembers", {{"MaskingGroup", ref(initiators)}, {"Members", refs({hid[1]})}});
        EXPECT_EQ(4096, call("AddMembers", set).getSint32());
    }
    const auto shortNames = [&](const Names& full) {
        Names out;
        for (const std::string& n : full)
            out.push_back(tokens.count(n) ? tokens[n] : shorten(n));
        return out;
    };
    for (const char* through : {"CIM_MemberOfCollection", "CIM_OrderedMemberOfCollection"})
        EXPECT_EQ((Names{"vol2", "vol1", "vol0"}),
                  shortNames(sim.sessionAssociators(devices, "CIM_StorageVolume", through)))
            << through;
    EXPECT_EQ((Names{"hid1", "hid0"}),
              shortNames(sim.sessionAssociators(initiators, "CIM_StorageHardwareID", "CIM_MemberOfCollection")));
    EXPECT_EQ((Names{"ep1", "ep0"}),
              shortNames(sim.sessionAssociators(targets, "CIM_ProtocolEndpoint", "CIM_MemberOfCollection")));
    EXPECT_EQ(Names{initiators->instanceName()},
              sim.sessionAssociators(hid[1], "CIM_InitiatorMaskingGroup", "CIM_MemberOfCollection"));

    // Enumerated, each once, of the classes asked for: the ordered class
    // holds the device group's volumes only.
    const auto enumerated = [&](const std::string& className) {
        std::map<std::string, Names> byGroup;
        for (auto it = sim.sessionRef()->getInstances(sim.cls(className), tapi::PropertySet::EMPTY); it->hasNext();) {
            const tapi::InstanceRef one = it->next();
            const tapi::InstanceRef collection = one->getProperty("Collection").getValue().getReference();
            const tapi::InstanceRef member = one->getProperty("Member").getValue().getReference();
            if (collection && member && (collection->instanceName() == devices->instanceName() ||
                                         collection->instanceName() == initiators->instanceName() ||
                                         collection->instanceName() == targets->instanceName()))
                byGroup[shorten(collection->getProperty("InstanceID").getValue().getString())].push_back(
                    shortNames({member->instanceName()})[0]);
        }
        for (auto& entry : byGroup)
            std::sort(entry.second.begin(), entry.second.end());
        return byGroup;
    };
    const std::map<std::string, Names> all = {
        {"$S+SG1", {"vol0", "vol1", "vol2"}}, {"$S+IG1", {"hid0", "hid1"}}, {"$S+PG1", {"ep0", "ep1"}}};
    EXPECT_EQ(all, enumerated("CIM_MemberOfCollection"));
    EXPECT_EQ((std::map<std::string, Names>{{"$S+SG1", {"vol0", "vol1", "vol2"}}}),
              enumerated("CIM_OrderedMemberOfCollection"));

    // A member taken out is no longer listed.
    tapi::ParameterSet set =
        parameters(CCS, "RemoveMembers", {{"MaskingGroup", ref(devices)}, {"Members", refs({vol[1]})}});
    call("RemoveMembers", set);
    EXPECT_EQ((Names{"vol2", "vol0"}),
              shortNames(sim.sessionAssociators(devices, "CIM_StorageVolume", "CIM_MemberOfCollection")));
}

TEST_F(Masking, CreateGroupSleepsAQuarterOfTheExportDelay)
{
    xr::Session::corvExportDelay = 1;
    tapi::ParameterSet set =
        parameters(CCS, "CreateGroup", {{"GroupName", text("PG1")}, {"Type", u16(3)}});
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(0, call("CreateGroup", set).getSint32());
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - start)
                        .count();
    EXPECT_GE(ms, 250);
    EXPECT_LT(ms, 1000);
}

// A call failed at any check is taken back whole: no group is stored, and
// the lists are as before it.
struct CreateFailCase {
    const char* key;
    std::function<Args(Array&)> args;
    const char* detail;
    Lists lists;
};

const std::vector<CreateFailCase> CREATE_FAIL_CASES = {
    {"CreateGroup_SG",
     [](Array& t) { return Args{{"GroupName", text("SG1")}, {"Type", u16(4)}, {"Members", refs({t.vol[0]})}}; },
     "ERROR Create Group failed , CreateGroup_SG = SG1\n",
     {{"$S+SG1-volume", {}}, {"$S-groups", {}}}},
    {"CreateGroup_T3_SG",
     [](Array&) { return Args{{"GroupName", text("SG1")}, {"Type", u16(4)}, {"VantorSRP", text("SRP_1")}}; },
     "ERROR Create Group failed , CreateGroup_T3_SG = SG1\n", {{"$S-groups", {}}}},
    {"CreateGroup_CSG",
     [](Array& t) {
         return Args{{"GroupName", text("SG1")}, {"Type", u16(4)},
                     {"Members", refs({t.group("QX_DeviceMaskingGroup", "$S+C1"),
                                       t.group("QX_DeviceMaskingGroup", "$S+C2")})}};
     },
     "ERROR Create Group failed , CreateGroup_CSG = SG1\n",
     {{"$S+SG1-group", {}}, {"$S+C1-pgroup", {}}, {"$S-groups", {}}}},
    {"CreateGroup_PG",
     [](Array& t) { return Args{{"GroupName", text("PG1")}, {"Type", u16(3)}, {"Members", refs({t.ep[0]})}}; },
     "ERROR Create Group failed , CreateGroup_PG = PG1\n", {{"$S+PG1-twwn", {}}}},
    {"CreateGroup_IG",
     [](Array& t) { return Args{{"GroupName", text("IG1")}, {"Type", u16(2)}, {"Members", refs({t.hid[0]})}}; },
     "ERROR Create Group failed , CreateGroup_IG = IG1\n",
     {{"$S+IG1-iwwn", {}}, {"$S-iwwn", {}}}},
    {"CreateGroup_CIG",
     [](Array& t) { return Args{{"GroupName", text("IG1")}, {"Type", u16(2)}, {"Members", refs({t.hid[0]})}}; },
     "ERROR Create Group failed , CreateGroup_CIG = IG1\n", {{"$S+IG1-iwwn", {}}}},
    {"CreateGroup",
     [](Array& t) { return Args{{"GroupName", text("SG1")}, {"Type", u16(4)}, {"Members", refs({t.vol[0]})}}; },
     "ERROR Create Group failed , CreateGroup \n",
     {{"$S+SG1-volume", {}}, {"$S-groups", {}}}},
    {"CreateGroup",
     [](Array&) { return Args{{"GroupName", text("X1")}, {"Type", u16(7)}}; },
     "ERROR Create Group failed , CreateGroup \n", {}},
};

TEST_F(Masking, CreateGroupFailsOnDemandWhereEachKeyIsChecked)
{
    int index = 0;
    for (const CreateFailCase& c : CREATE_FAIL_CASES) {
        SCOPED_TRACE(c.key);
        Array& t = *this;
        t.begin(++index);
        const Args args = c.args(t);
        const std::string name = args.front().value.getString();
        const uint16_t type = args[1].value.getUint16();
        const std::string path =
            t.group(type == 4 ? "QX_DeviceMaskingGroup"
                    : type == 3 ? "QX_TargetMaskingGroup"
                                : "QX_InitiatorMaskingGroup",
                    "$S+" + name)
                ->instanceName();
        t.failNext(c.key, 2);
        // A kind the array does not know is refused before any check.
        const bool known = type >= 2 && type <= 4;
        for (int n = 0; n < 2; ++n) {
            tapi::ParameterSet set = t.parameters(CCS, "CreateGroup", args);
            if (!known) {
                EXPECT_EQ(5, t.call("CreateGroup", set).getSint32()) << "call " << n;
                EXPECT_EQ(nullptr, set.find("MaskingGroup"));
                continue;
            }
            t.expectFailure([&] { t.call("CreateGroup", set); }, tapi::ERROR_FAMILY_NOT_FOUND,
                            c.detail, "call " + std::to_string(n));
            // Only the last check comes after the output was added.
            EXPECT_EQ(std::string(c.key) == "CreateGroup", set.find("MaskingGroup") != nullptr);
        }
        EXPECT_FALSE(t.sim.session().GetInstanceRefFromInstIDMap(path));
        t.expectLists(c.lists, c.key);
        tapi::ParameterSet third = t.parameters(CCS, "CreateGroup", args);
        EXPECT_EQ(known ? 0 : 5, t.call("CreateGroup", third).getSint32()) << "the third call";
    }
}

// ---------------------------------------------------------------- membership

struct MemberCase {
    const char* name;
    const char* method;
    // Prepares the session and gives the arguments.
    std::function<Args(Array&)> args;
    int32_t code;
    // The class and method that define Job; null when there is no Job.
    const char* jobClass;
    const char* jobMethod;
    Lists lists;
    // Property texts of fixture instances afterwards: token, property,
    // text.
    std::vector<std::vector<std::string>> properties;
    // Call on the replication service instead of the controller one.
    bool onReplication;
};

tapi::Value noRefs()
{
    tapi::Value none(T::TYPE_REFERENCE_ARRAY);
    none.getArray();
    return none;
}

const std::vector<MemberCase> MEMBER_CASES = {
    {"identifiers join an initiator group", "AddMembers",
     [](Array& t) {
         return Args{{"MaskingGroup", ref(t.group("QX_InitiatorMaskingGroup", "$S+IG1"))},
                     {"Members", refs({t.hid[0], t.hid[1], t.hid[0]})}};
     },
     4096, CCS, "AddMembers",
     {{"$S+IG1-iwwn", {"hid0", "hid1"}},
      {"$S-iwwn", {"hid0", "hid1"}},
      {"$S+10000000C9ABCDEF5000C50012345678-wwnToGroup", {"$S+IG1"}},
      {"$S.iqn-wwnToGroup", {"$S+IG1"}}},
     {{"hid0", "StorageID", "5000C50012345678"}, {"hid1", "StorageID", "$S.iqn"}}, false},
    {"a port joins a target group and both its views", "AddMembers",
     [](Array& t) {
         t.list("$S+PG1-groupToView", {t.view("V1"), t.view("V2")});
         return Args{{"MaskingGroup", ref(t.group("QX_TargetMaskingGroup", "$S+PG1"))},
                     {"Members", refs({t.ep[0]})}};
     },
     4096, CCS, "AddMembers",
     {{"$S+PG1-twwn", {"ep0"}}, {"$S-V1-twwn", {"ep0"}}, {"$S-V2-twwn", {"ep0"}}}, {}, false},
    {"a volume does not fit a target group", "AddMembers",
     [](Array& t) {
         return Args{{"MaskingGroup", ref(t.group("QX_TargetMaskingGroup", "$S+PG1"))},
                     {"Members", refs({t.vol[0]})}};
     },
     4096, CCS, "AddMembers", {{"$S+PG1-twwn", {}}, {"$S+PG1-volume", {}}}, {}, false},
    {"a child initiator group", "AddMembers",
     [](Array& t) {
         return Args{{"MaskingGroup", ref(t.group("QX_InitiatorMaskingGroup", "$S+IG1"))},
                     {"Members", refs({t.group("QX_InitiatorMaskingGroup", "$S+C1")})}};
     },
     4096, CCS, "AddMembers", {{"$S+IG1-Igroup", {"$S+C1"}}, {"$S+C1-pgroup", {"$S+IG1"}}}, {},
     false},
    {"volumes and child device groups named either way", "AddMembers",
     [](Array& t) {
         return Args{{"MaskingGroup", ref(t.group("QX_DeviceMaskingGroup", "$S+SG1"))},
                     {"Members", refs({t.vol[0], t.group("QX_DeviceMaskingGroup", "$S+SG2"), t.ep[0]})}};
     },
     4096, CCS, "AddMembers",
     {{"$S+SG1-volume", {"vol0"}}, {"$S+SG1-group", {"$S+SG2"}}, {"$S+SG2-pgroup", {"$S+SG1"}}},
     {}, false},
    {"both groups given: the masking group only", "AddMembers",
     [](Array& t) {
         return Args{{"MaskingGroup", ref(t.group("QX_DeviceMaskingGroup", "$S+SG1"))},
                     {"ReplicationGroup", ref(t.group("QX_ReplicationGroup", "$S+RG1"))},
                     {"Members", refs({t.vol[0]})}};
     },
     4096, CCS, "AddMembers", {{"$S+SG1-volume", {"vol0"}}, {"$S+RG1+cg", {}}}, {}, false},
    {"volumes join a replication group", "AddMembers",
     [](Array& t) {
         return Args{{"ReplicationGroup", ref(t.group("QX_ReplicationGroup", "$S+RG1"))},
                     {"Members", refs({t.vol[0], t.ep[0], t.vol[1]})}};
     },
     4096, REPLICATION, "AddMembers",
     {{"$S+RG1+cg", {"vol1", "vol0"}}}, {}, true},
    {"neither group", "AddMembers",
     [](Array& t) { return Args{{"Members", refs({t.vol[0]})}}; }, 4096, nullptr, nullptr, {},
     {}, false},
    {"no members", "AddMembers",
     [](Array& t) { return Args{{"MaskingGroup", ref(t.group("QX_DeviceMaskingGroup", "$S+SG1"))}}; },
     4096, CCS, "AddMembers", {{"$S+SG1-volume", {}}}, {}, false},
    {"an empty member array", "AddMembers",
     [](Array& t) {
         return Args{{"MaskingGroup", ref(t.group("QX_DeviceMaskingGroup", "$S+SG1"))}, {"Members", noRefs()}};
     },
     4096, CCS, "AddMembers", {{"$S+SG1-volume", {}}}, {}, false},
    {"an identifier without id cuts the call short, which keeps nothing", "AddMembers",
     [](Array& t) {
         return Args{{"MaskingGroup", ref(t.group("QX_InitiatorMaskingGroup", "$S+IG1"))},
                     {"Members", refs({t.hid[0], t.hid[1], t.sim.make("QX_StorageHardwareID", {}),
                                       t.hid[2]})}};
     },
     4, nullptr, nullptr, {{"$S+IG1-iwwn", {}}}, {{"hid2", "StorageID", "<unset>"}},
     false},
    {"a group given as text", "AddMembers",
     [](Array& t) { return Args{{"MaskingGroup", text("SG1")}, {"Members", refs({t.vol[0]})}}; },
     4, nullptr, nullptr, {{"$N-SG1-volume", {}}}, {}, false},
    {"members given as text", "AddMembers",
     [](Array& t) {
         return Args{{"MaskingGroup", ref(t.group("QX_DeviceMaskingGroup", "$S+SG1"))},
                     {"Members", text("vol0")}};
     },
     4, nullptr, nullptr, {{"$S+SG1-volume", {}}}, {}, false},
    // RemoveMembers
    {"the last volume takes its list along", "RemoveMembers",
     [](Array& t) {
         t.list("$S+SG1-volume", {t.vol[0]});
         return Args{{"MaskingGroup", ref(t.group("QX_DeviceMaskingGroup", "$S+SG1"))},
                     {"Members", refs({t.vol[0]})}};
     },
     4096, CCS, "RemoveMembers", {{"$S+SG1-volume", {}}}, {}, false},
    {"a volume not listed changes nothing", "RemoveMembers",
     [](Array& t) {
         t.list("$S+SG1-volume", {t.vol[1], t.vol[0]});
         return Args{{"MaskingGroup", ref(t.group("QX_DeviceMaskingGroup", "$S+SG1"))},
                     {"Members", refs({t.vol[2]})}};
     },
     4096, CCS, "RemoveMembers", {{"$S+SG1-volume", {"vol1", "vol0"}}}, {}, false},
    {"a volume leaves whatever the group's class", "RemoveMembers",
     [](Array& t) {
         t.list("$S+PG1-volume", {t.vol[1], t.vol[0]});
         return Args{{"MaskingGroup", ref(t.group("QX_TargetMaskingGroup", "$S+PG1"))},
                     {"Members", refs({t.vol[1]})}};
     },
     4096, CCS, "RemoveMembers", {{"$S+PG1-volume", {"vol0"}}}, {}, false},
    {"a group id without the system's name", "RemoveMembers",
     [](Array& t) {
         t.list("$S+$N-SG1-volume", {t.vol[1], t.vol[0]});
         t.list("$N-SG1-volume", {t.vol[0]});
         return Args{{"MaskingGroup", ref(t.group("QX_DeviceMaskingGroup", "$N-SG1"))},
                     {"Members", refs({t.vol[0]})}};
     },
     4096, CCS, "RemoveMembers", {{"$S+$N-SG1-volume", {"vol1"}}, {"$N-SG1-volume", {"vol0"}}}, {},
     false},
    {"an identifier stays on the system", "RemoveMembers",
     [](Array& t) {
         const tapi::InstanceRef ig = t.group("QX_InitiatorMaskingGroup", "$S+IG1");
         t.list("$S+IG1-iwwn", {t.hid[1], t.hid[0]});
         t.list("$S-iwwn", {t.hid[1], t.hid[0]});
         t.list("$S+10000000C9ABCDEF5000C50012345678-wwnToGroup", {ig});
         return Args{{"MaskingGroup", ref(ig)}, {"Members", refs({t.hid[0]})}};
     },
     4096, CCS, "RemoveMembers",
     {{"$S+IG1-iwwn", {"hid1"}},
      {"$S-iwwn", {"hid1", "hid0"}},
      {"$S+10000000C9ABCDEF5000C50012345678-wwnToGroup", {}}},
     {}, false},
    {"a port leaves its group and the group's view", "RemoveMembers",
     [](Array& t) {
         t.list("$S+PG1-twwn", {t.ep[1], t.ep[0]});
         t.list("$S+PG1-groupToView", {t.view("V1")});
         t.list("$S-V1-twwn", {t.ep[1], t.ep[0]});
         return Args{{"MaskingGroup", ref(t.group("QX_TargetMaskingGroup", "$S+PG1"))},
                     {"Members", refs({t.ep[0]})}};
     },
     4096, CCS, "RemoveMembers", {{"$S+PG1-twwn", {"ep1"}}, {"$S-V1-twwn", {"ep1"}}}, {}, false},
    {"a child initiator group takes the parent's identifiers", "RemoveMembers",
     [](Array& t) {
         const tapi::InstanceRef ig = t.group("QX_InitiatorMaskingGroup", "$S+IG1");
         const tapi::InstanceRef c1 = t.group("QX_InitiatorMaskingGroup", "$S+C1");
         const tapi::InstanceRef c2 = t.group("QX_InitiatorMaskingGroup", "$S+C2");
         t.list("$S+IG1-Igroup", {c2, c1});
         t.list("$S+IG1-iwwn", {t.hid[1], t.hid[0]});
         t.list("$S+C1-pgroup", {ig});
         return Args{{"MaskingGroup", ref(ig)}, {"Members", refs({c1})}};
     },
     4096, CCS, "RemoveMembers",
     {{"$S+IG1-Igroup", {"$S+C2"}}, {"$S+IG1-iwwn", {}}, {"$S+C1-pgroup", {}}}, {}, false},
    {"a child device group", "RemoveMembers",
     [](Array& t) {
         const tapi::InstanceRef sg = t.group("QX_DeviceMaskingGroup", "$S+SG1");
         const tapi::InstanceRef c1 = t.group("QX_DeviceMaskingGroup", "$S+C1");
         t.list("$S+SG1-group", {c1});
         t.list("$S+C1-pgroup", {sg});
         return Args{{"MaskingGroup", ref(sg)}, {"Members", refs({c1})}};
     },
     4096, CCS, "RemoveMembers", {{"$S+SG1-group", {}}, {"$S+C1-pgroup", {}}}, {}, false},
    {"volumes leave a replication group", "RemoveMembers",
     [](Array& t) {
         xr::Load load;
         const tapi::InstanceRef rg = t.group("QX_ReplicationGroup", "$S+RG1");
         t.list("$S+RG1+cg", {t.vol[1], t.vol[0]});
         t.sim.session().AddTostrVecRefMap(load, t.vol[0]->instanceName() + "+RG", {rg});
         return Args{{"ReplicationGroup", ref(rg)}, {"Members", refs({t.vol[0], t.ep[0]})}};
     },
     4096, REPLICATION, "AddMembers", {{"$S+RG1+cg", {"vol1"}}}, {}, false},
    {"neither group removes nothing", "RemoveMembers",
     [](Array& t) {
         t.list("$S+SG1-volume", {t.vol[0]});
         return Args{{"Members", refs({t.vol[0]})}};
     },
     4096, nullptr, nullptr, {{"$S+SG1-volume", {"vol0"}}}, {}, false},
    {"a member without the property its case reads: nothing leaves", "RemoveMembers",
     [](Array& t) {
         t.list("$S+SG1-group", {t.group("QX_DeviceMaskingGroup", "$S+C1")});
         return Args{{"MaskingGroup", ref(t.group("QX_DeviceMaskingGroup", "$S+SG1"))},
                     {"Members", refs({t.group("QX_DeviceMaskingGroup", "$S+C1"),
                                       t.sim.make("QX_DeviceMaskingGroup", {})})}};
     },
     4, nullptr, nullptr, {{"$S+SG1-group", {"$S+C1"}}}, {}, false},
    // VantorMoveMembers
    {"only a source group moves nothing", "VantorMoveMembers",
     [](Array& t) {
         t.list("$S+SG1-volume", {t.vol[0]});
         return Args{{"SourceMaskingGroup", ref(t.group("QX_DeviceMaskingGroup", "$S+SG1"))},
                     {"Members", refs({t.vol[0]})}};
     },
     4096, nullptr, nullptr, {{"$S+SG1-volume", {"vol0"}}}, {}, false},
    {"two volumes empty the source", "VantorMoveMembers",
     [](Array& t) {
         t.list("$S+SG1-volume", {t.vol[1], t.vol[0]});
         t.list("$S+SG2-volume", {t.vol[2]});
         return Args{{"SourceMaskingGroup", ref(t.group("QX_DeviceMaskingGroup", "$S+SG1"))},
                     {"TargetMaskingGroup", ref(t.group("QX_DeviceMaskingGroup", "$S+SG2"))},
                     {"Members", refs({t.vol[0], t.ep[0], t.vol[1]})}};
     },
     4096, CCS, "VantorMoveMembers",
     {{"$S+SG1-volume", {}}, {"$S+SG2-volume", {"vol1", "vol0", "vol2"}}}, {}, false},
    {"the source by its key, the target by its id", "VantorMoveMembers",
     [](Array& t) {
         t.list("$S+$N-SG1-volume", {t.vol[1], t.vol[0]});
         return Args{{"SourceMaskingGroup", ref(t.group("QX_DeviceMaskingGroup", "$N-SG1"))},
                     {"TargetMaskingGroup", ref(t.group("QX_TargetMaskingGroup", "$N-SG2"))},
                     {"Members", refs({t.vol[0]})}};
     },
     4096, CCS, "VantorMoveMembers",
     {{"$S+$N-SG1-volume", {"vol1"}}, {"$N-SG2-volume", {"vol0"}}, {"$S+$N-SG2-volume", {}}},
     {}, false},
    {"no members at all", "VantorMoveMembers",
     [](Array& t) {
         return Args{{"SourceMaskingGroup", ref(t.group("QX_DeviceMaskingGroup", "$S+SG1"))},
                     {"TargetMaskingGroup", ref(t.group("QX_DeviceMaskingGroup", "$S+SG2"))}};
     },
     4096, CCS, "VantorMoveMembers", {{"$S+SG2-volume", {}}}, {}, false},
    {"a target given as text", "VantorMoveMembers",
     [](Array& t) {
         t.list("$S+SG1-volume", {t.vol[0]});
         return Args{{"SourceMaskingGroup", ref(t.group("QX_DeviceMaskingGroup", "$S+SG1"))},
                     {"TargetMaskingGroup", text("SG2")},
                     {"Members", refs({t.vol[0]})}};
     },
     4, nullptr, nullptr, {{"$S+SG1-volume", {"vol0"}}}, {}, false},
};

TEST_F(Masking, MembershipChangesTheLists)
{
    int index = 0;
    for (const MemberCase& c : MEMBER_CASES) {
        SCOPED_TRACE(std::string(c.method) + ": " + c.name);
        Array& t = *this;
        t.begin(++index);
        Args args = c.args(t);
        const std::size_t jobs = t.jobCount();
        tapi::ParameterSet set = t.parameters(c.onReplication ? REPLICATION : CCS, c.method, args);
        const tapi::Value answer =
            t.call(c.method, set, c.onReplication ? t.replicationService : tapi::InstanceRef());
        EXPECT_EQ(T::TYPE_SINT32, answer.getType().getType());
        EXPECT_EQ(c.code, answer.getSint32());
        EXPECT_EQ(jobs + (c.code == 4 ? 0 : 1), t.jobCount()) << "every call makes its job, but one told it failed";
        const tapi::InstanceRef job =
            c.jobClass ? t.jobOf(set, c.jobClass, c.jobMethod, c.method) : tapi::InstanceRef();
        EXPECT_EQ(c.jobClass != nullptr, static_cast<bool>(job));
        if (c.jobClass == nullptr) {
            EXPECT_EQ(nullptr, set.find("Job"));
        }
        t.expectLists(c.lists, c.name);
        for (const auto& p : c.properties) {
            tapi::InstanceRef owner;
            for (const tapi::InstanceRef& h : t.hid)
                if (t.tokens[h->instanceName()] == p[0])
                    owner = h;
            ASSERT_TRUE(owner) << p[0];
            EXPECT_EQ(p[2], t.shown(owner, p[1])) << p[0] << "." << p[1];
        }
    }
}

TEST_F(Masking, AddMembersNamesChildDeviceGroupsByTheSystem)
{
    const tapi::InstanceRef full = group("QX_DeviceMaskingGroup", "$S+SG2");
    const tapi::InstanceRef bare = group("QX_DeviceMaskingGroup", "$N-SG3");
    tapi::ParameterSet set = parameters(
        CCS, "AddMembers",
        {{"MaskingGroup", ref(group("QX_DeviceMaskingGroup", "$S+SG1"))}, {"Members", refs({full, bare})}});
    ASSERT_EQ(4096, call("AddMembers", set).getSint32());
    EXPECT_EQ("SG2", shown(full, "ElementName"));
    EXPECT_EQ("$S+$N-SG3", shown(bare, "ElementName"));
    EXPECT_EQ((Names{"$N-SG3", "$S+SG2"}), listed("$S+SG1-group"));
    EXPECT_EQ(Names{"$S+SG1"}, listed("$N-SG3-pgroup"));
}

TEST_F(Masking, ReplicationGroupListsItsVolumesBothWays)
{
    const tapi::InstanceRef rg = group("QX_ReplicationGroup", "$S+RG1");
    tapi::ParameterSet set = parameters(REPLICATION, "AddMembers",
                                        {{"ReplicationGroup", ref(rg)}, {"Members", refs({vol[0], vol[1]})}});
    ASSERT_EQ(4096, call("AddMembers", set, replicationService).getSint32());
    for (int n = 0; n < 2; ++n)
        EXPECT_EQ(Names{"$S+RG1"}, listed(vol[n]->instanceName() + "+RG")) << "vol" << n;
    tapi::ParameterSet removal = parameters(REPLICATION, "AddMembers",
                                            {{"ReplicationGroup", ref(rg)}, {"Members", refs({vol[0]})}});
    ASSERT_EQ(4096, call("RemoveMembers", removal).getSint32());
    EXPECT_EQ(Names{}, listed(vol[0]->instanceName() + "+RG"));
    EXPECT_EQ(Names{"$S+RG1"}, listed(vol[1]->instanceName() + "+RG"));
    EXPECT_EQ(Names{"vol1"}, listed("$S+RG1+cg"));
}

struct MemberFailCase {
    const char* method;
    std::function<Args(Array&)> args;
    // The lists after a failed call: as before it, the call taken back.
    Lists lists;
};

const std::vector<MemberFailCase> MEMBER_FAIL_CASES = {
    {"AddMembers",
     [](Array& t) {
         return Args{{"MaskingGroup", ref(t.group("QX_DeviceMaskingGroup", "$S+SG1"))},
                     {"Members", refs({t.vol[0]})}};
     },
     {{"$S+SG1-volume", {}}}},
    {"RemoveMembers",
     [](Array& t) {
         t.list("$S+SG1-volume", {t.vol[1], t.vol[0]});
         return Args{{"MaskingGroup", ref(t.group("QX_DeviceMaskingGroup", "$S+SG1"))},
                     {"Members", refs({t.vol[0]})}};
     },
     {{"$S+SG1-volume", {"vol1", "vol0"}}}},
    {"VantorMoveMembers",
     [](Array& t) {
         t.list("$S+SG1-volume", {t.vol[1], t.vol[0]});
         return Args{{"SourceMaskingGroup", ref(t.group("QX_DeviceMaskingGroup", "$S+SG1"))},
                     {"TargetMaskingGroup", ref(t.group("QX_DeviceMaskingGroup", "$S+SG2"))},
                     {"Members", refs({t.vol[0]})}};
     },
     {{"$S+SG1-volume", {"vol1", "vol0"}}, {"$S+SG2-volume", {}}}},
};

TEST_F(Masking, MembershipFailedOnDemandChangesNothing)
{
    int index = 0;
    for (const MemberFailCase& c : MEMBER_FAIL_CASES) {
        SCOPED_TRACE(c.method);
        Array& t = *this;
        t.begin(++index);
        const Args args = c.args(t);
        t.failNext(c.method, 2);
        for (int n = 0; n < 2; ++n) {
            const std::size_t jobs = t.jobCount();
            tapi::ParameterSet set = t.parameters(CCS, c.method, args);
            t.expectFailure([&] { t.call(c.method, set); }, tapi::ERROR_FAMILY_FAILED,
                            std::string("ERROR  Fail on Demand ") + c.method + "\n",
                            "call " + std::to_string(n));
            EXPECT_EQ(jobs, t.jobCount()) << "the failed call left a job";
            t.expectLists(c.lists, c.method);
        }
        tapi::ParameterSet third = t.parameters(CCS, c.method, args);
        EXPECT_EQ(4096, t.call(c.method, third).getSint32());
        EXPECT_TRUE(t.jobOf(third, CCS, c.method, c.method));
    }
}

TEST_F(Masking, CutShortWorkStillFailsOnDemand)
{
    const tapi::InstanceRef ig = group("QX_InitiatorMaskingGroup", "$S+IG1");
    for (const char* method : {"AddMembers", "RemoveMembers", "VantorMoveMembers", "DeleteGroup"}) {
        SCOPED_TRACE(method);
        failNext(method, 1);
        const std::string name = method;
        Args args;
        if (name == "VantorMoveMembers")
            args = {{"SourceMaskingGroup", text("SG1")}, {"TargetMaskingGroup", ref(ig)}};
        else if (name == "DeleteGroup")
            args = {{"MaskingGroup", text("SG1")}};
        else
            args = {{"MaskingGroup", ref(ig)},
                    {"Members", refs({hid[0], sim.make("QX_StorageHardwareID", {})})}};
        tapi::ParameterSet set = parameters(CCS, method, args);
        expectFailure([&] { call(method, set); }, tapi::ERROR_FAMILY_FAILED,
                      "ERROR  Fail on Demand " + name + "\n", "forced");
        tapi::ParameterSet again = parameters(CCS, method, args);
        EXPECT_EQ(4, call(method, again).getSint32());
        EXPECT_EQ(nullptr, again.find("Job"));
        // The first identifier added before the call was cut short is not
        // kept: the call was told it failed.
        EXPECT_EQ(Names{}, listed("$S+IG1-iwwn"));
    }
}

// ---------------------------------------------------------------- DeleteGroup

struct DeleteCase {
    const char* name;
    // Prepares the session and gives the group to delete, or null.
    std::function<tapi::InstanceRef(Array&)> group;
    Lists lists;
    // Fixture instances that stay in the instance map.
    Names stay;
};

const std::vector<DeleteCase> DELETE_CASES = {
    {"a device group of a view",
     [](Array& t) {
         xr::Load load;
         const tapi::InstanceRef sg = t.group("QX_DeviceMaskingGroup", "$S+SG1");
         const tapi::InstanceRef other = t.group("QX_DeviceMaskingGroup", "$S+SG9");
         t.sim.session().AddInstanceRefToInstIDMap(load, sg->instanceName(), sg);
         t.list("$S-groups", {other, sg});
         t.list("$S+SG1-groupToView", {t.view("V1")});
         t.list("$S-V1-group", {other, sg});
         t.list("$S+SG1-volume", {t.vol[0]});
         t.list("$S+SG1-policy", {t.vol[1]});
         return sg;
     },
     {{"$S-V1-group", {"$S+SG9"}},
      {"$S+SG1-groupToView", {}},
      {"$S+SG1-volume", {}},
      {"$S+SG1-policy", {}},
      {"$S-groups", {"$S+SG9"}}},
     {"vol0"}},
    {"a target group of a view takes the view with it",
     [](Array& t) {
         const tapi::InstanceRef pg = t.group("QX_TargetMaskingGroup", "$S+PG1");
         t.list("$S+PG1-groupToView", {t.view("V1")});
         t.list("$S-V1-Tgroup", {pg});
         t.list("$S-V1-twwn", {t.ep[0]});
         t.list("$S+PG1-twwn", {t.ep[0]});
         return pg;
     },
     {{"$S-V1-Tgroup", {}}, {"$S+PG1-twwn", {}}, {"$S+PG1-groupToView", {}}},
     {}},
    {"an initiator group of a view takes the view and what only the view used",
     [](Array& t) {
         const tapi::InstanceRef ig = t.group("QX_InitiatorMaskingGroup", "$S+IG1");
         const tapi::InstanceRef pg = t.sim.add("QX_TargetMaskingGroup", {{"InstanceID", t.expand("$S+PG1")}});
         const tapi::InstanceRef dg = t.sim.add("QX_DeviceMaskingGroup", {{"InstanceID", t.expand("$S+SG1")}});
         const tapi::InstanceRef kept = t.sim.add("QX_DeviceMaskingGroup", {{"InstanceID", t.expand("$S+SG2")}},
                                                  {{"DeleteWhenBecomesUnassociated", "false"}});
         t.named("pg", pg);
         t.named("dg", dg);
         t.named("kept", kept);
         const tapi::InstanceRef v1 = t.view("V1");
         const tapi::InstanceRef v2 = t.view("V2");
         t.list("$S-view", {v2, v1});
         t.list("$S-V1-Igroup", {ig});
         t.list("$S-V1-Tgroup", {pg});
         t.list("$S-V1-group", {dg, kept});
         t.list("$S-V2-group", {dg});
         t.list("$S+IG1-groupToView", {v1});
         t.list("$S+PG1-groupToView", {v1});
         t.list("$S+SG1-groupToView", {v2, v1});
         t.list("$S+SG2-groupToView", {v1});
         t.list("$S+PG1-twwn", {t.ep[0]});
         t.list("$S-groups", {kept, dg});
         return ig;
     },
     {{"$S-view", {"V2"}},
      {"$S-V1-Igroup", {}},
      {"$S-V1-Tgroup", {}},
      {"$S-V1-group", {}},
      {"$S-V2-group", {"dg"}},
      {"$S+PG1-groupToView", {}},
      {"$S+PG1-twwn", {}},
      {"$S+SG1-groupToView", {"V2"}},
      {"$S+SG2-groupToView", {}},
      {"$S-groups", {"kept", "dg"}}},
     {"dg", "kept"}},
    {"a parent device group frees both children",
     [](Array& t) {
         const tapi::InstanceRef sg = t.group("QX_DeviceMaskingGroup", "$S+SG1");
         const tapi::InstanceRef c1 = t.sim.add("QX_DeviceMaskingGroup", {{"InstanceID", t.expand("$S+C1")}});
         const tapi::InstanceRef c2 = t.sim.add("QX_DeviceMaskingGroup", {{"InstanceID", t.expand("$S+C2")}});
         t.named("c1", c1);
         t.named("c2", c2);
         t.list("$S+SG1-group", {c2, c1});
         t.list("$S+C1-pgroup", {sg});
         t.list("$S+C2-pgroup", {sg});
         t.list("$S+SG1-pgroup", {t.group("QX_DeviceMaskingGroup", "$S+TOP")});
         return sg;
     },
     {{"$S+SG1-group", {}}, {"$S+C1-pgroup", {}}, {"$S+C2-pgroup", {}}, {"$S+SG1-pgroup", {}}},
     {"c1", "c2"}},
    {"an initiator group with three identifiers",
     [](Array& t) {
         const tapi::InstanceRef ig = t.group("QX_InitiatorMaskingGroup", "$S+IG1");
         const tapi::InstanceRef other = t.group("QX_InitiatorMaskingGroup", "$S+IG2");
         t.list("$S+IG1-iwwn", {t.hid[2], t.hid[1], t.hid[0]});
         t.list("$S-iwwn", {t.hid[2], t.hid[1], t.hid[0]});
         t.list("$S+10000000C9ABCDEF5000C50012345678-wwnToGroup", {other, ig});
         t.list("$S.iqn-wwnToGroup", {ig});
         t.list("$S+2100000E1E0F0A0B-wwnToGroup", {ig});
         t.list("$S+IG1-Igroup", {t.group("QX_InitiatorMaskingGroup", "$S+C1")});
         t.list("$S+C1-pgroup", {ig});
         return ig;
     },
     {{"$S+IG1-iwwn", {}},
      {"$S-iwwn", {"hid2", "hid1", "hid0"}},
      {"$S+10000000C9ABCDEF5000C50012345678-wwnToGroup", {"$S+IG2"}},
      {"$S.iqn-wwnToGroup", {}},
      {"$S+2100000E1E0F0A0B-wwnToGroup", {}},
      {"$S+IG1-Igroup", {}},
      {"$S+C1-pgroup", {"$S+IG1"}}},
     {}},
    {"no group: nothing changes",
     [](Array& t) {
         t.list("$S-groups", {t.group("QX_DeviceMaskingGroup", "$S+SG1")});
         return tapi::InstanceRef();
     },
     {{"$S-groups", {"$S+SG1"}}}, {}},
};

TEST_F(Masking, DeleteGroupDropsAndDetaches)
{
    int index = 0;
    for (const DeleteCase& c : DELETE_CASES) {
        SCOPED_TRACE(c.name);
        Array& t = *this;
        t.begin(++index);
        const tapi::InstanceRef group = c.group(t);
        Args args;
        if (group)
            args.push_back({"MaskingGroup", ref(group)});
        for (int n = 0; n < 2; ++n) {
            // The second deletion finds nothing left and answers the same.
            const std::size_t jobs = t.jobCount();
            tapi::ParameterSet set = t.parameters(CCS, "DeleteGroup", args);
            const tapi::Value answer = t.call("DeleteGroup", set);
            EXPECT_EQ(T::TYPE_SINT32, answer.getType().getType());
            EXPECT_EQ(4096, answer.getSint32()) << "call " << n;
            EXPECT_EQ(jobs + 1, t.jobCount());
            EXPECT_TRUE(t.jobOf(set, CCS, "DeleteGroup", "DeleteGroup")) << "call " << n;
            t.expectLists(c.lists, c.name);
            if (group) {
                EXPECT_FALSE(t.sim.session().GetInstanceRefFromInstIDMap(group->instanceName()));
            }
            for (const std::string& token : c.stay)
                EXPECT_EQ(t.byToken.at(token).get(),
                          t.sim.session()
                              .GetInstanceRefFromInstIDMap(t.byToken.at(token)->instanceName())
                              .get())
                    << token;
        }
    }
}

TEST_F(Masking, DeleteGroupOfAGroupGivenAsTextAnswersFour)
{
    list("$S-groups", {group("QX_DeviceMaskingGroup", "$S+SG1")});
    tapi::ParameterSet set = parameters(CCS, "DeleteGroup", {{"MaskingGroup", text("$S+SG1")}});
    EXPECT_EQ(4, call("DeleteGroup", set).getSint32());
    EXPECT_EQ(nullptr, set.find("Job"));
    EXPECT_EQ(Names{"$S+SG1"}, listed("$S-groups"));
}

TEST_F(Masking, DeleteGroupSleepsAQuarterOfTheUnexportDelay)
{
    xr::Session::corvUnExportDelay = 1;
    tapi::ParameterSet set = parameters(CCS, "DeleteGroup", {});
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(4096, call("DeleteGroup", set).getSint32());
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - start)
                        .count();
    EXPECT_GE(ms, 250);
    EXPECT_LT(ms, 1000);
}

TEST_F(Masking, DeleteGroupFailedOnDemandLeavesTheGroup)
{
    const tapi::InstanceRef sg = sim.add("QX_DeviceMaskingGroup", {{"InstanceID", expand("$S+SG1")}});
    list("$S-groups", {sg});
    failNext("DeleteGroup", 1);
    tapi::ParameterSet set = parameters(CCS, "DeleteGroup", {{"MaskingGroup", ref(sg)}});
    expectFailure([&] { call("DeleteGroup", set); }, tapi::ERROR_FAMILY_FAILED,
                  "ERROR  Fail on Demand DeleteGroup\n", "first call");
    EXPECT_EQ(Names{"$S+SG1"}, listed("$S-groups"));
    EXPECT_TRUE(sim.session().GetInstanceRefFromInstIDMap(sg->instanceName()));
    tapi::ParameterSet again = parameters(CCS, "DeleteGroup", {{"MaskingGroup", ref(sg)}});
    EXPECT_EQ(4096, call("DeleteGroup", again).getSint32());
    EXPECT_TRUE(jobOf(again, CCS, "DeleteGroup", "DeleteGroup"));
    EXPECT_EQ(Names{}, listed("$S-groups"));
    EXPECT_FALSE(sim.session().GetInstanceRefFromInstIDMap(sg->instanceName()));
}

// A deletion's configured wait is its caller's alone: reads and another
// change go on during it.
TEST_F(Masking, DeleteGroupsWaitHoldsUpNeitherReadsNorChanges)
{
    xr::Session::corvUnExportDelay = 8;  // two seconds
    const tapi::InstanceRef sg = sim.add("QX_DeviceMaskingGroup", {{"InstanceID", expand("$S+SG0")}});
    list("$S-groups", {sg});
    const std::size_t jobs = jobCount();
    std::atomic<bool> deleted(false);
    std::thread deletion([&] {
        tapi::ParameterSet set = parameters(CCS, "DeleteGroup", {});
        call("DeleteGroup", set);
        deleted = true;
    });
    // The job comes before the wait.
    while (jobCount() == jobs)
        std::this_thread::yield();
    EXPECT_TRUE(sim.session().findInstance(sg->instanceName(), tapi::PropertySet::EMPTY));
    EXPECT_EQ(Names{"$S+SG0"}, listed("$S-groups"));
    EXPECT_FALSE(deleted) << "the reads waited for the deletion";
    tapi::ParameterSet set = parameters(CCS, "CreateGroup", {{"GroupName", text("SG1")}, {"Type", u16(4)}});
    EXPECT_EQ(0, call("CreateGroup", set).getSint32());
    EXPECT_FALSE(deleted) << "the creation waited for the deletion's wait";
    deletion.join();
    EXPECT_TRUE(deleted);
}

// The names of the session's cached instances of the class, shortened.
Names cachedNames(Array& t, const std::string& className)
{
    Names out;
    tapi::Session::InstanceIteratorRef all =
        t.sim.session().getCachedInstances(t.sim.cls(className), tapi::PropertySet::EMPTY);
    while (all->hasNext())
        out.push_back(t.shorten(all->next()->instanceName()));
    std::sort(out.begin(), out.end());
    return out;
}

TEST_F(Masking, WithPersistenceGroupsAreCachedAndDeletionUncachesThem)
{
    struct Persisting {
        Persisting() { xr::Session::persist_operation = "yes"; }
        ~Persisting() { xr::Session::persist_operation = "No"; }
    } persisting;
    const std::string ig = "root/vantor:QX_InitiatorMaskingGroup%InstanceID=$S+IG1";
    const std::string pg = "root/vantor:QX_TargetMaskingGroup%InstanceID=$S+PG1";
    tapi::ParameterSet initiators = parameters(
        CCS, "CreateGroup", {{"GroupName", text("IG1")}, {"Type", u16(2)}, {"Members", refs({hid[0]})}});
    ASSERT_EQ(0, call("CreateGroup", initiators).getSint32());
    tapi::ParameterSet targets = parameters(
        CCS, "CreateGroup", {{"GroupName", text("PG1")}, {"Type", u16(3)}, {"Members", refs({ep[0]})}});
    ASSERT_EQ(0, call("CreateGroup", targets).getSint32());
    EXPECT_EQ(Names{ig}, cachedNames(*this, "QX_InitiatorMaskingGroup"));
    EXPECT_EQ(Names{pg}, cachedNames(*this, "QX_TargetMaskingGroup"));
    EXPECT_EQ(Names{shorten(hid[0]->instanceName())}, cachedNames(*this, "QX_StorageHardwareID"));
    EXPECT_EQ(Names{shorten(ep[0]->instanceName())}, cachedNames(*this, "Corv_FCSCSIProtocolEndpoint"));

    tapi::ParameterSet deletion = parameters(
        CCS, "DeleteGroup", {{"MaskingGroup", ref(initiators.find("MaskingGroup")->getValue().getReference())}});
    ASSERT_EQ(4096, call("DeleteGroup", deletion).getSint32());
    EXPECT_EQ(Names{}, cachedNames(*this, "QX_InitiatorMaskingGroup"));
    EXPECT_EQ(Names{pg}, cachedNames(*this, "QX_TargetMaskingGroup"));
    EXPECT_EQ(Names{shorten(hid[0]->instanceName())}, cachedNames(*this, "QX_StorageHardwareID"));
}

// ---------------------------------------------------------------- dispatch

TEST_F(Masking, FarlightServiceSharesTheMembershipHandlers)
{
    xr::Load load;
    const tapi::InstanceRef farl = first("Farl_ControllerConfigurationService");
    const tapi::InstanceRef sg = group("QX_DeviceMaskingGroup", "$N-SG1");
    const std::string key =
        farl->getProperty("SystemName").getValue().getString() + "+" + tag + "-SG1-volume";
    tapi::ParameterSet set = parameters("Farl_ControllerConfigurationService", "AddMembers",
                                        {{"MaskingGroup", ref(sg)}, {"Members", refs({vol[0]})}});
    ASSERT_EQ(4096, call("AddMembers", set, farl).getSint32());
    EXPECT_TRUE(jobOf(set, CCS, "AddMembers", "AddMembers"));
    EXPECT_EQ(Names{"vol0"}, listed("$N-SG1-volume"));
    tapi::ParameterSet removal = parameters("Farl_ControllerConfigurationService", "RemoveMembers",
                                            {{"MaskingGroup", ref(sg)}, {"Members", refs({vol[0]})}});
    sim.session().AddTostrVecRefMap(load, key, {vol[0]});
    ASSERT_EQ(4096, call("RemoveMembers", removal, farl).getSint32());
    EXPECT_EQ(Names{}, listed(key));
}

}  // namespace
