// com::vantor::pelk::tirsa::oopp::req::ShutdownOopp: an empty sd request;
// the peer acknowledges it, having ended the background work of the
// session it names, if any (ShutdownOoppResponder). One thread.
#ifndef COM_VANTOR_PELK_TIRSA_OOPP_REQ_SHUTDOWNOOPPREQUEST_H
#define COM_VANTOR_PELK_TIRSA_OOPP_REQ_SHUTDOWNOOPPREQUEST_H

#include <string>

#include "com/vantor/pelk/tirsa/oopp/req/Request.h"

namespace com::vantor::pelk::tirsa::oopp::req {

class ShutdownOopp : public Request {
public:
    explicit ShutdownOopp(const OOPPSessionRef& session);
    ~ShutdownOopp() noexcept override;

    std::string getId() const override;
    void compose(xml::v1::req_type& req) override;
    bool decompose(const xml::v1::rsp_type& rsp) override;
};

}  // namespace com::vantor::pelk::tirsa::oopp::req

#endif
