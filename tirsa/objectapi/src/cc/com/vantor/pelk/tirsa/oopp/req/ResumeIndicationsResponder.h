// com::vantor::pelk::tirsa::oopp::req::ResumeIndicationsResponder: answers
// ri with one empty reply once the session it names has been told that
// indications are taken again (api::Session::resumeIndications): what it
// kept while they were not is raised again. A request without a target is
// refused. One thread.
#ifndef COM_VANTOR_PELK_TIRSA_OOPP_REQ_RESUMEINDICATIONSRESPONDER_H
#define COM_VANTOR_PELK_TIRSA_OOPP_REQ_RESUMEINDICATIONSRESPONDER_H

#include "com/vantor/pelk/tirsa/oopp/req/Request.h"
#include "com/vantor/pelk/tirsa/oopp/req/Responder.h"

namespace com::vantor::pelk::tirsa::oopp::req {

class ResumeIndicationsResponder : public Responder {
public:
    ResumeIndicationsResponder(const xml::v1::ri_type& ri, const OOPPSessionRef& oopp_session);
    ~ResumeIndicationsResponder() override;

    void execute() override;
    std::size_t collect(xml::v1::rsp_type& rsp, bool& last) override;

private:
    // Empty: its presence is the whole request.
    [[maybe_unused]] const xml::v1::ri_type& ri;
    OOPPSessionRef oopp_session;
};

}  // namespace com::vantor::pelk::tirsa::oopp::req

#endif
