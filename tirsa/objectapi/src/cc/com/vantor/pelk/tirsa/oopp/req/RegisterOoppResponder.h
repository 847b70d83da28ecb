// com::vantor::pelk::tirsa::oopp::req::RegisterOoppResponder: answers rp by
// handing the id and port to the receiving out-of-process session, which
// acts only on the server side and for its own provider id. One empty
// reply. Holds the element by reference. One thread.
#ifndef COM_VANTOR_PELK_TIRSA_OOPP_REQ_REGISTEROOPPRESPONDER_H
#define COM_VANTOR_PELK_TIRSA_OOPP_REQ_REGISTEROOPPRESPONDER_H

#include "com/vantor/pelk/tirsa/oopp/req/Request.h"
#include "com/vantor/pelk/tirsa/oopp/req/Responder.h"

namespace com::vantor::pelk::tirsa::oopp::req {

class RegisterOoppResponder : public Responder {
public:
    RegisterOoppResponder(const xml::v1::rp_type& rp, const OOPPSessionRef& oopp_session);
    ~RegisterOoppResponder() override;

    void execute() override;
    std::size_t collect(xml::v1::rsp_type& rsp, bool& last) override;

private:
    const xml::v1::rp_type& rp;
    OOPPSessionRef oopp_session;
};

}  // namespace com::vantor::pelk::tirsa::oopp::req

#endif
