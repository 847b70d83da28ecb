// com::vantor::pelk::tirsa::oopp::req::CreateInstance: asks the peer to
// create an instance (ci), either of a class with property values (class
// form) or from an instance name (name form, no prop sent). The created
// instance comes back in key form, not populated. The property sets are
// held by reference and must outlive run(). One thread.
#ifndef COM_VANTOR_PELK_TIRSA_OOPP_REQ_CREATEINSTANCEREQUEST_H
#define COM_VANTOR_PELK_TIRSA_OOPP_REQ_CREATEINSTANCEREQUEST_H

#include <string>

#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/oopp/req/Request.h"

namespace com::vantor::pelk::tirsa::api {
class ClassDef;
class PropertySet;
}  // namespace com::vantor::pelk::tirsa::api

namespace com::vantor::pelk::tirsa::oopp::req {

class CreateInstance : public Request {
public:
    CreateInstance(const OOPPSessionRef& session, const api::ClassDef& cls, const api::PropertySet& props,
                   const api::PropertySet& constraints);
    CreateInstance(const OOPPSessionRef& session, const std::string& name, const api::PropertySet& constraints);
    ~CreateInstance() noexcept override;

    std::string getId() const override;
    void compose(xml::v1::req_type& req) override;
    bool decompose(const xml::v1::rsp_type& rsp) override;

    // Empty before run() and when the answer carried none.
    api::InstanceRef getInstance() const { return inst; }

private:
    api::InstanceRef inst;
    const std::string id;
    const api::PropertySet& props;
    const api::PropertySet& constraints;
};

}  // namespace com::vantor::pelk::tirsa::oopp::req

#endif
