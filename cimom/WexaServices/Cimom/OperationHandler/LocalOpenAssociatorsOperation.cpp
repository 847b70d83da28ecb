#include "LocalOpenAssociatorsOperation.h"

namespace qumo {

LocalOpenAssociatorsOperation::LocalOpenAssociatorsOperation(
    WXNString& ns, WXNString& classname, WXNSmrPtr<IWexaInstanceName>& sourceInstname,
    const WXNSmrPtr<qumo::security::ISecurityToken>& pToken, const WXNString& resultClass,
    const WXNString& assocClass, const WXNString& role, const WXNString& resultRole, bool origin,
    WXNSmrPtr<WXNValSlist<WXNString> > propertyList, int opTimeout, bool continueOnError,
    int maxObjectCount)
    : OpenAssociatorInstancesOperationBase(nullptr)
{
    setClassName(classname);
    setNameSpace(ns);
    setSourceInstance(sourceInstname);
    setAuthorization(pToken);
    setAssociationClass(assocClass);
    setRole(role);
    setResultRole(resultRole);
    setResultClass(resultClass);
    setClassOrigin(origin);
    setPropertyList(propertyList);
    // -1 arrives as the all-ones value that marks an absent time-out.
    setOperationTimeout(static_cast<WXNuint32>(opTimeout));
    setContinueOnError(continueOnError);
    setMaxObjectCount(static_cast<WXNuint32>(maxObjectCount));
}

LocalOpenAssociatorsOperation::~LocalOpenAssociatorsOperation() {}

bool LocalOpenAssociatorsOperation::isValid() const
{
    return true;
}

void LocalOpenAssociatorsOperation::writeResponse(WXNGenericHTTPOStream&) {}

}  // namespace qumo
