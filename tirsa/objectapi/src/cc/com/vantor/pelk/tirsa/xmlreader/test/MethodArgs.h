// Typed parameter values for calling the simulated instances' methods in
// tests, their binding to parameter definitions, the text of an answer,
// and the shipped array's data files (XMLSIM_DATA_DIR, set by the test
// programs that include this header).
#ifndef XMLSIM_TEST_METHOD_ARGS_H
#define XMLSIM_TEST_METHOD_ARGS_H

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "AssocTestSupport.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/MethodDef.h"
#include "com/vantor/pelk/tirsa/api/Parameter.h"
#include "com/vantor/pelk/tirsa/api/ParameterDef.h"
#include "com/vantor/pelk/tirsa/api/ParameterSet.h"
#include "com/vantor/pelk/tirsa/api/Type.h"
#include "com/vantor/pelk/tirsa/api/Value.h"
#include "com/vantor/pelk/tirsa/api/meta/ParameterDef.h"

namespace methodargs {

namespace tapi = com::vantor::pelk::tirsa::api;
namespace xr = com::vantor::pelk::tirsa::xmlreader;
using assoctest::AssocSession;
using assoctest::Names;
using assoctest::Refs;

inline assoctest::DataFiles shippedFiles()
{
    const std::string dir = XMLSIM_DATA_DIR;
    return {dir + "/SimArray_instances.xml", dir + "/SimArray_prg.xml", dir + "/SimArray_pdc.xml"};
}

inline tapi::Value text(const std::string& s) { return tapi::Value(s, tapi::Type::TYPE_STRING); }
inline tapi::Value u16(uint16_t n)
{
    return tapi::Value(static_cast<tapi::Value::uint16>(n), tapi::Type::TYPE_UINT16);
}
inline tapi::Value ref(const tapi::InstanceRef& r) { return tapi::Value(r, tapi::Type::TYPE_REFERENCE); }
inline tapi::Value refs(const assoctest::Refs& rs)
{
    tapi::Value v(tapi::Type::TYPE_REFERENCE_ARRAY);
    v.getArray();
    for (const tapi::InstanceRef& r : rs)
        v.getArray().push_back(ref(r));
    return v;
}
inline tapi::Value strings(const std::vector<std::string>& ss)
{
    tapi::Value v(tapi::Type::TYPE_STRING_ARRAY);
    v.getArray();
    for (const std::string& s : ss)
        v.getArray().push_back(text(s));
    return v;
}

const char JOB_PREFIX[] = "root/vantor:QX_ConcreteJob%InstanceID=";

struct Arg {
    std::string name;
    tapi::Value value;
};
typedef std::vector<Arg> Args;

// One in-parameter definition of each name and type, kept for the process
// so that sets may outlive a test; also the definition of a type the
// method does not declare, for calls that pass a value of the wrong type.
inline const tapi::ParameterDef& parameterDef(const std::string& name, tapi::Type::TypeE type)
{
    static std::mutex lock;
    static auto* defs = new std::vector<std::unique_ptr<tapi::meta::ParameterDef>>;
    std::lock_guard<std::mutex> hold(lock);
    for (const auto& d : *defs)
        if (d->getName() == name && d->getType().getType() == type)
            return *d;
    defs->emplace_back(new tapi::meta::ParameterDef(name, type, nullptr, nullptr));
    return *defs->back();
}

inline void addParameter(tapi::ParameterSet& set, const std::string& name, const tapi::Value& value)
{
    set.add(tapi::Parameter(parameterDef(name, value.getType().getType()), value));
}

// The arguments bound to the method's own parameter definitions, as the
// server binds a client's.
inline tapi::ParameterSet bound(const tapi::MethodDef& method, const Args& args)
{
    tapi::ParameterSet set;
    for (const Arg& a : args)
        set.add(tapi::Parameter(method.getParameter(a.name), a.value));
    return set;
}

// The arguments bound to the method's own parameter definitions, or to one
// of another type when the value's type differs; with anyName, a name the
// method does not declare gets one too.
inline tapi::ParameterSet boundLoosely(const tapi::MethodDef& method, const Args& args,
                                       bool anyName = false)
{
    tapi::ParameterSet set;
    for (const Arg& a : args) {
        const tapi::ParameterDef* own = nullptr;
        if (anyName) {
            try {
                own = &method.getParameter(a.name);
            } catch (const tapi::Exception&) {
            }
        } else {
            own = &method.getParameter(a.name);
        }
        if (own != nullptr && own->getType().getType() == a.value.getType().getType())
            set.add(tapi::Parameter(*own, a.value));
        else
            set.add(tapi::Parameter(parameterDef(a.name, a.value.getType().getType()), a.value));
    }
    return set;
}

// The names of the jobs the session has registered, in the map's order.
inline Names jobNames(AssocSession& sim)
{
    Names out;
    for (const auto& entry : sim.session().getInstIDMapCopy())
        if (entry.first.find(JOB_PREFIX) == 0)
            out.push_back(entry.first);
    return out;
}

// The call's output Job: a reference, defined by the method given (without
// one, by a reference definition), the job the session registered under
// its name; null when the call gave none.
inline tapi::InstanceRef outputJob(AssocSession& sim, const tapi::ParameterSet& set,
                                   const tapi::MethodDef* method,
                                   const std::string& context = std::string())
{
    const tapi::Parameter* out = set.find("Job");
    if (out == nullptr)
        return tapi::InstanceRef();
    if (method != nullptr) {
        EXPECT_EQ(&method->getParameter("Job"), &out->getDefinition()) << context;
    } else {
        EXPECT_EQ(tapi::Type::TYPE_REFERENCE, out->getDefinition().getType().getType()) << context;
    }
    EXPECT_EQ(tapi::Type::TYPE_REFERENCE, out->getValue().getType().getType()) << context;
    tapi::InstanceRef job = out->getValue().getReference();
    EXPECT_EQ(job.get(), sim.session().GetInstanceRefFromInstIDMap(job->instanceName()).get())
        << context;
    return job;
}

// The forced failure or refusal a call must raise.
struct Raised {
    uint32_t reason;
    tapi::ErrorClass classification;
    tapi::ErrorFamily family;
    std::string detail;
};

inline void expectRaised(const std::function<void()>& run, const Raised& want,
                         const std::string& context)
{
    try {
        run();
        ADD_FAILURE() << context << ": nothing raised";
    } catch (const tapi::Exception& e) {
        EXPECT_EQ(want.reason, e.reason()) << context;
        EXPECT_EQ(want.classification, e.classification()) << context;
        EXPECT_EQ(want.family, e.family()) << context;
        EXPECT_EQ(want.detail, std::string(e.detail())) << context;
    }
}

// "<value>:<type>" of a method's answer, "<none>" for the default value.
inline std::string answer(const tapi::Value& value)
{
    if (value.isNull())
        return "<none>";
    return value.toString() + ":" + tapi::Type(value.getType().getType()).toString();
}

inline void replaceAll(std::string& text, const std::string& from, const std::string& to)
{
    if (from.empty())
        return;
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// The text with each pair's first replaced by its second, pair by pair.
inline std::string replaced(std::string text, const assoctest::Texts& pairs)
{
    for (const auto& p : pairs)
        replaceAll(text, p.first, p.second);
    return text;
}

// The one registered instance whose name holds the fragment, or null.
inline tapi::InstanceRef one(AssocSession& s, const std::string& fragment)
{
    const Refs found = s.all(fragment);
    EXPECT_EQ(1u, found.size()) << fragment;
    return found.empty() ? tapi::InstanceRef() : found.front();
}

inline std::string percent(const tapi::InstanceRef& job)
{
    return job->getProperty("PercentComplete").getValue().toString();
}

// The method on the instance, its arguments bound to its definitions (or,
// where it declares none of that name, to one of the value's type); the
// answer and the job it made, ended unless left running. Called in a
// change of its own, or (with one) as a part of the change given.
inline int32_t invoke(AssocSession& s, const tapi::InstanceRef& on, const std::string& method, const Args& args,
                      tapi::ParameterSet* out = nullptr, bool readJob = true, xr::CallStores* change = nullptr)
{
    tapi::ParameterSet set = boundLoosely(on->getClass().getMethod(method, false), args, true);
    const tapi::Value made = change == nullptr ? on->invokeMethod(method, set)
                                               : dynamic_cast<xr::Instance&>(*on).invokeMethod(*change,
                                                                             method, set);
    const int32_t answer = std::stoi(made.toString());
    const tapi::Parameter* job = set.find("Job");
    if (readJob && job != nullptr && job->getValue().isAssigned() && job->getValue().getReference()) {
        const tapi::InstanceRef read = s.ended(job->getValue().getReference(), change);
        EXPECT_EQ("100", percent(read)) << method;
    }
    if (out != nullptr)
        *out = set;
    return answer;
}

// Done at once, or by a job read until it ended.
inline bool doneOrJob(int32_t answer)
{
    return answer == 0 || answer == 4096;
}

inline tapi::InstanceRef output(const tapi::ParameterSet& set, const char* name)
{
    const tapi::Parameter* p = set.find(name);
    return p == nullptr || !p->getValue().isAssigned() ? tapi::InstanceRef() : p->getValue().getReference();
}

// The volumes a creation made, by the job's entries.
inline Refs madeBy(AssocSession& s, const tapi::ParameterSet& set)
{
    Refs made;
    const tapi::InstanceRef job = output(set, "Job");
    if (!job)
        return made;
    for (int n = 1;; ++n) {
        const std::string name = s.session().GetInstanceRefFromJobVolRefMap(job->instanceName() + "dev=" +
                                                                           std::to_string(n));
        if (name.empty())
            return made;
        made.push_back(s.session().GetInstanceRefFromInstIDMap(name));
    }
}

inline tapi::Value bytes(unsigned long long n)
{
    return tapi::Value(static_cast<tapi::Value::uint64>(n), tapi::Type::TYPE_UINT64);
}

}  // namespace methodargs

#endif
