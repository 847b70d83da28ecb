#include "com/vantor/pelk/tirsa/oopp/req/CacheInstanceRequest.h"

#include "com/vantor/pelk/tirsa/serial/Element.h"

namespace com::vantor::pelk::tirsa::oopp::req {

CacheInstance::CacheInstance(const OOPPSessionRef& session, const api::InstanceRef& inst, bool pers,
                             uint32_t sess)
    : Request(session), inst(inst), pers(pers), sess(sess)
{
}

CacheInstance::~CacheInstance() noexcept = default;

std::string CacheInstance::getId() const
{
    return "CacheInstance";
}

void CacheInstance::compose(xml::v1::req_type& req)
{
    const serial::Element element(*inst, true);
    xml::v1::cci_type cci;
    cci.ins(xml::v1::ins_type(element.marshal()));
    cci.pers(pers);
    cci.sess(sess);
    req.cci(cci);
}

bool CacheInstance::decompose(const xml::v1::rsp_type&)
{
    return false;
}

}  // namespace com::vantor::pelk::tirsa::oopp::req
