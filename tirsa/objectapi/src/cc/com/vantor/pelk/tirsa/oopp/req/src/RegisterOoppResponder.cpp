#include "com/vantor/pelk/tirsa/oopp/req/RegisterOoppResponder.h"

#include "com/vantor/pelk/tirsa/oopp/OOPPSession.h"

namespace com::vantor::pelk::tirsa::oopp::req {

RegisterOoppResponder::RegisterOoppResponder(const xml::v1::rp_type& rp, const OOPPSessionRef& oopp_session)
    : rp(rp), oopp_session(oopp_session)
{
}

RegisterOoppResponder::~RegisterOoppResponder()
{
    oopp_session.clear();
}

void RegisterOoppResponder::execute()
{
    oopp_session->ooppRegistration(rp.id(), rp.port());
}

std::size_t RegisterOoppResponder::collect(xml::v1::rsp_type&, bool& last)
{
    last = true;
    return 0;
}

}  // namespace com::vantor::pelk::tirsa::oopp::req
