// qumo::LocalAssociationFields: the request fields the local association
// operations set from their constructors' arguments: the source path (it
// also names the class), the caller and the filters each form takes.
// Stateless.
#ifndef QUMO_LOCAL_ASSOCIATION_FIELDS_H
#define QUMO_LOCAL_ASSOCIATION_FIELDS_H

#include "ISecurityToken.h"
#include "IWexaInstanceName.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"

namespace qumo {

class LocalAssociationFields {
public:
    // References and ReferenceNames.
    template <class Op>
    static void setReferenceFields(Op& op, const WXNString& nameSpace,
                                   const WXNSmrPtr<IWexaInstanceName>& source,
                                   const WXNSmrPtr<qumo::security::ISecurityToken>& token,
                                   const WXNString& resultClass, const WXNString& role)
    {
        op.setNameSpace(nameSpace);
        op.setClassName(source->getClassname());
        op.setSourceInstance(source);
        op.setResultClass(resultClass);
        op.setRole(role);
        op.setAuthorization(token);
    }

    // Associators and AssociatorNames: the same and their two other filters.
    template <class Op>
    static void setAssociatorFields(Op& op, const WXNString& nameSpace,
                                    const WXNSmrPtr<IWexaInstanceName>& source,
                                    const WXNSmrPtr<qumo::security::ISecurityToken>& token,
                                    const WXNString& assocClass, const WXNString& resultClass,
                                    const WXNString& role, const WXNString& resultRole)
    {
        setReferenceFields(op, nameSpace, source, token, resultClass, role);
        op.setAssociationClass(assocClass);
        op.setResultRole(resultRole);
    }

private:
    LocalAssociationFields();
};

}  // namespace qumo

#endif
