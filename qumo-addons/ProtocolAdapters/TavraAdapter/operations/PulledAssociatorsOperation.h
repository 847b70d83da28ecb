// tavra::PulledAssociatorsOperation: the paged relationship feed of one
// instance (a GET of "/instances/<id>/relationships/<Class>" with
// "per_page"), over OpenAssociatorInstances.
//
// Ownership and thread-safety: those of tavra::PulledOperation.
#ifndef TAVRA_PULLED_ASSOCIATORS_OPERATION_H
#define TAVRA_PULLED_ASSOCIATORS_OPERATION_H

#include "PulledOperation.h"

namespace tavra {

class PulledAssociatorsOperation : public PulledOperation {
public:
    PulledAssociatorsOperation(IWexaOperationHandlerContext* context,
                               const WXNSmrPtr<qumo::security::ISecurityToken>& token,
                               const CimOverTavraHttpRequest& request);
    ~PulledAssociatorsOperation() override;

    WXNString createEnumerationContext(
        IWexaOperationHandlerContext* context, const CimOverTavraHttpRequest& request,
        const WXNSmrPtr<qumo::security::ISecurityToken>& token) override;
};

}  // namespace tavra

#endif
