// com::vantor::pelk::tirsa::oopp::req::SendIndicationsResponder: answers si
// by rebuilding every indication of the batch through the target session
// (none is raised if one fails) and handing them, in order, to the
// receiving out-of-process session to raise again here. One reply, with
// the identifiers of what the destinations here dropped of the batch
// (si_ret) when they dropped any. Holds the element by reference. One
// thread.
#ifndef COM_VANTOR_PELK_TIRSA_OOPP_REQ_SENDINDICATIONSRESPONDER_H
#define COM_VANTOR_PELK_TIRSA_OOPP_REQ_SENDINDICATIONSRESPONDER_H

#include "com/vantor/pelk/tirsa/api/ind/HandOff.h"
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
    api::ind::HandOff::Settled told;
};

}  // namespace com::vantor::pelk::tirsa::oopp::req

#endif
