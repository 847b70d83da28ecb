// The volume, view and job-completion tests' array: a session over
// fixtures/volumes (one array of each family with pools, services and a
// masking group), a listener that records every life-cycle indication the
// session sends, and short ways to make jobs and read instances.
#ifndef XMLSIM_TEST_VOLUMETESTSUPPORT_H
#define XMLSIM_TEST_VOLUMETESTSUPPORT_H

#include <atomic>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "CallStores.h"
#include "Instance/Instance.h"
#include "JobEnds.h"
#include "Session.h"
#include "com/vantor/pelk/bexl/io/Properties.h"
#include "com/vantor/pelk/bexl/test/bexl_test_support.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/Property.h"
#include "com/vantor/pelk/tirsa/api/PropertyDef.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/Value.h"
#include "IndicationListener.h"

namespace volumetest {

namespace api = com::vantor::pelk::tirsa::api;
namespace xr = com::vantor::pelk::tirsa::xmlreader;
using api::Type;
using api::Value;
typedef std::vector<std::string> Strings;
typedef std::vector<std::pair<std::string, std::string>> Settings;
using indicationtest::Listener;

inline std::string fixture(const std::string& name)
{
    return std::string(XMLSIM_TEST_DIR) + "/fixtures/volumes/" + name;
}

const std::string CORV_SYSTEM = "CORVANTA000123";
const std::string FARL_SYSTEM = "FARLIGHT_APM0001";
const std::string CORV_POOL = "root/vantor:Corv_VirtualProvisioningPool%InstanceID=CORVANTA000123_C0001";
const std::string THIN_POOL = "root/vantor:Corv_VirtualProvisioningPool%InstanceID=CORVANTA000123_TP0002";
// The thin pool as a client names it.
const std::string THIN_POOL_SHOWN = "Corv_VirtualProvisioningPool.InstanceID=\"CORVANTA000123_TP0002\"";
const std::string FARL_POOL = "root/vantor:Farl_UnifiedStoragePool%InstanceID=Farlight_APM0001_P1";
const std::string GROUP = "root/vantor:CIM_DeviceMaskingGroup%InstanceID=CORVANTA000123_SG1";
inline std::string service(const std::string& family, const std::string& system)
{
    return "root/vantor:" + family + "_StorageConfigurationService%CreationClassName=" + family +
           "_StorageConfigurationService%Name=StorageConfigurationService%SystemCreationClassName=" +
           family + "_StorageSystem%SystemName=" + system;
}
inline std::string volumeName(const std::string& family, const std::string& device,
                              const std::string& system)
{
    return "root/vantor:" + family + "_StorageVolume%CreationClassName=" + family +
           "_StorageVolume%DeviceID=" + device + "%SystemCreationClassName=" + family +
           "_StorageSystem%SystemName=" + system;
}

// The text of a property: its value, "[a,b]" for arrays, "<null>" for a
// property without value and "<absent>" for none.
inline std::string text(const api::InstanceRef& instance, const std::string& property)
{
    const api::FoundProperty p = instance->findProperty(property);
    if (p == nullptr)
        return "<absent>";
    const Value& v = p->getValue();
    if (!v)
        return "<null>";
    if (v.isArray()) {
        std::string out = "[";
        for (const Value& e : v.getArray())
            out += (out.size() > 1 ? "," : "") + e.toString();
        return out + "]";
    }
    return v.toString();
}

// "name=text" of each property, in the order asked.
inline Strings texts(const api::InstanceRef& instance, const Strings& properties)
{
    Strings out;
    for (const std::string& p : properties)
        out.push_back(p + "=" + text(instance, p));
    return out;
}


// A session over the fixture array, initialised, with a listener
// subscribed to everything it sends. The settings are process-wide: each
// array sets the version, the delays and persistence for all.
class Array {
public:
    explicit Array(const Settings& extra = {}, const std::string& prg = "volumes_prg.xml",
                   const std::string& id = "h71b:volumes", const std::string& dbDir = "")
    {
        const std::string prefix = id + "/com.vantor.pelk.tirsa.xmlreader.Session.";
        com::vantor::pelk::bexl::io::Properties p;
        p.setProperty(prefix + "xmlfilepath", fixture("volumes_instances.xml"));
        p.setProperty(prefix + "prgxmlfilepath", fixture(prg));
        p.setProperty("PDCConfigData", std::string(XMLSIM_TEST_DIR) + "/fixtures/session/array_pdc.xml");
        p.setProperty("VERSION", "80");
        p.setProperty("persist_to_disk", "no");
        // Jobs end as their change is kept and stay until the test ends.
        for (const char* delay : {"corv_vol_create_delay_sec", "farl_vol_create_delay_sec",
                                  "corv_vol_delete_delay_sec", "farl_vol_delete_delay_sec",
                                  "corv_snap_create_delay_sec", "farl_snap_create_delay_sec",
                                  "corv_snap_delete_delay_sec", "farl_snap_delete_delay_sec"})
            p.setProperty(delay, "0");
        p.setProperty("job_time_before_removal_sec", "300");
        p.setProperty("db.dir", dbDir.empty() ? dir.path() : dbDir);
        for (const auto& kv : extra)
            p.setProperty(kv.first, kv.second);
        testing::internal::CaptureStdout();
        ref = api::SessionRef(new xr::Session(id, p));
        session = static_cast<xr::Session*>(ref.get());
        // The classes first, as the object layer loads them before any
        // request: the set-up reads their namespace.
        session->findClass("CIM_ManagedElement", true);
        session->Initialize();
        testing::internal::GetCapturedStdout();
        subscribe();
    }
    Array(const Array&) = delete;
    Array& operator=(const Array&) = delete;
    ~Array()
    {
        if (subscription) {
            api::ind::Operations::setSubscriptionState(
                subscription, api::CIM_AbstractIndicationSubscription::kSubscriptionState_Disabled);
            subscription = api::InstanceRef();
        }
        listener->clear();
        // The instances hold the session: they go first, so that it can go.
        session->releaseInstances();
    }

    xr::Session* operator->() const { return session; }
    api::InstanceRef at(const std::string& id) const { return session->GetInstanceRefFromInstIDMap(id); }
    const api::ClassDef& cls(const std::string& name) const
    {
        const api::ClassDef* cd = session->findClass(name, true);
        if (cd == nullptr)
            throw std::runtime_error("no class " + name);
        return *cd;
    }

    // A job of the method made by the family's configuration service, with
    // the properties a provisioning method writes.
    // What the method writes besides (the job map's entries), in its change.
    api::InstanceRef job(const std::string& family, const std::string& method, const Settings& props = {},
                         const std::function<void(xr::CallStores&, const api::InstanceRef&)>& inChange = {})
    {
        const api::InstanceRef maker =
            at(service(family, family == "Corv" ? CORV_SYSTEM : FARL_SYSTEM));
        if (!maker)
            throw std::runtime_error("no service of " + family);
        // Made as a method makes it: the job runs once its change is kept,
        // with the properties the method gave it.
        xr::CallStores change(*session);
        api::InstanceRef made = dynamic_cast<xr::Instance&>(*maker).createJob(change, method);
        for (const auto& kv : props)
            set(change, made, kv.first, kv.second);
        if (inChange)
            inChange(change, made);
        change.commit();
        return made;
    }
    // A job as its method leaves it, that runs five minutes: nothing it
    // describes is made by its end while a test looks at it.
    api::InstanceRef record(const std::string& family, const std::string& method, const Settings& props = {},
                            const std::function<void(xr::CallStores&,
                                                     const api::InstanceRef&)>& inChange = {})
    {
        std::atomic<int64_t>* const delays[] = {&xr::Session::corvVolCreateDelay, &xr::Session::farlVolCreateDelay,
                                                &xr::Session::corvVolDeleteDelay, &xr::Session::farlVolDeleteDelay,
                                                &xr::Session::corvSnapCreateDelay, &xr::Session::farlSnapCreateDelay,
                                                &xr::Session::corvSnapDeleteDelay, &xr::Session::farlSnapDeleteDelay};
        int64_t kept[8];
        for (std::size_t i = 0; i < 8; ++i)
            kept[i] = delays[i]->exchange(300);
        const api::InstanceRef made = job(family, method, props, inChange);
        for (std::size_t i = 0; i < 8; ++i)
            delays[i]->store(kept[i]);
        return made;
    }
    // A string property, or a string array given as "a|b|c", written by
    // the change.
    static void set(xr::Change& change, const api::InstanceRef& instance, const std::string& name,
                    const std::string& value)
    {
        const api::PropertyDef& def = instance->getClass().getProperty(name, false);
        if (Type::isArray(def.getType().getType())) {
            Value list(Type::TYPE_STRING_ARRAY);
            std::size_t start = 0;
            while (true) {
                const std::size_t bar = value.find('|', start);
                list.getArray().push_back(Value(value.substr(start, bar - start), Type::TYPE_STRING));
                if (bar == std::string::npos)
                    break;
                start = bar + 1;
            }
            change.set(instance, name, list);
        } else {
            change.set(instance, name, Value(value, Type::TYPE_STRING));
        }
    }
    // A client's read of the job once it has ended (within half a minute).
    api::InstanceRef read(const api::InstanceRef& job)
    {
        EXPECT_TRUE(jobends::ends(*session, job->instanceName())) << job->instanceName() << " did not end";
        return session->getJob(job->instanceName(), api::PropertySet::EMPTY);
    }
    // Whether the listener has heard that many indications within half a
    // minute: a job's end is read as ended once it is stored, and announced
    // after, on the thread that ended it.
    bool announced(std::size_t count)
    {
        return jobends::within(std::chrono::seconds(30), [&] { return listener->all().size() >= count; });
    }
    // What of the session a change may touch, a line each: its maps, its
    // lists (an empty one reads as none) and the instance cache's records.
    std::string state() const
    {
        const auto nameOf = [](const api::InstanceRef& i) { return i ? i->instanceName() : std::string("null"); };
        std::ostringstream all;
        for (const auto& e : session->getInstIDMapCopy())
            all << "id " << e.first << " " << nameOf(e.second) << "\n";
        for (const auto& e : session->getKeyPropsMapCopy())
            all << "key " << e.first << " " << nameOf(e.second) << "\n";
        for (const auto& e : session->getJobVolRefMapCopy())
            all << "job " << e.first << " " << e.second << "\n";
        for (const auto& e : session->getStrVecRefMapCopy()) {
            if (e.second.empty())
                continue;
            all << "list " << e.first;
            for (const api::InstanceRef& member : e.second)
                all << " " << nameOf(member);
            all << "\n";
        }
        for (auto cached = session->getCachedInstances(cls("CIM_ManagedElement"), api::PropertySet::EMPTY);
             cached->hasNext();)
            all << "cached " << cached->next()->marshal(true) << "\n";
        return all.str();
    }

    com::vantor::pelk::bexl::mem::RcoRef<Listener> listener{new Listener};
    bexltest::TempDir dir;
    api::SessionRef ref;
    xr::Session* session = nullptr;
    api::InstanceRef subscription;

private:
    void subscribe() { subscription = indicationtest::subscribe(ref, listener); }
};

}  // namespace volumetest

#endif
