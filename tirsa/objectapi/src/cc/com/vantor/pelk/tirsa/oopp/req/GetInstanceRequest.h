// com::vantor::pelk::tirsa::oopp::req::GetInstance: asks the peer for one
// instance by name (gi). The answer is always the whole instance, rebuilt
// through the session proxy and marked populated; a reply without one
// fails with the null-reference error. The constraints are held by
// reference and must outlive run(). One thread.
#ifndef COM_VANTOR_PELK_TIRSA_OOPP_REQ_GETINSTANCEREQUEST_H
#define COM_VANTOR_PELK_TIRSA_OOPP_REQ_GETINSTANCEREQUEST_H

#include <string>

#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/oopp/req/Request.h"

namespace com::vantor::pelk::tirsa::api {
class PropertySet;
}

namespace com::vantor::pelk::tirsa::oopp::req {

class GetInstance : public Request {
public:
    GetInstance(const OOPPSessionRef& session, const std::string& name, const api::PropertySet& constraints);
    ~GetInstance() noexcept override;

    std::string getId() const override;
    void compose(xml::v1::req_type& req) override;
    bool decompose(const xml::v1::rsp_type& rsp) override;

    // Empty before run().
    api::InstanceRef getInstance() const { return inst; }

private:
    api::InstanceRef inst;
    const std::string name;
    const api::PropertySet& constraints;
};

}  // namespace com::vantor::pelk::tirsa::oopp::req

#endif
