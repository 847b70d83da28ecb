// tavra::GetHttpOptionVerbsOperation: answers OPTIONS on one instance or on
// the instance collection of one type with the "Allow" header: the verbs
// that the class's capability qualifiers permit. The instance or class is
// read first; a resource that is not there gets an error document.
//
// Ownership: built by the adapter for one request; the mapped request and
// the handler context are borrowed and outlive it.
// Thread-safety: the request's worker thread only.
#ifndef TAVRA_GET_HTTP_OPTION_VERBS_OPERATION_H
#define TAVRA_GET_HTTP_OPTION_VERBS_OPERATION_H

#include "ISecurityToken.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WexaEnumerateInstancesOperationBase.h"

class CimOverTavraHttpRequest;
class IWexaOperationHandlerContext;
class WXNGenericHTTPOStream;
class WXNHTTPResponse;

namespace tavra {

class GetHttpOptionVerbsOperation : public WexaEnumerateInstancesOperationBase {
public:
    GetHttpOptionVerbsOperation(IWexaOperationHandlerContext* context,
                                const WXNSmrPtr<qumo::security::ISecurityToken>& token,
                                const CimOverTavraHttpRequest& request);
    ~GetHttpOptionVerbsOperation() override;

    void process(WXNGenericHTTPOStream& ostr, const WXNSmrPtr<WexaOperationBase>& self) override;
    bool isValid() const override;
    void writeResponse(WXNGenericHTTPOStream& ostr) override;

    // Whether the instance or the class exists; a failed read is thrown as
    // tavra::TavraException.
    bool checkInstancesId() const;
    bool checkTypesNameInstances() const;
    // The "Allow" values.
    WXNString getSupportedInstIdVerbs() const;
    WXNString getSupportedTypesNameInstsVerbs() const;
    void sendHttpOptionsResponse(WXNGenericHTTPOStream& ostr, WXNHTTPResponse& response,
                                 const WXNString& verbs) const;

private:
    GetHttpOptionVerbsOperation(const GetHttpOptionVerbsOperation&) = delete;
    GetHttpOptionVerbsOperation& operator=(const GetHttpOptionVerbsOperation&) = delete;

    const CimOverTavraHttpRequest& request;
    IWexaOperationHandlerContext* context;
    WXNSmrPtr<qumo::security::ISecurityToken> token;
};

}  // namespace tavra

#endif
