#include "com/vantor/pelk/tirsa/oopp/req/DeleteInstanceRequest.h"

namespace com::vantor::pelk::tirsa::oopp::req {

DeleteInstance::DeleteInstance(const OOPPSessionRef& session, const std::string& name)
    : Request(session), name(name)
{
}

DeleteInstance::~DeleteInstance() noexcept = default;

std::string DeleteInstance::getId() const
{
    return "DeleteInstance";
}

void DeleteInstance::compose(xml::v1::req_type& req)
{
    req.di(xml::v1::di_type(name));
}

bool DeleteInstance::decompose(const xml::v1::rsp_type&)
{
    return false;
}

}  // namespace com::vantor::pelk::tirsa::oopp::req
