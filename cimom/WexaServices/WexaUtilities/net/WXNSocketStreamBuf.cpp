#include "WXNSocketStreamBuf.h"

#include <errno.h>
#include <limits.h>
#include <string.h>

#include <string>

#include "CIMUtil.h"
#include "WXNLog.h"
#include "WXNNetException.h"
#include "WXNSocket.h"
#include "dv_si_error.h"

namespace {

const int PUTBACK = 4;
const int STREAM_CODE = 3;
// Longest chunk-size or trailer line accepted while de-chunking.
const size_t MAX_CHUNK_LINE = 4096;

// A peer that went away is routine for a server; anything else is an error.
bool isBrokenConnection(int code)
{
    return code == static_cast<int>(PIPE_EBROKEN_PIPE) || code == EPIPE || code == ECONNRESET;
}

// Destructors report through here: a log that cannot be written must not
// turn into an exception.
void logQuietly(const WXNString& text, WexaTraceLog::Severity severity)
{
    try {
        CIMUtil::Log("WebServer", text, severity, WXNLog::CIMOMLOG);
    } catch (...) {
    }
}

[[noreturn]] void badChunking(const char* what)
{
    throw WXNNetException(what, STREAM_CODE);
}

}  // namespace

WXNSocketStreamBuf::WXNSocketStreamBuf(WXNSocket* sock)
    : _sock(sock),
      _streamtype(Full),
      _chunkLeft(0),
      _chunkLength(0),
      _cliParsingOn(false),
      _hasReadCRLF(false),
      _isEOF(false),
      _rawPos(nullptr),
      _rawEnd(nullptr)
{
    char* area = new char[BufferSize];
    memset(area, 0, BufferSize);
    setb(area, area + BufferSize, true);
    resetbuf();
}

WXNSocketStreamBuf::~WXNSocketStreamBuf() { syncLogged(); }

void WXNSocketStreamBuf::syncLogged()
{
    try {
        sync();
    } catch (const WXNNetException& e) {
        logQuietly(e.getMessage(), isBrokenConnection(e.getCode()) ? WexaTraceLog::WEXA_TRACE
                                                                   : WexaTraceLog::WEXA_ERROR);
    } catch (...) {
        logQuietly("Unknown failure while flushing a socket stream", WexaTraceLog::WEXA_ERROR);
    }
}

void WXNSocketStreamBuf::setb(char* b, char* eb, bool owned)
{
    _BS.setBase(b);
    _BS.setBuf(eb);
    _BS.setDelete(owned);
}

char* WXNSocketStreamBuf::writeStart() const
{
    return base() + (ebuf() - base() - PUTBACK) / 2 + PUTBACK;
}

int WXNSocketStreamBuf::out_waiting() const
{
    return pptr() == nullptr ? 0 : static_cast<int>(pptr() - pbase());
}

void WXNSocketStreamBuf::resetbuf()
{
    if (unbuffered()) {
        setg(nullptr, nullptr, nullptr);
        setp(nullptr, nullptr);
        return;
    }
    setg(readStart(), readStart(), readStart());
    setp(writeStart(), ebuf());
    _rawPos = readStart();
    _rawEnd = readStart();
}

void WXNSocketStreamBuf::close() {}

WXNSocketStreamBuf::StreamType WXNSocketStreamBuf::getStreamType() const { return _streamtype; }

void WXNSocketStreamBuf::setStreamType(StreamType type, int) { _streamtype = type; }

void WXNSocketStreamBuf::sendWaiting()
{
    const int waiting = out_waiting();
    if (waiting > 0) {
        // The socket sends every byte or throws.
        _sock->put(pbase(), static_cast<size_t>(waiting));
    }
    setp(writeStart(), ebuf());
}

WXNSocketStreamBuf::int_type WXNSocketStreamBuf::overflow(int_type c)
{
    if (unbuffered()) {
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            char ch = traits_type::to_char_type(c);
            _sock->put(&ch, 1);
        }
        return 1;
    }
    sendWaiting();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return 1;
}

int WXNSocketStreamBuf::sync()
{
    if (out_waiting() > 0) {
        if (traits_type::eq_int_type(overflow(traits_type::eof()), traits_type::eof())) {
            return -1;
        }
        return 0;
    }
    if (gptr() != nullptr && gptr() < egptr()) {
        // Unread input is dropped.
        setg(eback(), gptr(), gptr());
    }
    _rawPos = _rawEnd;
    return 0;
}

bool WXNSocketStreamBuf::fill()
{
    char* start = readStart();
    // Keep the last delivered bytes in front for put-back.
    size_t keep = 0;
    if (!_cliParsingOn && gptr() != nullptr && eback() != nullptr) {
        keep = static_cast<size_t>(gptr() - eback());
        if (keep > static_cast<size_t>(PUTBACK)) {
            keep = PUTBACK;
        }
        memmove(start - keep, gptr() - keep, keep);
    }
    setg(start - keep, start, start);
    _rawPos = start;
    _rawEnd = start;
    const int n = _sock->get(start, static_cast<size_t>(writeStart() - start));
    if (n <= 0) {
        return false;
    }
    _rawEnd = start + n;
    if (!_cliParsingOn) {
        setg(start - keep, start, _rawEnd);
        _rawPos = _rawEnd;
    }
    return true;
}

WXNSocketStreamBuf::int_type WXNSocketStreamBuf::underflow()
{
    if (gptr() != nullptr && gptr() < egptr()) {
        return traits_type::to_int_type(*gptr());
    }
    if (unbuffered()) {
        throw WXNNetException("Cannot read from socket stream - buffer invalid", STREAM_CODE);
    }
    if (out_waiting() > 0) {
        sendWaiting();
    }
    if (_cliParsingOn) {
        return underflowChunked();
    }
    if (!fill()) {
        return traits_type::eof();
    }
    return traits_type::to_int_type(*gptr());
}

// ---- Lines and chunk sizes -------------------------------------------------

namespace {

// Appends bytes of [from, to) up to a line end; true when a line end (CR or
// LF) was taken too, endedWithCR telling which; taken counts what was used.
bool takeRun(char* from, char* to, std::string& line, bool& endedWithCR, size_t& taken)
{
    char* p = from;
    while (p < to && *p != '\r' && *p != '\n') {
        ++p;
    }
    line.append(from, static_cast<size_t>(p - from));
    taken = static_cast<size_t>(p - from);
    if (p == to) {
        return false;
    }
    endedWithCR = *p == '\r';
    ++taken;
    return true;
}

}  // namespace

WXNString WXNSocketStreamBuf::readLine()
{
    std::string line;
    for (;;) {
        if (traits_type::eq_int_type(sgetc(), traits_type::eof())) {
            break;
        }
        bool endedWithCR = false;
        size_t taken = 0;
        const bool ended = takeRun(gptr(), egptr(), line, endedWithCR, taken);
        gbump(static_cast<int>(taken));
        if (!ended) {
            continue;
        }
        if (endedWithCR && traits_type::eq_int_type(sgetc(), traits_type::to_int_type('\n'))) {
            sbumpc();
        }
        break;
    }
    return WXNString(line.data(), line.size());
}

bool WXNSocketStreamBuf::parseChunkSize(const WXNString& line, int& size)
{
    const char* p = line.data();
    while (*p == ' ' || *p == '\t') {
        ++p;
    }
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        p += 2;
    }
    long value = 0;
    bool digits = false;
    for (;; ++p) {
        int d;
        if (*p >= '0' && *p <= '9') {
            d = *p - '0';
        } else if (*p >= 'a' && *p <= 'f') {
            d = *p - 'a' + 10;
        } else if (*p >= 'A' && *p <= 'F') {
            d = *p - 'A' + 10;
        } else {
            break;
        }
        value = value * 16 + d;
        if (value > INT_MAX) {
            return false;
        }
        digits = true;
    }
    if (!digits) {
        return false;
    }
    size = static_cast<int>(value);
    return true;
}

void WXNSocketStreamBuf::readChunkLength()
{
    if (_cliParsingOn) {
        // Already delivering the de-chunked body.
        return;
    }
    WXNString line = readLine();
    int size = 0;
    if (!parseChunkSize(line, size)) {
        badChunking("Invalid chunk size line in chunked body");
    }
    _chunkLength = size;
    _chunkLeft = size;
    _cliParsingOn = true;
    // From here the read half is a raw view that only the chunk data leaves.
    _rawPos = gptr();
    _rawEnd = egptr();
    setg(_rawPos, _rawPos, _rawPos);
    if (size == 0) {
        std::string trailer;
        while (rawLineFits(trailer) && !trailer.empty()) {
        }
        _isEOF = true;
        return;
    }
    exposeChunkData();
}

// ---- De-chunked reading ------------------------------------------------------

bool WXNSocketStreamBuf::rawByte(char& c)
{
    if (_rawPos == _rawEnd && !fill()) {
        return false;
    }
    c = *_rawPos++;
    return true;
}

bool WXNSocketStreamBuf::rawLineFits(std::string& line)
{
    line.clear();
    char c = 0;
    bool any = false;
    while (rawByte(c)) {
        any = true;
        if (c == '\n') {
            if (!line.empty() && line[line.size() - 1] == '\r') {
                line.resize(line.size() - 1);
            }
            return true;
        }
        if (line.size() >= MAX_CHUNK_LINE) {
            badChunking("Chunk size line too long in chunked body");
        }
        line += c;
    }
    return any;
}

void WXNSocketStreamBuf::exposeChunkData()
{
    long available = static_cast<long>(_rawEnd - _rawPos);
    long n = available < _chunkLeft ? available : _chunkLeft;
    setg(_rawPos, _rawPos, _rawPos + n);
    _rawPos += n;
    _chunkLeft -= static_cast<int>(n);
}

bool WXNSocketStreamBuf::startChunk()
{
    std::string line;
    if (!rawLineFits(line)) {
        return false;
    }
    if (!line.empty()) {
        badChunking("Chunk data not followed by CRLF in chunked body");
    }
    if (!rawLineFits(line)) {
        return false;
    }
    int size = 0;
    if (!parseChunkSize(WXNString(line.data(), line.size()), size)) {
        badChunking("Invalid chunk size line in chunked body");
    }
    _chunkLength = size;
    if (size == 0) {
        while (rawLineFits(line) && !line.empty()) {
        }
        return false;
    }
    _chunkLeft = size;
    return true;
}

WXNSocketStreamBuf::int_type WXNSocketStreamBuf::underflowChunked()
{
    if (_isEOF) {
        return traits_type::eof();
    }
    if (_chunkLeft == 0 && !startChunk()) {
        _isEOF = true;
        setg(_rawPos, _rawPos, _rawPos);
        return traits_type::eof();
    }
    if (_rawPos == _rawEnd && !fill()) {
        // The peer closed the connection inside a chunk.
        _isEOF = true;
        return traits_type::eof();
    }
    exposeChunkData();
    return traits_type::to_int_type(*gptr());
}
