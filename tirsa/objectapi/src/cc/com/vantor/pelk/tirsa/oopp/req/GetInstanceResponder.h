// com::vantor::pelk::tirsa::oopp::req::GetInstanceResponder: answers gi
// with the whole instance, populated first, from the target session or
// from the session registry (with cl) when the request names none. An
// empty result is answered with an empty final reply. Holds the element by
// reference. One thread.
#ifndef COM_VANTOR_PELK_TIRSA_OOPP_REQ_GETINSTANCERESPONDER_H
#define COM_VANTOR_PELK_TIRSA_OOPP_REQ_GETINSTANCERESPONDER_H

#include "com/vantor/pelk/tirsa/api/InstanceRef.h"
#include "com/vantor/pelk/tirsa/oopp/req/Responder.h"

namespace com::vantor::pelk::tirsa::oopp::req {

class GetInstanceResponder : public Responder {
public:
    explicit GetInstanceResponder(const xml::v1::gi_type& gi);
    ~GetInstanceResponder() override;

    void execute() override;
    std::size_t collect(xml::v1::rsp_type& rsp, bool& last) override;

private:
    const xml::v1::gi_type& gi;
    api::InstanceRef res;
    bool assure_populated;
};

}  // namespace com::vantor::pelk::tirsa::oopp::req

#endif
