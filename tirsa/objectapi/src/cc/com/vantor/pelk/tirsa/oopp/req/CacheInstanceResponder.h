// com::vantor::pelk::tirsa::oopp::req::CacheInstanceResponder: answers cci
// by rebuilding the sent instance in the target session and caching it
// there; there is no registry form. One empty reply. Holds the element by
// reference. One thread.
#ifndef COM_VANTOR_PELK_TIRSA_OOPP_REQ_CACHEINSTANCERESPONDER_H
#define COM_VANTOR_PELK_TIRSA_OOPP_REQ_CACHEINSTANCERESPONDER_H

#include "com/vantor/pelk/tirsa/oopp/req/Responder.h"

namespace com::vantor::pelk::tirsa::oopp::req {

class CacheInstanceResponder : public Responder {
public:
    explicit CacheInstanceResponder(const xml::v1::cci_type& cci);
    ~CacheInstanceResponder() override;

    void execute() override;
    std::size_t collect(xml::v1::rsp_type& rsp, bool& last) override;

private:
    const xml::v1::cci_type& cci;
};

}  // namespace com::vantor::pelk::tirsa::oopp::req

#endif
