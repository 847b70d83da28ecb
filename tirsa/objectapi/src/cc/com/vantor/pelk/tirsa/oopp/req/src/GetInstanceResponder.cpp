#include "com/vantor/pelk/tirsa/oopp/req/GetInstanceResponder.h"

#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/MetaSession.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/Session.h"
#include "com/vantor/pelk/tirsa/oopp/req/src/InstanceTransfer.h"

namespace com::vantor::pelk::tirsa::oopp::req {

GetInstanceResponder::GetInstanceResponder(const xml::v1::gi_type& gi) : gi(gi), assure_populated(true) {}

GetInstanceResponder::~GetInstanceResponder() = default;

void GetInstanceResponder::execute()
{
    api::PropertySet constraints;
    convertProperties(gi.cn(), constraints, api::SessionRef());
    if (!session)
        res = api::MetaSession::getMetaSession().getInstance(gi.id(), constraints);
    else
        res = session->getInstance(gi.id(), constraints);
}

std::size_t GetInstanceResponder::collect(xml::v1::rsp_type& rsp, bool& last)
{
    last = true;
    if (!res)
        return 0;
    res->assurePopulated();
    return transfer::append(rsp, *res, assure_populated, !session);
}

}  // namespace com::vantor::pelk::tirsa::oopp::req
