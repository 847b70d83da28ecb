// com::vantor::pelk::tirsa::oopp::req::TellAdministratorResponder: answers
// ta with one empty reply once its line is with this process's
// administrator log (api::AdministratorLog). Holds the element by
// reference. One thread.
#ifndef COM_VANTOR_PELK_TIRSA_OOPP_REQ_TELLADMINISTRATORRESPONDER_H
#define COM_VANTOR_PELK_TIRSA_OOPP_REQ_TELLADMINISTRATORRESPONDER_H

#include "com/vantor/pelk/tirsa/oopp/req/Request.h"
#include "com/vantor/pelk/tirsa/oopp/req/Responder.h"

namespace com::vantor::pelk::tirsa::oopp::req {

class TellAdministratorResponder : public Responder {
public:
    explicit TellAdministratorResponder(const xml::v1::ta_type& ta);
    ~TellAdministratorResponder() override;

    void execute() override;
    std::size_t collect(xml::v1::rsp_type& rsp, bool& last) override;

private:
    const xml::v1::ta_type& ta;
};

}  // namespace com::vantor::pelk::tirsa::oopp::req

#endif
