// com::vantor::pelk::tirsa::oopp::req::RegisterOopp: sent once by a
// provider host after it listens: names its provider id and the port of
// its request acceptor (rp). The answer is one empty reply. One thread.
#ifndef COM_VANTOR_PELK_TIRSA_OOPP_REQ_REGISTEROOPPREQUEST_H
#define COM_VANTOR_PELK_TIRSA_OOPP_REQ_REGISTEROOPPREQUEST_H

#include <string>

#include "com/vantor/pelk/tirsa/oopp/req/Request.h"

namespace com::vantor::pelk::tirsa::oopp::req {

class RegisterOopp : public Request {
public:
    RegisterOopp(const OOPPSessionRef& session, const std::string& providerId, const std::string& portId);
    ~RegisterOopp() noexcept override;

    std::string getId() const override;
    void compose(xml::v1::req_type& req) override;
    bool decompose(const xml::v1::rsp_type& rsp) override;

private:
    // The registering process's own id, apart from the base's target.
    const std::string providerId;
    const std::string portId;
};

}  // namespace com::vantor::pelk::tirsa::oopp::req

#endif
