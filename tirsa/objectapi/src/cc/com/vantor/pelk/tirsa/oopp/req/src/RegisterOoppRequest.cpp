#include "com/vantor/pelk/tirsa/oopp/req/RegisterOoppRequest.h"

namespace com::vantor::pelk::tirsa::oopp::req {

RegisterOopp::RegisterOopp(const OOPPSessionRef& session, const std::string& providerId, const std::string& portId)
    : Request(session), providerId(providerId), portId(portId)
{
}

RegisterOopp::~RegisterOopp() noexcept = default;

std::string RegisterOopp::getId() const
{
    return "RegisterOopp";
}

void RegisterOopp::compose(xml::v1::req_type& req)
{
    req.rp(xml::v1::rp_type(providerId, portId));
}

bool RegisterOopp::decompose(const xml::v1::rsp_type&)
{
    return false;
}

}  // namespace com::vantor::pelk::tirsa::oopp::req
