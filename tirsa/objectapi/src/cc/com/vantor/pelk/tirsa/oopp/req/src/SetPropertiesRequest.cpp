#include "com/vantor/pelk/tirsa/oopp/req/SetPropertiesRequest.h"

#include "com/vantor/pelk/tirsa/api/PropertySet.h"

namespace com::vantor::pelk::tirsa::oopp::req {

SetProperties::SetProperties(const OOPPSessionRef& session, const std::string& instanceName,
                             const api::PropertySet& props)
    : Request(session), instanceName(instanceName), props(props)
{
}

SetProperties::~SetProperties() noexcept = default;

std::string SetProperties::getId() const
{
    return "SetProperties";
}

void SetProperties::compose(xml::v1::req_type& req)
{
    xml::v1::sps_type sps(instanceName);
    if (!props.empty())
        convertProperties(props, sps.prop());
    req.sps(sps);
}

bool SetProperties::decompose(const xml::v1::rsp_type&)
{
    return false;
}

}  // namespace com::vantor::pelk::tirsa::oopp::req
