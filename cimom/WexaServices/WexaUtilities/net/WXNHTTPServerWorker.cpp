#include "WXNHTTPServerWorker.h"

#include <climits>

#include "CIMUtil.h"
#include "IQumoCommunicationThread.h"
#include "IQumoContextManager.h"
#include "QumoConfigManager.h"
#include "QumoPluginLoader.h"
#include "WXNGenericHTTPIStream.h"
#include "WXNGenericHTTPOStream.h"
#include "WXNHTTPCodes.h"
#include "WXNHTTPException.h"
#include "WXNHTTPRequest.h"
#include "WXNHTTPRequestProcessor.h"
#include "WXNHTTPRequestProcessorFactory.h"
#include "WXNHTTPResponse.h"
#include "WXNHTTPServerListener.h"
#include "WXNHTTPServerLog.h"
#include "WXNHTTPUtil.h"
#include "WXNLog.h"
#include "WXNNetException.h"
#include "WXNSSLSocket.h"
#include "WXNSleep.h"
#include "WXNSmrPtr.h"
#include "WXNSocket.h"

namespace {

const char* const WHERE = "WXNHTTPServerWorker::execute";
const char* const DATA_REMAINING = "Input stream may have data remaining";

// What a closing connection still reads of its client, so that the kernel
// does not answer unread data with a reset that may cost the client the
// answer; a client that goes on sending past either is reset.
const int LINGER_MILLISECONDS = 2000;
const size_t LINGER_BYTES = 16 * 1024 * 1024;

// Read for every request; made once.
const WXNString LOG("Log");
const WXNString TRACE_INPUT("HTTPTraceInput");
const WXNString TRACE_INPUT_SIZE("HTTPTraceInputBufSize");
const WXNString TRACE_OUTPUT("HTTPTraceOutput");
const WXNString TRACE_OUTPUT_SIZE("HTTPTraceOutputBufSize");

void trace(const char* source, const WXNString& text)
{
    WXNHTTPServerLog::log(source, text, WexaTraceLog::WEXA_TRACE);
}

void warn(const char* text)
{
    WXNHTTPServerLog::log("WebServer", text, WexaTraceLog::WEXA_WARNING);
}

bool saysClose(const WXNHTTPOperation& message)
{
    const WXNString* connection = message.getConnection();
    return connection != nullptr && connection->equalsIgnoreCase("close");
}

// A response has already been written; the connection ends normally.
[[noreturn]] void answered(const char* message)
{
    throw WXNHTTPException(WHERE, message, WXN_HTTP_ERROR_RETURNING_RESPONSE);
}

}  // namespace

WXNHTTPServerWorker::WXNHTTPServerWorker(WXNSocket* socket, const qumo::PortData& portData,
                                         const std::vector<qumo::PortData>& portDataList,
                                         WXNGenericHTTPIStream* istr, WXNGenericHTTPOStream* ostr,
                                         const WXNHTTPRequestProcessorFactory& factory,
                                         bool threadMode, bool permitRequestPreProcessing,
                                         const WXNString& countedPeerIP)
    : WXNThread("WXNHTTPServerWorker", true),
      _socket(socket),
      _istr(istr),
      _ostr(ostr),
      _processorFactory(factory),
      _threadMode(threadMode),
      _permitRequestPreProcessing(permitRequestPreProcessing),
      _portData(portData),
      _portDataList(portDataList),
      _countedPeerIP(countedPeerIP)
{
    if (istr == nullptr || ostr == nullptr)
        throw WXNNetException("WXNHTTPServerWorker constructor cannot take NULL stream pointer", 0);
    // A new connection then finds a thread whose stack, allocator cache and
    // request parser are warm: a connection's first request cost about a
    // quarter of a millisecond more on a thread of its own. What a worker
    // keeps about its connection is keyed by the socket's serial.
    runOnKeptWorker();
}

WXNHTTPServerWorker::~WXNHTTPServerWorker()
{
    try {
        delete _istr;
    } catch (...) {
    }
    try {
        delete _ostr;
    } catch (...) {
    }
}

void WXNHTTPServerWorker::execute()
{
    bool persistConnection = true;
    bool clientStreamsImported = false;
    bool cleanupConnection = false;
    bool handled = false;
    // Nothing raised before the first request may keep the connection or
    // its count places.
    try {
        _ostr->getPeerAddressString(_peerAddress, _peerPort);
        _connection = _peerAddress + ":" + _peerPort;
        trace("WXNHTTPServerWorker", "Processing connection " + _connection);
        if (_permitRequestPreProcessing)
            handled = _preProcessRequest();
    } catch (...) {
        CIMUtil::Log("WebServer", "Exception occured", WexaTraceLog::WEXA_ERROR, WXNLog::CIMOMLOG);
        handled = true;
    }

    if (!handled) {
        try {
            if (_handshake())
                _serve(persistConnection, clientStreamsImported, cleanupConnection);
        } catch (const WexaBaseException& e) {
            // An answer written, or a connection its handler chose to end,
            // closes in order; other failures reset a kept connection, and
            // say why: the client learns nothing else of it.
            if (!(e.getType().equalsIgnoreCase("HTTP") &&
                  (e.getCode() == WXN_HTTP_ERROR_RETURNING_RESPONSE ||
                   e.getCode() == WXN_HTTP_ERROR_TERMINATE_CONNECTION))) {
                cleanupConnection = true;
                if (!e.getType().equalsIgnoreCase("HTTP") && !e.getType().equalsIgnoreCase("Network"))
                    CIMUtil::Log("WebServer",
                                 "The connection of the client " + _connection +
                                     " was reset: serving its request failed: " + e.getMessage(),
                                 WexaTraceLog::WEXA_ERROR, WXNLog::CIMOMLOG);
            }
        } catch (...) {
            cleanupConnection = true;
            CIMUtil::Log("WebServer", "Exception occured", WexaTraceLog::WEXA_ERROR,
                         WXNLog::CIMOMLOG);
        }
    }

    // A client that took nothing of its answer for the time-out is cut,
    // and named: it keeps neither a thread nor the answer's memory.
    if (!clientStreamsImported && _socket != nullptr && _socket->peerStalled()) {
        const long seconds = (_socket->getSndTimeout() + 999) / 1000;
        WXNHTTPServerLog::log("WXNHTTPServerWorker",
                              "Cut the connection of the client " + _connection +
                                  ": it took nothing of its answer for " +
                                  WXNString::i64toa(seconds, 10) + " s",
                              WexaTraceLog::WEXA_INFORMATION);
        cleanupConnection = true;
        persistConnection = true;
    }
    if (cleanupConnection && persistConnection && !clientStreamsImported) {
        try {
            _ostr->setShutdownAbortive();
        } catch (const WXNNetException&) {
        }
    }
    // What it holds stays reachable on this stack if the exit has begun.
    if (!WXNThread::beginTeardown())
        WXNThread::parkUntilExit();
    _close(clientStreamsImported);
    if (_threadMode)
        delete this;
    WXNThread::endTeardown();
}

bool WXNHTTPServerWorker::_preProcessRequest()
{
    qumo::QumoPluginLoader* loader = qumo::QumoPluginLoader::getQumoPluginLoader();
    if (loader == nullptr) {
        warn("Unable to obtain Plugin Loader");
        return false;
    }
    WXNSmrPtr<qumo::IQumoContextManager> manager = loader->getContextManager();
    if (manager.IsNull()) {
        warn("Unable to obtain Context Hanlder");
        return false;
    }
    qumo::IQumoCommunicationThread* communication = manager->getCommunicationThread();
    if (communication == nullptr) {
        warn("Unable to obtain Communication Hanlder");
        return false;
    }
    return communication->HandleRequest(_istr, _ostr);
}

bool WXNHTTPServerWorker::_handshake()
{
    if (!_portData.isSecure())
        return true;
    WXNSSLSocket* secure = dynamic_cast<WXNSSLSocket*>(_socket);
    if (secure == nullptr) {
        WXNHTTPServerLog::security("QUMO WebServer",
                                   "WXNSSLSocket is NULL on an incoming https connection",
                                   WexaTraceLog::WEXA_WARNING, WexaTraceLog::WEXA_DEBUG_LOW);
        return false;
    }
    // Steps of every connection: trace lines, so that no client opening
    // connection after connection rolls the security log over.
    WXNHTTPServerLog::security("QUMO WebServer",
                               "Performing SSL handshake with incoming connection",
                               WexaTraceLog::WEXA_TRACE, WexaTraceLog::WEXA_DEBUG_HIGH);
    // The socket logs a failed handshake itself, once, with the client.
    secure->sslAccept();
    WXNHTTPServerLog::security("QUMO Webserver",
                               "Secure connection has been established with incoming client",
                               WexaTraceLog::WEXA_TRACE, WexaTraceLog::WEXA_DEBUG_MEDIUM);
    return true;
}

void WXNHTTPServerWorker::_answer(const WXNHTTPRequest& request, const char* status,
                                  const char* reason, bool close)
{
    // A request line that did not parse has no version; the answer says 1.1.
    WXNHTTPResponse response(
        request.getProtocol().isNull() ? WXNString(WXNHTTPCodes::HTTP11) : request.getProtocol(),
        status, reason);
    if (close)
        response.setConnection("close");
    response.setContentLength(0);
    _ostr->setStreamType(WXNGenericHTTPStreamBuf::NotEncoded);
    response.writeResponseTo(*_ostr);
    _ostr->reset();
}

// The input stream learns where this request's body ends, so that what a
// processor leaves of it is stepped over and a pipelined request is kept.
void WXNHTTPServerWorker::_declareBody(WXNHTTPRequest::BODY_FRAMING framing, uint64_t length)
{
    if (framing == WXNHTTPRequest::CHUNK_FRAMED)
        _istr->setStreamType(WXNGenericHTTPStreamBuf::Chunked, -1);
    else if (framing == WXNHTTPRequest::LENGTH_FRAMED && length > 0)
        _istr->setStreamType(WXNGenericHTTPStreamBuf::Full,
                             length > INT_MAX ? INT_MAX : static_cast<int>(length));
    else
        _istr->setStreamType(WXNGenericHTTPStreamBuf::NotEncoded, -1);
    _istr->markStartOfContent();
}

void WXNHTTPServerWorker::_serve(bool& persistConnection, bool& clientStreamsImported,
                                 bool& cleanupConnection)
{
    WXNSocket* inSocket = _istr->getSocket();
    WXNSocket* outSocket = _ostr->getSocket();
    // Asking the log takes its locks; once per connection is enough.
    const bool traceRequests = WXNHTTPServerLog::traceKept();

    while (persistConnection && !clientStreamsImported) {
        WXNHTTPRequest request;
        WXN_HTTP_ERROR read = WXN_HTTP_ERROR_UNKNOWN;
        try {
            read = request.readRequestFrom(*_istr, false);
        } catch (const WXNHTTPException& e) {
            // A head cut short by a receive time-out or a broken connection
            // is not answered.
            if (_istr->bad()) {
                _endUnread(persistConnection, cleanupConnection);
                return;
            }
            if (e.getCode() == WXN_HTTP_ERROR_HEADER_OUT_OF_BOUND) {
                // Before the request line was whole, the target was too long.
                const bool target = request.getMethod().isNull();
                WXNHTTPServerLog::log(WHERE,
                                      target ? "Refused a request whose request line is too long"
                                             : "Refused a request whose header fields are too long",
                                      WexaTraceLog::WEXA_WARNING);
                _answer(request, target ? "414" : "431",
                        target ? "URI Too Long" : "Request Header Fields Too Large", true);
                answered(DATA_REMAINING);
            }
            if (e.getCode() != WXN_HTTP_ERROR_INVALID_REQUEST_LINE)
                throw;
            _answer(request, "400", "Bad Request", false);
            answered(DATA_REMAINING);
        } catch (const WXNNetException& e) {
            WXNHTTPServerLog::log(WHERE, e.getMessage(), WexaTraceLog::WEXA_ERROR);
            _answer(request, "400", "Bad Request",
                    request.getProtocolEnum() == WXNHTTPOperation::HTTP_VERSION_1_1);
            answered("");
        }
        if (read == WXN_HTTP_ERROR_END_OF_DATA_STREAM || _istr->bad()) {
            _endUnread(persistConnection, cleanupConnection);
            return;
        }
        if (traceRequests)
            trace("WebServer", "Received HTTP request. Version = " +
                                  WXNHTTPUtil::forLog(request.getProtocol()));

        const WXNHTTPOperation::HTTP_PROTOCOL_VERSION version = request.getProtocolEnum();
        persistConnection = version == WXNHTTPOperation::HTTP_VERSION_1_1 && !saysClose(request);

        WXNHTTPResponse response(request.getProtocol(), "200", "OK");
        _ostr->setStreamType(WXNGenericHTTPStreamBuf::NotEncoded);

        if (version == WXNHTTPOperation::UNSUPPORTED_HTTP_VERSION) {
            response.setStatus("505");
            response.setReasonPhrase("HTTP Version Not Supported");
            response.setContentLength(0);
            response.writeResponseTo(*_ostr);
            _ostr->reset();
            answered(DATA_REMAINING);
        }
        const WXNString* host = request.getHost();
        if (version == WXNHTTPOperation::HTTP_VERSION_1_1 && (host == nullptr || host->isNull())) {
            response.setStatus("400");
            response.setReasonPhrase("Bad Request");
            response.setConnection("close");
            response.setContentLength(0);
            response.writeResponseTo(*_ostr);
            _ostr->reset();
            answered(DATA_REMAINING);
        }
        // Where a body of doubtful framing ends is unknown, and so is where
        // the next request would start: answered, and the connection ends.
        uint64_t length = 0;
        const WXNHTTPRequest::BODY_FRAMING framing = request.getBodyFraming(length);
        if (framing == WXNHTTPRequest::BAD_FRAMING || framing == WXNHTTPRequest::UNKNOWN_CODING) {
            const bool bad = framing == WXNHTTPRequest::BAD_FRAMING;
            WXNHTTPServerLog::log(WHERE,
                                  bad ? "Refused a request whose body framing is ambiguous"
                                      : "Refused a request with an unknown transfer coding",
                                  WexaTraceLog::WEXA_WARNING);
            _answer(request, bad ? "400" : "501", bad ? "Bad Request" : "Not Implemented",
                    version == WXNHTTPOperation::HTTP_VERSION_1_1);
            answered(DATA_REMAINING);
        }
        _declareBody(framing, length);
        // HTTP/1.0 clients are never sent an interim answer.
        if (version == WXNHTTPOperation::HTTP_VERSION_1_1 &&
            (framing == WXNHTTPRequest::CHUNK_FRAMED || length > 0) && request.expectsContinue())
            _istr->expectContinue();

        {
            // Freed once the answer's message has ended: the processor may
            // hold the request counted for as long as it lives.
            WXNSmrPtr<WXNHTTPRequestProcessor> processor(
                _processorFactory.createRequestProcessor());
            processor->process(_socket, *_istr, *_ostr, request, response, persistConnection,
                               clientStreamsImported, _portData, _portDataList);
            if (clientStreamsImported)
                return;
            // An answer that told the client the connection ends must end
            // it; so must one given without the body the client still holds
            // back.
            if (saysClose(response) || _istr->isContinueAwaited())
                persistConnection = false;

            _ostr->reset();
        }
        // Only a connection that goes on needs the rest of this request.
        if (persistConnection)
            _istr->reset();
        if (inSocket != nullptr)
            inSocket->resetInputTrace();
        if (outSocket != nullptr)
            outSocket->resetOutputTrace();
        _applyTraceSettings();
    }
}

// No request came: a connection the client left idle for the time-out ends
// in order, so that what it has still to read of its last answer reaches
// it; one it closed or broke is reset.
void WXNHTTPServerWorker::_endUnread(bool& persistConnection, bool& cleanupConnection)
{
    if (_socket != nullptr && _socket->inputTimedOut() && !_socket->peerStalled())
        persistConnection = false;
    else
        cleanupConnection = true;
}

void WXNHTTPServerWorker::_applyTraceSettings()
{
    QumoConfigManager* settings = QumoConfigManager::getInstance();
    if (settings == nullptr)
        return;
    bool on = false;
    WXNSocket* inSocket = _istr->getSocket();
    // Against the socket's state now: a switch off and on again between
    // two requests of one connection turns its trace back on.
    if (inSocket != nullptr && settings->getBool(LOG, TRACE_INPUT, on) && on != inSocket->getInputTrace()) {
        uint32_t size = 0;
        settings->getUint32(LOG, TRACE_INPUT_SIZE, size);
        inSocket->setInputTrace(on, size);
    }
    WXNSocket* outSocket = _ostr->getSocket();
    if (outSocket != nullptr && settings->getBool(LOG, TRACE_OUTPUT, on) && on != outSocket->getOutputTrace()) {
        uint32_t size = 0;
        settings->getUint32(LOG, TRACE_OUTPUT_SIZE, size);
        outSocket->setOutputTrace(on, size);
    }
}

void WXNHTTPServerWorker::_close(bool clientStreamsImported)
{
    if (clientStreamsImported) {
        try {
            _ostr->flush();
        } catch (...) {
        }
        trace("WXNHTTPServerWorker", "Connection " + _connection + " is a persistent connection");
        // The importer owns the streams now.
        _istr = nullptr;
        _ostr = nullptr;
        return;
    }
    trace("WXNHTTPServerWorker", "Closing connection " + _connection);
    // An abortive close (set on the socket) skips this.
    if (_socket != nullptr)
        _socket->setLingeringClose(LINGER_MILLISECONDS, LINGER_BYTES);
    try {
        delete _istr;
    } catch (const WXNNetException&) {
    } catch (...) {
        CIMUtil::Log("WebServer Worker", "Caught an unknown exception deleting an HTTP istream.",
                     WexaTraceLog::WEXA_ERROR, WXNLog::CIMOMLOG);
    }
    _istr = nullptr;
    WXNSleep(1);
    try {
        delete _ostr;
    } catch (const WXNNetException&) {
    } catch (...) {
        CIMUtil::Log("WebServer Worker", "Caught an unknown exception deleting an HTTP ostream.",
                     WexaTraceLog::WEXA_ERROR, WXNLog::CIMOMLOG);
    }
    _ostr = nullptr;
    WXNHTTPServerListener::decrementConnectionCount();
    WXNHTTPServerListener::decrementHostConnectionCount(_countedPeerIP.isNull() ? _peerAddress
                                                                                : _countedPeerIP);
}
