// com::vantor::pelk::tirsa::oopp::req::SendIndications: carries one batch
// of indications raised in this process to the peer (si), each populated
// and, when it is a plain instance, first copied into an indication by its
// session's factory. The request names the provider's session as its
// target. The answer is one reply, naming what the peer dropped of the
// batch (si_ret), if anything. One thread.
#ifndef COM_VANTOR_PELK_TIRSA_OOPP_REQ_SENDINDICATIONSREQUEST_H
#define COM_VANTOR_PELK_TIRSA_OOPP_REQ_SENDINDICATIONSREQUEST_H

#include <string>
#include <vector>

#include "com/vantor/pelk/tirsa/api/Value.h"
#include "com/vantor/pelk/tirsa/api/ind/HandOff.h"
#include "com/vantor/pelk/tirsa/oopp/req/Request.h"

namespace com::vantor::pelk::tirsa::oopp::req {

class SendIndications : public Request {
public:
    typedef api::Value::InstanceVector InstanceVector;

    SendIndications(const OOPPSessionRef& session, const std::string& providerId, const InstanceVector& inds);
    ~SendIndications() noexcept override;

    std::string getId() const override;
    void compose(xml::v1::req_type& req) override;
    bool decompose(const xml::v1::rsp_type& rsp) override;
    // What the peer's answer told: delivered, or dropped with the
    // identifiers of what it dropped.
    const api::ind::HandOff::Settled& there() const { return told; }

private:
    InstanceVector inds;
    api::ind::HandOff::Settled told;
};

}  // namespace com::vantor::pelk::tirsa::oopp::req

#endif
