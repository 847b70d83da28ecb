// com::vantor::pelk::tirsa::oopp::req::DeleteInstanceResponder: answers di
// by deleting the instance in the target session, or, without one, in the
// session of the instance the registry finds under that name. One empty
// reply. Holds the element by reference. One thread.
#ifndef COM_VANTOR_PELK_TIRSA_OOPP_REQ_DELETEINSTANCERESPONDER_H
#define COM_VANTOR_PELK_TIRSA_OOPP_REQ_DELETEINSTANCERESPONDER_H

#include "com/vantor/pelk/tirsa/oopp/req/Responder.h"

namespace com::vantor::pelk::tirsa::oopp::req {

class DeleteInstanceResponder : public Responder {
public:
    explicit DeleteInstanceResponder(const xml::v1::di_type& di);
    ~DeleteInstanceResponder() override;

    void execute() override;
    std::size_t collect(xml::v1::rsp_type& rsp, bool& last) override;

private:
    const xml::v1::di_type& di;
};

}  // namespace com::vantor::pelk::tirsa::oopp::req

#endif
