#include "LocalReferenceNamesOperation.h"

#include "LocalAssociationFields.h"

namespace qumo {

LocalReferenceNamesOperation::LocalReferenceNamesOperation(const WXNString& nameSpace, WXNSmrPtr<IWexaInstanceName> instanceName,
                                 const WXNSmrPtr<qumo::security::ISecurityToken>& pToken,
                                 unsigned int bounds, const WXNString& resultClass,
                                 const WXNString& role)
    : WexaReferenceNamesOperationBase(nullptr, bounds)
{
    LocalAssociationFields::setReferenceFields(*this, nameSpace, instanceName, pToken, resultClass,
                                               role);
}

LocalReferenceNamesOperation::~LocalReferenceNamesOperation() {}

bool LocalReferenceNamesOperation::isValid() const
{
    return true;
}

void LocalReferenceNamesOperation::writeResponse(WXNGenericHTTPOStream&) {}

}  // namespace qumo
