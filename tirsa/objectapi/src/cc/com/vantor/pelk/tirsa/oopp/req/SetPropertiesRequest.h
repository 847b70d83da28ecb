// com::vantor::pelk::tirsa::oopp::req::SetProperties: asks the peer to set
// properties of one instance (sps); the answer is one empty reply. Served
// only by a named target session. The property set is held by reference
// and must outlive run(). One thread.
#ifndef COM_VANTOR_PELK_TIRSA_OOPP_REQ_SETPROPERTIESREQUEST_H
#define COM_VANTOR_PELK_TIRSA_OOPP_REQ_SETPROPERTIESREQUEST_H

#include <string>

#include "com/vantor/pelk/tirsa/oopp/req/Request.h"

namespace com::vantor::pelk::tirsa::api {
class PropertySet;
}

namespace com::vantor::pelk::tirsa::oopp::req {

class SetProperties : public Request {
public:
    SetProperties(const OOPPSessionRef& session, const std::string& instanceName, const api::PropertySet& props);
    ~SetProperties() noexcept override;

    std::string getId() const override;
    void compose(xml::v1::req_type& req) override;
    bool decompose(const xml::v1::rsp_type& rsp) override;

private:
    const std::string instanceName;
    const api::PropertySet& props;
};

}  // namespace com::vantor::pelk::tirsa::oopp::req

#endif
