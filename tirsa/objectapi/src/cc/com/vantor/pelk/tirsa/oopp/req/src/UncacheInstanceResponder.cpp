#include "com/vantor/pelk/tirsa/oopp/req/UncacheInstanceResponder.h"

#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/MetaSession.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/Session.h"
#include "com/vantor/pelk/tirsa/oopp/SoftwareException.h"

namespace com::vantor::pelk::tirsa::oopp::req {

UncacheInstanceResponder::UncacheInstanceResponder(const xml::v1::dci_type& dci) : dci(dci), res(false) {}

UncacheInstanceResponder::~UncacheInstanceResponder() = default;

void UncacheInstanceResponder::execute()
{
    if (!session) {
        api::InstanceRef found = api::MetaSession::getMetaSession().getInstance(dci.id(), api::PropertySet::EMPTY);
        if (!found)
            throw SoftwareException("no such instance to remove from cache: " + dci.id());
        session = found->getSession();
    }
    api::InstanceRef instance = session->getInstance(dci.id(), api::PropertySet::EMPTY);
    res = session->uncacheInstance(instance);
}

std::size_t UncacheInstanceResponder::collect(xml::v1::rsp_type& rsp, bool& last)
{
    xml::v1::dci_ret_type answer;
    answer.deleted(res);
    rsp.dci_ret(answer);
    last = true;
    return 0;
}

}  // namespace com::vantor::pelk::tirsa::oopp::req
