#include "LocalEnumerateInstancesOperation.h"

namespace qumo {

LocalEnumerateInstancesOperation::LocalEnumerateInstancesOperation(
    const WXNString& ns, const WXNString& classname,
    const WXNSmrPtr<qumo::security::ISecurityToken>& pToken, unsigned int bounds,
    bool deepInheritance, bool classOrigin, WXNSmrPtr<WXNValSlist<WXNString> > propertyList,
    const WXNString& clientQueryString, const WXNString& clientQueryLanguage)
    : WexaEnumerateInstancesOperationBase(nullptr, bounds),
      _clientQueryString(clientQueryString), _clientQueryLanguage(clientQueryLanguage)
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

const WXNString& LocalEnumerateInstancesOperation::getClientQueryString() const
{
    return _clientQueryString;
}

const WXNString& LocalEnumerateInstancesOperation::getClientQueryLanguage() const
{
    return _clientQueryLanguage;
}

}  // namespace qumo
