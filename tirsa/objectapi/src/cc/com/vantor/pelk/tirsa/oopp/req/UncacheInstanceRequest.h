// com::vantor::pelk::tirsa::oopp::req::UncacheInstance: asks the peer to
// take an instance out of its session's instance cache (dci); getResult()
// tells whether there was one. One thread.
#ifndef COM_VANTOR_PELK_TIRSA_OOPP_REQ_UNCACHEINSTANCEREQUEST_H
#define COM_VANTOR_PELK_TIRSA_OOPP_REQ_UNCACHEINSTANCEREQUEST_H

#include <string>

#include "com/vantor/pelk/tirsa/oopp/req/Request.h"

namespace com::vantor::pelk::tirsa::oopp::req {

class UncacheInstance : public Request {
public:
    UncacheInstance(const OOPPSessionRef& session, const std::string& name);
    ~UncacheInstance() noexcept override;

    std::string getId() const override;
    void compose(xml::v1::req_type& req) override;
    bool decompose(const xml::v1::rsp_type& rsp) override;

    // After a normal run(): whether the peer removed a cached instance.
    // False when the answer carried no result.
    bool getResult() const { return deleted; }

private:
    const std::string name;
    bool deleted;
};

}  // namespace com::vantor::pelk::tirsa::oopp::req

#endif
