#include "com/vantor/pelk/tirsa/oopp/req/GetCachedInstancesResponder.h"

#include "com/vantor/pelk/tirsa/api/MetaSession.h"
#include "com/vantor/pelk/tirsa/oopp/req/src/InstanceTransfer.h"

namespace com::vantor::pelk::tirsa::oopp::req {

GetCachedInstancesResponder::GetCachedInstancesResponder(const xml::v1::gcs_type& gcs)
    : gcs(gcs), assure_populated(true)
{
}

GetCachedInstancesResponder::~GetCachedInstancesResponder() = default;

void GetCachedInstancesResponder::execute()
{
    convertProperties(gcs.cn(), constraints, api::SessionRef());
    if (!session)
        res = api::MetaSession::getMetaSession().getInstances(gcs.id(), constraints);
    else
        res = session->getCachedInstances(session->getClass(gcs.id()), constraints);
}

std::size_t GetCachedInstancesResponder::collect(xml::v1::rsp_type& rsp, bool& last)
{
    return transfer::collectNext(res, rsp, last, assure_populated, !session);
}

}  // namespace com::vantor::pelk::tirsa::oopp::req
