// TavraAdapter: the protocol adapter of the REST data-access protocol
// Tavra. The request handler offers it every request through canProcess,
// which claims the Atom and JSON media types and every request under
// "/qumo/tavra/"; processInput authenticates the
// caller, parses the request under "/qumo/tavra/" (TavraHttpRequest), maps it
// onto CIM (CimOverTavraHttpRequest), builds the one REST operation that
// serves it and runs it. Request errors are answered with an error document
// in the representation the request asked for.
//
// Every request that passed authentication is counted in with the server
// once and out exactly once, whichever way it ends.
//
// Ownership: the front-end plug-in manager owns the adapter; the handler
// context is borrowed and outlives it. Each request's objects live on the
// stack of processInput.
// Thread-safety: many worker threads call processInput at once; the adapter
// keeps no per-request state in its members and takes no lock.
#ifndef TAVRA_ADAPTER_H
#define TAVRA_ADAPTER_H

#include "IWexaProtocolAdapter.h"
#include "TavraHttpRequest.h"
#include "TavraOperation.h"
#include "WXNString.h"

class CimOverTavraHttpRequest;
namespace qumo {
namespace pa {
namespace common {
class HTTPAdapterInputData;
}
}  // namespace pa
}  // namespace qumo

class TavraAdapter : public IWexaProtocolAdapter {
public:
    explicit TavraAdapter(IWexaOperationHandlerContext& context);
    ~TavraAdapter() override;

    // Without a response there is nothing to answer with: does nothing.
    void processInput(WXNHTTPRequest& request, WXNGenericHTTPIStream& istr,
                      WXNGenericHTTPOStream& ostr, SecurityToken token, bool& persistConnection,
                      bool& clientStreamsImported) override;
    void processInput(WXNHTTPRequest& request, WXNHTTPResponse& response,
                      WXNGenericHTTPIStream& istr, WXNGenericHTTPOStream& ostr,
                      SecurityToken token, bool& persistConnection,
                      bool& clientStreamsImported) override;
    // An Atom or JSON media type in Content-Type or Accept, any letter case.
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

    bool canDeliverIndication(const WXNSmrPtr<IWexaObject>& destination) const override;
    bool deliverIndication(WXNString originatingNamespace, WXNSmrPtr<IWexaObject> indication,
                           WXNSmrPtr<IWexaObject> destination, PropertyList propertyList) override;

    // The representation of the error document when the request could not
    // be parsed: the one the Accept header takes (ContentNegotiation), and
    // where it takes neither, the Content-Type's: JSON for JSON, else Atom.
    static TavraHttpRequest::RESOURCE_REPRESENTATION getDefaultRespFormat(
        const WXNHTTPRequest& request);
    // The REST operation for the mapped request; a request error for the
    // operations not served.
    static tavra::TavraOperationPtr getOperation(
        IWexaOperationHandlerContext* context,
        const WXNSmrPtr<qumo::security::ISecurityToken>& token,
        const CimOverTavraHttpRequest& request);

private:
    TavraAdapter(const TavraAdapter&) = delete;
    TavraAdapter& operator=(const TavraAdapter&) = delete;

    void executeOp(const tavra::TavraOperationPtr& operation,
                   qumo::pa::common::HTTPAdapterInputData& input) const;
    // cimStatus is the document's error code; httpStatus 0 takes the HTTP
    // status it maps to.
    static void writeErrorDocument(TavraHttpRequest::RESOURCE_REPRESENTATION representation,
                                   qumo::pa::common::HTTPAdapterInputData& input, int cimStatus,
                                   int httpStatus, const WXNString& text);
    static void logTrace(const char* text);
    static void logError(const char* text);

    IWexaOperationHandlerContext& context;
};

#endif
