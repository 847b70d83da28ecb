// What the method tests share: a simulated session over the shipped class
// definitions and the small instance data of fixtures/methods (its own
// cache folder, removed afterwards, or one the test keeps across
// sessions), simulated instances made from key texts, typed parameter sets
// (MethodArgs.h), and a recorder of the indications the session delivers.
#ifndef XMLSIM_TEST_METHODTESTSUPPORT_H
#define XMLSIM_TEST_METHODTESTSUPPORT_H

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "AssocTestSupport.h"
#include "Instance/Instance.h"
#include "MethodArgs.h"
#include "JobEnds.h"
#include "Session.h"
#include "com/vantor/pelk/bexl/io/Properties.h"
#include "com/vantor/pelk/tirsa/api/CIM_Indication.h"
#include "com/vantor/pelk/tirsa/api/CIM_IndicationSubscription.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/Parameter.h"
#include "com/vantor/pelk/tirsa/api/ParameterSet.h"
#include "com/vantor/pelk/tirsa/api/Property.h"
#include "com/vantor/pelk/tirsa/api/PropertyDef.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/Value.h"
#include "com/vantor/pelk/tirsa/api/ind/IndicationFactory.h"
#include "com/vantor/pelk/tirsa/api/ind/Operations.h"
#include "com/vantor/pelk/tirsa/api/meta/ParameterDef.h"

namespace methodtest {

namespace tapi = com::vantor::pelk::tirsa::api;
namespace xr = com::vantor::pelk::tirsa::xmlreader;
typedef std::vector<std::pair<std::string, std::string>> Texts;
using methodargs::addParameter;
using methodargs::answer;
using methodargs::parameterDef;
using methodargs::u16;

inline std::string shippedClasses()
{
    return std::string(XMLSIM_DATA_DIR) + "/SimArray_prg.xml";
}

inline std::string methodFixture(const char* file)
{
    return std::string(XMLSIM_TEST_DIR) + "/fixtures/methods/" + file;
}

class MethodSession {
public:
    explicit MethodSession(const std::string& instanceId = "MethodTest")
        : own(new assoctest::TempFolder("/tmp/xmlsim_methods_XXXXXX"))
    {
        open(instanceId, own->path, false);
    }
    // A session whose cache lives in the folder given, kept on disk when
    // persist is set.
    MethodSession(const std::string& instanceId, const std::string& folder, bool persist)
    {
        open(instanceId, folder, persist);
    }
    MethodSession(const MethodSession&) = delete;
    MethodSession& operator=(const MethodSession&) = delete;
    ~MethodSession()
    {
        subscriptions.clear();
        sim->releaseInstances();
        ref = tapi::SessionRef();
    }
    xr::Session& session() const { return *sim; }
    const tapi::SessionRef& sessionRef() const { return ref; }
    const tapi::ClassDef& cls(const std::string& name) const
    {
        const tapi::ClassDef* found = sim->findClass(name, true);
        if (found == nullptr)
            throw std::runtime_error("class " + name + " not found");
        return *found;
    }
    // A new simulated instance of the class: the keys as texts, then
    // further properties stored without checks.
    tapi::InstanceRef make(const std::string& className, const Texts& keys,
                           const Texts& more = Texts()) const
    {
        const tapi::ClassDef& type = cls(className);
        tapi::PropertySet keySet(static_cast<unsigned>(keys.size()));
        for (const auto& key : keys)
            keySet.add(tapi::Property(type.getProperty(key.first, false), text(type, key)));
        tapi::InstanceRef made = type.newInstance(ref, keySet, tapi::PropertySet::EMPTY);
        for (const auto& value : more)
            dynamic_cast<xr::Instance&>(*made).privilegedSetProperty(value.first,
                                                                     text(type, value));
        return made;
    }
    tapi::InstanceRef registered(const std::string& id) const
    {
        return sim->GetInstanceRefFromInstIDMap(id);
    }
    // Every instance of the class the session enumerates, in its order.
    std::vector<tapi::InstanceRef> instances(const std::string& className) const
    {
        std::vector<tapi::InstanceRef> out;
        tapi::Session::InstanceIteratorRef all =
            ref->getInstances(cls(className), tapi::PropertySet::EMPTY);
        while (all->hasNext())
            out.push_back(all->next());
        return out;
    }
    std::vector<tapi::InstanceRef> subscriptions;

private:
    void open(const std::string& instanceId, const std::string& folder, bool persist)
    {
        com::vantor::pelk::bexl::io::Properties config;
        const std::string prefix = instanceId + "/com.vantor.pelk.tirsa.xmlreader.Session.";
        config.setProperty(prefix + "xmlfilepath", methodFixture("methods_instances.xml"));
        config.setProperty(prefix + "prgxmlfilepath", shippedClasses());
        config.setProperty("VERSION", "46");
        config.setProperty("persist_to_disk", persist ? "yes" : "No");
        config.setProperty("db.dir", folder);
        jobends::noJobTime();
        sim = new xr::Session(instanceId, config);
        ref = tapi::SessionRef(sim);
        sim->findClass("CIM_ManagedElement", true);
        sim->Initialize();
    }
    tapi::Value text(const tapi::ClassDef& type, const std::pair<std::string, std::string>& p) const
    {
        return xr::Instance::Convert(p.second,
                                     type.getProperty(p.first, false).getType().getType(), ref);
    }
    std::unique_ptr<assoctest::TempFolder> own;
    xr::Session* sim = nullptr;
    tapi::SessionRef ref;
};

inline tapi::Value str(const std::string& text) { return methodargs::text(text); }

// One delivered indication: its class, its source's and previous
// instance's name and chosen property texts, its severity.
struct Delivered {
    std::string cls;
    std::string source;
    std::string previous;
    std::string severity;
    tapi::ConstInstanceRef sourceInstance;
    tapi::ConstInstanceRef previousInstance;
};

class Recorder : public tapi::ind::IndicationReceiver {
public:
    using tapi::ind::IndicationReceiver::receive;
    void receive(const com::vantor::pelk::bexl::mem::ConstRcoRef<tapi::CIM_Indication>& indication,
                 const com::vantor::pelk::bexl::mem::RcoRef<tapi::CIM_IndicationSubscription>&)
        override
    {
        const tapi::Instance& inst = *indication;
        Delivered d;
        d.cls = inst.getClass().getName();
        if (const tapi::FoundProperty p = inst.findProperty("SourceInstance")) {
            d.sourceInstance = p->getValue().getReference();
            d.source = d.sourceInstance ? d.sourceInstance->instanceName() : "<null>";
        }
        const tapi::FoundProperty before = inst.getClass().findProperty("PreviousInstance", false)
                                           ? inst.findProperty("PreviousInstance")
                                           : nullptr;
        if (const tapi::FoundProperty& p = before) {
            d.previousInstance = p->getValue().getReference();
            d.previous = d.previousInstance ? d.previousInstance->instanceName() : "<null>";
        }
        if (const tapi::FoundProperty p = inst.findProperty("PerceivedSeverity"))
            d.severity = p->getValue().toString();
        std::lock_guard<std::mutex> hold(lock);
        got.push_back(d);
    }
    std::vector<Delivered> take()
    {
        std::lock_guard<std::mutex> hold(lock);
        std::vector<Delivered> out;
        out.swap(got);
        return out;
    }

private:
    std::mutex lock;
    std::vector<Delivered> got;
};

// Subscribes the recorder to every life-cycle indication of the session.
inline com::vantor::pelk::bexl::mem::RcoRef<Recorder> listen(MethodSession& s)
{
    namespace ind = tapi::ind;
    com::vantor::pelk::bexl::mem::RcoRef<Recorder> recorder(new Recorder);
    ind::IndicationFactoryRef factory = ind::getIndicationFactory(s.sessionRef());
    int n = 0;
    for (const char* query : {"SELECT * FROM CIM_InstCreation", "SELECT * FROM CIM_InstModification",
                              "SELECT * FROM CIM_InstDeletion"}) {
        const std::string name = "methods-" + std::to_string(n++);
        tapi::InstanceRef filter = factory->createFilter(name, query, "WQL", false);
        tapi::InstanceRef dest = factory->createListenerDestination("dest-" + name, recorder);
        tapi::InstanceRef sub = factory->createSubscription(filter, dest);
        ind::Operations::setSubscriptionState(
            sub, tapi::CIM_AbstractIndicationSubscription::kSubscriptionState_Enabled);
        s.subscriptions.push_back(sub);
    }
    return recorder;
}

}  // namespace methodtest

#endif
