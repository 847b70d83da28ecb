#include "com/vantor/pelk/tirsa/oopp/req/ShutdownOoppResponder.h"

#include "com/vantor/pelk/tirsa/api/Session.h"
#include "com/vantor/pelk/tirsa/oopp/IndicationDrain.h"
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

// A request naming a session stops that session's background work first,
// and a host then sends what was raised before the answer: the server
// disables indications next. Whether anything else stops is the session
// owner's choice.
void ShutdownOoppResponder::execute()
{
    if (session)
        session->stopBackgroundWork();
    if (!oopp_session->isParent()) {
        const IndicationDrainRef drain = oopp_session->getIndicationDrain();
        if (!!drain)
            drain->flush();
    }
    oopp_session->shutdownRequested();
}

std::size_t ShutdownOoppResponder::collect(xml::v1::rsp_type&, bool& last)
{
    last = true;
    return 0;
}

}  // namespace com::vantor::pelk::tirsa::oopp::req
