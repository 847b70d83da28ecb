#include "LocalPullInstancesWithPathOperation.h"

namespace qumo {

LocalPullInstancesWithPathOperation::LocalPullInstancesWithPathOperation(
    const WXNString& sessionContext, int maxObjectCount)
    : PullInstancesWithPathOperationBase(nullptr)
{
    setEnumerationContext(sessionContext);
    setMaxObjectCount(static_cast<WXNuint32>(maxObjectCount));
}

LocalPullInstancesWithPathOperation::~LocalPullInstancesWithPathOperation() {}

bool LocalPullInstancesWithPathOperation::isValid() const
{
    return true;
}

void LocalPullInstancesWithPathOperation::writeResponse(WXNGenericHTTPOStream&) {}

}  // namespace qumo
