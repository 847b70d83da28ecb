// com::vantor::pelk::tirsa::oopp::req::GetAssociatorsResponder: answers ga
// from the target session, or from the session registry (with cl) when the
// request names none. An unknown class or source instance is no failure:
// it is logged at NOTICE and answered with an empty final reply. Streams
// one instance per collect. Holds the element by reference. One thread.
#ifndef COM_VANTOR_PELK_TIRSA_OOPP_REQ_GETASSOCIATORSRESPONDER_H
#define COM_VANTOR_PELK_TIRSA_OOPP_REQ_GETASSOCIATORSRESPONDER_H

#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/Session.h"
#include "com/vantor/pelk/tirsa/oopp/req/Responder.h"

namespace com::vantor::pelk::tirsa::oopp::req {

class GetAssociatorsResponder : public Responder {
public:
    explicit GetAssociatorsResponder(const xml::v1::ga_type& ga);
    ~GetAssociatorsResponder() override;

    void execute() override;
    std::size_t collect(xml::v1::rsp_type& rsp, bool& last) override;

private:
    const xml::v1::ga_type& ga;
    api::Session::InstanceIteratorRef res;
    bool assure_populated;
    // Kept for as long as the iterator that may read it.
    api::PropertySet constraints;
};

}  // namespace com::vantor::pelk::tirsa::oopp::req

#endif
