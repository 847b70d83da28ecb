// Client changes through setProperties on simulated volumes and masking
// groups: copied onto the registered instance of the same name, one
// modification indication per volume property; setProperty is not
// intercepted; refused properties are logged and the rest goes on; only
// what a client may change is accepted, and it is cached.
#include <string>
#include <vector>

#include <unistd.h>

#include <cerrno>

#include "MethodTestSupport.h"
#include "com/vantor/pelk/bexl/sys/system_error.h"
#include "support/ExpectFailure.h"
#include "support/LogCapture.h"

namespace {

using namespace methodtest;
typedef std::vector<std::string> Strings;

const Texts VOLUME_KEYS = {{"SystemCreationClassName", "Corv_StorageSystem"},
                           {"SystemName", "CORVANTA+0001"},
                           {"CreationClassName", "Corv_StorageVolume"},
                           {"DeviceID", "0A00"}};

std::string prop(const tapi::InstanceRef& inst, const char* name)
{
    const tapi::FoundProperty p = inst->findProperty(name);
    return p == nullptr ? "<absent>" : p->getValue().toString();
}

tapi::PropertySet changes(const tapi::ClassDef& cls, const Texts& values)
{
    tapi::PropertySet set(static_cast<unsigned>(values.size()));
    for (const auto& v : values) {
        const tapi::PropertyDef& def = cls.getProperty(v.first, false);
        set.add(tapi::Property(def, xr::Instance::Convert(v.second, def.getType().getType(),
                                                           tapi::SessionRef())));
    }
    return set;
}

class Interception : public ::testing::Test {
protected:
    Interception() : recorder(listen(s)) {}
    // A client's copy of the registered volume: another object of the same
    // name.
    tapi::InstanceRef clientVolume() const
    {
        return s.make("Corv_StorageVolume", VOLUME_KEYS,
                      {{"ElementName", "vol_a"}, {"Name", "0A00"}, {"BlockSize", "512"}});
    }
    tapi::InstanceRef registeredVolume() const
    {
        return s.registered(clientVolume()->instanceName());
    }
    MethodSession s;
    com::vantor::pelk::bexl::mem::RcoRef<Recorder> recorder;
};

TEST_F(Interception, EachVolumePropertyIsCopiedAndAnnounced)
{
    const tapi::InstanceRef registered = registeredVolume();
    ASSERT_TRUE(registered);
    const tapi::InstanceRef client = clientVolume();
    ASSERT_NE(registered.get(), client.get());
    tirsatest::LogCapture log;
    client->setProperties(
        changes(client->getClass(), {{"ElementName", "renamed"}, {"Description", "a volume"}}));
    const std::vector<Delivered> got = recorder->take();
    ASSERT_EQ(2u, got.size());
    for (const Delivered& d : got) {
        EXPECT_EQ("TIRSA_InstModification", d.cls);
        EXPECT_EQ(registered->instanceName(), d.source);
        EXPECT_EQ("", d.previous);
        EXPECT_EQ(registered.get(), d.sourceInstance.get());
    }
    EXPECT_EQ("renamed", prop(registered, "ElementName"));
    EXPECT_EQ("a volume", prop(registered, "Description"));
    EXPECT_EQ("renamed", prop(client, "ElementName"));
    EXPECT_EQ("a volume", prop(client, "Description"));
    EXPECT_EQ((Strings{"DEBUG : interceptSetProperties ElementName renamed",
                       "DEBUG : interceptSetProperty  ElementName renamed",
                       "DEBUG : interceptSetProperties Description a volume",
                       "DEBUG : interceptSetProperty  Description a volume"}),
              log.lines("DEBUG : intercept"));
}

// A client may change names and descriptions, not sizes, states or keys:
// a list holding one of those is refused whole, before anything is
// copied or announced.
TEST_F(Interception, AClientsChangeOfWhatItMayOnlyReadIsRefusedWhole)
{
    const tapi::InstanceRef registered = registeredVolume();
    ASSERT_TRUE(registered);
    const std::string name = registered->getProperty("ElementName").getValue().toString();
    for (const char* property : {"BlockSize", "NumberOfBlocks", "ConsumableBlocks", "Caption", "DeviceID"}) {
        SCOPED_TRACE(property);
        const tapi::InstanceRef client = clientVolume();
        const tapi::Value before = client->getProperty("BlockSize").getValue();
        const tapi::PropertySet list = changes(
            client->getClass(), {{"ElementName", "renamed"}, {property, std::string(property) == "Caption" ? "x" : "4096"}});
        try {
            client->setProperties(list);
            ADD_FAILURE() << "accepted";
        } catch (const tapi::Exception& e) {
            EXPECT_EQ(tapi::ERROR_FAMILY_NOT_SUPPORTED, e.family()) << e.what();
        }
        EXPECT_TRUE(recorder->take().empty());
        EXPECT_EQ(name, prop(registered, "ElementName"));
        EXPECT_EQ("vol_a", prop(client, "ElementName"));
        EXPECT_EQ(before, client->getProperty("BlockSize").getValue());
    }
}

// What a client changed is in the instance cache when the call returns,
// and is what the next start reads: a data volume, a data masking group.
TEST(InterceptionPersisted, AClientsChangeIsCachedAndSurvivesARestart)
{
    const struct {
        const char* name;
        const char* property;
    } cases[] = {
        {"root/vantor:Corv_StorageVolume%CreationClassName=Corv_StorageVolume%DeviceID=0A00"
         "%SystemCreationClassName=Corv_StorageSystem%SystemName=CORVANTA+0001",
         "ElementName"},
        {"root/vantor:Corv_StorageVolume%CreationClassName=Corv_StorageVolume%DeviceID=0A00"
         "%SystemCreationClassName=Corv_StorageSystem%SystemName=CORVANTA+0001",
         "Description"},
        {"root/vantor:QX_DeviceMaskingGroup%InstanceID=CORVANTA+0001+SG1", "ElementName"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.property);
        assoctest::TempFolder folder("/tmp/xmlsim_changes_XXXXXX");
        {
            MethodSession s("Changes", folder.path, true);
            const tapi::InstanceRef registered = s.registered(c.name);
            ASSERT_TRUE(registered);
            registered->setProperties(changes(registered->getClass(), {{c.property, "kept"}}));
            const tapi::InstanceRef cached = s.session().searchCache(registered->instanceName(), nullptr);
            ASSERT_TRUE(cached);
            EXPECT_EQ("kept", prop(cached, c.property));
        }
        MethodSession again("Changes", folder.path, true);
        const tapi::InstanceRef back = again.registered(c.name);
        ASSERT_TRUE(back);
        EXPECT_EQ("kept", prop(back, c.property));
        // Each instance of the class once, with the change.
        size_t listed = 0;
        for (const tapi::InstanceRef& i : again.instances(back->getClass().getName()))
            if (i->instanceName() == back->instanceName()) {
                ++listed;
                EXPECT_EQ("kept", prop(i, c.property));
            }
        EXPECT_EQ(1u, listed);
    }
}

// A client's change that cannot be stored (the journal beside the cache
// file on a full disk) fails the call with the reason, and neither the
// registered instance nor the cache nor the client's copy keeps it: the
// cache holds what its files hold, no record of a shipped volume they
// never held, so that no later write stores the change either.
TEST(InterceptionPersisted, AChangeThatCannotBeStoredFailsAndIsUndone)
{
    const std::string name =
        "root/vantor:Corv_StorageVolume%CreationClassName=Corv_StorageVolume%DeviceID=0A00"
        "%SystemCreationClassName=Corv_StorageSystem%SystemName=CORVANTA+0001";
    assoctest::TempFolder folder("/tmp/xmlsim_changes_XXXXXX");
    const std::string journal = assoctest::cacheFile(folder.path, "Unstored") + ".journal";
    std::string before;
    {
        xr::Load load;
        MethodSession s("Unstored", folder.path, true);
        const tapi::InstanceRef registered = s.registered(name);
        ASSERT_TRUE(registered);
        before = prop(registered, "ElementName");
        ::unlink(journal.c_str());
        ASSERT_EQ(0, ::symlink("/dev/full", journal.c_str()));
        for (const bool own : {true, false}) {
            SCOPED_TRACE(own ? "the registered instance" : "a client's copy");
            const tapi::InstanceRef target = own ? registered : s.make("Corv_StorageVolume", VOLUME_KEYS, {{"ElementName", before}});
            tirsatest::expectFailure(
                [&] { target->setProperties(changes(target->getClass(), {{"ElementName", "lost"}})); },
                {false, ENOSPC, tapi::ERROR_CLASS_RESOURCE_UNAVAILABLE, tapi::ERROR_FAMILY_FAILED, 0,
                 "Error writing \"xmlReaderSession.Unstored.InstCache.db.journal\": "
                     + com::vantor::pelk::bexl::sys::sys_err_string(ENOSPC)});
            EXPECT_EQ(before, prop(registered, "ElementName"));
            EXPECT_EQ(before, prop(target, "ElementName"));
            EXPECT_FALSE(s.session().searchCache(registered->instanceName(), nullptr));
        }
        ASSERT_EQ(0, ::unlink(journal.c_str()));
        // A later change that is stored takes nothing of the failed one along.
        Texts otherKeys = VOLUME_KEYS;
        otherKeys.back().second = "0B00";
        s.session().cacheInstance(load, s.make("Corv_StorageVolume", otherKeys, {{"ElementName", "later"}}),
                  true, 1);
        s.session().flushCachedInstances(load);
        EXPECT_FALSE(s.session().searchCache(registered->instanceName(), nullptr));
    }
    MethodSession again("Unstored", folder.path, true);
    EXPECT_EQ(before, prop(again.registered(name), "ElementName"));
}

// A method whose writes cannot be stored (the journal on a full disk) is
// answered failed and leaves nothing made, in this run and after a
// restart: CreateGroup no group, a volume creation no job.
TEST(InterceptionPersisted, AMethodThatCannotStoreWhatItMadeMakesNothing)
{
    const char* const ccsClass = "Corv_ControllerConfigurationService";
    const char* const scsClass = "Corv_StorageConfigurationService";
    const auto named = [](MethodSession& s, const char* cls) {
        std::vector<std::string> names;
        for (const tapi::InstanceRef& i : s.instances(cls))
            names.push_back(i->instanceName());
        return names;
    };
    struct Case {
        const char* method;
        const char* made;  // the class of what it makes
    };
    for (const Case& c : {Case{"CreateGroup", "QX_DeviceMaskingGroup"},
                          Case{"CreateOrModifyElementFromStoragePool", "QX_ConcreteJob"}}) {
        SCOPED_TRACE(c.method);
        assoctest::TempFolder folder("/tmp/xmlsim_unmade_XXXXXX");
        const std::string journal = assoctest::cacheFile(folder.path, "Unmade") + ".journal";
        std::vector<std::string> before;
        {
            MethodSession s("Unmade", folder.path, true);
            const bool group = std::string(c.method) == "CreateGroup";
            const tapi::InstanceRef target =
                group ? s.make(ccsClass, {{"CreationClassName", ccsClass},
                                          {"Name", "VantorControllerConfigurationService"},
                                          {"SystemCreationClassName", "Corv_StorageSystem"},
                                          {"SystemName", "CORVANTA+0001"}})
                      : s.instances(scsClass).front();
            const tapi::InstanceRef pool = s.make("Corv_VirtualProvisioningPool", {{"InstanceID", "CORVANTA+0001+TP+P1"}});
            const methodargs::Args args =
                group ? methodargs::Args{{"GroupName", methodargs::text("unmade")}, {"Type", u16(4)}}
                      : methodargs::Args{{"InPool", methodargs::ref(pool)},
                                         {"ElementName", methodargs::text("unmade")},
                                         {"Size", tapi::Value(tapi::Value::uint64(1073741824), tapi::Type::TYPE_UINT64)}};
            tapi::ParameterSet set = methodargs::bound(target->getClass().getMethod(c.method, false), args);
            before = named(s, c.made);
            ::unlink(journal.c_str());
            ASSERT_EQ(0, ::symlink("/dev/full", journal.c_str()));
            EXPECT_THROW(target->invokeMethod(c.method, set), tapi::Exception);
            EXPECT_EQ(before, named(s, c.made));
            ASSERT_EQ(0, ::unlink(journal.c_str()));
        }
        MethodSession again("Unmade", folder.path, true);
        EXPECT_EQ(before, named(again, c.made));
    }
}

TEST_F(Interception, ASinglePropertyIsNotIntercepted)
{
    const tapi::InstanceRef registered = registeredVolume();
    ASSERT_TRUE(registered);
    const tapi::InstanceRef client = clientVolume();
    client->setProperty("ElementName", str("solo"));
    EXPECT_TRUE(recorder->take().empty());
    EXPECT_EQ("solo", prop(client, "ElementName"));
    EXPECT_EQ("vol_a", prop(registered, "ElementName"));
}

TEST_F(Interception, ARefusedPropertyIsLoggedAndTheOthersGoOn)
{
    const tapi::InstanceRef registered = registeredVolume();
    ASSERT_TRUE(registered);
    const tapi::InstanceRef client = clientVolume();
    tirsatest::LogCapture log;
    // A key: the object layer would refuse the client's whole list before
    // the hook, so the hook is handed the list as the object layer hands
    // it over.
    std::vector<tapi::Property> list;
    const tapi::PropertySet wanted =
        changes(client->getClass(), {{"DeviceID", "0A01"}, {"ElementName", "next"}});
    CI_AutoPtr_U<tapi::ConstPropertyIterator> it = wanted.getAll();
    while (it->hasNext())
        list.push_back(it->next());
    dynamic_cast<xr::Instance&>(*client).interceptSetProperties(list);
    EXPECT_EQ(2u, list.size());
    const std::vector<Delivered> got = recorder->take();
    ASSERT_EQ(1u, got.size());
    EXPECT_EQ(registered->instanceName(), got[0].source);
    EXPECT_EQ("next", prop(registered, "ElementName"));
    EXPECT_EQ("0A00", prop(registered, "DeviceID"));
    const Strings errors = log.lines("ERROR : interceptSetProperty: ");
    ASSERT_EQ(1u, errors.size());
    EXPECT_NE(std::string::npos, errors[0].find("DeviceID is a key")) << errors[0];
}

TEST_F(Interception, AMaskingGroupIsCopiedWithoutIndication)
{
    const Texts keys = {{"InstanceID", "CORVANTA+0001+SG1"}};
    const tapi::InstanceRef client = s.make("QX_DeviceMaskingGroup", keys, {{"ElementName", "group_a"}});
    const tapi::InstanceRef registered = s.registered(client->instanceName());
    ASSERT_TRUE(registered);
    ASSERT_NE(registered.get(), client.get());
    tirsatest::LogCapture log;
    client->setProperties(changes(client->getClass(), {{"ElementName", "group_b"}}));
    EXPECT_TRUE(recorder->take().empty());
    EXPECT_EQ("group_b", prop(registered, "ElementName"));
    EXPECT_EQ((Strings{"DEBUG : interceptSetProperties ElementName group_b",
                       "DEBUG : interceptSetProperty  ElementName group_a to group_b"}),
              log.lines("DEBUG : intercept"));
    // A property the client's copy holds no string for ends the step.
    client->setProperties(changes(client->getClass(), {{"Description", "group"}}));
    EXPECT_EQ("<absent>", prop(registered, "Description"));
    EXPECT_EQ(1u, log.lines("ERROR : interceptSetProperty: ").size());
}

TEST_F(Interception, OtherInstancesAreOnlyLogged)
{
    const tapi::InstanceRef system = s.registered(
        "root/vantor:Corv_StorageSystem%CreationClassName=Corv_StorageSystem%Name=CORVANTA+0001");
    ASSERT_TRUE(system);
    const tapi::InstanceRef client =
        s.make("Corv_StorageSystem", {{"CreationClassName", "Corv_StorageSystem"},
                                      {"Name", "CORVANTA+0001"}});
    tirsatest::LogCapture log;
    client->setProperties(changes(client->getClass(), {{"ElementName", "other"}}));
    EXPECT_TRUE(recorder->take().empty());
    EXPECT_EQ("test array", prop(system, "ElementName"));
    EXPECT_EQ(Strings{"DEBUG : interceptSetProperties ElementName other"},
              log.lines("DEBUG : intercept"));
}

}  // namespace
