#include "LocalCloseEnumerationOperation.h"

namespace qumo {

LocalCloseEnumerationOperation::LocalCloseEnumerationOperation(
    const WXNString& sessionContext, const WXNSmrPtr<qumo::security::ISecurityToken>& pToken)
    : CloseEnumerationOperationBase(nullptr, sessionContext)
{
    setAuthorization(pToken);
}

LocalCloseEnumerationOperation::~LocalCloseEnumerationOperation() {}

bool LocalCloseEnumerationOperation::isValid() const
{
    return true;
}

void LocalCloseEnumerationOperation::writeResponse(WXNGenericHTTPOStream&) {}

}  // namespace qumo
