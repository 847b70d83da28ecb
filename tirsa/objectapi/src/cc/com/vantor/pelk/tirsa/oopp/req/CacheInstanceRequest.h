// com::vantor::pelk::tirsa::oopp::req::CacheInstance: asks the peer's
// target session to put an instance, sent whole, into its instance cache
// (cci) with a persist flag and a session-reference count. The answer is
// one empty reply. One thread.
#ifndef COM_VANTOR_PELK_TIRSA_OOPP_REQ_CACHEINSTANCEREQUEST_H
#define COM_VANTOR_PELK_TIRSA_OOPP_REQ_CACHEINSTANCEREQUEST_H

#include <cstdint>
#include <string>

#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/oopp/req/Request.h"

namespace com::vantor::pelk::tirsa::oopp::req {

class CacheInstance : public Request {
public:
    CacheInstance(const OOPPSessionRef& session, const api::InstanceRef& inst, bool pers, uint32_t sess);
    ~CacheInstance() noexcept override;

    std::string getId() const override;
    void compose(xml::v1::req_type& req) override;
    bool decompose(const xml::v1::rsp_type& rsp) override;

private:
    api::InstanceRef inst;
    bool pers;
    uint32_t sess;
};

}  // namespace com::vantor::pelk::tirsa::oopp::req

#endif
