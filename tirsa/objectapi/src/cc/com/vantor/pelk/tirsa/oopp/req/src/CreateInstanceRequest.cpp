#include "com/vantor/pelk/tirsa/oopp/req/CreateInstanceRequest.h"

#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/oopp/SoftwareException.h"
#include "com/vantor/pelk/tirsa/oopp/req/src/InstanceTransfer.h"

namespace com::vantor::pelk::tirsa::oopp::req {

CreateInstance::CreateInstance(const OOPPSessionRef& session, const api::ClassDef& cls,
                               const api::PropertySet& props, const api::PropertySet& constraints)
    : Request(session), id(cls.getFqName()), props(props), constraints(constraints)
{
}

CreateInstance::CreateInstance(const OOPPSessionRef& session, const std::string& name,
                               const api::PropertySet& constraints)
    : Request(session), id(name), props(api::PropertySet::EMPTY), constraints(constraints)
{
}

CreateInstance::~CreateInstance() noexcept = default;

std::string CreateInstance::getId() const
{
    return "CreateInstance";
}

void CreateInstance::compose(xml::v1::req_type& req)
{
    xml::v1::ci_type ci(id);
    if (!props.empty())
        convertProperties(props, ci.prop());
    if (!constraints.empty())
        convertProperties(constraints, ci.cn());
    req.ci(ci);
}

bool CreateInstance::decompose(const xml::v1::rsp_type& rsp)
{
    bool taken = false;
    for (const xml::v1::ins_type& ins : rsp.ins()) {
        if (taken)
            throw SoftwareException(transfer::MORE_THAN_ONE);
        inst = transfer::rebuild(ins, oopp_session, session, false, false);
        decomposed_insts.push_back(inst);
        taken = true;
    }
    return false;
}

}  // namespace com::vantor::pelk::tirsa::oopp::req
