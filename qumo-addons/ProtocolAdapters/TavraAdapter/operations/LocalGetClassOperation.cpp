#include "LocalGetClassOperation.h"

namespace qumo {

LocalGetClassOperation::LocalGetClassOperation(
    const WXNString& nameSpace, const WXNSmrPtr<qumo::security::ISecurityToken>& pToken,
    const WXNString& className, bool localOnly, bool includeQualifiers, bool classOrigin)
    : WexaGetClassOperationBase(nullptr)
{
    setClassName(className);
    setNameSpace(nameSpace);
    setLocalOnly(localOnly);
    setIncludeQualifiers(includeQualifiers);
    setClassOrigin(classOrigin);
    setAuthorization(pToken);
}

LocalGetClassOperation::~LocalGetClassOperation() {}

bool LocalGetClassOperation::isValid() const
{
    return true;
}

void LocalGetClassOperation::writeResponse(WXNGenericHTTPOStream&) {}

}  // namespace qumo
