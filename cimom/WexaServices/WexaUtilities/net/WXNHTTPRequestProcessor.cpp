#include "WXNHTTPRequestProcessor.h"

WXNHTTPRequestProcessor::~WXNHTTPRequestProcessor() {}

void WXNHTTPRequestProcessor::process(WXNSocket*, WXNGenericHTTPIStream&, WXNGenericHTTPOStream&,
                                      WXNHTTPRequest&, bool&, bool&, const qumo::PortData&,
                                      const std::vector<qumo::PortData>&)
{
}

void WXNHTTPRequestProcessor::process(WXNSocket* socket, WXNGenericHTTPIStream& istr,
                                      WXNGenericHTTPOStream& ostr, WXNHTTPRequest& request,
                                      WXNHTTPResponse&, bool& persistConnection,
                                      bool& clientStreamsImported, const qumo::PortData& portData,
                                      const std::vector<qumo::PortData>& portDataList)
{
    process(socket, istr, ostr, request, persistConnection, clientStreamsImported, portData,
            portDataList);
}
