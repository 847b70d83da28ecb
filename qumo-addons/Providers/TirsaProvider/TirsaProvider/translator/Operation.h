// C::Operation: what a server request is, told to the object layer. n2f
// turns the request record into the argument with which the session opens
// the request's transaction: flags CalledByClient | Create and an operation
// record naming the method, the class, the caller's addresses, identity and
// roles and, for association traversals, the filter parameters. Object-layer
// providers read it as their transaction's request operation.
//
// Safe on any thread; the property definitions are built once per process.
#ifndef TIRSA_PROVIDER_TRANSLATOR_OPERATION_H
#define TIRSA_PROVIDER_TRANSLATOR_OPERATION_H

#include "WXNSmrPtr.h"
#include "WexaTransactionInfo.h"
#include "com/vantor/pelk/tirsa/api/Transaction.h"

namespace qumo::provider::tirsa::translator::C {

class Operation {
public:
    static constexpr const char* referenceNames = "ReferenceNames";
    static constexpr const char* references = "References";
    static constexpr const char* associatorNames = "AssociatorNames";
    static constexpr const char* associators = "Associators";
    static constexpr const char* methodNameStr = "MethodName";
    static constexpr const char* objectClassStr = "ObjectClass";
    static constexpr const char* resultClassStr = "ResultClass";
    static constexpr const char* roleStr = "Role";
    static constexpr const char* resultRoleStr = "ResultRole";
    static constexpr const char* sourceInstanceStr = "SourceInstance";
    static constexpr const char* associationClassStr = "AssociationClass";
    static constexpr const char* requesterIPAddressStr = "RequesterIPAddress";
    static constexpr const char* localIPAddressStr = "LocalIPAddress";
    static constexpr const char* localPortStr = "LocalPort";
    static constexpr const char* isPPPStr = "isPPP";
    static constexpr const char* isLoopbackStr = "isLoopback";
    static constexpr const char* userNameStr = "UserName";
    static constexpr const char* userRolesStr = "UserRoles";

    // Throws when info is null.
    static com::vantor::pelk::tirsa::api::Transaction::Argument n2f(
        const WXNSmrPtr<WexaTransactionInfo>& info);
};

}  // namespace qumo::provider::tirsa::translator::C

#endif
