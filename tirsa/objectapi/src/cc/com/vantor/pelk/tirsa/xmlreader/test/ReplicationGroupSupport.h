// What the replication-group tests share: the shipped array's session in
// one SMI-S mode, a replication service of a system of each case's own, a
// supply of the array's volumes that no two cases share, calls through the
// instance's method dispatch with the method's own parameter definitions,
// and readers of the lists, the synchronization list and the jobs that
// show instances by short names.
#ifndef XMLSIM_TEST_REPLICATIONGROUPSUPPORT_H
#define XMLSIM_TEST_REPLICATIONGROUPSUPPORT_H

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "AssocTestSupport.h"
#include "Instance/Instance.h"
#include "MethodArgs.h"
#include "Session.h"
#include "com/vantor/pelk/bexl/mt/MutexHolder.h"
#include "com/vantor/pelk/bexl/mt/SysMutex.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/DateTime.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/MethodDef.h"
#include "com/vantor/pelk/tirsa/api/Parameter.h"
#include "com/vantor/pelk/tirsa/api/ParameterDef.h"
#include "com/vantor/pelk/tirsa/api/ParameterSet.h"
#include "com/vantor/pelk/tirsa/api/Property.h"
#include "com/vantor/pelk/tirsa/api/Value.h"
#include "com/vantor/pelk/tirsa/api/meta/ParameterDef.h"

namespace rgtest {

using namespace methodargs;
using assoctest::Texts;
namespace tapi = com::vantor::pelk::tirsa::api;
namespace xr = com::vantor::pelk::tirsa::xmlreader;
typedef tapi::Type T;

const char REPLICATION[] = "Corv_ReplicationService";
const char GROUP_PREFIX[] = "root/vantor:QX_ReplicationGroup%InstanceID=";

// "<value>:<type code>" of a method's answer.
inline std::string code(const tapi::Value& value)
{
    if (value.isNull())
        return "<none>";
    return value.toString() + ":" + std::to_string(value.getType().getType());
}
inline std::string sint32(int n) { return std::to_string(n) + ":" + std::to_string(T::TYPE_SINT32); }

inline int64_t nowMicros() { return tapi::DateTime::getCurrentDateTime().getTime(); }

// The text matches the pattern, where "$T" stands for a time of at least 8
// digits between the two bounds.
inline bool matchesTime(const std::string& pattern, const std::string& got, int64_t from, int64_t to)
{
    const std::size_t at = pattern.find("$T");
    if (at == std::string::npos)
        return pattern == got;
    const std::string before = pattern.substr(0, at);
    const std::string after = pattern.substr(at + 2);
    if (got.size() < before.size() + after.size() + 8 || got.compare(0, at, before) != 0 ||
        got.compare(got.size() - after.size(), after.size(), after) != 0)
        return false;
    const std::string digits = got.substr(at, got.size() - before.size() - after.size());
    if (digits.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const int64_t time = std::stoll(digits);
    return time >= from && time <= to;
}

class Array {
public:
    explicit Array(const std::string& version, const Texts& more = Texts(),
                   const std::string& id = "ReplicationGroupTest")
        : sim(version, id + version, true, more, shippedFiles())
    {
        std::unique_ptr<xr::Session::InstanceVector> found(
            sim.session().FindInstanceRefInInstIDMap(":Corv_StorageVolume%"));
        if (!found || found->size() < 40)
            throw std::runtime_error("the shipped array lacks volumes");
        std::set<std::string> seen;
        for (const tapi::InstanceRef& volume : *found)
            if (seen.insert(volume->instanceName()).second)
                supply.push_back(volume);
        plus = xr::Session::sharedText(xr::Session::PLUS);
    }
    Array(const Array&) = delete;
    Array& operator=(const Array&) = delete;
    virtual ~Array()
    {
        for (const std::string& key : failKeys)
            sim.session().setFailOnDemandOperation(key, 0);
        xr::Session::corvUnExportDelay = 0;
    }

    // A system of the case's own: "CORVANTA", the separator and the serial
    // "77" + two digits ("$N"); "$S" stands for the whole name.
    void begin(int index, bool separated = true)
    {
        tag = "77" + std::string(index < 10 ? "0" : "") + std::to_string(index);
        systemName = separated ? "CORVANTA" + plus + tag : "CORVANTA" + tag;
        service = sim.make(REPLICATION, {{"CreationClassName", REPLICATION},
                                         {"Name", "VantorReplicationService"},
                                         {"SystemCreationClassName", "Corv_StorageSystem"},
                                         {"SystemName", systemName}});
    }
    // The next n volumes of the array, named v0, v1, ... in the case; the
    // supply goes round, each volume's list of groups emptied for the case.
    Refs volumes(int n)
    {
        Refs out;
        for (int i = 0; i < n; ++i) {
            xr::Load load;
            const tapi::InstanceRef& volume = supply[next++ % supply.size()];
            sim.session().RemovestrVecRefMap(load, volume->instanceName() + "+RG");
            out.push_back(name("v" + std::to_string(i), volume));
        }
        return out;
    }
    tapi::InstanceRef name(const std::string& token, const tapi::InstanceRef& instance)
    {
        tokens[instance->instanceName()] = token;
        return instance;
    }
    std::string shortName(const tapi::InstanceRef& instance) const
    {
        if (!instance)
            return "<null>";
        const auto token = tokens.find(instance->instanceName());
        if (token != tokens.end())
            return token->second;
        return shorten(instance->instanceName());
    }
    std::string expand(const std::string& t) const
    {
        return replaced(t, {{"$S", systemName}, {"$N", tag}, {"$P", plus}});
    }
    std::string shorten(const std::string& t) const
    {
        return replaced(t, {{systemName, "$S"}, {tag, "$N"}});
    }
    Names listed(const std::string& key)
    {
        Names out;
        for (const tapi::InstanceRef& r : sim.session().getStrVecRefMap(key))
            out.push_back(shortName(r));
        return out;
    }
    // The synchronization list as it is now.
    Refs synchronizations() { return sim.session().synchronizationsCopy(); }
    // The registered instances whose names begin with the prefix.
    std::set<std::string> registered(const std::string& prefix)
    {
        std::set<std::string> out;
        for (const auto& entry : sim.session().getInstIDMapCopy())
            if (entry.first.compare(0, prefix.size(), prefix) == 0)
                out.insert(entry.first);
        return out;
    }

    // The arguments bound to the method's own definitions, or to one of
    // another type when the value's type differs or the method declares
    // no parameter of the name.
    tapi::ParameterSet parameters(const std::string& method, const Args& args)
    {
        return boundLoosely(sim.cls(REPLICATION).getMethod(method, false), args, true);
    }
    tapi::Value call(const std::string& method, tapi::ParameterSet& set)
    {
        return service->invokeMethod(method, set);
    }
    // The reference output of that name: defined by the method of the
    // class; null when absent.
    tapi::InstanceRef output(const tapi::ParameterSet& set, const std::string& parameter,
                             const std::string& className, const std::string& method,
                             const std::string& context)
    {
        const tapi::Parameter* out = set.find(parameter);
        if (out == nullptr)
            return tapi::InstanceRef();
        EXPECT_EQ(&sim.cls(className).getMethod(method, false).getParameter(parameter),
                  &out->getDefinition())
            << context << ": definition of " << parameter;
        EXPECT_EQ(T::TYPE_REFERENCE, out->getValue().getType().getType()) << context;
        return out->getValue().getReference();
    }
    // CreateGroup with a name and members; the group it answers.
    tapi::InstanceRef createGroup(const std::string& groupName, const Refs& members,
                                  const std::string& token)
    {
        tapi::ParameterSet set =
            parameters("CreateGroup", {{"GroupName", text(groupName)}, {"Members", refs(members)}});
        EXPECT_EQ(sint32(0), code(call("CreateGroup", set))) << "making " << groupName;
        const tapi::Parameter* out = set.find("ReplicationGroup");
        if (out == nullptr)
            throw std::runtime_error("no group made for " + groupName);
        return name(token, out->getValue().getReference());
    }
    void failNext(const std::string& method, unsigned short count)
    {
        failKeys.push_back(systemName + "+" + method);
        sim.session().setFailOnDemandOperation(failKeys.back(), count);
    }
    unsigned short failLeft(const std::string& method)
    {
        return sim.session().getFailOnDemandOperation(systemName + "+" + method);
    }
    std::string shown(const tapi::InstanceRef& instance, const std::string& property)
    {
        const tapi::FoundProperty p = instance->findProperty(property);
        if (p == nullptr || p->getValue().isNull())
            return "<unset>";
        return shorten(p->getValue().toString());
    }

    AssocSession sim;
    tapi::InstanceRef service;
    std::string systemName;
    std::string tag;
    std::string plus;
    std::map<std::string, std::string> tokens;
    std::vector<std::string> failKeys;

private:
    Refs supply;
    std::size_t next = 0;
};

}  // namespace rgtest

#endif
