#include "LocalGetInstanceOperation.h"

namespace qumo {

LocalGetInstanceOperation::LocalGetInstanceOperation(const WXNString& nameSpace, const WXNSmrPtr<IWexaInstanceName>& instanceName,
                              const WXNSmrPtr<qumo::security::ISecurityToken>& pToken, bool includeClassOrigin,
                              WXNSmrPtr<WXNValSlist<WXNString> > propertyList)
    : WexaGetInstanceOperationBase(nullptr)
{
    setName(instanceName);
    setNameSpace(nameSpace);
    setClassName(instanceName->getClassname());
    setClassOrigin(includeClassOrigin);
    setPropertyList(propertyList);
    setAuthorization(pToken);
}

LocalGetInstanceOperation::~LocalGetInstanceOperation() {}

bool LocalGetInstanceOperation::isValid() const
{
    return true;
}

void LocalGetInstanceOperation::writeResponse(WXNGenericHTTPOStream&) {}

}  // namespace qumo
