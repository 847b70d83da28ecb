// com::vantor::pelk::tirsa::oopp::req::SendIndicationsResponder: answers si
// by rebuilding every indication of the batch through the target session
// (none is raised if one fails) and handing them, in order, to the
// receiving out-of-process session to raise again here. One empty reply.
// Holds the element by reference. One thread.
#ifndef COM_VANTOR_PELK_TIRSA_OOPP_REQ_SENDINDICATIONSRESPONDER_H
#define COM_VANTOR_PELK_TIRSA_OOPP_REQ_SENDINDICATIONSRESPONDER_H

#include "com/vantor/pelk/tirsa/oopp/req/Request.h"
#include "com/vantor/pelk/tirsa/oopp/req/Responder.h"

namespace com::vantor::pelk::tirsa::oopp::req {

class SendIndicationsResponder : public Responder {
public:
    SendIndicationsResponder(const xml::v1::si_type& si, const OOPPSessionRef& oopp_session);
    ~SendIndicationsResponder() override;

    void execute() override;
    std::size_t collect(xml::v1::rsp_type& rsp, bool& last) override;

private:
    const xml::v1::si_type& si;
    OOPPSessionRef oopp_session;
};

}  // namespace com::vantor::pelk::tirsa::oopp::req

#endif
