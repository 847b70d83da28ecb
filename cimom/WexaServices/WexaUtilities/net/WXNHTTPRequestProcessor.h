// WXNHTTPRequestProcessor: the handler of one HTTP request, made fresh for
// each request by a WXNHTTPRequestProcessorFactory and freed after it, once
// the worker has ended the answer's message. The
// connection worker calls the second process form with the request it read
// and a prepared "200 OK" response; the processor writes whatever answer
// the request gets to ostr (the worker writes nothing after it), reads the
// body from istr, may clear persistConnection to close after this request,
// and sets clientStreamsImported when it keeps the streams beyond the call
// (it then also gives back the connection's place in the overall count
// when it closes them). It may throw; a WXNHTTPException with code 5 says
// that the error was already answered.
//
// Runs on the worker's thread; processors of one factory run at the same
// time on many workers, so what they share must be safe for that.
#ifndef WXN_HTTP_REQUEST_PROCESSOR_H
#define WXN_HTTP_REQUEST_PROCESSOR_H

#include <vector>

#include "PortData.h"

class WXNSocket;
class WXNGenericHTTPIStream;
class WXNGenericHTTPOStream;
class WXNHTTPRequest;
class WXNHTTPResponse;

class WXNHTTPRequestProcessor {
public:
    WXNHTTPRequestProcessor() {}
    virtual ~WXNHTTPRequestProcessor();

    // Does nothing here.
    virtual void process(WXNSocket* socket, WXNGenericHTTPIStream& istr,
                         WXNGenericHTTPOStream& ostr, WXNHTTPRequest& request,
                         bool& persistConnection, bool& clientStreamsImported,
                         const qumo::PortData& portData,
                         const std::vector<qumo::PortData>& portDataList);
    // Calls the first form without the response here.
    virtual void process(WXNSocket* socket, WXNGenericHTTPIStream& istr,
                         WXNGenericHTTPOStream& ostr, WXNHTTPRequest& request,
                         WXNHTTPResponse& response, bool& persistConnection,
                         bool& clientStreamsImported, const qumo::PortData& portData,
                         const std::vector<qumo::PortData>& portDataList);

private:
    WXNHTTPRequestProcessor(const WXNHTTPRequestProcessor&) = delete;
    WXNHTTPRequestProcessor& operator=(const WXNHTTPRequestProcessor&) = delete;
};

#endif
