// SOAPProtocolAdapter: the base of every adapter that carries its protocol in
// SOAP envelopes over HTTP. It claims requests whose Content-Type holds
// "soap+xml", reads the body once through the shared HTTP adapter input (the
// server-state check, the 50 MiB limit, chunked bodies), parses it once
// through the header parsers of every registered SOAP adapter, hands the
// message to the first adapter that accepts it and answers every SOAP
// exception with its fault (HTTP 400 for a Sender fault, 500 otherwise).
//
// A derived adapter registers itself with qumo::ws::SOAPAdapterManager in
// its constructor and implements addParsers, the three-argument canProcess
// and one processOperation form. Many request threads use one adapter at
// once: per-request state lives on the call's stack only.
#ifndef SOAPPROTOCOLADAPTER_H
#define SOAPPROTOCOLADAPTER_H

#include <stdint.h>

#include <string>

#include "Contexts.h"
#include "IWexaProtocolAdapter.h"
#include "SOAPException.h"
#include "SOAPMessage.h"
#include "SOAPParserChain.h"

class SOAPProtocolAdapter : public IWexaProtocolAdapter {
public:
    static const uint32_t MAX_REQUEST_BYTES = 52428800;

    explicit SOAPProtocolAdapter(IWexaOperationHandlerContext& context);
    virtual ~SOAPProtocolAdapter();

    // Does nothing: the server calls the form with the response.
    void processInput(WXNHTTPRequest& request, WXNGenericHTTPIStream& istr,
                      WXNGenericHTTPOStream& ostr, SecurityToken token, bool& persistConnection,
                      bool& clientStreamsImported) override;
    void processInput(WXNHTTPRequest& request, WXNHTTPResponse& response,
                      WXNGenericHTTPIStream& istr, WXNGenericHTTPOStream& ostr, SecurityToken token,
                      bool& persistConnection, bool& clientStreamsImported) override;
    bool canProcess(const WXNHTTPRequest& request) const override;
    WXNString getProtocol() const override;
    WXNString getAdapterName() const override;
    WXNString getVersion() const override;
    bool getValidated() const override;
    uint16_t getStatus() const override;
    uint16_t getCommunicationMechanism() const override;
    WXNString getCommunicationMechanismDescription() const override;
    bool isManagementCommunicationMechanism() const override;
    NumberList getFunctionalProfilesSupported() const override;
    TextList getFunctionalProfileDescriptions() const override;
    NumberList getAuthenticationMechanismsSupported() const override;
    TextList getAuthenticationMechanismDescriptions() const override;
    uint16_t getAdvertisedType() const override;
    URLList getURL() const override;
    // False: the SOAP adapters deliver no indications.
    bool canDeliverIndication(const WXNSmrPtr<IWexaObject>& destination) const override;
    bool deliverIndication(WXNString originatingNamespace, WXNSmrPtr<IWexaObject> indication,
                           WXNSmrPtr<IWexaObject> destination, PropertyList propertyList) override;
    bool isSOAPAdapter() const override { return true; }

    // The operation of a message this adapter accepted; it writes the whole
    // response, or throws SOAPException for the base to answer.
    virtual void processOperation(WXNHTTPRequest& request, WXNGenericHTTPIStream& istr,
                                  WXNGenericHTTPOStream& ostr, SecurityToken token,
                                  WXNSmrPtr<SOAPMessage>& message,
                                  IWexaOperationHandlerContext& context, bool& persistConnection,
                                  WXNSmrPtr<qumo::ws::Contexts>& contexts) = 0;
    // Forwards to the form without the response.
    virtual void processOperation(WXNHTTPRequest& request, WXNHTTPResponse& response,
                                  WXNGenericHTTPIStream& istr, WXNGenericHTTPOStream& ostr,
                                  SecurityToken token, WXNSmrPtr<SOAPMessage>& message,
                                  IWexaOperationHandlerContext& context, bool& persistConnection,
                                  WXNSmrPtr<qumo::ws::Contexts>& contexts);
    // Adds this adapter's parsers and message contexts to a request's parse.
    virtual void addParsers(WXNSmrPtr<qumo::ws::SOAPParserChain>& chain,
                            WXNSmrPtr<qumo::ws::Contexts>& contexts) = 0;
    // Whether the parsed message is for this adapter.
    virtual bool canProcess(const WXNHTTPRequest& request, const WXNSmrPtr<SOAPMessage>& message,
                            const WXNSmrPtr<qumo::ws::Contexts>& contexts) const = 0;

    // A fault the base answers for a message (one the parse refused or left
    // unfinished too) lacks the reply headers only the message's adapter
    // knows: this adds them and tells whether the message was this
    // adapter's. The message may be null. Nothing by default.
    virtual bool completeFault(const WXNSmrPtr<SOAPMessage>& message,
                               const WXNSmrPtr<qumo::ws::Contexts>& contexts,
                               const WXNSmrPtr<SOAPMessage>& fault) const;
    // What the request asked for, in a few words for the fault's log line,
    // never its content; empty when it is none of this adapter's.
    virtual std::string describeRequest(const WXNSmrPtr<SOAPMessage>& message,
                                        const WXNSmrPtr<qumo::ws::Contexts>& contexts) const;

    // Reads the body, parses it, dispatches and answers SOAP exceptions.
    void processOperation(WXNHTTPRequest& request, WXNHTTPResponse& response,
                          WXNGenericHTTPIStream& istr, WXNGenericHTTPOStream& ostr,
                          SecurityToken token, bool& persistConnection,
                          bool& clientStreamsImported);

protected:
    IWexaOperationHandlerContext& context;
    // The SOAP 1.2 HTTP binding: a Sender fault is the client's (400), every
    // other fault the server's (500); SOAP 1.1 answers every fault with 500.
    static bool isSenderFault(const WXNSmrPtr<SOAPMessage>& message);
    // Sets the response status for the fault message by that rule.
    static void setFaultStatus(WXNHTTPResponse& response, const WXNSmrPtr<SOAPMessage>& message);

private:
    void parseAndDispatch(const std::string& body, WXNSmrPtr<qumo::ws::SOAPParserChain>& chain,
                          WXNSmrPtr<qumo::ws::Contexts>& contexts, WXNHTTPRequest& request,
                          WXNHTTPResponse& response, WXNGenericHTTPIStream& istr,
                          WXNGenericHTTPOStream& ostr, SecurityToken token,
                          bool& persistConnection);
    // A SOAP 1.2 Sender fault with text as its reason, ready to throw.
    static SOAPException senderFault(const SOAPString& text);
    // Answers the fault and logs it in one line: a WARNING for the client's
    // mistake, an ERROR for the server's own failure (a Receiver fault).
    void sendFault(const WXNHTTPRequest& request, WXNHTTPResponse& response,
                   WXNGenericHTTPOStream& ostr, bool& persistConnection,
                   const SOAPException& exception, const std::string& requestWords);
    void sendCommomHeaders(const WXNHTTPRequest& request, WXNHTTPResponse& response,
                           WXNGenericHTTPOStream& ostr, bool& persistConnection);
    [[noreturn]] void rejectConnection(const WXNHTTPRequest& request, WXNHTTPResponse& response,
                                       WXNGenericHTTPOStream& ostr, const char* httpCode,
                                       const char* httpMessage);
    [[noreturn]] void rejectConnection(const WXNHTTPRequest& request, WXNHTTPResponse& response,
                                       WXNGenericHTTPOStream& ostr);
    static std::string _buildErrMsg(const std::string& message, const char* file, int line);
    URLList buildWexaURL() const;
};

#endif
