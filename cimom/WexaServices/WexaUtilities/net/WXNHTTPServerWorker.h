// WXNHTTPServerWorker: serves one admitted HTTP connection on a detached
// thread of its own. It may first offer the raw connection to the context
// handler plug-in, runs the TLS handshake on a secure port, then reads
// requests one after another: a bad request line, an unsupported version,
// an HTTP/1.1 request without a host and a body of doubtful framing are
// answered here (400, 505, 400, 400 or 501); every other request goes,
// with a prepared "200 OK" response, to a new processor from the factory.
// The connection stays open while it is persistent and the answer did not
// say "Connection: close"; then the worker closes it, gives back its places in the
// listener's connection counts and, in thread mode, destroys itself.
//
// Ownership: in thread mode the worker owns the two streams (the output
// stream owns the connection) and itself. A processor that sets
// clientStreamsImported takes the streams and the connection's place in
// the overall count over. The factory and port entries are held by
// reference and must outlive the worker.
#ifndef WXN_HTTP_SERVER_WORKER_H
#define WXN_HTTP_SERVER_WORKER_H

#include <vector>

#include "PortData.h"
#include "WXNHTTPRequest.h"
#include "WXNString.h"
#include "WXNThread.h"

class WXNSocket;
class WXNGenericHTTPIStream;
class WXNGenericHTTPOStream;
class WXNHTTPRequestProcessorFactory;

class WXNHTTPServerWorker : public WXNThread {
public:
    // A null stream throws WXNNetException. countedPeerIP is the client
    // address under which the listener counted the connection; empty means
    // the peer address that the output stream gives.
    WXNHTTPServerWorker(WXNSocket* socket, const qumo::PortData& portData,
                        const std::vector<qumo::PortData>& portDataList,
                        WXNGenericHTTPIStream* istr, WXNGenericHTTPOStream* ostr,
                        const WXNHTTPRequestProcessorFactory& factory, bool threadMode,
                        bool permitRequestPreProcessing,
                        const WXNString& countedPeerIP = WXNString());
    // Destroys streams it still holds (a worker that never ran).
    ~WXNHTTPServerWorker() override;

    void execute() override;

private:
    WXNHTTPServerWorker(const WXNHTTPServerWorker&) = delete;
    WXNHTTPServerWorker& operator=(const WXNHTTPServerWorker&) = delete;

    // True when the context handler served the connection itself.
    bool _preProcessRequest();
    // False when the connection is to be closed unserved.
    bool _handshake();
    void _serve(bool& persistConnection, bool& clientStreamsImported, bool& cleanupConnection);
    // Writes a bodiless error answer and ends it.
    void _answer(const WXNHTTPRequest& request, const char* status, const char* reason, bool close);
    void _declareBody(WXNHTTPRequest::BODY_FRAMING framing, uint64_t length);
    void _endUnread(bool& persistConnection, bool& cleanupConnection);
    void _applyTraceSettings();
    void _close(bool clientStreamsImported);

    WXNSocket* _socket;
    WXNGenericHTTPIStream* _istr;
    WXNGenericHTTPOStream* _ostr;
    const WXNHTTPRequestProcessorFactory& _processorFactory;
    bool _threadMode;
    bool _permitRequestPreProcessing;
    const qumo::PortData& _portData;
    const std::vector<qumo::PortData>& _portDataList;
    WXNString _peerAddress;
    WXNString _peerPort;
    WXNString _countedPeerIP;
    WXNString _connection;
};

#endif
