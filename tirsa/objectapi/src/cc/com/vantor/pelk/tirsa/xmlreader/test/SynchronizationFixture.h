// What the tests of the synchronization changes and relationship queries
// share: the shipped array's session with its two replication services and
// volumes of both families, records registered as the replica methods
// register them, and short texts of records, lists and outputs so that a
// case compares whole answers.
#ifndef XMLSIM_TEST_SYNCHRONIZATIONFIXTURE_H
#define XMLSIM_TEST_SYNCHRONIZATIONFIXTURE_H

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "AssocTestSupport.h"
#include "Instance/ReplicationSupport.h"
#include "MethodArgs.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/MethodDef.h"
#include "com/vantor/pelk/tirsa/api/Parameter.h"
#include "com/vantor/pelk/tirsa/api/ParameterDef.h"
#include "com/vantor/pelk/tirsa/api/ParameterSet.h"
#include "com/vantor/pelk/tirsa/api/Property.h"
#include "com/vantor/pelk/tirsa/api/PropertyDef.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/Session.h"
#include "com/vantor/pelk/tirsa/api/Value.h"
#include "com/vantor/pelk/tirsa/api/meta/ParameterDef.h"

namespace syncfixture {

using namespace methodargs;
namespace tapi = com::vantor::pelk::tirsa::api;
namespace xr = com::vantor::pelk::tirsa::xmlreader;
typedef tapi::Type T;
typedef std::vector<std::string> Names;
typedef assoctest::Refs Refs;

inline tapi::Value emptyRefs()
{
    tapi::Value none(T::TYPE_REFERENCE_ARRAY);
    none.getArray();
    return none;
}

inline tapi::Value nullOf(T::TypeE type) { return tapi::Value(type); }

// The shipped array: its Corvanta and Farlight replication services, four
// volumes of each family ("c0".."c3", "f0".."f3") and whatever a case adds
// under short names of its own.
class Replicas {
public:
    explicit Replicas(const std::string& version = "76", const std::string& id = "SyncTest")
        : sim(version, id, true, {}, methodargs::shippedFiles())
    {
        corvService = service("corvService", "Corv_ReplicationService", CORVANTA);
        farlService = service("farlService", "Farl_ReplicationService", FARLIGHT);
        begin(0);
    }
    // A fresh start for case n of a table on the one session: an empty
    // synchronization list and volumes of the case's own, so that no two
    // cases share a key or a list.
    void begin(int n)
    {
        xr::Load load;
        for (const tapi::InstanceRef& r : sim.session().synchronizationsCopy())
            sim.session().removeSynchronization(load, r);
        c.clear();
        f.clear();
        tag = "R" + std::to_string(n) + "-";
        for (int k = 0; k < 4; ++k) {
            c.push_back(volume("c" + std::to_string(k), "Corv_StorageVolume",
                               tag + "0A0" + std::to_string(k), CORVANTA));
            f.push_back(volume("f" + std::to_string(k), "Farl_StorageVolume",
                               tag + "00010" + std::to_string(k), FARLIGHT));
        }
    }
    static constexpr const char* CORVANTA = "CORVANTA+000290017351";
    static constexpr const char* FARLIGHT = "Farlight+7041385209";
    Replicas(const Replicas&) = delete;
    Replicas& operator=(const Replicas&) = delete;
    ~Replicas()
    {
        for (const std::string& key : failKeys)
            sim.session().setFailOnDemandOperation(key, 0);
    }

    xr::Session& session() { return sim.session(); }

    tapi::InstanceRef first(const std::string& className) { return sim.first(":" + className + "%"); }
    Refs all(const std::string& fragment) { return sim.all(fragment); }
    tapi::InstanceRef named(const std::string& token, const tapi::InstanceRef& instance)
    {
        tokens[instance->instanceName()] = token;
        instancesByToken[token] = instance;
        return instance;
    }
    // A volume of its own, registered as the data's volumes are.
    tapi::InstanceRef volume(const std::string& token, const std::string& className,
                             const std::string& deviceId, const std::string& systemName)
    {
        xr::Load load;
        const std::string system =
            className.find("Corv") == 0 ? "Corv_StorageSystem" : "Farl_StorageSystem";
        tapi::InstanceRef made = sim.make(className, {{"CreationClassName", className},
                                                      {"DeviceID", deviceId},
                                                      {"SystemCreationClassName", system},
                                                      {"SystemName", systemName}});
        sim.session().AddInstanceRefToInstIDMap(load, made->instanceName(), made);
        return named(token, made);
    }
    tapi::InstanceRef service(const std::string& token, const std::string& className,
                              const std::string& systemName)
    {
        return named(token, sim.make(className, {{"CreationClassName", className},
                                                 {"Name", "VantorReplicationService"},
                                                 {"SystemCreationClassName", "Corv_StorageSystem"},
                                                 {"SystemName", systemName}}));
    }
    // "{t}" in a text stands for the instance name of the instance named
    // t, "{t.dev}" and "{t.sys}" for its DeviceID and SystemName.
    std::string expand(const std::string& text) const
    {
        std::string out;
        std::size_t at = 0;
        while (true) {
            const std::size_t open = text.find('{', at);
            if (open == std::string::npos)
                break;
            const std::size_t close = text.find('}', open);
            out += text.substr(at, open - at);
            std::string name = text.substr(open + 1, close - open - 1);
            std::string field;
            const std::size_t dot = name.find('.');
            if (dot != std::string::npos) {
                field = name.substr(dot + 1);
                name = name.substr(0, dot);
            }
            const tapi::InstanceRef& instance = byToken(name);
            if (field.empty())
                out += instance->instanceName();
            else
                out += shown(instance, field == "dev" ? "DeviceID" : "SystemName");
            at = close + 1;
        }
        return out + text.substr(at);
    }
    tapi::InstanceRef byToken(const std::string& token) const
    {
        const auto found = instancesByToken.find(token);
        if (found == instancesByToken.end())
            throw std::runtime_error("no instance named " + token);
        return found->second;
    }
    // The record an element replica method makes and registers for the
    // pair, by the source's family.
    tapi::InstanceRef replica(const tapi::InstanceRef& source, const tapi::InstanceRef& target)
    {
        xr::Load load;
        tapi::InstanceRef record =
            xr::replication::makeElementSynchronization(load, sim.session(), source, target);
        xr::replication::registerSynchronization(load, sim.session(), record, source, target);
        return record;
    }
    // A record of the class with only the ends and the values given, not
    // registered anywhere.
    tapi::InstanceRef record(const std::string& className, const tapi::InstanceRef& source,
                             const tapi::InstanceRef& target,
                             const xr::replication::Settings& settings = {})
    {
        xr::Load load;
        return xr::replication::makeSynchronization(load, sim.session(), className, source, target,
                                                    settings);
    }
    // A replication group whose volume list ("+cg") holds the volumes; its
    // InstanceID is the case's tag and the id.
    tapi::InstanceRef group(const std::string& token, const std::string& suffix,
                            const Refs& volumes)
    {
        xr::Load load;
        const std::string id = tag + suffix;
        tapi::InstanceRef made = sim.make("QX_ReplicationGroup", {{"InstanceID", id}});
        sim.session().AddInstanceRefToInstIDMap(load, made->instanceName(), made);
        if (!volumes.empty())
            sim.session().AddTostrVecRefMap(load, id + "+cg", volumes);
        return named(token, made);
    }
    // A group synchronization of the two groups, on the list and in the
    // map under its name.
    tapi::InstanceRef groupRecord(const tapi::InstanceRef& source, const tapi::InstanceRef& target)
    {
        xr::Load load;
        tapi::InstanceRef made = record("QX_GroupSynchronized_RG_RG", source, target,
                                        {{"CopyState", xr::replication::u16(4)},
                                         {"SyncType", xr::replication::u16(7)}});
        sim.session().appendSynchronization(load, made);
        sim.session().AddInstanceRefToInstIDMap(load, made->instanceName(), made);
        return made;
    }
    // A snapshot's aspect of that identifier and the define state that
    // ties the volume to it, registered under its name.
    tapi::InstanceRef defineState(const std::string& token, const tapi::InstanceRef& volume,
                                  const std::string& aspectId)
    {
        xr::Load load;
        tapi::InstanceRef aspect =
            named(token + ".aspect", sim.make("VANTOR_SynchronizationAspect", {{"InstanceID", aspectId}}));
        const tapi::ClassDef& type = sim.cls("VANTOR_SettingsDefineState");
        const tapi::PropertyDef& managed = type.getProperty("ManagedElement", false);
        const tapi::PropertyDef& setting = type.getProperty("SettingData", false);
        tapi::PropertySet keys(2);
        keys.add(tapi::Property(managed, tapi::Value(volume, managed.getType().getType())));
        keys.add(tapi::Property(setting, tapi::Value(aspect, setting.getType().getType())));
        tapi::InstanceRef made = type.newInstance(sim.sessionRef(), keys, tapi::PropertySet::EMPTY);
        sim.session().AddInstanceRefToInstIDMap(load, made->instanceName(), made);
        return named(token, made);
    }
    void set(const tapi::InstanceRef& instance, const std::string& name, const tapi::Value& value)
    {
        dynamic_cast<xr::Instance&>(*instance).privilegedSetProperty(name, value);
    }

    std::string token(const tapi::InstanceRef& instance) const
    {
        if (!instance)
            return "<null>";
        const auto found = tokens.find(instance->instanceName());
        return found == tokens.end() ? instance->instanceName() : found->second;
    }
    static std::string shown(const tapi::InstanceRef& instance, const std::string& name)
    {
        if (instance->getClass().findProperty(name, false) == nullptr)
            return "-";
        const tapi::FoundProperty p = instance->findProperty(name);
        if (p == nullptr || p->getValue().isNull())
            return "-";
        return p->getValue().toString();
    }
    // "<kind> <source>><target> SyncType/CopyState/VantorCopyState/
    // ReplicaType/SyncState/PercentSynced", kind "QX", "CIM" or "GRP".
    std::string describe(const tapi::InstanceRef& record) const
    {
        const std::string cls = record->getClass().getName();
        const std::string kind = cls == "QX_StorageSynchronized_SV_SV"   ? "QX"
                                 : cls == "CIM_StorageSynchronized"      ? "CIM"
                                 : cls == "QX_GroupSynchronized_RG_RG" ? "GRP"
                                                                         : cls;
        std::string out = kind + " " + token(end(record, "SystemElement")) + ">" +
                          token(end(record, "SyncedElement")) + " ";
        const char* sep = "";
        for (const char* p : {"SyncType", "CopyState", "VantorCopyState", "ReplicaType",
                              "SyncState", "PercentSynced"}) {
            out += sep + shown(record, p);
            sep = "/";
        }
        return out;
    }
    static tapi::InstanceRef end(const tapi::InstanceRef& record, const char* property)
    {
        if (record->getClass().findProperty(property, false) == nullptr)
            return tapi::InstanceRef();
        const tapi::FoundProperty p = record->findProperty(property);
        return p == nullptr || p->getValue().isNull() ? tapi::InstanceRef()
                                                      : p->getValue().getReference();
    }
    // The synchronization list, described in its order.
    Names listed() { return describeAll(sim.session().synchronizationsCopy()); }
    Names describeAll(const Refs& records) const
    {
        Names out;
        for (const tapi::InstanceRef& r : records)
            out.push_back(describe(r));
        return out;
    }
    Names tokensOf(const Refs& instances) const
    {
        Names out;
        for (const tapi::InstanceRef& r : instances)
            out.push_back(token(r));
        return out;
    }
    Names list(const std::string& key)
    {
        return tokensOf(sim.session().getStrVecRefMap(expand(key)));
    }
    // What the identifier map holds under the key, described; "<none>".
    std::string mapped(const std::string& key)
    {
        const tapi::InstanceRef found = sim.session().GetInstanceRefFromInstIDMap(expand(key));
        if (!found)
            return "<none>";
        return found->getClass().getName().find("Synchronized") != std::string::npos
                   ? describe(found)
                   : token(found);
    }
    // What an enumeration of the class answers.
    Refs instancesOf(const std::string& className)
    {
        Refs out;
        tapi::Session::InstanceIteratorRef all =
            sim.sessionRef()->getInstances(sim.cls(className), tapi::PropertySet::EMPTY);
        while (all->hasNext())
            out.push_back(all->next());
        return out;
    }
    std::size_t jobCount()
    {
        std::size_t n = 0;
        for (const auto& entry : sim.session().getInstIDMapCopy())
            if (entry.first.find(JOB_PREFIX) == 0 && entry.second)
                ++n;
        return n;
    }

    // The arguments bound to the method's own parameter definitions, or to
    // one of another type when the value's type differs.
    tapi::ParameterSet parameters(const tapi::InstanceRef& on, const std::string& method,
                                  const Args& args)
    {
        return boundLoosely(on->getClass().getMethod(method, false), args);
    }
    // The output Job: defined by the method of the class, registered by
    // the session, of the kind; null when the call gave none.
    tapi::InstanceRef jobOf(const tapi::ParameterSet& set, const std::string& className,
                            const std::string& method, const std::string& kind,
                            const std::string& context)
    {
        tapi::InstanceRef job =
            outputJob(sim, set, &sim.cls(className).getMethod(method, false), context);
        if (job) {
            EXPECT_EQ(kind, shown(job, "Notify")) << context;
        }
        return job;
    }
    void failNext(const tapi::InstanceRef& on, const std::string& method, unsigned short count)
    {
        failKeys.push_back(on->getProperty("SystemName").getValue().getString() + "+" + method);
        sim.session().setFailOnDemandOperation(failKeys.back(), count);
    }

    assoctest::AssocSession sim;
    tapi::InstanceRef corvService;
    tapi::InstanceRef farlService;
    Refs c, f;
    std::map<std::string, std::string> tokens;
    std::map<std::string, tapi::InstanceRef> instancesByToken;
    std::vector<std::string> failKeys;
    std::string tag;
};

}  // namespace syncfixture

#endif
