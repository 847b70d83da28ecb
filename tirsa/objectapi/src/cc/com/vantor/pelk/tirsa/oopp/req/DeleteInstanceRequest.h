// com::vantor::pelk::tirsa::oopp::req::DeleteInstance: asks the peer to
// delete one instance by name (di); the answer is one empty reply. One
// thread.
#ifndef COM_VANTOR_PELK_TIRSA_OOPP_REQ_DELETEINSTANCEREQUEST_H
#define COM_VANTOR_PELK_TIRSA_OOPP_REQ_DELETEINSTANCEREQUEST_H

#include <string>

#include "com/vantor/pelk/tirsa/oopp/req/Request.h"

namespace com::vantor::pelk::tirsa::oopp::req {

class DeleteInstance : public Request {
public:
    DeleteInstance(const OOPPSessionRef& session, const std::string& name);
    ~DeleteInstance() noexcept override;

    std::string getId() const override;
    void compose(xml::v1::req_type& req) override;
    bool decompose(const xml::v1::rsp_type& rsp) override;

private:
    const std::string name;
};

}  // namespace com::vantor::pelk::tirsa::oopp::req

#endif
