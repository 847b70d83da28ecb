// com::vantor::pelk::tirsa::oopp::req::TellAdministrator: one error line
// for the peer's administrator (ta), which the peer writes where its
// administrator reads (TellAdministratorResponder): a provider host's
// object layer tells the server's main log so. The answer is one empty
// reply. One thread.
#ifndef COM_VANTOR_PELK_TIRSA_OOPP_REQ_TELLADMINISTRATORREQUEST_H
#define COM_VANTOR_PELK_TIRSA_OOPP_REQ_TELLADMINISTRATORREQUEST_H

#include <string>

#include "com/vantor/pelk/tirsa/oopp/req/Request.h"

namespace com::vantor::pelk::tirsa::oopp::req {

class TellAdministrator : public Request {
public:
    TellAdministrator(const OOPPSessionRef& session, const std::string& error);
    ~TellAdministrator() noexcept override;

    std::string getId() const override;
    void compose(xml::v1::req_type& req) override;
    bool decompose(const xml::v1::rsp_type& rsp) override;

private:
    const std::string error;
};

}  // namespace com::vantor::pelk::tirsa::oopp::req

#endif
