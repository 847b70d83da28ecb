#include "com/vantor/pelk/tirsa/oopp/req/GetCachedInstancesRequest.h"

#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/oopp/req/src/InstanceTransfer.h"

namespace com::vantor::pelk::tirsa::oopp::req {

GetCachedInstances::InstanceVectorHolder::~InstanceVectorHolder() = default;

GetCachedInstances::InstanceIteratorImpl::InstanceIteratorImpl(const InstanceVectorHolderRef& holder)
    : holder(holder), pos(0)
{
}

GetCachedInstances::InstanceIteratorImpl::~InstanceIteratorImpl() = default;

bool GetCachedInstances::InstanceIteratorImpl::hasNext() const
{
    return pos < holder->insts.size();
}

api::ConstInstanceRef GetCachedInstances::InstanceIteratorImpl::next() const
{
    if (!hasNext())
        throwNoMoreElements();
    return holder->insts[pos++];
}

api::InstanceRef GetCachedInstances::InstanceIteratorImpl::next()
{
    if (!hasNext())
        throwNoMoreElements();
    return holder->insts[pos++];
}

GetCachedInstances::GetCachedInstances(const OOPPSessionRef& session, const api::ClassDef& cls,
                                       const api::PropertySet& constraints)
    : Request(session), cls(cls), constraints(constraints), assure_populated(true), res(new InstanceVectorHolder)
{
}

GetCachedInstances::~GetCachedInstances() noexcept = default;

std::string GetCachedInstances::getId() const
{
    return "GetCachedInstances";
}

void GetCachedInstances::compose(xml::v1::req_type& req)
{
    xml::v1::gcs_type gcs(cls.getFqName());
    if (!constraints.empty())
        convertProperties(constraints, gcs.cn());
    req.gcs(gcs);
}

bool GetCachedInstances::decompose(const xml::v1::rsp_type& rsp)
{
    for (const xml::v1::ins_type& ins : rsp.ins()) {
        api::InstanceRef inst =
            transfer::rebuild(ins, oopp_session, session, assure_populated, true, &received_at);
        res->insts.push_back(inst);
        decomposed_insts.push_back(inst);
    }
    return !rsp.last();
}

api::Session::InstanceIteratorRef GetCachedInstances::getCachedInstances() const
{
    return api::Session::InstanceIteratorRef(new InstanceIteratorImpl(res));
}

}  // namespace com::vantor::pelk::tirsa::oopp::req
