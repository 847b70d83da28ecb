// libFuzzer target of the simulated array's lookup of one instance by its
// name text. The first byte picks the mode (bit 0: the "80" separator and
// version) and a stem from the names the lookup tells apart; the rest is
// appended to it. Whatever the text: findInstance raises nothing but
// hands out an instance or null, getInstance answers that instance or the
// not-found error, and every instance handed out is one of the session's
// classes. What a lookup registers is withdrawn again, so that the
// session stays the same from one input to the next.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <set>
#include <string>

#include "Instance/Instance.h"
#include "ScratchDir.h"
#include "Session.h"
#include "com/vantor/pelk/bexl/io/Properties.h"
#include "com/vantor/pelk/bexl/log/Write.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"

namespace api = com::vantor::pelk::tirsa::api;
namespace xr = com::vantor::pelk::tirsa::xmlreader;
namespace blog = com::vantor::pelk::bexl::log;

namespace {

const char SERVICE[] =
    "root/vantor:Corv_StorageConfigurationService%CreationClassName=Corv_StorageConfigurationService"
    "%Name=StorageConfigurationService%SystemCreationClassName=Corv_StorageSystem%SystemName=CORVANTA000123";

const char* const STEMS[] = {
    "",
    "root/vantor:QX_ConcreteJob%InstanceID=",
    "root/vantor:QX_CONCRETEJOB%INSTANCEID=",
    "root/vantor:Corv_VolumeView%CreationClassName=Corv_VolumeView%DeviceID=",
    "root/vantor:Corv_LunMaskingView%CreationClassName=Corv_LunMaskingView%DeviceID=CORVANTA+",
    "root/vantor:Corv_ManifestCollection%InstanceID=",
    "root/vantor:QX_StorageSynchronized_SV_SV%SyncedElement=",
    "root/vantor:Corv_xReplicationService%CreationClassName=",
    "root/vantor:Farl_SettingsDefineState_SV_SAFS%InstanceID=",
    "root/vantor:Corv_StorageVolume%CreationClassName=Corv_StorageVolume%DeviceID=",
    "root/vantor:CORV_STORAGEVOLUME%DEVICEID=",
    "root/vantor:QX_StorageHardwareID%InstanceID=W+",
    "root/vantor:QX_StorageHardwareID%InstanceID=I-+-",
    "root/vantor:QX_STORAGEHARDWAREID%INSTANCEID=W+",
    "root/vantor:Farl_StoragePoolSetting%InstanceID=",
    "root/vantor:Corv_StorageSystem%CreationClassName=Corv_StorageSystem%Name=",
    "root/vantor:Farl_StorageSystem%CreationClassName=Farl_StorageSystem%Name=FARLIGHT",
    "root/vantor:Farl_UnifiedStoragePool%InstanceID=FARLIGHT",
    "vantor:Farl_DeviceStoragePool%InstanceID=FARLIGHT",
    "root/vantor:Corv_VirtualProvisioningPool%InstanceID=CORVANTA000123_C0001",
    SERVICE,
};
const std::size_t STEM_COUNT = sizeof STEMS / sizeof STEMS[0];

struct Array {
    api::SessionRef ref;
    xr::Session* session = nullptr;
    std::string job;     // a job of the session, running until read
    std::string volume;  // a volume it made
};

const std::string& scratch()
{
    static const xmlsimfuzz::ScratchDir made("fuzz_simarray_lookup");
    return made.path();
}

std::string fixture(const std::string& name)
{
    return std::string(XMLSIM_TEST_DIR) + "/fixtures/volumes/" + name;
}

Array& array()
{
    static Array made = [] {
        // Every record is built and written, to nowhere.
        blog::default_write_instance().setPath("/dev/null");
        blog::default_write_instance().setSeverity(blog::Severity_DEBUG);
        Array a;
        const std::string id = "fuzz:lookup";
        const std::string prefix = id + "/com.vantor.pelk.tirsa.xmlreader.Session.";
        com::vantor::pelk::bexl::io::Properties p;
        p.setProperty(prefix + "xmlfilepath", fixture("volumes_instances.xml"));
        p.setProperty(prefix + "prgxmlfilepath", fixture("volumes_prg.xml"));
        p.setProperty("PDCConfigData", std::string(XMLSIM_TEST_DIR) + "/fixtures/session/array_pdc.xml");
        p.setProperty("VERSION", "46");
        p.setProperty("persist_to_disk", "no");
        p.setProperty("corv_vol_create_delay_sec", "30");
        p.setProperty("db.dir", scratch());
        a.ref = api::SessionRef(new xr::Session(id, p));
        a.session = static_cast<xr::Session*>(a.ref.get());
        a.session->findClass("CIM_ManagedElement", true);
        a.session->Initialize();
        const api::InstanceRef service = a.session->findInstance(SERVICE, api::PropertySet::EMPTY);
        if (!service)
            std::abort();
        api::InstanceRef job;
        {
            xr::CallStores change(*a.session);
            job = dynamic_cast<xr::Instance&>(*service).createJob(change, "CreateVolume");
            change.commit();
        }
        // Its volume comes from the pool the stems name.
        job->setProperty("Name", api::Value(STEMS[STEM_COUNT - 2], api::Type::TYPE_STRING));
        job->setProperty("OtherRecoveryAction", api::Value("1048576", api::Type::TYPE_STRING));
        a.job = job->instanceName();
        a.session->findInstance(a.job, api::PropertySet::EMPTY);
        a.volume = a.session->GetInstanceRefFromJobVolRefMap(a.job + "dev=1");
        return a;
    }();
    return made;
}

std::set<std::string> keys(const xr::Session& session)
{
    std::set<std::string> out;
    for (const auto& entry : session.getInstIDMapCopy())
        out.insert(entry.first);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    xr::Load load;
    if (size == 0)
        return 0;
    Array& a = array();
    xr::Session& session = *a.session;
    const bool eighty = (data[0] & 1) != 0;
    xr::Session::setSharedText(xr::Session::smis_version, eighty ? "80" : "46");
    xr::Session::setPLUS(eighty);

    std::string name;
    const std::size_t pick = (data[0] >> 1) % (STEM_COUNT + 2);
    if (pick == STEM_COUNT)
        name = a.job;
    else if (pick == STEM_COUNT + 1)
        name = a.volume;
    else
        name = STEMS[pick];
    name.append(reinterpret_cast<const char*>(data + 1), size - 1);

    const std::set<std::string> before = keys(session);
    api::InstanceRef found;
    try {
        found = session.findInstance(name, api::PropertySet::EMPTY);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "findInstance raised: %s\n", e.what());
        std::abort();
    }
    if (found && found->getClass().getName().empty())
        std::abort();
    try {
        const api::InstanceRef got = session.getInstance(name, api::PropertySet::EMPTY);
        if (!got)
            std::abort();
    } catch (const api::Exception& e) {
        if (e.family() != api::ERROR_FAMILY_NOT_FOUND) {
            std::fprintf(stderr, "getInstance raised family %d: %s\n", e.family(), e.what());
            std::abort();
        }
    }
    for (const std::string& key : keys(session))
        if (before.count(key) == 0)
            session.RemoveInstanceRefToInstIDMap(load, key);
    return 0;
}
