// com::vantor::pelk::tirsa::oopp::req::ShutdownOoppResponder: acknowledges
// sd with one empty reply and tells the receiving session that its peer
// asked it to stop; stopping a provider process is its owner's work. A
// request that names a target session (a server's stop) first ends that
// session's background work (api::Session::stopBackgroundWork). In a host
// the answer waits until the drain has sent what was raised; no other
// answer waits for the drain. One thread.
#ifndef COM_VANTOR_PELK_TIRSA_OOPP_REQ_SHUTDOWNOOPPRESPONDER_H
#define COM_VANTOR_PELK_TIRSA_OOPP_REQ_SHUTDOWNOOPPRESPONDER_H

#include "com/vantor/pelk/tirsa/oopp/req/Request.h"
#include "com/vantor/pelk/tirsa/oopp/req/Responder.h"

namespace com::vantor::pelk::tirsa::oopp::req {

class ShutdownOoppResponder : public Responder {
public:
    ShutdownOoppResponder(const xml::v1::sd_type& sd, const OOPPSessionRef& oopp_session);
    ~ShutdownOoppResponder() override;

    void execute() override;
    std::size_t collect(xml::v1::rsp_type& rsp, bool& last) override;

private:
    // Empty: its presence is the whole request.
    [[maybe_unused]] const xml::v1::sd_type& sd;
    OOPPSessionRef oopp_session;
};

}  // namespace com::vantor::pelk::tirsa::oopp::req

#endif
