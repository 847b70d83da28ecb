// com::vantor::pelk::tirsa::oopp::req::GetCachedInstancesResponder: answers
// gcs with the cached instances of the class in the target session, always
// in full form. Without a target the registry has no cache to ask, so it
// answers with every instance of the class the registry reaches, each with
// cl. Streams one instance per collect. Holds the element by reference.
// One thread.
#ifndef COM_VANTOR_PELK_TIRSA_OOPP_REQ_GETCACHEDINSTANCESRESPONDER_H
#define COM_VANTOR_PELK_TIRSA_OOPP_REQ_GETCACHEDINSTANCESRESPONDER_H

#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/Session.h"
#include "com/vantor/pelk/tirsa/oopp/req/Responder.h"

namespace com::vantor::pelk::tirsa::oopp::req {

class GetCachedInstancesResponder : public Responder {
public:
    explicit GetCachedInstancesResponder(const xml::v1::gcs_type& gcs);
    ~GetCachedInstancesResponder() override;

    void execute() override;
    std::size_t collect(xml::v1::rsp_type& rsp, bool& last) override;

private:
    const xml::v1::gcs_type& gcs;
    api::Session::InstanceIteratorRef res;
    bool assure_populated;
    // Kept for as long as the iterator that may read it.
    api::PropertySet constraints;
};

}  // namespace com::vantor::pelk::tirsa::oopp::req

#endif
