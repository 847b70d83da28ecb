// WSManAdapter: the WS-Management protocol adapter plug-in. On the SOAP
// adapter base it adds the WS-Addressing, WS-Enumeration, WS-Management and
// CIM-binding header parsers to the shared parse, accepts the messages that
// carry WS-Management, WS-Enumeration or CIM-binding headers, authenticates
// the caller, checks the addressing headers and runs the operation the
// action names; the operation writes the reply envelope.
//
// Created once by the plug-in entry, registered with the SOAP adapter
// registry from its constructor and never unregistered. One object serves
// every request at once: per-request state lives on the call's stack.
#ifndef WSMAN_ADAPTER_H
#define WSMAN_ADAPTER_H

#include "SOAPProtocolAdapter.h"
#include "WexaOperationBase.h"

namespace qumo {
namespace ws {
namespace man {

class WSManAdapter : public SOAPProtocolAdapter {
public:
    explicit WSManAdapter(IWexaOperationHandlerContext& context);
    ~WSManAdapter() override;

    using SOAPProtocolAdapter::canProcess;
    using SOAPProtocolAdapter::processOperation;

    WXNString getProtocol() const override;
    WXNString getAdapterName() const override;
    uint16_t getCommunicationMechanism() const override;
    WXNString getCommunicationMechanismDescription() const override;
    bool isManagementCommunicationMechanism() const override;
    uint16_t getAdvertisedType() const override;

    // Not called: the base calls the form with the response.
    void processOperation(WXNHTTPRequest& request, WXNGenericHTTPIStream& istr,
                          WXNGenericHTTPOStream& ostr, SecurityToken token,
                          WXNSmrPtr<SOAPMessage>& message, IWexaOperationHandlerContext& context,
                          bool& persistConnection, WXNSmrPtr<qumo::ws::Contexts>& contexts) override;
    void processOperation(WXNHTTPRequest& request, WXNHTTPResponse& response,
                          WXNGenericHTTPIStream& istr, WXNGenericHTTPOStream& ostr,
                          SecurityToken token, WXNSmrPtr<SOAPMessage>& message,
                          IWexaOperationHandlerContext& context, bool& persistConnection,
                          WXNSmrPtr<qumo::ws::Contexts>& contexts) override;
    void addParsers(WXNSmrPtr<qumo::ws::SOAPParserChain>& chain,
                    WXNSmrPtr<qumo::ws::Contexts>& contexts) override;
    bool canProcess(const WXNHTTPRequest& request, const WXNSmrPtr<SOAPMessage>& message,
                    const WXNSmrPtr<qumo::ws::Contexts>& contexts) const override;
    // A message whose WS-Addressing headers were read gets them in its
    // fault (Action, RelatesTo, MessageID).
    bool completeFault(const WXNSmrPtr<SOAPMessage>& message, const WXNSmrPtr<qumo::ws::Contexts>& contexts,
                       const WXNSmrPtr<SOAPMessage>& fault) const override;
    // "action ..., resource URI ..." as far as the parse read them.
    std::string describeRequest(const WXNSmrPtr<SOAPMessage>& message,
                                const WXNSmrPtr<qumo::ws::Contexts>& contexts) const override;

    // The enumeration an Enumerate opens, from its mode (null when absent),
    // whether its ResourceURI is the all-classes URI, whether it names a
    // filter dialect and its CIM-binding association filter.
    enum EnumerationChoice {
        UNSUPPORTED_MODE,
        ENUMERATE_INSTANCES,
        ENUMERATE_INSTANCE_PATHS,
        ASSOCIATOR_INSTANCES,
        ASSOCIATOR_INSTANCE_PATHS,
        REFERENCE_INSTANCES,
        REFERENCE_INSTANCE_PATHS,
        EXEC_QUERY,
        QUERY_INSTANCES
    };
    static EnumerationChoice chooseEnumeration(const SOAPStringPtr& mode, bool allClasses,
                                               bool hasDialect, bool associated, bool association);

    // The operation for the action of a parsed, authenticated request; null
    // for an Identify request. An action no operation serves, and a request
    // whose addressing headers are missing, leave as SOAP faults.
    WXNSmrPtr<WexaOperationBase> buildOperation(WXNSmrPtr<SOAPMessage>& message,
                                                const SecurityToken& token);

private:
    WSManAdapter(const WSManAdapter&) = delete;
    WSManAdapter& operator=(const WSManAdapter&) = delete;

    // The missing-or-invalid addressing header fault; always throws.
    [[noreturn]] void sendFault(const SOAPString& text, const WXNSmrPtr<SOAPMessage>& message,
                                int code) const;
    // The operation of an Enumerate; null when none serves its mode.
    WXNSmrPtr<WexaOperationBase> buildEnumeration(WXNSmrPtr<SOAPMessage>& message,
                                                  const SecurityToken& token);
    // The enumeration's time-out: the request's Expires, else the setting.
    uint32_t enumerationTimeout(const WXNSmrPtr<SOAPMessage>& message) const;
    void sendCommomHeaders(WXNHTTPResponse& response, WXNGenericHTTPOStream& ostr,
                           bool& persistConnection, const WXNHTTPRequest& request);
    static std::string _buildErrMsg(const std::string& message, const char* file, int line);

    IWexaOperationHandlerContext* m_handlerContext;
};

}  // namespace man
}  // namespace ws
}  // namespace qumo

#endif
