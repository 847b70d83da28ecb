#include "com/vantor/pelk/tirsa/oopp/req/GetAssociatorsRequest.h"

#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/oopp/req/src/InstanceTransfer.h"

namespace com::vantor::pelk::tirsa::oopp::req {

GetAssociators::GetAssociators(const OOPPSessionRef& session, api::InstanceCollector& instances,
                               const api::ConstInstanceRef& instance, const api::ClassDef& assocCls,
                               const api::ClassDef& resultCls, const std::string& role,
                               const std::string& resultRole, const api::PropertySet& constraints)
    : Request(session),
      instances(instances),
      instance(instance),
      assocCls(assocCls),
      resultCls(resultCls),
      constraints(constraints),
      role(role),
      resultRole(resultRole)
{
}

GetAssociators::~GetAssociators() noexcept = default;

std::string GetAssociators::getId() const
{
    return "GetAssociators";
}

void GetAssociators::compose(xml::v1::req_type& req)
{
    const transfer::ClassPath assoc(assocCls);
    const transfer::ClassPath result(resultCls);
    xml::v1::ga_type ga(instance->instanceName(), assoc.name, assoc.ns, result.name, result.ns, role, resultRole);
    if (!constraints.empty())
        convertProperties(constraints, ga.cn());
    req.ga(ga);
}

bool GetAssociators::decompose(const xml::v1::rsp_type& rsp)
{
    // A key-only answer stays sparse: reading it fills it through the proxy.
    const bool full = transfer::assurePopulated(constraints);
    return transfer::collectReceived(rsp, oopp_session, session, full, true, instances, decomposed_insts,
                                     received_at);
}

}  // namespace com::vantor::pelk::tirsa::oopp::req
