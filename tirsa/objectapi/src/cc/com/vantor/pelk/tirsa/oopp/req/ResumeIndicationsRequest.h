// com::vantor::pelk::tirsa::oopp::req::ResumeIndications: an empty ri
// request naming a session; the peer acknowledges it once that session has
// been told indications are taken again (ResumeIndicationsResponder). One
// thread.
#ifndef COM_VANTOR_PELK_TIRSA_OOPP_REQ_RESUMEINDICATIONSREQUEST_H
#define COM_VANTOR_PELK_TIRSA_OOPP_REQ_RESUMEINDICATIONSREQUEST_H

#include <string>

#include "com/vantor/pelk/tirsa/oopp/req/Request.h"

namespace com::vantor::pelk::tirsa::oopp::req {

class ResumeIndications : public Request {
public:
    explicit ResumeIndications(const OOPPSessionRef& session);
    ~ResumeIndications() noexcept override;

    std::string getId() const override;
    void compose(xml::v1::req_type& req) override;
    bool decompose(const xml::v1::rsp_type& rsp) override;
};

}  // namespace com::vantor::pelk::tirsa::oopp::req

#endif
