#include "com/vantor/pelk/tirsa/oopp/req/GetReferencesRequest.h"

#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/oopp/req/src/InstanceTransfer.h"

namespace com::vantor::pelk::tirsa::oopp::req {

GetReferences::GetReferences(const OOPPSessionRef& session, api::InstanceCollector& instances,
                             const api::ConstInstanceRef& instance, const api::ClassDef& remoteCls,
                             const api::ClassDef& resultCls, const std::string& role,
                             const api::PropertySet& constraints)
    : Request(session),
      instances(instances),
      instance(instance),
      remoteCls(remoteCls),
      resultCls(resultCls),
      constraints(constraints),
      role(role)
{
}

GetReferences::~GetReferences() noexcept = default;

std::string GetReferences::getId() const
{
    return "GetReferences";
}

void GetReferences::compose(xml::v1::req_type& req)
{
    const transfer::ClassPath remote(remoteCls);
    const transfer::ClassPath result(resultCls);
    xml::v1::gr_type gr(instance->instanceName(), remote.name, remote.ns, result.name, result.ns, role);
    if (!constraints.empty())
        convertProperties(constraints, gr.cn());
    req.gr(gr);
}

bool GetReferences::decompose(const xml::v1::rsp_type& rsp)
{
    // A key-only answer stays sparse: reading it fills it through the proxy.
    const bool full = transfer::assurePopulated(constraints);
    return transfer::collectReceived(rsp, oopp_session, session, full, true, instances, decomposed_insts,
                                     received_at);
}

}  // namespace com::vantor::pelk::tirsa::oopp::req
