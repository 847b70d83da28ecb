// com::vantor::pelk::tirsa::oopp::req::SetPropertiesResponder: answers sps
// by setting the properties, read against the instance's class, on the
// instance of the target session; fails without a target. One empty reply.
// Holds the element by reference. One thread.
#ifndef COM_VANTOR_PELK_TIRSA_OOPP_REQ_SETPROPERTIESRESPONDER_H
#define COM_VANTOR_PELK_TIRSA_OOPP_REQ_SETPROPERTIESRESPONDER_H

#include "com/vantor/pelk/tirsa/oopp/req/Responder.h"

namespace com::vantor::pelk::tirsa::oopp::req {

class SetPropertiesResponder : public Responder {
public:
    explicit SetPropertiesResponder(const xml::v1::sps_type& sps);
    ~SetPropertiesResponder() override;

    void execute() override;
    std::size_t collect(xml::v1::rsp_type& rsp, bool& last) override;

private:
    const xml::v1::sps_type& sps;
};

}  // namespace com::vantor::pelk::tirsa::oopp::req

#endif
