#include "com/vantor/pelk/tirsa/oopp/req/ShutdownOoppResponder.h"

#include "com/vantor/pelk/tirsa/oopp/OOPPSession.h"

namespace com::vantor::pelk::tirsa::oopp::req {

ShutdownOoppResponder::ShutdownOoppResponder(const xml::v1::sd_type& sd, const OOPPSessionRef& oopp_session)
    : sd(sd), oopp_session(oopp_session)
{
}

ShutdownOoppResponder::~ShutdownOoppResponder()
{
    oopp_session.clear();
}

// Only tells the session that its peer asked; whether anything stops is
// the session owner's choice.
void ShutdownOoppResponder::execute()
{
    oopp_session->shutdownRequested();
}

std::size_t ShutdownOoppResponder::collect(xml::v1::rsp_type&, bool& last)
{
    last = true;
    return 0;
}

}  // namespace com::vantor::pelk::tirsa::oopp::req
