// CWexaIndicationRequestProcessor: serves one request of the loop-back
// indication listener. A request must carry this process's client session
// secret in the header SECRET_HEADER; any other is answered 403 with its
// body unread. An accepted body (at most MAX_BODY_SIZE bytes) is read as a
// CIM-XML ExportIndication of the legacy model, turned into a
// CWexaIndication and posted to the client indication manager; the answer
// is a fixed export response whose return value is 0 when an indication
// was built and posted, and 1 otherwise.
//
// One processor per request, on the HTTP worker's thread; no state.
#ifndef CWEXA_INDICATION_REQUEST_PROCESSOR_H
#define CWEXA_INDICATION_REQUEST_PROCESSOR_H

#include <cstddef>
#include <string>

#include "IWexaIndication.h"
#include "WXNHTTPRequestProcessor.h"
#include "WXNSmrPtr.h"

class CWexaIndicationRequestProcessor : public WXNHTTPRequestProcessor {
public:
    // The request header that carries the session secret.
    static const char* const SECRET_HEADER;
    // The largest body accepted.
    static const size_t MAX_BODY_SIZE = 52428800;

    CWexaIndicationRequestProcessor() {}
    ~CWexaIndicationRequestProcessor() override;

    void process(WXNSocket* socket, WXNGenericHTTPIStream& istr, WXNGenericHTTPOStream& ostr,
                 WXNHTTPRequest& request, bool& persistConnection, bool& clientStreamsImported,
                 const qumo::PortData& portData,
                 const std::vector<qumo::PortData>& portDataList) override;

    // The indication of an ExportIndication document; false (out null)
    // when the document holds none the legacy model knows.
    static bool parseIndication(const std::string& document, WXNSmrPtr<IWexaIndication>& out);

private:
    CWexaIndicationRequestProcessor(const CWexaIndicationRequestProcessor&) = delete;
    CWexaIndicationRequestProcessor& operator=(const CWexaIndicationRequestProcessor&) = delete;

    // Reads the body (false when it is past the cap) and parses it.
    bool _handleRequest(WXNGenericHTTPIStream& istr, WXNHTTPRequest& request,
                        WXNSmrPtr<IWexaIndication>& out, bool& tooLarge);
    static bool _hasSecret(const WXNHTTPRequest& request);
};

#endif
