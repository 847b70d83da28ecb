#include "com/vantor/pelk/tirsa/oopp/req/SendIndicationsRequest.h"

#include "com/vantor/pelk/tirsa/api/CIM_Indication.h"
#include "com/vantor/pelk/tirsa/api/SessionRef.h"
#include "com/vantor/pelk/tirsa/api/ind/IndicationFactory.h"
#include "com/vantor/pelk/tirsa/serial/Element.h"

namespace com::vantor::pelk::tirsa::oopp::req {

SendIndications::SendIndications(const OOPPSessionRef& session, const std::string& providerId,
                                 const InstanceVector& inds)
    : Request(session), inds(inds)
{
    setProviderId(providerId);
}

SendIndications::~SendIndications() noexcept = default;

std::string SendIndications::getId() const
{
    return "SendIndications";
}

void SendIndications::compose(xml::v1::req_type& req)
{
    xml::v1::si_type si;
    for (const api::InstanceRef& inst : inds) {
        inst->assurePopulated();
        api::InstanceRef indication = inst;
        if (dynamic_cast<api::CIM_Indication*>(inst.get()) == nullptr)
            indication = api::ind::getIndicationFactory(inst->getSession())->copyIndication(inst);
        const serial::Element element(*indication, true);
        si.ins().push_back(xml::v1::ins_type(element.marshal()));
    }
    req.si(si);
}

bool SendIndications::decompose(const xml::v1::rsp_type& rsp)
{
    told.outcome = api::ind::HandOff::Outcome::Delivered;
    if (!rsp.si_ret().present())
        return false;
    const xml::v1::si_ret_type& ret = rsp.si_ret().get();
    told.dropped.assign(ret.drop().begin(), ret.drop().end());
    if (ret.why().present())
        told.why = ret.why().get();
    if (!told.dropped.empty())
        told.outcome = api::ind::HandOff::Outcome::Dropped;
    return false;
}

}  // namespace com::vantor::pelk::tirsa::oopp::req
