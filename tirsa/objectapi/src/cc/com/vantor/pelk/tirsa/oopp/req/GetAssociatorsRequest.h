// com::vantor::pelk::tirsa::oopp::req::GetAssociators: asks the peer for
// the instances associated with a source instance (ga) and hands each
// received instance to the caller's collector as its reply arrives. The
// collector, the two classes and the constraints are held by reference and
// must outlive run(). One thread.
#ifndef COM_VANTOR_PELK_TIRSA_OOPP_REQ_GETASSOCIATORSREQUEST_H
#define COM_VANTOR_PELK_TIRSA_OOPP_REQ_GETASSOCIATORSREQUEST_H

#include <string>

#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/oopp/req/Request.h"

namespace com::vantor::pelk::tirsa::api {
class ClassDef;
class InstanceCollector;
class PropertySet;
}  // namespace com::vantor::pelk::tirsa::api

namespace com::vantor::pelk::tirsa::oopp::req {

class GetAssociators : public Request {
public:
    GetAssociators(const OOPPSessionRef& session, api::InstanceCollector& instances,
                   const api::ConstInstanceRef& instance, const api::ClassDef& assocCls,
                   const api::ClassDef& resultCls, const std::string& role, const std::string& resultRole,
                   const api::PropertySet& constraints);
    ~GetAssociators() noexcept override;

    std::string getId() const override;
    // The object layer's invalid-parameter error, and nothing sent, for a
    // class whose name does not split into namespace and class.
    void compose(xml::v1::req_type& req) override;
    bool decompose(const xml::v1::rsp_type& rsp) override;

private:
    api::InstanceCollector& instances;
    const api::ConstInstanceRef instance;
    const api::ClassDef& assocCls;
    const api::ClassDef& resultCls;
    const api::PropertySet& constraints;
    const std::string role;
    const std::string resultRole;
};

}  // namespace com::vantor::pelk::tirsa::oopp::req

#endif
