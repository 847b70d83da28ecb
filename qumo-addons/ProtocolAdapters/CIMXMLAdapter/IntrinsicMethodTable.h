// cimxmlpa::IntrinsicMethodTable: which operation class serves a CIM-XML
// method call. Intrinsic calls are looked up by name, ignoring case, in a
// fixed order where the first match wins; an extrinsic call (METHODCALL)
// always becomes an InvokeMethod operation. A row without a factory names
// an operation this server does not serve yet; request processing answers
// it as an unsupported method.
//
// Static, immutable data; safe from any thread.
#ifndef CIMXMLPA_INTRINSIC_METHOD_TABLE_H
#define CIMXMLPA_INTRINSIC_METHOD_TABLE_H

#include <cstddef>

#include "ISecurityToken.h"
#include "WXNCIMMethodCall.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WexaOperationBase.h"

class IWexaOperationHandlerContext;

namespace cimxmlpa {

class IntrinsicMethodTable {
public:
    typedef WXNSmrPtr<qumo::security::ISecurityToken> TokenPtr;
    // A new operation object read from the call; never null.
    typedef WexaOperationBase* (*Factory)(IWexaOperationHandlerContext* context,
                                          WXNSmrPtr<WXNCIMMethodCall>& call,
                                          const TokenPtr& token);
    struct Row {
        const char* methodName;
        Factory factory;  // null: not served
    };

    // The first row whose name equals methodName ignoring case; null when
    // the name is not an intrinsic method.
    static const Row* find(const WXNString& methodName);
    // The operation for an extrinsic method call.
    static Factory extrinsic();

    static size_t size();
    static const Row& at(size_t index);

private:
    IntrinsicMethodTable() = delete;
};

}  // namespace cimxmlpa

#endif
