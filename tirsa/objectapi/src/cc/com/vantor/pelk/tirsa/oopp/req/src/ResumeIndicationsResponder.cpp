#include "com/vantor/pelk/tirsa/oopp/req/ResumeIndicationsResponder.h"

#include "com/vantor/pelk/tirsa/api/Session.h"
#include "com/vantor/pelk/tirsa/oopp/OOPPSession.h"
#include "com/vantor/pelk/tirsa/oopp/SoftwareException.h"

namespace com::vantor::pelk::tirsa::oopp::req {

ResumeIndicationsResponder::ResumeIndicationsResponder(const xml::v1::ri_type& ri, const OOPPSessionRef& oopp_session)
    : ri(ri), oopp_session(oopp_session)
{
}

ResumeIndicationsResponder::~ResumeIndicationsResponder()
{
    oopp_session.clear();
}

void ResumeIndicationsResponder::execute()
{
    if (!session)
        throw SoftwareException(
            "cannot resume indications without a session reference ('tgt' must be populated in the request)");
    session->resumeIndications();
}

std::size_t ResumeIndicationsResponder::collect(xml::v1::rsp_type&, bool& last)
{
    last = true;
    return 0;
}

}  // namespace com::vantor::pelk::tirsa::oopp::req
