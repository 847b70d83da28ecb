#include "com/vantor/pelk/tirsa/oopp/req/GetAssociatorsResponder.h"

#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/MetaSession.h"
#include "com/vantor/pelk/tirsa/oopp/req/src/InstanceTransfer.h"

namespace com::vantor::pelk::tirsa::oopp::req {

GetAssociatorsResponder::GetAssociatorsResponder(const xml::v1::ga_type& ga) : ga(ga), assure_populated(false) {}

GetAssociatorsResponder::~GetAssociatorsResponder() = default;

void GetAssociatorsResponder::execute()
{
    convertProperties(ga.cn(), constraints, api::SessionRef());
    assure_populated = transfer::assurePopulated(constraints);
    const std::string assocPath = ga.asns() + ":" + ga.assc();
    const std::string resultPath = ga.rcns() + ":" + ga.rcls();
    if (!session) {
        api::InstanceRef source = transfer::findSource(session, ga.id(), nullptr);
        if (!!source)
            res = api::MetaSession::getMetaSession().getAssociators(source, assocPath, resultPath, ga.role(),
                                                                    ga.rrole(), constraints);
        return;
    }
    const api::ClassDef* assoc = session->findClass(ga.assc(), ga.asns());
    const api::ClassDef* result = session->findClass(ga.rcls(), ga.rcns());
    if (assoc == nullptr || result == nullptr) {
        transfer::notice("session could not find assoc class/result class (skipping) : [" + assocPath + "][" +
                         resultPath + "]");
        return;
    }
    api::InstanceRef source = transfer::findSource(session, ga.id(), "session could not find instance (skipping) : ");
    if (!source)
        return;
    res = session->getAssociators(source, *assoc, *result, ga.role(), ga.rrole(), constraints);
}

std::size_t GetAssociatorsResponder::collect(xml::v1::rsp_type& rsp, bool& last)
{
    return transfer::collectNext(res, rsp, last, assure_populated, !session);
}

}  // namespace com::vantor::pelk::tirsa::oopp::req
