#include "com/vantor/pelk/tirsa/oopp/req/ShutdownOoppRequest.h"

namespace com::vantor::pelk::tirsa::oopp::req {

ShutdownOopp::ShutdownOopp(const OOPPSessionRef& session) : Request(session) {}

ShutdownOopp::~ShutdownOopp() noexcept = default;

std::string ShutdownOopp::getId() const
{
    return "ShutdownOopp";
}

void ShutdownOopp::compose(xml::v1::req_type& req)
{
    req.sd(xml::v1::sd_type());
}

bool ShutdownOopp::decompose(const xml::v1::rsp_type&)
{
    return false;
}

}  // namespace com::vantor::pelk::tirsa::oopp::req
