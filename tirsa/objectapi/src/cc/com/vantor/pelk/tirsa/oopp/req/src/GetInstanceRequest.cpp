#include "com/vantor/pelk/tirsa/oopp/req/GetInstanceRequest.h"

#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/oopp/Instance.h"
#include "com/vantor/pelk/tirsa/oopp/SoftwareException.h"
#include "com/vantor/pelk/tirsa/oopp/req/src/InstanceTransfer.h"

namespace com::vantor::pelk::tirsa::oopp::req {

GetInstance::GetInstance(const OOPPSessionRef& session, const std::string& name,
                         const api::PropertySet& constraints)
    : Request(session), name(name), constraints(constraints)
{
}

GetInstance::~GetInstance() noexcept = default;

std::string GetInstance::getId() const
{
    return "GetInstance";
}

void GetInstance::compose(xml::v1::req_type& req)
{
    xml::v1::gi_type gi(name);
    if (!constraints.empty())
        convertProperties(constraints, gi.cn());
    req.gi(gi);
}

bool GetInstance::decompose(const xml::v1::rsp_type& rsp)
{
    bool taken = false;
    for (const xml::v1::ins_type& ins : rsp.ins()) {
        if (taken)
            throw SoftwareException(transfer::MORE_THAN_ONE);
        inst = transfer::rebuild(ins, oopp_session, session, true, false);
        taken = true;
    }
    // Only a proxy instance can be told that it holds everything; anything
    // else (or no instance at all) is the null-reference error.
    bexl::mem::RcoRef<oopp::Instance>(dynamic_cast<oopp::Instance*>(inst.get()))->populated();
    decomposed_insts.push_back(inst);
    return false;
}

}  // namespace com::vantor::pelk::tirsa::oopp::req
