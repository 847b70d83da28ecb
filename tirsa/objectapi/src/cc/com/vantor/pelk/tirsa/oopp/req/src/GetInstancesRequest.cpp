#include "com/vantor/pelk/tirsa/oopp/req/GetInstancesRequest.h"

#include <vector>

#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/oopp/req/src/InstanceTransfer.h"
#include "com/vantor/pelk/tirsa/oopp/req/xml/ReplyText.h"

namespace com::vantor::pelk::tirsa::oopp::req {

namespace {

// A reply carries at most this many instances from a host of ours.
constexpr std::size_t RECEIVED_PER_REPLY = 25;

}  // namespace

GetInstances::GetInstances(const OOPPSessionRef& session, api::InstanceCollector& instances,
                           const api::ClassDef& cls, const api::PropertySet& constraints)
    : Request(session), instances(instances), cls(cls), constraints(constraints), assure_populated(false)
{
}

GetInstances::~GetInstances() noexcept = default;

std::string GetInstances::getId() const
{
    return "GetInstances";
}

void GetInstances::compose(xml::v1::req_type& req)
{
    xml::v1::gis_type gis(cls.getFqName());
    if (!constraints.empty()) {
        convertProperties(constraints, gis.cn());
        assure_populated = transfer::assurePopulated(constraints);
    }
    req.gis(gis);
}

bool GetInstances::decompose(const xml::v1::rsp_type& rsp)
{
    return transfer::collectReceived(rsp, oopp_session, session, assure_populated, true, instances,
                                     decomposed_insts, received_at);
}

bool GetInstances::decomposeText(const std::string& text, bool& more)
{
    std::vector<xml::InstanceText> ins;
    ins.reserve(RECEIVED_PER_REPLY);
    bool last = true;
    if (!xml::readInstances(text, last, ins))
        return false;
    more = transfer::collectReceived(ins, last, oopp_session, session, assure_populated, true, instances,
                                     decomposed_insts, received_at);
    return true;
}

}  // namespace com::vantor::pelk::tirsa::oopp::req
