#include "LocalReferenceNamesOperation.h"

namespace qumo {

LocalReferenceNamesOperation::LocalReferenceNamesOperation(const WXNString& nameSpace, WXNSmrPtr<IWexaInstanceName> instanceName,
                                 const WXNSmrPtr<qumo::security::ISecurityToken>& pToken,
                                 unsigned int bounds, const WXNString& resultClass,
                                 const WXNString& role)
    : WexaReferenceNamesOperationBase(nullptr, bounds)
{
    setNameSpace(nameSpace);
    setClassName(instanceName->getClassname());
    setSourceInstance(instanceName);
    setResultClass(resultClass);
    setRole(role);
    setAuthorization(pToken);
}

LocalReferenceNamesOperation::~LocalReferenceNamesOperation() {}

bool LocalReferenceNamesOperation::isValid() const
{
    return true;
}

void LocalReferenceNamesOperation::writeResponse(WXNGenericHTTPOStream&) {}

}  // namespace qumo
