#include "com/vantor/pelk/tirsa/oopp/req/ResumeIndicationsRequest.h"

namespace com::vantor::pelk::tirsa::oopp::req {

ResumeIndications::ResumeIndications(const OOPPSessionRef& session) : Request(session) {}

ResumeIndications::~ResumeIndications() noexcept = default;

std::string ResumeIndications::getId() const
{
    return "ResumeIndications";
}

void ResumeIndications::compose(xml::v1::req_type& req)
{
    req.ri(xml::v1::ri_type());
}

bool ResumeIndications::decompose(const xml::v1::rsp_type&)
{
    return false;
}

}  // namespace com::vantor::pelk::tirsa::oopp::req
