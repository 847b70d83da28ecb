// The end of an associators query that no class-pair rule ended and that
// names no result class: every association record of the data files is
// scanned. With a result class the source's associations answer
// (getLinks), whatever the rules did.
#include <string>
#include <vector>

#include "Session.h"
#include "XMLDataApi.h"
#include "XMLInstanceParser.h"
#include "com/vantor/pelk/bexl/sys/StackTrack.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/InstanceCollector.h"

namespace com::vantor::pelk::tirsa::xmlreader::api {

namespace {

namespace tapi = com::vantor::pelk::tirsa::api;
using com::vantor::pelk::bexl::sys::StackTrack;

const char MARK_SCOPE[] = "XMLDataApi";
const char MARK_NAMESPACE[] = "com::vantor::pelk::tirsa::xmlreader::api";

bool related(const tapi::ClassDef& a, const tapi::ClassDef& b)
{
    return a.isA(b) || b.isA(a);
}

typedef XMLDataApi::Query Query;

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
    // With a result class the source's associations (getLinks) answer.
    if (q.resultClassName.empty())
        scanVariant(q);
}

}  // namespace com::vantor::pelk::tirsa::xmlreader::api
