#include "com/vantor/pelk/tirsa/oopp/req/GetInstancesResponder.h"

#include "com/vantor/pelk/tirsa/api/MetaSession.h"
#include "com/vantor/pelk/tirsa/oopp/req/src/InstanceTransfer.h"

namespace com::vantor::pelk::tirsa::oopp::req {

GetInstancesResponder::GetInstancesResponder(const xml::v1::gis_type& gis) : gis(gis), assure_populated(false) {}

GetInstancesResponder::~GetInstancesResponder() = default;

void GetInstancesResponder::execute()
{
    convertProperties(gis.cn(), constraints, api::SessionRef());
    assure_populated = transfer::assurePopulated(constraints);
    if (!session)
        res = api::MetaSession::getMetaSession().getInstances(gis.id(), constraints);
    else
        res = session->getInstances(session->getClass(gis.id()), constraints);
}

std::size_t GetInstancesResponder::collect(xml::v1::rsp_type& rsp, bool& last)
{
    return transfer::collectNext(res, rsp, last, assure_populated, !session);
}

std::size_t GetInstancesResponder::collectWire(std::vector<transfer::WireRef>& into, bool& last)
{
    return transfer::collectNextWire(res, into, last, assure_populated, !session);
}

}  // namespace com::vantor::pelk::tirsa::oopp::req
