#include "LocalReferencesOperation.h"

#include "LocalAssociationFields.h"

namespace qumo {

LocalReferencesOperation::LocalReferencesOperation(const WXNString& nameSpace, WXNSmrPtr<IWexaInstanceName> instanceName,
                             const WXNSmrPtr<qumo::security::ISecurityToken>& pToken, unsigned int bounds,
                             const WXNString& resultClass, const WXNString& role, bool classOrigin,
                             WXNSmrPtr<WXNValSlist<WXNString> > propertyList)
    : WexaReferencesOperationBase(nullptr, bounds)
{
    LocalAssociationFields::setReferenceFields(*this, nameSpace, instanceName, pToken, resultClass,
                                               role);
    setClassOrigin(classOrigin);
    setPropertyList(propertyList);
}

LocalReferencesOperation::~LocalReferencesOperation() {}

bool LocalReferencesOperation::isValid() const
{
    return true;
}

void LocalReferencesOperation::writeResponse(WXNGenericHTTPOStream&) {}

}  // namespace qumo
