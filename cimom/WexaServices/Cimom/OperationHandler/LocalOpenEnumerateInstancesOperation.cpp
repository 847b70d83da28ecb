#include "LocalOpenEnumerateInstancesOperation.h"

namespace qumo {

// -1 arrives as the all-ones value that marks an absent time-out.
LocalOpenEnumerateInstancesOperation::LocalOpenEnumerateInstancesOperation(
    const WXNString& ns, const WXNString& classname,
    const WXNSmrPtr<qumo::security::ISecurityToken>& pToken, bool deepInheritance, bool classOrigin,
    WXNSmrPtr<WXNValSlist<WXNString> > propertyList, int maxObjectCount, int opTimeout,
    bool continueOnError, const WXNString&, const WXNString&)
    : OpenEnumerateInstancesOperationBase(nullptr)
{
    setClassName(classname);
    setNameSpace(ns);
    setDeepInheritance(deepInheritance);
    setClassOrigin(classOrigin);
    setPropertyList(propertyList);
    setAuthorization(pToken);
    setOperationTimeout(static_cast<WXNuint32>(opTimeout));
    setContinueOnError(continueOnError);
    setMaxObjectCount(static_cast<WXNuint32>(maxObjectCount));
}

LocalOpenEnumerateInstancesOperation::~LocalOpenEnumerateInstancesOperation() {}

bool LocalOpenEnumerateInstancesOperation::isValid() const
{
    return true;
}

void LocalOpenEnumerateInstancesOperation::writeResponse(WXNGenericHTTPOStream&) {}

}  // namespace qumo
