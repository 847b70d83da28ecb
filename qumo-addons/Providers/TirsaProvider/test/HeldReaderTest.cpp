// A reader of the simulated array held in the middle of converting an
// instance while a change of the array completes: the bridge's translator
// converts a pool and a volume of a live session, each held by a lookout
// element of the test's own (a reference whose name the conversion reads
// between the instance's first properties and its last), while another
// thread charges the pool, grows the volume and renames both in one
// change. Each answer is wholly the instance before the change; the next
// reads are wholly after it.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "CWexaBaseObject.h"
#include "CWexaValue.h"
#include "CallStores.h"
#include "Instance/Instance.h"
#include "Session.h"
#include "com/vantor/pelk/bexl/io/Properties.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/Value.h"
#include "translator/Instance.h"
#include "translator/String.h"

namespace {

namespace api = com::vantor::pelk::tirsa::api;
namespace xr = com::vantor::pelk::tirsa::xmlreader;
namespace C = qumo::provider::tirsa::translator::C;
typedef api::Type T;

const std::string POOL = "root/vantor:Corv_VirtualProvisioningPool%InstanceID=CORVANTA000123_DG1_FBA10K_SRP_1";
const std::string VOLUME = "root/vantor:Corv_StorageVolume%CreationClassName=Corv_StorageVolume%DeviceID=0A01%"
                           "SystemCreationClassName=Corv_StorageSystem%SystemName=CORVANTA000123";

std::string fixture(const std::string& name)
{
    return std::string(HELD_READER_FIXTURES) + "/" + name;
}

// One call of instanceName, once armed, waits for its release: the test's
// hold on a reader in the middle of a conversion.
class Gate {
public:
    void arm()
    {
        const std::lock_guard<std::mutex> hold(lock);
        armed = true;
        held = released = false;
    }
    void pass()
    {
        std::unique_lock<std::mutex> hold(lock);
        if (!armed)
            return;
        armed = false;
        held = true;
        changed.notify_all();
        changed.wait(hold, [this] { return released; });
    }
    bool awaitHeld()
    {
        std::unique_lock<std::mutex> hold(lock);
        return changed.wait_for(hold, std::chrono::seconds(60), [this] { return held; });
    }
    void release()
    {
        const std::lock_guard<std::mutex> hold(lock);
        released = true;
        changed.notify_all();
    }

private:
    std::mutex lock;
    std::condition_variable changed;
    bool armed = false, held = false, released = false;
};

// The element a reference of the instance names: its name is the pool's.
class Lookout : public api::Instance {
public:
    Lookout(const api::SessionRef& session, const api::ClassDef& cls, Gate& gate)
        : session(session), cls(cls), gate(gate)
    {
    }
    const api::ClassDef& getClass() const override { return cls; }
    std::string getNamespace() const override { return "root/vantor"; }
    api::SessionRef getSession() const override { return session; }
    std::string instanceName() const override
    {
        gate.pass();
        return POOL;
    }

protected:
    bool isSparse() const override { return false; }

private:
    api::SessionRef session;
    const api::ClassDef& cls;
    Gate& gate;
};

// "Name=value" of every property of the converted object but the lookout.
std::map<std::string, std::string> shown(const WXNSmrPtr<IWexaObject>& object)
{
    std::map<std::string, std::string> out;
    for (size_t i = 0; i < object->getNumberOfProperties(true); ++i) {
        const WXNSmrPtr<IWexaProperty> p = object->getPropertyAt(i, true);
        const std::string name = C::String::n2f(p->getName());
        if (name == "Lookout")
            continue;
        const WXNSmrPtr<IWexaValue> v = p->getValue();
        out[name] = v.IsNull() || !v->isAssigned() ? "<null>" : C::String::n2f(v->getAsString());
    }
    return out;
}

struct Reader {
    const char* what;
    std::string name;
    // The translator's way for a GetInstance answer, or for an enumeration's.
    bool shared;
};

TEST(HeldReader, AnAnswerHeldWhileAChangeCompletesIsWhollyTheStateBefore)
{
    const std::string id = "heldreader";
    const std::string prefix = id + "/com.vantor.pelk.tirsa.xmlreader.Session.";
    com::vantor::pelk::bexl::io::Properties config;
    config.setProperty(prefix + "xmlfilepath", fixture("heldreader_instances.xml"));
    config.setProperty(prefix + "prgxmlfilepath", fixture("heldreader_prg.xml"));
    config.setProperty("persist_to_disk", "no");
    config.setProperty("VERSION", "80");
    config.setProperty("db.dir", ::testing::TempDir());
    const api::SessionRef ref(new xr::Session(id, config));
    xr::Session& session = static_cast<xr::Session&>(*ref);
    session.findClass("CIM_ManagedElement", true);
    session.Initialize();
    const api::InstanceRef pool = session.GetInstanceRefFromInstIDMap(POOL);
    const api::InstanceRef volume = session.GetInstanceRefFromInstIDMap(VOLUME);
    ASSERT_TRUE(pool && volume);
    Gate gate;
    const api::InstanceRef lookout(new Lookout(ref, *session.findClass("CIM_ManagedElement", true), gate));
    for (const api::InstanceRef& x : {pool, volume})
        dynamic_cast<xr::Instance&>(*x).privilegedSetProperty("Lookout", api::Value(lookout, T::TYPE_REFERENCE));

    const Reader readers[] = {{"a pool read", POOL, false},
                              {"a pool listed", POOL, true},
                              {"a volume read", VOLUME, false},
                              {"a volume listed", VOLUME, true}};
    unsigned n = 0;
    for (const Reader& r : readers) {
        SCOPED_TRACE(r.what);
        const api::InstanceRef x = session.GetInstanceRefFromInstIDMap(r.name);
        const auto convert = [&] { return shown(r.shared ? C::Instance::shared(x) : C::Instance::f2n(x)); };
        const std::map<std::string, std::string> before = convert();
        std::map<std::string, std::string> held;
        gate.arm();
        std::thread reader([&] { held = convert(); });
        ASSERT_TRUE(gate.awaitHeld());
        // The change completes while the reader is in the middle.
        ++n;
        {
            xr::CallStores change(session);
            ASSERT_TRUE(session.takeSpace(change, ref, pool, VOLUME, (2048 + n * 1024) * 512, std::string(), false));
            pool->setProperty("ElementName", api::Value("the pool after change " + std::to_string(n), T::TYPE_STRING));
            volume->setProperty("ElementName",
                                api::Value("the volume after change " + std::to_string(n), T::TYPE_STRING));
            volume->setProperty("NumberOfBlocks",
                                api::Value(api::Value::uint64(2048 + n * 1024), T::TYPE_UINT64));
            change.commit();
        }
        const std::map<std::string, std::string> after = convert();
        gate.release();
        reader.join();
        EXPECT_EQ(before, held) << "the answer held while the change completed";
        EXPECT_NE(before, after);
        EXPECT_EQ(after, convert()) << "the next answer";
        EXPECT_EQ("the " + std::string(r.name == POOL ? "pool" : "volume") + " after change " + std::to_string(n),
                  after.at("ElementName"));
    }
    for (const api::InstanceRef& x : {pool, volume})
        dynamic_cast<xr::Instance&>(*x).privilegedSetProperty("Lookout", api::Value(T::TYPE_REFERENCE));
    session.releaseInstances();
}

}  // namespace
