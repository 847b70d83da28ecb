#include "com/vantor/pelk/tirsa/oopp/req/DeleteInstanceResponder.h"

#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/MetaSession.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/Session.h"
#include "com/vantor/pelk/tirsa/oopp/SoftwareException.h"

namespace com::vantor::pelk::tirsa::oopp::req {

DeleteInstanceResponder::DeleteInstanceResponder(const xml::v1::di_type& di) : di(di) {}

DeleteInstanceResponder::~DeleteInstanceResponder() = default;

void DeleteInstanceResponder::execute()
{
    if (!session) {
        api::InstanceRef found = api::MetaSession::getMetaSession().getInstance(di.id(), api::PropertySet::EMPTY);
        if (!found)
            throw SoftwareException("no such instance: " + di.id());
        session = found->getSession();
    }
    session->deleteInstance(di.id());
}

std::size_t DeleteInstanceResponder::collect(xml::v1::rsp_type&, bool& last)
{
    last = true;
    return 0;
}

}  // namespace com::vantor::pelk::tirsa::oopp::req
