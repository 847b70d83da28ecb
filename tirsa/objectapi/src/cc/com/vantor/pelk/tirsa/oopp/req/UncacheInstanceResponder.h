// com::vantor::pelk::tirsa::oopp::req::UncacheInstanceResponder: answers
// dci by removing the instance from the cache of the target session, or,
// without one, of the session of the instance the registry finds; the
// reply's dci_ret tells whether it was cached. Holds the element by
// reference. One thread.
#ifndef COM_VANTOR_PELK_TIRSA_OOPP_REQ_UNCACHEINSTANCERESPONDER_H
#define COM_VANTOR_PELK_TIRSA_OOPP_REQ_UNCACHEINSTANCERESPONDER_H

#include "com/vantor/pelk/tirsa/oopp/req/Responder.h"

namespace com::vantor::pelk::tirsa::oopp::req {

class UncacheInstanceResponder : public Responder {
public:
    explicit UncacheInstanceResponder(const xml::v1::dci_type& dci);
    ~UncacheInstanceResponder() override;

    void execute() override;
    std::size_t collect(xml::v1::rsp_type& rsp, bool& last) override;

private:
    const xml::v1::dci_type& dci;
    bool res;
};

}  // namespace com::vantor::pelk::tirsa::oopp::req

#endif
