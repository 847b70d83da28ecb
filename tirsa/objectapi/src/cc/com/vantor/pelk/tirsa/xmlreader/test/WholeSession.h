// The whole simulated session as text for the tests that compare it
// before and after a change: every map, list and record list, each index,
// each pool's ledger and figures, every value of every instance it holds,
// the instance cache and the files of its folder; and the first lines
// where two such texts differ. Header only.
#ifndef XMLSIM_TEST_WHOLESESSION_H
#define XMLSIM_TEST_WHOLESESSION_H

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "AssocTestSupport.h"
#include "XMLDataApi.h"
#include "XMLInstanceParser.h"
#include "com/vantor/pelk/tirsa/api/InstanceName.h"
#include "com/vantor/pelk/tirsa/api/Iterator.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"

namespace wholesession {

namespace tapi = com::vantor::pelk::tirsa::api;
namespace xr = com::vantor::pelk::tirsa::xmlreader;
using assoctest::AssocSession;

inline std::string nameOf(const tapi::InstanceRef& x)
{
    return x ? x->instanceName() : std::string("null");
}

// Every instance's values as text, each made again only once its values
// changed.
class Values {
public:
    std::string of(const tapi::InstanceRef& x)
    {
        if (!x)
            return "null";
        Seen& seen = texts[x.get()];
        const uint64_t version = x->contentVersion();
        if (!seen.held || version == 0 || version != seen.version) {
            seen.held = x;
            seen.text = x->marshal(true);
            seen.version = x->contentVersion();
        }
        return seen.text;
    }

private:
    struct Seen {
        tapi::InstanceRef held;
        uint64_t version = 0;
        std::string text;
    };
    std::map<const tapi::Instance*, Seen> texts;
};

inline std::string files(const std::string& dir)
{
    std::map<std::string, std::string> all;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::ifstream in(entry.path(), std::ios::binary);
        all[entry.path().filename().string()] =
            std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::ostringstream out;
    for (const auto& file : all)
        out << "file " << file.first << " " << file.second.size() << "\n" << file.second << "\n";
    return out.str();
}

// The whole session as text, a line for each thing it keeps.
inline std::string whole(AssocSession& s, Values& values, const std::string& dir)
{
    xr::Session& x = s.session();
    std::ostringstream out;
    std::set<const tapi::Instance*> held;
    std::vector<tapi::InstanceRef> instances;
    const auto hold = [&](const tapi::InstanceRef& i) {
        if (i && held.insert(i.get()).second)
            instances.push_back(i);
        return nameOf(i);
    };
    const xr::Session::InstIDMap ids = x.getInstIDMapCopy();
    std::set<std::string> classes;
    for (const auto& e : ids) {
        out << "id " << e.first << " " << hold(e.second) << "\n";
        classes.insert(e.second->getClass().getName());
    }
    for (const std::string& c : classes)
        for (const auto& e : x.getInstIDMapEntriesOf(c))
            out << "of class " << c << " " << e.first << "\n";
    std::multiset<std::string> elements;
    for (const tapi::InstanceRef& e : x.getElementsOf(s.cls("CIM_ManagedElement"), false))
        elements.insert(nameOf(e));
    for (const std::string& e : elements)
        out << "element " << e << "\n";
    for (const auto& e : x.getKeyPropsMapCopy())
        out << "key " << e.first << " " << hold(e.second) << "\n";
    std::set<std::string> named;
    for (const auto& e : x.getJobVolRefMapCopy()) {
        out << "job " << e.first << " " << e.second << "\n";
        named.insert(xr::api::XMLDataApi::recordText(e.second));
    }
    for (const bool owners : {true, false}) {
        xr::Session::JobVolEntries entries = x.getJobEntries(owners);
        std::sort(entries.begin(), entries.end());
        for (const auto& e : entries)
            out << (owners ? "owner " : "job of element ") << e.first << "\n";
    }
    for (const std::string& n : named)
        for (const auto& e : x.getJobEntriesNaming(n))
            out << "naming " << n << " " << e.first << "\n";
    const std::pair<const char*, xr::Session::RefPairMap> pairs[] = {{"pair", x.getVoltoVolRefMapCopy()},
                                                                    {"view", x.getGroupToViewRefMapCopy()},
                                                                    {"policy", x.getGroupToPolicyRefMapCopy()}};
    for (const auto& map : pairs) {
        std::set<std::string> lines;
        for (const auto& e : map.second)
            lines.insert(hold(e.first) + " " + hold(e.second));
        for (const std::string& l : lines)
            out << map.first << " " << l << "\n";
    }
    for (const auto& e : x.getStrVecRefMapCopy()) {
        out << "list " << e.first;
        for (const tapi::InstanceRef& m : e.second)
            out << " " << hold(m);
        out << "\n";
    }
    for (const tapi::InstanceRef& r : x.synchronizationsCopy())
        out << "synchronization " << hold(r) << "\n";
    std::set<std::string> associations;
    for (const auto& e : x.getAssociationMapCopy()) {
        std::string line = "records of " + e.first->instanceName();
        for (const xr::Session::AssociationList& list : e.second) {
            line += " [";
            for (const xr::XMLInstance* r : list)
                line += r->GetInstanceName() + " ";
            line += "]";
        }
        associations.insert(line);
    }
    for (const tapi::InstanceRef& end : x.getAssociationEndsOf(s.cls("CIM_ManagedElement")))
        associations.insert("end " + hold(end));
    for (const std::string& l : associations)
        out << l << "\n";
    for (const auto& e : x.getDeletedInstancesCopy())
        out << "deleted " << e.first << " " << hold(e.second) << "\n";
    for (const xr::XMLClass& group : x.getXMLClassVectorCopy()) {
        out << "records " << group.GetClassName();
        for (const xr::XMLInstance& r : group.GetXMLInstanceVector())
            out << " " << r.GetInstanceName();
        out << "\n";
    }
    std::set<std::string> statistics;
    for (const auto& e : x.getPDCAssocMap()) {
        std::string line = "statistics of " + hold(e.first) + ":";
        for (const tapi::InstanceRef& a : e.second)
            line += " " + hold(a);
        statistics.insert(line);
    }
    for (const auto& e : x.getPDCInstanceMap())
        statistics.insert("statistics id " + hold(e.first) + " " + e.second);
    for (const std::string& l : statistics)
        out << l << "\n";
    for (const auto& e : x.getPDCHistoricalDataMap())
        for (const auto& v : e.second)
            out << "history " << e.first << " " << v.first << " " << v.second << "\n";
    for (const auto& e : x.getPerformanceDataConfiguraionsMap())
        out << "rule " << e.first << "\n";
    for (const auto& pool : x.getPoolHoldersCopy())
        for (const auto& holder : pool.second)
            out << "holds " << pool.first << " " << holder.first << " " << holder.second << "\n";
    for (auto cached = x.getCachedInstances(s.cls("CIM_ManagedElement"), tapi::PropertySet::EMPTY);
         cached->hasNext();)
        out << "cached " << values.of(cached->next()) << "\n";
    // Every value of every instance held, in the order first met.
    for (const tapi::InstanceRef& i : instances)
        out << "values " << values.of(i) << "\n";
    out << files(dir);
    return out.str();
}

// The first lines where two dumps differ, for the failure message.
inline std::string difference(const std::string& want, const std::string& got)
{
    std::istringstream a(want), b(got);
    std::string la, lb, shown;
    for (int n = 0, differences = 0; differences < 6; ++n) {
        const bool moreA = static_cast<bool>(std::getline(a, la));
        const bool moreB = static_cast<bool>(std::getline(b, lb));
        if (!moreA && !moreB)
            break;
        if (moreA && moreB && la == lb)
            continue;
        ++differences;
        shown += "line " + std::to_string(n) + "\n  before: " + (moreA ? la.substr(0, 300) : "<end>") +
                 "\n  after:  " + (moreB ? lb.substr(0, 300) : "<end>") + "\n";
    }
    return shown;
}

}  // namespace wholesession

#endif
