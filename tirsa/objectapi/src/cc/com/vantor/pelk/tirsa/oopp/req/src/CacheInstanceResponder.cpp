#include "com/vantor/pelk/tirsa/oopp/req/CacheInstanceResponder.h"

#include <cstdint>

#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/Session.h"
#include "com/vantor/pelk/tirsa/oopp/SoftwareException.h"
#include "com/vantor/pelk/tirsa/serial/Element.h"

namespace com::vantor::pelk::tirsa::oopp::req {

CacheInstanceResponder::CacheInstanceResponder(const xml::v1::cci_type& cci) : cci(cci) {}

CacheInstanceResponder::~CacheInstanceResponder() = default;

void CacheInstanceResponder::execute()
{
    if (!session)
        throw SoftwareException("cannot cache instance without a session reference");
    if (!cci.ins())
        throw SoftwareException("cannot cache instance - instance is not present in request");
    const serial::Element element(static_cast<const std::string&>(*cci.ins()));
    api::InstanceRef instance = element.reconstitute(*session, true);
    session->cacheInstance(instance, cci.pers(), static_cast<uint32_t>(cci.sess()));
}

std::size_t CacheInstanceResponder::collect(xml::v1::rsp_type&, bool& last)
{
    last = true;
    return 0;
}

}  // namespace com::vantor::pelk::tirsa::oopp::req
