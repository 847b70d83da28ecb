#include "com/vantor/pelk/tirsa/oopp/req/GetReferencesResponder.h"

#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/MetaSession.h"
#include "com/vantor/pelk/tirsa/oopp/req/src/InstanceTransfer.h"

namespace com::vantor::pelk::tirsa::oopp::req {

GetReferencesResponder::GetReferencesResponder(const xml::v1::gr_type& gr) : gr(gr), assure_populated(false) {}

GetReferencesResponder::~GetReferencesResponder() = default;

void GetReferencesResponder::execute()
{
    convertProperties(gr.cn(), constraints, api::SessionRef());
    assure_populated = transfer::assurePopulated(constraints);
    const std::string remotePath = gr.remns() + ":" + gr.remcl();
    const std::string resultPath = gr.resns() + ":" + gr.rescl();
    if (!session) {
        api::InstanceRef source = transfer::findSource(session, gr.id(), nullptr);
        if (!!source)
            res = api::MetaSession::getMetaSession().getReferences(source, remotePath, resultPath, gr.role(),
                                                                   constraints);
        return;
    }
    const api::ClassDef* remote = session->findClass(gr.remcl(), gr.remns());
    const api::ClassDef* result = session->findClass(gr.rescl(), gr.resns());
    if (remote == nullptr || result == nullptr) {
        transfer::notice("could not find remote class/result class (skipping) : [" + remotePath + "][" + resultPath +
                         "]");
        return;
    }
    api::InstanceRef source = transfer::findSource(session, gr.id(), "could not find instance (skipping) : ");
    if (!source)
        return;
    res = session->getReferences(source, *remote, *result, gr.role(), constraints);
}

std::size_t GetReferencesResponder::collect(xml::v1::rsp_type& rsp, bool& last)
{
    return transfer::collectNext(res, rsp, last, assure_populated, !session);
}

}  // namespace com::vantor::pelk::tirsa::oopp::req
