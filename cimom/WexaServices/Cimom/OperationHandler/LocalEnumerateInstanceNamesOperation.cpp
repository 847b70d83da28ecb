#include "LocalEnumerateInstanceNamesOperation.h"

namespace qumo {

LocalEnumerateInstanceNamesOperation::LocalEnumerateInstanceNamesOperation(const WXNString& ns, const WXNString& classname,
                                         const WXNSmrPtr<qumo::security::ISecurityToken>& pToken,
                                         unsigned int bounds)
    : WexaEnumerateInstanceNamesOperationBase(nullptr, bounds)
{
    setClassName(classname);
    setNameSpace(ns);
    setAuthorization(pToken);
}

LocalEnumerateInstanceNamesOperation::~LocalEnumerateInstanceNamesOperation() {}

bool LocalEnumerateInstanceNamesOperation::isValid() const
{
    return true;
}

void LocalEnumerateInstanceNamesOperation::writeResponse(WXNGenericHTTPOStream&) {}

}  // namespace qumo
