// qumo::ws::security::WSSecurityHelper: finds the WS-Security context and
// information of a request in its contexts.
#ifndef QUMO_WS_SECURITY_WSSECURITYHELPER_H
#define QUMO_WS_SECURITY_WSSECURITYHELPER_H

#include "Contexts.h"
#include "WSSecurityContext.h"
#include "WSSecurityInfo.h"

namespace qumo {
namespace ws {
namespace security {

class WSSecurityHelper {
public:
    explicit WSSecurityHelper(const WXNSmrPtr<qumo::ws::Contexts>& contexts);

    // Null when the request has no WS-Security context.
    WXNSmrPtr<WSSecurityContext> getWSSecurityContext() const;
    // Null without a context or without a Security element.
    WXNSmrPtr<WSSecurityInfo> getWSSecurityInfo() const;

private:
    WXNSmrPtr<qumo::ws::Contexts> m_contexts;
};

}  // namespace security
}  // namespace ws
}  // namespace qumo

#endif
