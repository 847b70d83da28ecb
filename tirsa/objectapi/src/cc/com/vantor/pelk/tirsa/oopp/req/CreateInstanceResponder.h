// com::vantor::pelk::tirsa::oopp::req::CreateInstanceResponder: answers ci
// by creating the instance in the target session, or, without one, in the
// session that the registry names for the class. Property values are read
// with that same session, so reference values (association ends) resolve.
// Answers the created instance in key form. Holds the element by
// reference. One thread.
#ifndef COM_VANTOR_PELK_TIRSA_OOPP_REQ_CREATEINSTANCERESPONDER_H
#define COM_VANTOR_PELK_TIRSA_OOPP_REQ_CREATEINSTANCERESPONDER_H

#include "com/vantor/pelk/tirsa/api/InstanceRef.h"
#include "com/vantor/pelk/tirsa/oopp/req/Responder.h"

namespace com::vantor::pelk::tirsa::oopp::req {

class CreateInstanceResponder : public Responder {
public:
    explicit CreateInstanceResponder(const xml::v1::ci_type& ci);
    ~CreateInstanceResponder() override;

    void execute() override;
    std::size_t collect(xml::v1::rsp_type& rsp, bool& last) override;

private:
    const xml::v1::ci_type& ci;
    api::InstanceRef res;
    bool assure_populated;
};

}  // namespace com::vantor::pelk::tirsa::oopp::req

#endif
