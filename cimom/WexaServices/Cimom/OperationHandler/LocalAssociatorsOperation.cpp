#include "LocalAssociatorsOperation.h"

#include "LocalAssociationFields.h"

namespace qumo {

LocalAssociatorsOperation::LocalAssociatorsOperation(const WXNString& nameSpace, WXNSmrPtr<IWexaInstanceName> instanceName,
                              const WXNSmrPtr<qumo::security::ISecurityToken>& pToken, unsigned int bounds,
                              const WXNString& assocClass, const WXNString& resultClass,
                              const WXNString& role, const WXNString& resultRole, bool classOrigin,
                              WXNSmrPtr<WXNValSlist<WXNString> > propertyList)
    : WexaAssociatorsOperationBase(nullptr, bounds)
{
    LocalAssociationFields::setAssociatorFields(*this, nameSpace, instanceName, pToken, assocClass,
                                                resultClass, role, resultRole);
    setClassOrigin(classOrigin);
    setPropertyList(propertyList);
}

LocalAssociatorsOperation::~LocalAssociatorsOperation() {}

bool LocalAssociatorsOperation::isValid() const
{
    return true;
}

void LocalAssociatorsOperation::writeResponse(WXNGenericHTTPOStream&) {}

}  // namespace qumo
