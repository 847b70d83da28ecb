// com::vantor::pelk::tirsa::oopp::req::GetInstances: asks the peer for the
// instances of a class (gis) and hands each received instance to the
// caller's collector as its reply arrives. Full-form (and populated)
// instances when the constraints carry the assure-populated constraint
// true, key form otherwise. The collector, class and constraints are held
// by reference and must outlive run(). One thread.
#ifndef COM_VANTOR_PELK_TIRSA_OOPP_REQ_GETINSTANCESREQUEST_H
#define COM_VANTOR_PELK_TIRSA_OOPP_REQ_GETINSTANCESREQUEST_H

#include <string>

#include "com/vantor/pelk/tirsa/oopp/req/Request.h"

namespace com::vantor::pelk::tirsa::api {
class ClassDef;
class InstanceCollector;
class PropertySet;
}  // namespace com::vantor::pelk::tirsa::api

namespace com::vantor::pelk::tirsa::oopp::req {

class GetInstances : public Request {
public:
    GetInstances(const OOPPSessionRef& session, api::InstanceCollector& instances, const api::ClassDef& cls,
                 const api::PropertySet& constraints);
    ~GetInstances() noexcept override;

    std::string getId() const override;
    void compose(xml::v1::req_type& req) override;
    bool decompose(const xml::v1::rsp_type& rsp) override;
    // A reply of instances in the writer's form, read in place.
    bool decomposeText(const std::string& text, bool& more) override;

private:
    api::InstanceCollector& instances;
    const api::ClassDef& cls;
    const api::PropertySet& constraints;
    bool assure_populated;
};

}  // namespace com::vantor::pelk::tirsa::oopp::req

#endif
