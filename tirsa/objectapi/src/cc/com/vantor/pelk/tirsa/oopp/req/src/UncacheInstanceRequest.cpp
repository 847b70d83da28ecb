#include "com/vantor/pelk/tirsa/oopp/req/UncacheInstanceRequest.h"

namespace com::vantor::pelk::tirsa::oopp::req {

UncacheInstance::UncacheInstance(const OOPPSessionRef& session, const std::string& name)
    : Request(session), name(name), deleted(false)
{
}

UncacheInstance::~UncacheInstance() noexcept = default;

std::string UncacheInstance::getId() const
{
    return "UncacheInstance";
}

void UncacheInstance::compose(xml::v1::req_type& req)
{
    req.dci(xml::v1::dci_type(name));
}

bool UncacheInstance::decompose(const xml::v1::rsp_type& rsp)
{
    if (rsp.dci_ret())
        deleted = rsp.dci_ret()->deleted();
    return false;
}

}  // namespace com::vantor::pelk::tirsa::oopp::req
