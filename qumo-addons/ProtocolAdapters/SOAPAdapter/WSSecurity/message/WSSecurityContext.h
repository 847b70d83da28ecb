// qumo::ws::security::WSSecurityContext: the WS-Security message context
// of one request, under "WSSecCtx"; the header parser leaves its findings
// here.
#ifndef QUMO_WS_SECURITY_WSSECURITYCONTEXT_H
#define QUMO_WS_SECURITY_WSSECURITYCONTEXT_H

#include "MessageContextBase.h"
#include "WSSecurityInfo.h"

namespace qumo {
namespace ws {
namespace security {

class WSSecurityContext : public MessageContextBase {
public:
    explicit WSSecurityContext(const char* contextId);
    ~WSSecurityContext() override;

    WXNSmrPtr<WSSecurityInfo> getSecurityInfo() const { return mpSecurityInfo; }
    void setSecurityInfo(const WXNSmrPtr<WSSecurityInfo>& info) { mpSecurityInfo = info; }

private:
    WXNSmrPtr<WSSecurityInfo> mpSecurityInfo;
};

}  // namespace security
}  // namespace ws
}  // namespace qumo

#endif
