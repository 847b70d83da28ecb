#include "LocalAssociatorNamesOperation.h"

namespace qumo {

LocalAssociatorNamesOperation::LocalAssociatorNamesOperation(const WXNString& nameSpace, WXNSmrPtr<IWexaInstanceName> instanceName,
                                  const WXNSmrPtr<qumo::security::ISecurityToken>& pToken,
                                  unsigned int bounds, const WXNString& assocClass,
                                  const WXNString& resultClass, const WXNString& role,
                                  const WXNString& resultRole)
    : WexaAssociatorNamesOperationBase(nullptr, bounds)
{
    setNameSpace(nameSpace);
    setClassName(instanceName->getClassname());
    setSourceInstance(instanceName);
    setAssociationClass(assocClass);
    setResultClass(resultClass);
    setRole(role);
    setResultRole(resultRole);
    setAuthorization(pToken);
}

LocalAssociatorNamesOperation::~LocalAssociatorNamesOperation() {}

bool LocalAssociatorNamesOperation::isValid() const
{
    return true;
}

void LocalAssociatorNamesOperation::writeResponse(WXNGenericHTTPOStream&) {}

}  // namespace qumo
