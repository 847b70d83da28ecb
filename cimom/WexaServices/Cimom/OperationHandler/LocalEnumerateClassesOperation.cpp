#include "LocalEnumerateClassesOperation.h"

namespace qumo {

LocalEnumerateClassesOperation::LocalEnumerateClassesOperation(
    const WXNString& ns, const WXNSmrPtr<qumo::security::ISecurityToken>& pToken,
    const WXNString& classname, bool deepInheritance, bool classOrigin)
    : WexaEnumerateClassesOperationBase(nullptr)
{
    setClassName(classname);
    setNameSpace(ns);
    setDeepInheritance(deepInheritance);
    setClassOrigin(classOrigin);
    // The base starts these true, for a client's request; the in-process
    // reader wants the definitions without them.
    setLocalOnly(false);
    setIncludeQualifiers(false);
    setAuthorization(pToken);
}

LocalEnumerateClassesOperation::~LocalEnumerateClassesOperation() {}

bool LocalEnumerateClassesOperation::isValid() const
{
    return true;
}

void LocalEnumerateClassesOperation::writeResponse(WXNGenericHTTPOStream&) {}

}  // namespace qumo
