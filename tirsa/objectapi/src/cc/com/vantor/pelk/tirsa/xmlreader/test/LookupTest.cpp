// The session's lookup of one instance by its name: which step each kind
// of name takes, what each step finds, changes or makes, and the
// not-found answer for names that denote nothing.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Instance/Instance.h"
#include "Session.h"
#include "JobsTestArray.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/InstanceName.h"
#include "com/vantor/pelk/tirsa/api/Property.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/Value.h"
#include "support/LogCapture.h"

namespace {

namespace api = com::vantor::pelk::tirsa::api;
namespace xr = com::vantor::pelk::tirsa::xmlreader;
namespace blog = com::vantor::pelk::bexl::log;
using jobstest::JobsArray;
using jobstest::Settings;
using jobstest::Strings;
using jobstest::joined;
using jobstest::props;
using jobstest::show;
using jobstest::sorted;

const std::string CORV_SYSTEM = "root/vantor:Corv_StorageSystem%CreationClassName=Corv_StorageSystem%Name=CORV000100";
const std::string CORV_VOLUME = "root/vantor:Corv_StorageVolume%CreationClassName=Corv_StorageVolume"
                                "%DeviceID=00001%SystemCreationClassName=Corv_StorageSystem%SystemName=CORV000100";

std::string volumeName(const std::string& cls, const std::string& device, const std::string& system)
{
    return "root/vantor:" + cls + "%CreationClassName=" + cls + "%DeviceID=" + device +
           "%SystemCreationClassName=Corv_StorageSystem%SystemName=" + system;
}

// A stand-in registered under a name, so that the answer can be told.
api::InstanceRef marker(JobsArray& array, const std::string& id)
{
    return array.make("TST_Thing", {{"Id", id}});
}

std::string label(const api::InstanceRef& found)
{
    if (!found)
        return "(none)";
    return found->getClass().getName() == "TST_Thing" ? "marker " + show(found, "Id") : found->instanceName();
}

// The names each step answers from the identifier map, from the cache
// or from nowhere, with the answer a lookup gives.
TEST(SessionLookup, WhereEachKindOfNameIsLookedUp)
{
    struct Case {
        const char* what;
        std::string name;
        const char* in;  // "map", "cache" or "" (neither)
        std::string expected;
    };
    const std::string view = volumeName("Corv_VolumeView", "V1", "CORV000100");
    const std::string viewCaps = volumeName("CORV_VOLUMEVIEW", "V2", "CORV000100");
    const std::string manifest = "root/vantor:Corv_ManifestCollection%InstanceID=CORV000100+MC+1";
    const std::string safs = "root/vantor:Farl_SettingsDefineState_SV_SAFS%InstanceID=Farlight0200+S1";
    const std::string other = "root/vantor:TST_Thing%Id=somewhere";
    const Case cases[] = {
        {"volume view in the map", view, "map", "marker view"},
        {"capitals view in the map", viewCaps, "map", "marker view"},
        {"volume view in the cache", view, "cache", "cached"},
        {"volume view nowhere", view, "", "(none)"},
        {"manifest collection in the map", manifest, "map", "marker view"},
        {"manifest collection only in the cache", manifest, "cache", "(none)"},
        {"SAFS setting state in the map", safs, "map", "marker view"},
        {"SAFS setting state only in the cache", safs, "cache", "(none)"},
        {"volume in the map", volumeName("Corv_StorageVolume", "0009", "CORV000100"), "map", "marker view"},
        {"volume in the cache", volumeName("Corv_StorageVolume", "0009", "CORV000100"), "cache", "cached"},
        {"volume of the data", CORV_VOLUME, "", CORV_VOLUME},
        {"volume no one made", volumeName("Corv_StorageVolume", "0009", "CORV000100"), "", "(none)"},
        {"other name in the map", other, "map", "marker view"},
        {"other name of the data", CORV_SYSTEM, "", CORV_SYSTEM},
        {"other name nowhere", other, "", "(none)"},
        {"job name that does not decode", "root/vantor:QX_ConcreteJob%InstanceID=CORV000100+7%?;", "", "(none)"},
        {"job name with a key of no name", "root/vantor:QX_ConcreteJob%InstanceID=CORV000100+7%=", "", "(none)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        JobsArray array;
        const std::string in = c.in;
        if (in == "map") {
            xr::Load load;
            array->AddInstanceRefToInstIDMap(load, c.name, marker(array, "view"));
        } else if (in == "cache") {
            xr::Load load;
            // An instance of the name itself, cached and registered nowhere.
            api::PropertySet keys;
            const api::ClassDef& type = api::InstanceName::decode(keys, c.name, api::SessionRef(&*array));
            api::InstanceRef cached = type.newInstance(api::SessionRef(&*array), keys, api::PropertySet::EMPTY);
            array->cacheInstance(load, cached, false, 1);
        }
        const api::InstanceRef found = array->findInstance(c.name, api::PropertySet());
        const std::string got = in == "cache" && found && label(found) == c.name ? "cached" : label(found);
        EXPECT_EQ(c.expected, got);
        EXPECT_EQ(c.expected == "(none)" ? api::ERROR_FAMILY_NOT_FOUND : api::ERROR_FAMILY_UNKNOWN,
                  array.getInstanceFailure(c.name));
    }
}

TEST(SessionLookup, FarlightPoolNamesAreRewritten)
{
    const std::string written = "root/vantor:Farl_UnifiedStoragePool%InstanceID=Farlight0200+U1";
    const struct {
        std::string name;
        std::string seen;  // the name the later steps see
    } cases[] = {
        {"root/vantor:Farl_UnifiedStoragePool%InstanceID=FARLIGHT0200+U1", written},
        {"root/vantor:Farl_DeviceStoragePool%InstanceID=FARLIGHT0200+D1",
         "root/vantor:Farl_DeviceStoragePool%InstanceID=Farlight0200+D1"},
    };
    for (const auto& c : cases) {
        xr::Load load;
        SCOPED_TRACE(c.name);
        JobsArray array;
        array->AddInstanceRefToInstIDMap(load, c.seen, marker(array, "pool"));
        tirsatest::LogCapture log;
        EXPECT_EQ("marker pool", label(array->findInstance(c.name, api::PropertySet())));
        EXPECT_EQ(Strings{"DEBUG : findInstance " + c.seen}, log.lines("DEBUG : findInstance root"));
    }
}

TEST(SessionLookup, MaskingViewsOutsideTheEightyModeAreLookedUpByTheirOwnName)
{
    const std::string full = "root/vantor:Corv_LunMaskingView%CreationClassName=Corv_LunMaskingView"
                             "%DeviceID=CORVANTA+000123456789+V9%SystemCreationClassName=Corv_StorageSystem"
                             "%SystemName=CORV000100";
    const std::string own = "root/vantor:Corv_LunMaskingView%CreationClassName=Corv_LunMaskingView"
                            "%DeviceID=V9%SystemCreationClassName=Corv_StorageSystem%SystemName=CORV000100";
    const struct {
        const char* version;
        std::string cachedAs;
        bool found;
        std::string record;
    } cases[] = {
        {"46", own, true, "DEBUG : findInstance return view " + own},
        {"46", full, false, "DEBUG : findInstance return view " + own},
        {"80", full, true, "DEBUG : findInstance look in cache " + full},
        {"80", own, false, "DEBUG : findInstance look in cache " + full},
    };
    for (const auto& c : cases) {
        xr::Load load;
        SCOPED_TRACE(std::string(c.version) + " " + c.cachedAs);
        JobsArray array(Settings{{"VERSION", c.version}});
        array->Initialize();
        api::PropertySet keys;
        const api::ClassDef& type = api::InstanceName::decode(keys, c.cachedAs, api::SessionRef(&*array));
        api::InstanceRef cached = type.newInstance(api::SessionRef(&*array), keys, api::PropertySet::EMPTY);
        array->cacheInstance(load, cached, false, 1);
        tirsatest::LogCapture log;
        const api::InstanceRef found = array->findInstance(full, api::PropertySet());
        EXPECT_EQ(c.found, found.get() == cached.get());
        if (!c.found) {
            EXPECT_FALSE(found);
        }
        EXPECT_EQ(Strings{c.record}, log.lines("DEBUG : findInstance "));
    }
}

// A look-up hands out the registered record and leaves it as it was,
// whatever state it is in, however often it is read.
TEST(SessionLookup, SnapshotSynchronisations)
{
    const std::string name = "root/vantor:QX_StorageSynchronized_SV_SV%SyncedElement=a%SystemElement=b";
    for (const char* copyState : {"", "0", "3", "10"}) {
        xr::Load load;
        SCOPED_TRACE(std::string("CopyState ") + (*copyState != 0 ? copyState : "unset"));
        JobsArray array;
        api::InstanceRef sync = marker(array, "sync");
        if (*copyState != 0)
            sync->setProperty("CopyState", api::Value(uint16_t(std::stoi(copyState)), api::Type::TYPE_UINT16));
        const Strings before = props(sync);
        array->AddInstanceRefToInstIDMap(load, name, sync);
        for (int read = 1; read <= 2; ++read) {
            SCOPED_TRACE("read " + std::to_string(read));
            EXPECT_EQ(sync.get(), array->findInstance(name, api::PropertySet()).get());
            EXPECT_EQ(joined(before), joined(props(sync)));
        }
    }

    JobsArray array;

    tirsatest::LogCapture log(blog::Severity_ERROR);
    const std::string absent = name + "x";
    EXPECT_FALSE(array->findInstance(absent, api::PropertySet()));
    EXPECT_EQ(Strings{"ERROR : findInstance not found " + absent}, log.lines("ERROR : "));
}

TEST(SessionLookup, CorvantaReplicationService)
{
    xr::Load load;
    const std::string named =
        "root/vantor:Corv_xReplicationService%CreationClassName=Corv_xReplicationService%Name=R";
    JobsArray array;
    const api::InstanceRef made = array->findInstance(named, api::PropertySet());
    ASSERT_TRUE(made);
    EXPECT_EQ(joined(sorted({"CreationClassName=Corv_ReplicationService", "Name=VantorReplicationService",
                             "SystemCreationClassName=Corv_StorageSystem",
                             "SystemName=CORVANTA+11111111111111"})),
              joined(props(made)));
    EXPECT_EQ(Strings{}, array.registered("ReplicationService")) << "registered nowhere";
    EXPECT_NE(made.get(), array->findInstance(named, api::PropertySet()).get()) << "a fresh one each time";

    // One of the key-properties map is handed out instead.
    api::InstanceRef kept = marker(array, "service");
    array->AddInstanceRefToKeyPropsMap(load, named, kept);
    EXPECT_EQ(kept.get(), array->findInstance(named, api::PropertySet()).get());

    // Without the x, or naming the capabilities, no service is made.
    for (const std::string& name :
         {std::string("root/vantor:Corv_ReplicationService%CreationClassName=Corv_ReplicationService%Name=R"),
          std::string("root/vantor:Corv_ReplicationServiceCapabilities%InstanceID=Corv_xReplicationService")}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(array->findInstance(name, api::PropertySet()));
    }
}

TEST(SessionLookup, StorageHardwareIdentifiers)
{
    xr::Load load;
    const struct {
        const char* version;
        std::string name;
        const char* made;  // its InstanceID, or "" for none
    } cases[] = {
        {"46", "root/vantor:QX_StorageHardwareID%InstanceID=W+5000AB", "W+5000AB"},
        {"46", "root/vantor:QX_StorageHardwareID%InstanceID=I+iqn.1", "I+iqn.1"},
        {"46", "root/vantor:QX_STORAGEHARDWAREID%INSTANCEID=W+5000AB", "W+90000000000000009000000000000009"},
        {"46", "root/vantor:QX_StorageHardwareID%InstanceID=W-+-5000AB", ""},
        {"80", "root/vantor:QX_StorageHardwareID%InstanceID=W+5000AB", ""},
        {"80", "root/vantor:QX_StorageHardwareID%InstanceID=W-+-5000AB", "W-+-5000AB"},
        {"46", "root/vantor:QX_StorageHardwareID%InstanceID=X+5000AB", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.version) + " " + c.name);
        JobsArray array(Settings{{"VERSION", c.version}});
        array->Initialize();
        const auto ids = array->getInstIDMapCopy();
        const auto keys = array->getKeyPropsMapCopy();
        const api::InstanceRef found = array->findInstance(c.name, api::PropertySet());
        if (*c.made == '\0') {
            EXPECT_FALSE(found);
            EXPECT_EQ(Strings{}, array.registered("HardwareID"));
            continue;
        }
        ASSERT_TRUE(found);
        EXPECT_EQ(Strings{std::string("InstanceID=") + c.made}, props(found));
        // A read keeps nothing: the next lookup of its name answers the
        // same port, and the array holds no more than before.
        const api::InstanceRef again = array->findInstance(found->instanceName(), api::PropertySet());
        ASSERT_TRUE(again);
        EXPECT_EQ(props(found), props(again));
        EXPECT_TRUE(ids == array->getInstIDMapCopy()) << joined(array.registered("HardwareID"));
        EXPECT_TRUE(keys == array->getKeyPropsMapCopy());
    }

    // One a client deleted is made no more, until one is created again.
    JobsArray array(Settings{{"VERSION", "80"}});
    array->Initialize();
    const std::string name = "root/vantor:QX_StorageHardwareID%InstanceID=W-+-5000AB";
    array->AddInstanceRefToJobVolRefMap(load, std::string(xr::Session::DELETED_HARDWARE_ID) + "W-+-5000AB",
                                        xr::Session::DELETED_MARK);
    EXPECT_FALSE(array->findInstance(name, api::PropertySet()));
    EXPECT_EQ(Strings{}, array.registered("HardwareID"));
    array->AddInstanceRefToJobVolRefMap(load, std::string(xr::Session::DELETED_HARDWARE_ID) + "W-+-5000AB",
                                        "");
    EXPECT_TRUE(array->findInstance(name, api::PropertySet()));
}

TEST(SessionLookup, FarlightPoolSetting)
{
    const std::string name = "root/vantor:Farl_StoragePoolSetting%InstanceID=Farlight0200+SET";
    {
        JobsArray array;
        array->Initialize();
        xr::Session::uniqueID = 4321;
        const api::InstanceRef setting = array->findInstance(name, api::PropertySet());
        ASSERT_TRUE(setting);
        EXPECT_EQ(joined(sorted({"InstanceID=1111111111", "ThinProvisionedPoolType=7", "VantorUniqueID=4321",
                                 "VantorRaidLevel=Setting for storage pool on 11111111111",
                                 "VantorStorageSettingType=1", "VantorPottedSetting=false",
                                 "VantorRaidGroupLUN=false", "InitialStorageTierMethodology=6"})),
                  joined(props(setting)));
        EXPECT_EQ(4321u, xr::Session::uniqueID.load()) << "the counter is read, not advanced";
        EXPECT_EQ(setting.get(), array.at(setting->instanceName()).get());
    }
    // An array without a Farlight system has no setting to give.
    xr::Load load;
    JobsArray bare;
    bare->Initialize();
    for (const auto& entry : bare->getInstIDMapCopy())
        if (entry.first.find(":Farl_") != std::string::npos)
            bare->RemoveInstanceRefToInstIDMap(load, entry.first);
    EXPECT_FALSE(bare->findInstance(name, api::PropertySet()));
    EXPECT_EQ(api::ERROR_FAMILY_NOT_FOUND, bare.getInstanceFailure(name));
}

TEST(SessionLookup, StorageSystemsOfTheModel)
{
    const struct {
        const char* what;
        std::string name;
        std::string holder;  // a registered instance of the system, or ""
        std::string made;    // the made system's properties, or "" for none
    } cases[] = {
        {"Farlight", "root/vantor:Farl_StorageSystem%CreationClassName=Farl_StorageSystem%Name=Farlight0300",
         volumeName("Farl_StorageVolume", "1", "Farlight0300"),
         joined(sorted({"Name=Farlight0300", "CreationClassName=Farl_StorageSystem", "Model=Rack Mounted Qarn5300"}))},
        {"Farlight in capitals",
         "root/vantor:Farl_StorageSystem%CreationClassName=Farl_StorageSystem%Name=FARLIGHT0300",
         volumeName("Farl_StorageVolume", "1", "FARLIGHT0300"),
         joined(sorted({"Name=FARLIGHT0300", "CreationClassName=Farl_StorageSystem", "Model=Rack Mounted Qarn5300"}))},
        {"Corvanta", "root/vantor:Corv_StorageSystem%CreationClassName=Corv_StorageSystem%Name=CORV000300",
         volumeName("Corv_StorageVolume", "1", "CORV000300"),
         joined(sorted({"Name=CORV000300", "CreationClassName=Corv_StorageSystem", "Model=Telvo20Q"}))},
        {"no part of the model has it",
         "root/vantor:Corv_StorageSystem%CreationClassName=Corv_StorageSystem%Name=CORV000999", "", ""},
        {"a name that is only a prefix of the holder's",
         "root/vantor:Corv_StorageSystem%CreationClassName=Corv_StorageSystem%Name=CORV00030",
         volumeName("Corv_StorageVolume", "1", "CORV000300"), ""},
    };
    for (const auto& c : cases) {
        xr::Load load;
        SCOPED_TRACE(c.what);
        JobsArray array;
        array->Initialize();
        if (!c.holder.empty())
            array->AddInstanceRefToInstIDMap(load, c.holder, marker(array, "part"));
        const api::InstanceRef found = array->findInstance(c.name, api::PropertySet());
        if (c.made.empty()) {
            EXPECT_FALSE(found);
            EXPECT_EQ(api::ERROR_FAMILY_NOT_FOUND, array.getInstanceFailure(c.name));
            continue;
        }
        ASSERT_TRUE(found);
        EXPECT_EQ(c.made, joined(props(found)));
        EXPECT_EQ("VANTOR_StorageSystem", found->getClass().getName());
        EXPECT_EQ(found.get(), array.at(found->instanceName()).get());
    }
}

}  // namespace
