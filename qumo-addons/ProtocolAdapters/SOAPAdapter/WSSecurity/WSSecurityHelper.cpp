#include "WSSecurityHelper.h"

#include "WSFaultSupport.h"

namespace qumo {
namespace ws {
namespace security {

WSSecurityHelper::WSSecurityHelper(const WXNSmrPtr<qumo::ws::Contexts>& contexts) : m_contexts(contexts) {}

WXNSmrPtr<WSSecurityContext> WSSecurityHelper::getWSSecurityContext() const
{
    qumo::ws::Contexts::ContextsMap& map = m_contexts->getContextsMap();
    qumo::ws::Contexts::ContextsMap::const_iterator it = map.find(qumo::ws::Contexts::WSSECURITY_CONTEXT);
    if (it == map.end())
        return WXNSmrPtr<WSSecurityContext>();
    return qumo::ws::convertContext<WSSecurityContext>(it->second);
}

WXNSmrPtr<WSSecurityInfo> WSSecurityHelper::getWSSecurityInfo() const
{
    WXNSmrPtr<WSSecurityContext> context = getWSSecurityContext();
    if (context.IsNull())
        return WXNSmrPtr<WSSecurityInfo>();
    return context->getSecurityInfo();
}

}  // namespace security
}  // namespace ws
}  // namespace qumo
