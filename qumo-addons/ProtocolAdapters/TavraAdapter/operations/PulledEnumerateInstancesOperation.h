// tavra::PulledEnumerateInstancesOperation: the paged feed of one class's
// instances (a GET of "/types/<Class>/instances" with "per_page" and no
// "filter"), over OpenEnumerateInstances.
//
// Ownership and thread-safety: those of tavra::PulledOperation.
#ifndef TAVRA_PULLED_ENUMERATE_INSTANCES_OPERATION_H
#define TAVRA_PULLED_ENUMERATE_INSTANCES_OPERATION_H

#include "PulledOperation.h"

namespace tavra {

class PulledEnumerateInstancesOperation : public PulledOperation {
public:
    PulledEnumerateInstancesOperation(IWexaOperationHandlerContext* context,
                                      const WXNSmrPtr<qumo::security::ISecurityToken>& token,
                                      const CimOverTavraHttpRequest& request);
    ~PulledEnumerateInstancesOperation() override;

    WXNString createEnumerationContext(
        IWexaOperationHandlerContext* context, const CimOverTavraHttpRequest& request,
        const WXNSmrPtr<qumo::security::ISecurityToken>& token) override;
};

}  // namespace tavra

#endif
