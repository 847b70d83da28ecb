// The whole simulated array as a client reads it over CIM-XML: every
// instance of every class, each under its own class with all its
// properties, sorted; and the differences of two such readings. Header
// only.
#ifndef XMLSIM_E2E_SIMARRAYWHOLEARRAY_H
#define XMLSIM_E2E_SIMARRAYWHOLEARRAY_H

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "SimArrayProvisioningE2E.h"

namespace simarraye2e {

// The class and its superclasses, the nearest first.
inline std::vector<std::string> lineOf(const SimRun& run, std::string cls)
{
    std::vector<std::string> line;
    while (!cls.empty() && line.size() < 20) {
        line.push_back(cls);
        const servertest::Reply r = run.intrinsic("GetClass", tirsae2e::iparam("ClassName", tirsae2e::className(cls)));
        std::string super;
        cls = quotedAfter(r.body, "SUPERCLASS=\"", super) ? super : std::string();
    }
    return line;
}

// Every instance of every class, each under its own class with all its
// properties, sorted. Jobs are left out, with the classes a listing of
// which holds them: a job moves by its clock, and a start ends one left
// unfinished.
inline std::map<std::string, std::vector<std::string>> wholeArray(const SimRun& run, std::string& failure)
{
    std::map<std::string, std::vector<std::string>> all;
    const std::vector<std::string> ofJobs = lineOf(run, "QX_ConcreteJob");
    if (ofJobs.size() < 3) {
        failure = "no superclasses of QX_ConcreteJob";
        return all;
    }
    const servertest::Reply classes =
        run.intrinsic("EnumerateClassNames", tirsae2e::iparam("DeepInheritance", "<VALUE>TRUE</VALUE>"));
    if (error(classes) != "0") {
        failure = "EnumerateClassNames: " + classes.body.substr(0, 2000);
        return all;
    }
    std::vector<std::string> names;
    static const Shape name{"<CLASSNAME NAME=\"", false, "", false, "\"", false};
    for (const std::string& element : elementsOf(classes.body, name)) {
        std::string n;
        if (quotedAfter(element, "NAME=\"", n) && n.find("Job") == std::string::npos &&
            std::find(ofJobs.begin(), ofJobs.end(), n) == ofJobs.end())
            names.push_back(n);
    }
    if (names.size() < 50) {
        failure = "only " + std::to_string(names.size()) + " classes";
        return all;
    }
    // One client reading class after class on one connection.
    std::vector<std::pair<std::string, std::string>> calls;
    for (const std::string& cls : names)
        calls.emplace_back("EnumerateInstances", tirsae2e::iparam("ClassName", tirsae2e::className(cls)) +
                                                     tirsae2e::iparam("DeepInheritance", "<VALUE>FALSE</VALUE>"));
    const std::vector<servertest::Reply> replies = run.intrinsics(calls);
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string& cls = names[i];
        const servertest::Reply& r = replies[i];
        if (error(r) != "0") {
            failure += "EnumerateInstances " + cls + ": " + r.body.substr(0, 1000) + "\n";
            continue;
        }
        static const Shape named{"<VALUE.NAMEDINSTANCE>", false, "", false, "</VALUE.NAMEDINSTANCE>", false};
        for (const std::string& instance : elementsOf(r.body, named))
            if (classOf(instance) == cls)
                all[cls].push_back(instance);
        std::sort(all[cls].begin(), all[cls].end());
    }
    return all;
}

// The classes whose instances differ, with a few of the differences.
inline std::string differences(const std::map<std::string, std::vector<std::string>>& before,
                        const std::map<std::string, std::vector<std::string>>& after)
{
    std::string out;
    std::map<std::string, std::vector<std::string>> both = before;
    for (const auto& entry : after)
        both[entry.first];
    for (const auto& entry : both) {
        const auto b = before.find(entry.first);
        const auto a = after.find(entry.first);
        const std::vector<std::string> none;
        const std::vector<std::string>& was = b == before.end() ? none : b->second;
        const std::vector<std::string>& now = a == after.end() ? none : a->second;
        if (was == now)
            continue;
        out += entry.first + ": " + std::to_string(was.size()) + " before, " + std::to_string(now.size()) +
               " after\n";
        for (const std::string& w : was)
            if (std::find(now.begin(), now.end(), w) == now.end()) {
                out += "  gone: " + w.substr(0, 600) + "\n";
                break;
            }
        for (const std::string& n : now)
            if (std::find(was.begin(), was.end(), n) == was.end()) {
                out += "  new:  " + n.substr(0, 600) + "\n";
                break;
            }
    }
    return out;
}

}  // namespace simarraye2e

#endif
