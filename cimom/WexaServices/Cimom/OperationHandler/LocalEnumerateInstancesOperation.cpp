#include "LocalEnumerateInstancesOperation.h"

namespace qumo {

LocalEnumerateInstancesOperation::LocalEnumerateInstancesOperation(const WXNString& ns, const WXNString& classname,
                                     const WXNSmrPtr<qumo::security::ISecurityToken>& pToken,
                                     unsigned int bounds, bool deepInheritance, bool classOrigin,
                                     WXNSmrPtr<WXNValSlist<WXNString> > propertyList)
    : WexaEnumerateInstancesOperationBase(nullptr, bounds)
{
    setClassName(classname);
    setNameSpace(ns);
    setDeepInheritance(deepInheritance);
    setClassOrigin(classOrigin);
    setPropertyList(propertyList);
    setAuthorization(pToken);
}

LocalEnumerateInstancesOperation::~LocalEnumerateInstancesOperation() {}

bool LocalEnumerateInstancesOperation::isValid() const
{
    return true;
}

void LocalEnumerateInstancesOperation::writeResponse(WXNGenericHTTPOStream&) {}

}  // namespace qumo
