// The end of an associators query that no class-pair rule ended: the
// association records of the data files. With a result class the source's
// entries of the session's association map are followed; without one every
// association record is scanned.
#include <cstdint>
#include <exception>
#include <map>
#include <string>
#include <vector>

#include "Session.h"
#include "XMLDataApi.h"
#include "XMLInstanceParser.h"
#include "XmlReaderLog.h"
#include "com/vantor/pelk/bexl/sys/StackTrack.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/InstanceCollector.h"

namespace com::vantor::pelk::tirsa::xmlreader::api {

namespace {

namespace tapi = com::vantor::pelk::tirsa::api;
namespace blog = com::vantor::pelk::bexl::log;
using com::vantor::pelk::bexl::sys::StackTrack;

const char MARK_SCOPE[] = "XMLDataApi";
const char MARK_NAMESPACE[] = "com::vantor::pelk::tirsa::xmlreader::api";
const char UNFILLED[] = "initvalue";

bool has(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}

bool related(const tapi::ClassDef& a, const tapi::ClassDef& b)
{
    return a.isA(b) || b.isA(a);
}

typedef XMLDataApi::Query Query;

void debug(const std::string& line)
{
    if (Query::debugOn())
        Query::debug(line);
}

// Numbers given to the names a query meets, in the order it meets them.
class Sequence {
public:
    void record(const std::string& name) { numbers[name] = ++counter; }
    uint16_t number(const std::string& name) const
    {
        const auto it = numbers.find(name);
        return it == numbers.end() ? 0 : it->second;
    }

private:
    std::map<std::string, uint16_t> numbers;
    uint16_t counter = 0;
};

class MapPath {
public:
    explicit MapPath(const Query& q) : q(q), sourceName(q.source->instanceName()), role(q.role) {}

    void record(const XMLInstance& rec)
    {
        const XMLProperty* keys[3] = {nullptr, nullptr, nullptr};
        int found = 0;
        for (const XMLProperty& p : rec.GetXMLPropertyVector()) {
            if (found == 3)
                break;
            if (p.GetIsKey() == "TRUE")
                keys[found++] = &p;
        }
        const XMLProperty unfilled;
        const XMLProperty& k1 = keys[0] != nullptr ? *keys[0] : unfilled;
        const XMLProperty& k2 = keys[1] != nullptr ? *keys[1] : unfilled;
        const XMLProperty& k3 = keys[2] != nullptr ? *keys[2] : unfilled;
        if (keys[0] != nullptr)
            seq.record(k1.GetValue());
        if (keys[1] != nullptr)
            seq.record(k2.GetValue());

        tapi::InstanceRef c = q.lookup(k1.GetValue());
        tapi::InstanceRef d = q.lookup(k2.GetValue());
        if (!c || !d)
            return;
        const std::string cName = c->instanceName();
        const std::string dName = d->instanceName();
        const std::string& resultName = q.resultClassName;
        if (has(resultName, "CIM_LogicalPort") && seq.number(dName) >= 3 && !has(dName, "Farl")) {
            debug("corv port " + dName);
            return;
        }
        if ((has(resultName, "ProtocolEndpoint") || has(resultName, "CIM_LogicalPort")) &&
            seq.number(dName) >= 5 && has(dName, "Farl")) {
            debug("farl port " + dName);
            return;
        }
        seq.record(cName);
        seq.record(dName);

        const bool cIsSource = cName == sourceName;
        const bool dIsSource = dName == sourceName;
        if (k1.GetName() == role && cIsSource) {
            deliverIfRelated(d);
        } else if (k2.GetName() == role && dIsSource) {
            deliverIfRelated(c);
        } else if (k3.GetValue() != UNFILLED) {
            thirdEnd(c, cIsSource, d, dIsSource, k3);
        } else if (role.empty()) {
            if (cIsSource)
                deliverIfRelated(d);
            else if (dIsSource)
                deliverIfRelated(c);
        }
    }

private:
    bool rel(const tapi::InstanceRef& x) const
    {
        return x && related(x->getClass(), q.resultClass);
    }

    void deliver(const tapi::InstanceRef& x)
    {
        q.collector.add(XMLDataApi::randomizeProperties(x, q.session));
    }

    void deliverIfRelated(const tapi::InstanceRef& x)
    {
        if (rel(x))
            deliver(x);
    }

    // Each end that is not the source answers in turn, the first related
    // one only; a role naming the third key asks for both other ends.
    void thirdEnd(const tapi::InstanceRef& c, bool cIsSource, const tapi::InstanceRef& d,
                  bool dIsSource, const XMLProperty& k3)
    {
        const tapi::InstanceRef e = q.lookup(k3.GetValue());
        const bool eIsSource = e && e->instanceName() == sourceName;
        if (!role.empty()) {
            if (k3.GetName() == role && eIsSource) {
                deliverIfRelated(c);
                deliverIfRelated(d);
            }
            return;
        }
        const tapi::InstanceRef* order[2] = {nullptr, nullptr};
        if (cIsSource) {
            order[0] = &d;
            order[1] = &e;
        } else if (dIsSource) {
            order[0] = &c;
            order[1] = &e;
        } else if (eIsSource) {
            order[0] = &c;
            order[1] = &d;
        } else {
            return;
        }
        for (const tapi::InstanceRef* x : order) {
            if (rel(*x)) {
                deliver(*x);
                return;
            }
        }
    }

    const Query& q;
    const std::string sourceName;
    const std::string& role;
    Sequence seq;
};

void mapVariant(const Query& q)
{
    MapPath path(q);
    // A copy of the source's entries: the records are handed on to
    // statistics and collectors without the session's lock held.
    const auto entries = q.ses.getAssociationEntries(*q.source);
    for (const auto& entry : entries) {
        if (entry.empty() || entry.front() == nullptr)
            continue;
        const std::string leaf = entry.front()->GetLeafClass();
        const tapi::ClassDef* cls = nullptr;
        try {
            cls = q.findClass(leaf);
        } catch (const std::exception& e) {
            debug(e.what());
            continue;
        }
        if (cls == nullptr) {
            xmlreaderLog(blog::Severity_ERROR, __FILE__, __LINE__, "invald xmlClassName = " + leaf);
            continue;
        }
        if (!related(*cls, q.assocClass))
            continue;
        try {
            for (const XMLInstance* rec : entry) {
                if (rec == nullptr) {
                    debug("vit value is not valid");
                    continue;
                }
                path.record(*rec);
            }
        } catch (const std::exception& e) {
            debug(e.what());
            return;
        }
    }
}

void scanVariant(const Query& q)
{
    for (const XMLClass& group : q.ses.getXMLClassVectorCopy()) {
        const tapi::ClassDef* cls = q.findClass(group.GetClassName());
        if (cls == nullptr || !related(*cls, q.assocClass))
            continue;
        for (const XMLInstance& rec : group.GetXMLInstanceVector()) {
            if (!XMLDataApi::IsXMLInstanceAnAssociation(rec))
                continue;
            const tapi::ClassDef* leaf = q.findClass(rec.GetLeafClass());
            if (leaf == nullptr || !leaf->isA(q.assocClass))
                continue;
            const std::vector<XMLProperty>& props = rec.GetXMLPropertyVector();
            if (props.size() < 2)
                continue;
            tapi::InstanceRef far;
            if (XMLDataApi::doesXMLPropMatchSource(props[0], q.session, q.source, q.role))
                far = q.lookup(props[1].GetValue());
            else if (XMLDataApi::doesXMLPropMatchSource(props[1], q.session, q.source, q.role))
                far = q.lookup(props[0].GetValue());
            else
                continue;
            if (far && far->getClass().isA(q.resultClass)) {
                q.ses.AddInstanceRefToInstIDMap(far->instanceName(), far);
                q.collector.add(far);
            }
        }
    }
}

}  // namespace

void XMLDataApi::getAssociatorsGeneric(const Query& q)
{
    StackTrack mark("getAssociatorsGeneric()", MARK_SCOPE, MARK_NAMESPACE, __LINE__);
    const std::string& resultName = q.resultClassName;
    if (has(resultName, "CIM_StorageVolume"))
        return;
    if (!resultName.empty())
        mapVariant(q);
    else
        scanVariant(q);
}

}  // namespace com::vantor::pelk::tirsa::xmlreader::api
