// qumo::ws::trust::WSTrustContext: the WS-Trust message context of one
// request, under "WSTrustCtx"; the request parser leaves the parsed
// information here for the adapter.
#ifndef QUMO_WS_TRUST_WSTRUSTCONTEXT_H
#define QUMO_WS_TRUST_WSTRUSTCONTEXT_H

#include "MessageContextBase.h"
#include "WSTrustInfo.h"

namespace qumo {
namespace ws {
namespace trust {

class WSTrustContext : public MessageContextBase {
public:
    WSTrustContext();
    explicit WSTrustContext(const char* contextId);
    ~WSTrustContext() override;

    WXNSmrPtr<WSTrustInfo> getWSTrustInfo() const { return mpWSTrustInfo; }
    void setWSTrustInfo(const WXNSmrPtr<WSTrustInfo>& info) { mpWSTrustInfo = info; }

private:
    WXNSmrPtr<WSTrustInfo> mpWSTrustInfo;
};

}  // namespace trust
}  // namespace ws
}  // namespace qumo

#endif
