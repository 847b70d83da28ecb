// What the replica method tests share: the shipped array's session, and per
// case an array of its own (a replication service, volumes and pools of a
// system named for the case) so that no two cases share a list, a map key
// or a forced failure. Texts write the system's name as "$S"; instances
// the case made are shown by their short names.
#ifndef XMLSIM_TEST_REPLICATESTSUPPORT_H
#define XMLSIM_TEST_REPLICATESTSUPPORT_H

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "AssocTestSupport.h"
#include "MethodArgs.h"
#include "com/vantor/pelk/bexl/mt/MutexHolder.h"
#include "com/vantor/pelk/bexl/mt/SysMutex.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/Iterator.h"
#include "com/vantor/pelk/tirsa/api/MethodDef.h"
#include "com/vantor/pelk/tirsa/api/Parameter.h"
#include "com/vantor/pelk/tirsa/api/ParameterDef.h"
#include "com/vantor/pelk/tirsa/api/ParameterSet.h"
#include "com/vantor/pelk/tirsa/api/Property.h"
#include "com/vantor/pelk/tirsa/api/Value.h"
#include "com/vantor/pelk/tirsa/api/meta/ParameterDef.h"

namespace replicatest {

using namespace methodargs;
namespace tapi = com::vantor::pelk::tirsa::api;
namespace xr = com::vantor::pelk::tirsa::xmlreader;
typedef tapi::Type T;
typedef std::map<std::string, Names> Lists;
typedef std::map<std::string, std::string> Entries;
typedef com::vantor::pelk::bexl::mt::MutexHolder<com::vantor::pelk::bexl::mt::MutexOps> Hold;

const char REPLICATION_SERVICE[] = "VANTOR_ReplicationService";

enum class Family { Corvanta, Farlight };

inline tapi::Value nullReference()
{
    return tapi::Value(tapi::InstanceRef(), T::TYPE_REFERENCE);
}

// The properties a synchronization record may hold, in the order they are
// shown.
const std::vector<std::string> RECORD_PROPERTIES = {
    "SystemElement", "SyncedElement", "ReplicaType", "SyncState",     "CopyType",
    "PercentSynced", "VantorCopyStateDesc", "SyncType", "CopyState", "VantorCopyState",
    "Mode"};

class Array {
public:
    explicit Array(const std::string& version = "76")
        : sim(version, "ReplicaTest" + version, true, {}, shippedFiles())
    {
    }
    Array(const Array&) = delete;
    Array& operator=(const Array&) = delete;
    ~Array()
    {
        for (const std::string& key : failKeys)
            sim.session().setFailOnDemandOperation(key, 0);
    }

    // A system of its own: its replication service, two pools ("pool" and
    // "pool2") and four volumes "v0" to "v3" registered under their names,
    // made from "pool" (their Caption names it).
    void begin(int index, Family family)
    {
        const bool corvanta = family == Family::Corvanta;
        prefix = corvanta ? "Corv" : "Farl";
        tag = "R" + std::string(index < 10 ? "0" : "") + std::to_string(index);
        systemName = (corvanta ? "CORVANTA+" : "Farlight+") + tag;
        systemClass = prefix + "_StorageSystem";
        service = sim.make(prefix + "_ReplicationService",
                           {{"CreationClassName", prefix + "_ReplicationService"},
                            {"Name", "VantorReplicationService"},
                            {"SystemCreationClassName", systemClass},
                            {"SystemName", systemName}});
        poolClass = corvanta ? "Corv_VirtualProvisioningPool" : "Farl_UnifiedStoragePool";
        pool = named("pool", sim.add(poolClass, {{"InstanceID", systemName + "+TP+P1"}}));
        pool2 = named("pool2", sim.add(poolClass, {{"InstanceID", systemName + "+TP+P2"}}));
        vol.clear();
        tokens.clear();
        byToken.clear();
        named("pool", pool);
        named("pool2", pool2);
        for (int n = 0; n < 4; ++n)
            vol.push_back(volume("v" + std::to_string(n), "D" + std::to_string(n), true));
    }

    // A volume of the system, made from "pool" (or without Caption);
    // registered or not.
    tapi::InstanceRef volume(const std::string& token, const std::string& device,
                             bool registered, const assoctest::Texts& more = {},
                             bool withCaption = true)
    {
        assoctest::Texts props = {{"ElementName", token}};
        if (withCaption)
            props.insert(props.begin(), {"Caption", pool->instanceName()});
        props.insert(props.end(), more.begin(), more.end());
        const std::string cls = prefix + "_StorageVolume";
        const assoctest::Texts keys = {{"CreationClassName", cls},
                                       {"DeviceID", device},
                                       {"SystemCreationClassName", systemClass},
                                       {"SystemName", systemName}};
        return named(token, registered ? sim.add(cls, keys, props) : sim.make(cls, keys, props));
    }
    tapi::InstanceRef group(const std::string& token)
    {
        return named(token, sim.make("QX_ReplicationGroup",
                                     {{"InstanceID", systemName + "+" + token}}));
    }

    tapi::InstanceRef named(const std::string& token, const tapi::InstanceRef& instance)
    {
        tokens[instance->instanceName()] = token;
        byToken[token] = instance;
        return instance;
    }
    tapi::InstanceRef operator[](const std::string& token) const
    {
        const auto found = byToken.find(token);
        if (found == byToken.end())
            throw std::runtime_error("no instance " + token + " in the case");
        return found->second;
    }
    // "$S" stands for the system's name, "<token>" for the name of the
    // case's instance.
    std::string expand(const std::string& t) const
    {
        std::string out = t;
        for (const auto& entry : byToken)
            replaceAll(out, "<" + entry.first + ">", entry.second->instanceName());
        replaceAll(out, "$S", systemName);
        return out;
    }
    // An instance name as its token, any other text with "$S".
    std::string shorten(const std::string& t) const
    {
        const auto token = tokens.find(t);
        if (token != tokens.end())
            return token->second;
        std::string out = t;
        replaceAll(out, systemName, "$S");
        return out;
    }
    std::string shown(const tapi::InstanceRef& instance, const std::string& name) const
    {
        const tapi::FoundProperty p = instance->findProperty(name);
        if (p == nullptr || p->getValue().isNull())
            return "<unset>";
        if (p->getValue().getType().getType() == T::TYPE_REFERENCE) {
            const tapi::InstanceRef r = p->getValue().getReference();
            return r ? shorten(r->instanceName()) : "<null>";
        }
        return shorten(p->getValue().toString()) + ":" +
               tapi::Type(p->getValue().getType().getType()).toString();
    }

    // A record whole: its class, then each property of RECORD_PROPERTIES it
    // holds as name=value, then any other property it holds.
    std::string record(const tapi::InstanceRef& r) const
    {
        std::string out = r->getClass().getName();
        std::set<std::string> known(RECORD_PROPERTIES.begin(), RECORD_PROPERTIES.end());
        for (const std::string& p : RECORD_PROPERTIES) {
            const std::string value = shown(r, p);
            if (value != "<unset>")
                out += " " + p + "=" + value;
        }
        CI_AutoPtr_U<tapi::ConstPropertyIterator> all = r->getProperties(false);
        while (all->hasNext()) {
            const tapi::Property& p = all->next();
            if (known.count(p.getName()) == 0 && !p.getValue().isNull())
                out += " other:" + p.getName();
        }
        return out;
    }

    // The synchronization list, copied under its lock.
    Refs synchronizations() { return sim.session().synchronizationsCopy(); }
    // The records listed after the first n, shown whole.
    Names recordsAfter(std::size_t n)
    {
        const Refs all = synchronizations();
        Names out;
        for (std::size_t i = n; i < all.size(); ++i)
            out.push_back(record(all[i]));
        return out;
    }

    Names listed(const std::string& key)
    {
        Names out;
        for (const tapi::InstanceRef& r : sim.session().getStrVecRefMap(expand(key)))
            out.push_back(shorten(r->instanceName()));
        return out;
    }
    void expectLists(const Lists& lists)
    {
        for (const auto& entry : lists)
            EXPECT_EQ(entry.second, listed(entry.first)) << "list " << entry.first;
    }
    // Job-to-volume entries: "<job>" in a key stands for the job's name.
    void expectEntries(const Entries& entries, const tapi::InstanceRef& job)
    {
        for (const auto& entry : entries) {
            std::string key = expand(entry.first);
            replaceAll(key, "<job>", job ? job->instanceName() : std::string("<no job>"));
            EXPECT_EQ(entry.second,
                      shorten(sim.session().GetInstanceRefFromJobVolRefMap(key)))
                << "job-to-volume entry " << entry.first;
        }
    }
    std::size_t jobCount() { return jobNames(sim).size(); }
    // The identifiers of the aspect records registered for the system, the
    // microsecond count that ends the short form written "<micros>".
    Names aspects()
    {
        Names out;
        const std::string plus = xr::Session::sharedText(xr::Session::PLUS);
        for (const auto& entry : sim.session().getInstIDMapCopy()) {
            const std::string& cls = entry.second->getClass().getName();
            if (cls.find("SynchronizationAspectForSource") == std::string::npos)
                continue;
            std::string id = entry.second->getProperty("InstanceID").getValue().getString();
            if (id.find(systemName) != 0)
                continue;
            const std::size_t last = id.rfind(plus);
            if (last != std::string::npos && last + plus.size() < id.size() &&
                id.find_first_not_of("0123456789", last + plus.size()) == std::string::npos)
                id = id.substr(0, last + plus.size()) + "<micros>";
            out.push_back(cls + " " + shorten(id));
        }
        return out;
    }

    // The arguments bound to the method's own parameter definitions, or to
    // one of another type when the value's type differs. "$S" in a string
    // stands for the system's name.
    tapi::ParameterSet parameters(const std::string& method, const Args& args)
    {
        Args expanded = args;
        for (Arg& a : expanded)
            if (a.value.getType().getType() == T::TYPE_STRING && !a.value.isNull())
                a.value = text(expand(a.value.getString()));
        return boundLoosely(sim.cls(REPLICATION_SERVICE).getMethod(method, false), expanded);
    }
    tapi::Value call(const std::string& method, tapi::ParameterSet& set)
    {
        return service->invokeMethod(method, set);
    }
    // The same as a part of the change given.
    tapi::Value call(xr::CallStores& change, const std::string& method, tapi::ParameterSet& set)
    {
        return dynamic_cast<xr::Instance&>(*service).invokeMethod(change, method, set);
    }
    // The names of the parameters the set holds beyond the n given.
    static Names outputs(const tapi::ParameterSet& set, std::size_t given)
    {
        Names out;
        CI_AutoPtr_U<tapi::ConstParameterIterator> all =
            static_cast<const tapi::ParameterSet&>(set).getAll();
        for (std::size_t i = 0; all->hasNext(); ++i) {
            const tapi::Parameter& p = all->next();
            if (i >= given)
                out.push_back(p.getName());
        }
        return out;
    }
    // The output Job: defined by the method of the service class, the job
    // the session registered.
    tapi::InstanceRef jobOf(const tapi::ParameterSet& set, const std::string& method)
    {
        return outputJob(sim, set, &sim.cls(REPLICATION_SERVICE).getMethod(method, false));
    }
    void failNext(const std::string& method, unsigned short count)
    {
        failKeys.push_back(systemName + "+" + method);
        sim.session().setFailOnDemandOperation(failKeys.back(), count);
    }
    unsigned short failCount(const std::string& method)
    {
        return sim.session().getFailOnDemandOperation(systemName + "+" + method);
    }
    // The call must raise the not-supported forced failure of the method.
    void expectNotSupported(const std::function<void()>& run, const std::string& method)
    {
        expectRaised(run,
                     {0, tapi::ERROR_CLASS_UNSUPPORTED_OPERATION, tapi::ERROR_FAMILY_NOT_SUPPORTED,
                      method + "(fail on demand)"},
                     method);
    }

    AssocSession sim;
    tapi::InstanceRef service;
    tapi::InstanceRef pool;
    tapi::InstanceRef pool2;
    Refs vol;
    std::string prefix;
    std::string tag;
    std::string systemName;
    std::string systemClass;
    std::string poolClass;
    std::map<std::string, std::string> tokens;
    std::map<std::string, tapi::InstanceRef> byToken;
    std::vector<std::string> failKeys;
};

// The record for the pair is registered under the pair key and its name.
inline void expectRegistered(Array& t, const tapi::InstanceRef& record)
{
    const tapi::InstanceRef source = record->getProperty("SystemElement").getValue().getReference();
    const tapi::InstanceRef target = record->getProperty("SyncedElement").getValue().getReference();
    auto text = [](const tapi::InstanceRef& r, const char* p) {
        return r->getProperty(p).getValue().getString();
    };
    const std::string pairKey = text(target, "DeviceID") + text(target, "SystemName") +
                                text(source, "DeviceID") + text(source, "SystemName");
    EXPECT_EQ(record.get(), t.sim.session().GetInstanceRefFromInstIDMap(pairKey).get())
        << "pair key " << pairKey;
    EXPECT_EQ(record.get(),
              t.sim.session().GetInstanceRefFromInstIDMap(record->instanceName()).get());
}

}  // namespace replicatest

#endif
