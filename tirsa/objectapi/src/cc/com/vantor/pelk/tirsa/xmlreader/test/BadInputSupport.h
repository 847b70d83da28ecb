// What the bad-input tests of the method handlers share: the session's
// state as text (instance map, lists, job map, key-property map, the
// synchronization list and the properties of watched instances), the
// differences between two such states, and a call's whole answer.
#ifndef XMLSIM_TEST_BADINPUTSUPPORT_H
#define XMLSIM_TEST_BADINPUTSUPPORT_H

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "AssocTestSupport.h"
#include "Instance/Instance.h"
#include "MethodArgs.h"
#include "Session.h"
#include "com/vantor/pelk/bexl/mt/SysMutex.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/Iterator.h"
#include "com/vantor/pelk/tirsa/api/Parameter.h"
#include "com/vantor/pelk/tirsa/api/ParameterSet.h"
#include "com/vantor/pelk/tirsa/api/Property.h"
#include "com/vantor/pelk/tirsa/api/Value.h"

namespace badinput {

using assoctest::Names;
using assoctest::Refs;
namespace tapi = com::vantor::pelk::tirsa::api;
namespace xr = com::vantor::pelk::tirsa::xmlreader;

using methodargs::Arg;
using methodargs::Args;
using methodargs::JOB_PREFIX;

inline bool isJob(const std::string& name)
{
    return name.find(JOB_PREFIX) == 0;
}

// Jobs are named by a counter and the time: every job reads "job"; the
// namespace is left out and the two systems read $CORV and $FARL.
inline std::string shownName(const std::string& name)
{
    if (isJob(name))
        return "job";
    const std::string space = "root/vantor:";
    std::string out = name.compare(0, space.size(), space) == 0 ? name.substr(space.size()) : name;
    out = methodargs::replaced(
        out, {{"CORVANTA+000290017351", "$CORV"}, {"Farlight+7041385209", "$FARL"}});
    // A setting's id holds the time of its making.
    const std::size_t stamp = out.find("+D+T+");
    if (stamp != std::string::npos) {
        const std::size_t from = stamp + 5;
        std::size_t to = from;
        while (to < out.size() && std::isdigit(static_cast<unsigned char>(out[to])))
            ++to;
        out.replace(from, to - from, "<time>");
    }
    return out;
}

inline std::string shownRef(const tapi::InstanceRef& r)
{
    return r ? shownName(r->instanceName()) : std::string("<null>");
}

inline std::string joined(const Refs& members)
{
    std::string out;
    for (const tapi::InstanceRef& r : members)
        out += (out.empty() ? "" : ", ") + shownRef(r);
    return "[" + out + "]";
}

inline std::map<std::string, std::string> propertiesOf(const tapi::InstanceRef& instance)
{
    std::map<std::string, std::string> out;
    CI_AutoPtr_U<tapi::ConstPropertyIterator> all = instance->getProperties(false);
    while (all.get() != nullptr && all->hasNext()) {
        const tapi::Property& p = all->next();
        out[p.getName()] = p.getValue().isNull() ? "<null>" : p.getValue().toString();
    }
    return out;
}

// What a call may change, as lines of text: the instance map's names,
// each list's members, the job map and key-property map entries, and the
// properties of the instances the call was given.
struct State {
    // The synchronization list's records by name, in their order.
    std::string synchronizations;
    std::map<std::string, std::string> instances;
    std::map<std::string, std::string> lists;
    std::map<std::string, std::string> jobMap;
    std::map<std::string, std::string> keyProps;
    std::map<std::string, std::map<std::string, std::string>> watched;
};

inline State stateOf(xr::Session& session, const Refs& watched)
{
    State s;
    s.synchronizations = joined(session.synchronizationsCopy());
    for (const auto& entry : session.getInstIDMapCopy()) {
        std::ostringstream identity;
        identity << entry.second.get();
        s.instances[entry.first] = identity.str();
    }
    for (const auto& entry : session.getStrVecRefMapCopy())
        s.lists[entry.first] = joined(entry.second);
    for (const auto& entry : session.getJobVolRefMapCopy())
        s.jobMap[entry.first] = entry.second;
    for (const auto& entry : session.getKeyPropsMapCopy())
        s.keyProps[entry.first] = entry.second ? entry.second->instanceName() : "<null>";
    for (const tapi::InstanceRef& r : watched)
        if (r)
            s.watched[r->instanceName()] = propertiesOf(r);
    return s;
}

// Every difference, one line each, sorted: "+instance <name>",
// "-instance <name>", "replaced <name>" (another instance under the
// name), "list <key> <members>" (or "list <key> gone"),
// "jobmap <key> = <value>", "keyprops <key>", "changed <name> <property>=
// <value>". Jobs read
// "job" wherever they appear.
inline void diffMap(Names& out, const std::string& what, const std::map<std::string, std::string>& before,
             const std::map<std::string, std::string>& after, bool showValue)
{
    for (const auto& entry : after) {
        const auto was = before.find(entry.first);
        if (was != before.end() && was->second == entry.second)
            continue;
        std::string line = what + " " + shownName(entry.first);
        if (showValue)
            line += " " + entry.second;
        out.push_back(line);
    }
    for (const auto& entry : before)
        if (after.find(entry.first) == after.end())
            out.push_back(what + " " + shownName(entry.first) + " gone");
}

inline Names changes(const State& before, const State& after)
{
    Names out;
    if (before.synchronizations != after.synchronizations)
        out.push_back("synchronizations " + after.synchronizations);
    for (const auto& entry : after.instances)
        if (before.instances.find(entry.first) == before.instances.end())
            out.push_back("+instance " + shownName(entry.first));
    for (const auto& entry : before.instances) {
        const auto now = after.instances.find(entry.first);
        if (now == after.instances.end())
            out.push_back("-instance " + shownName(entry.first));
        else if (now->second != entry.second)
            out.push_back("replaced " + shownName(entry.first));
    }
    diffMap(out, "list", before.lists, after.lists, true);
    Names jobs;
    // A new job's owner entry comes with the job, as "+instance job" shows
    // it; the owner it names is checked where jobs are.
    const std::string owner = xr::Session::OWNER_ENTRY;
    const auto ofNewJob = [&](const std::string& key) {
        if (key.size() <= owner.size() || key.compare(key.size() - owner.size(), owner.size(), owner) != 0)
            return false;
        const std::string job = key.substr(0, key.size() - owner.size());
        return after.instances.count(job) != 0 && before.instances.count(job) == 0;
    };
    for (const auto& entry : after.jobMap) {
        if (ofNewJob(entry.first) && before.jobMap.count(entry.first) == 0)
            continue;
        const auto was = before.jobMap.find(entry.first);
        if (was == before.jobMap.end() || was->second != entry.second)
            jobs.push_back("jobmap " + shownName(entry.first) + " = " + shownName(entry.second));
    }
    for (const auto& entry : before.jobMap)
        if (after.jobMap.find(entry.first) == after.jobMap.end())
            jobs.push_back("jobmap " + shownName(entry.first) + " gone");
    out.insert(out.end(), jobs.begin(), jobs.end());
    diffMap(out, "keyprops", before.keyProps, after.keyProps, false);
    for (const auto& entry : after.watched) {
        const auto was = before.watched.find(entry.first);
        if (was == before.watched.end())
            continue;
        for (const auto& p : entry.second) {
            const auto old = was->second.find(p.first);
            if (old == was->second.end() || old->second != p.second)
                out.push_back("changed " + shownName(entry.first) + " " + p.first + "=" + p.second);
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

// The answer: the return code, or the raised failure's family and text;
// then the output parameters' names.
inline std::string answerOf(const std::function<tapi::Value()>& call, const tapi::ParameterSet& set,
                     const std::set<std::string>& inputs)
{
    std::ostringstream out;
    try {
        out << call().getSint32();
    } catch (const tapi::Exception& e) {
        const std::map<int, const char*> families = {{tapi::ERROR_FAMILY_FAILED, "FAILED"},
                                                     {tapi::ERROR_FAMILY_INVALID_PARAMETER,
                                                      "INVALID_PARAMETER"},
                                                     {tapi::ERROR_FAMILY_NOT_FOUND, "NOT_FOUND"}};
        const auto named = families.find(e.family());
        out << "raised " << (named == families.end() ? std::to_string(e.family()) : named->second)
            << " " << e.reason() << ": " << e.detail();
    }
    CI_AutoPtr_U<tapi::ConstParameterIterator> all = set.getAll();
    while (all.get() != nullptr && all->hasNext()) {
        const std::string name = all->next().getName();
        if (inputs.count(name) == 0)
            out << " +" << name;
    }
    return out.str();
}

// The locks a handler takes, each taken and given back at once: one left
// held would hang here.
inline void expectLocksFree()
{
    for (com::vantor::pelk::bexl::mt::SysMutex* m :
         {xr::Instance::mutex20, xr::Instance::mutex10, xr::Instance::mutex60,
          xr::Instance::mutex30, xr::Instance::mutex50}) {
        m->acquire();
        m->release();
    }
}

}  // namespace badinput

#endif
