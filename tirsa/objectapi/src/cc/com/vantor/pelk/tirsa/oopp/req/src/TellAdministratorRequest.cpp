#include "com/vantor/pelk/tirsa/oopp/req/TellAdministratorRequest.h"

namespace com::vantor::pelk::tirsa::oopp::req {

TellAdministrator::TellAdministrator(const OOPPSessionRef& session, const std::string& error)
    : Request(session), error(error)
{
}

TellAdministrator::~TellAdministrator() noexcept = default;

std::string TellAdministrator::getId() const
{
    return "TellAdministrator";
}

void TellAdministrator::compose(xml::v1::req_type& req)
{
    req.ta(xml::v1::ta_type(error));
}

bool TellAdministrator::decompose(const xml::v1::rsp_type&)
{
    return false;
}

}  // namespace com::vantor::pelk::tirsa::oopp::req
