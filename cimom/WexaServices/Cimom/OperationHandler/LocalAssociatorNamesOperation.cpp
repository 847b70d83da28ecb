#include "LocalAssociatorNamesOperation.h"

#include "LocalAssociationFields.h"

namespace qumo {

LocalAssociatorNamesOperation::LocalAssociatorNamesOperation(const WXNString& nameSpace, WXNSmrPtr<IWexaInstanceName> instanceName,
                                  const WXNSmrPtr<qumo::security::ISecurityToken>& pToken,
                                  unsigned int bounds, const WXNString& assocClass,
                                  const WXNString& resultClass, const WXNString& role,
                                  const WXNString& resultRole)
    : WexaAssociatorNamesOperationBase(nullptr, bounds)
{
    LocalAssociationFields::setAssociatorFields(*this, nameSpace, instanceName, pToken, assocClass,
                                                resultClass, role, resultRole);
}

LocalAssociatorNamesOperation::~LocalAssociatorNamesOperation() {}

bool LocalAssociatorNamesOperation::isValid() const
{
    return true;
}

void LocalAssociatorNamesOperation::writeResponse(WXNGenericHTTPOStream&) {}

}  // namespace qumo
