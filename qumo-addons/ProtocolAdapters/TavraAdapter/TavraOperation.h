// The contract between the REST adapter and its operation classes.
//
// Every REST operation derives from the operation base that fits its CIM
// operation (WexaOperationBase and the typed bases over it) and has exactly
// one constructor of three arguments: the handler context, the caller's
// token as authentication left it, and the mapped request. The constructor
// keeps a reference to the mapped request (and, where it needs them, the
// token and the context) and as a rule takes namespace, class, instance
// name, property list and parameters from it and sets the base's
// authorization to the token. The mapped request and the parsed request
// behind it live until process has returned; an operation does not use them
// afterwards.
//
// The adapter then calls, once each and in this order, setClientInfo and
// process (with the output stream and the adapter's own counted pointer to
// the operation). process runs the handler and then writeResponse, which
// writes everything that goes on the wire for a success, status line and
// headers included. A request error is thrown as tavra::TavraException from
// the constructor, process or writeResponse; the adapter answers it and
// counts the request out. An operation neither catches the adapter's
// exceptions nor counts the request out itself.
#ifndef TAVRA_OPERATION_H
#define TAVRA_OPERATION_H

#include <memory>
#include <type_traits>

#include "ISecurityToken.h"
#include "WXNSmrPtr.h"
#include "WexaOperationBase.h"

class CimOverTavraHttpRequest;
class IWexaOperationHandlerContext;

namespace tavra {

typedef WXNSmrPtr<WexaOperationBase> TavraOperationPtr;

// Builds one operation under the contract; a throwing constructor frees
// the memory and its exception leaves here.
template <class Operation>
TavraOperationPtr newTavraOperation(IWexaOperationHandlerContext* context,
                                    const WXNSmrPtr<qumo::security::ISecurityToken>& token,
                                    const CimOverTavraHttpRequest& request)
{
    static_assert(std::is_base_of<WexaOperationBase, Operation>::value,
                  "a REST operation derives from the operation base");
    std::unique_ptr<Operation> operation(new Operation(context, token, request));
    TavraOperationPtr shared(operation.get());
    operation.release();
    return shared;
}

}  // namespace tavra

#endif
