#include "WXNHTTPStreamBuf.h"

#include <charconv>
#include <cstring>
#include <istream>

#include <sys/uio.h>

#include "CIMUtil.h"
#include "WXNBlockPool.h"
#include "WXNHTTPChunkedBody.h"
#include "WXNLog.h"
#include "WXNNetException.h"
#include "WXNSocket.h"

const int WXNHTTPStreamBuf::BufferIncrement = 8192;
const char* const WXNHTTPStreamBuf::BufferSizeHexString = "2000";
const int WXNHTTPStreamBuf::BufferSizeHexStringLen = 4;
const char* const WXNHTTPStreamBuf::endTransferEncodingString = "\r\n0\r\n\r\n";

namespace {

const size_t SPARE = 7;
// The size field of a chunk and its line end.
const size_t CHUNK_HEAD = 6;
// A chunked window never grows, so a chunk's size always fits its field.
const size_t CHUNK_WINDOW = 4094;
// A run of at least this many bytes is not cut into windows: it is gathered
// whole (chunked: as whole chunks) with what waits before it.
const size_t LARGE_RUN = 16384;
// Gathered bytes leave when more would pass this size, and a not encoded
// run this long leaves from the writer's memory. Sends of a few tens of kilobytes stall on
// the peer's acknowledgements; large ones keep the connection busy. What is
// gathered last leaves with the end of the message, never as a small send of
// its own that would wait for the peer's delayed acknowledgement.
const size_t GATHER_SEND = 131072;
// The largest chunk the four-digit size field can describe.
const size_t MAX_CHUNK = 0xffff;
const char TRANSFER_ENCODING_LINE[] = "Transfer-encoding: chunked\r\n\r\n";
const char CONTENT_LENGTH[] = "Content-Length: ";
// Room for "Content-Length: ", 20 digits and two line ends.
const size_t CONTENT_LENGTH_ROOM = sizeof(CONTENT_LENGTH) - 1 + 20 + 4;
// A grown area larger than this is given back at the end of a message.
const int KEPT_AREA = 262144;
// The most of an unread body that reset() reads to reach the next message.
const uint64_t MAX_SKIP = 65536;
// A Full body past the window is held in blocks of this size; the pool
// keeps enough of them for one large body (a 16 MB enumeration) between
// messages, so that the next one is written into pages already in place.
const size_t BODY_BLOCK = 65536;
const size_t BODY_POOL_BYTES = 16u << 20;
// The largest Full body held.
const size_t MAX_HELD_BODY = 0x40000000;

// Never destroyed: connections may end their messages while the process
// exits.
WXNBlockPool& bodyBlocks()
{
    static WXNBlockPool* pool = new WXNBlockPool(BODY_BLOCK, BODY_POOL_BYTES);
    return *pool;
}

int writeCapacity(int size) { return size - ((size - 4) / 2 + 4); }

// A buffer area of size bytes with the closing chunk kept ready behind it.
char* newArea(int size)
{
    char* area = new char[static_cast<size_t>(size) + SPARE];
    std::memcpy(area + size, WXNHTTPStreamBuf::endTransferEncodingString, SPARE);
    return area;
}

}  // namespace

WXNHTTPStreamBuf::WXNHTTPStreamBuf(WXNSocket* socket, bool deleteSocket, bool input)
    : _sock(socket),
      _deleteSocket(deleteSocket),
      _input(input),
      _bufferSize(0),
      _currentChunkSizeIndex(nullptr),
      _currentChunkStartIndex(nullptr),
      _contentStart(nullptr),
      _resetting(false),
      _good(true),
      _windowBodyEnd(nullptr),
      _received(0),
      _contentMark(0),
      _contentLength(-1),
      _contentMarked(false),
      _continueAwaited(false),
      _inputEnded(false),
      _headTimeout(-1),
      _headClock(false)
{
    if (socket == nullptr)
        throw WXNNetException("streambuf : socket pointer is NULL in constructor.", 0);
    allocate(BufferIncrement);
    resetbuf();
}

WXNHTTPStreamBuf::~WXNHTTPStreamBuf()
{
    try {
        sync();
    } catch (...) {
    }
    releaseHeld();
    if (_deleteSocket && _sock != nullptr) {
        try {
            _sock->closesocket();
        } catch (const WXNNetException&) {
        } catch (...) {
            CIMUtil::Log("WXNHTTPStreamBuf::~WXNHTTPStreamBuf",
                         "Caught unknown exception deleting socket.", WexaTraceLog::WEXA_ERROR,
                         WXNLog::CIMOMLOG);
        }
        try {
            delete _sock;
        } catch (...) {
            CIMUtil::Log("WXNHTTPStreamBuf::~WXNHTTPStreamBuf",
                         "Caught unknown exception deleting socket.", WexaTraceLog::WEXA_ERROR,
                         WXNLog::CIMOMLOG);
        }
        _sock = nullptr;
    }
}

void WXNHTTPStreamBuf::allocate(int size)
{
    adopt(newArea(size), size);
}

void WXNHTTPStreamBuf::adopt(char* area, int size)
{
    char* old = _BS.getBase();
    _BS.setDelete(false);
    delete[] old;
    _BS.setBase(area);
    _BS.setBuf(area + size);
    _BS.setDelete(true);
    _bufferSize = size;
}

char* WXNHTTPStreamBuf::readEnd() const { return readStart() + (_bufferSize - 4) / 2; }

char* WXNHTTPStreamBuf::writeStart() const { return base() + (_bufferSize - 4) / 2 + 4; }

char* WXNHTTPStreamBuf::windowEnd() const
{
    if (_streamtype != Chunked)
        return writeEnd();
    char* capped = writeStart() + CHUNK_WINDOW;
    return capped < writeEnd() ? capped : writeEnd();
}

void WXNHTTPStreamBuf::freshWindow() { setp(writeStart(), windowEnd()); }

void WXNHTTPStreamBuf::advance(size_t n)
{
    while (n > 0) {
        const int step = n > 0x40000000 ? 0x40000000 : static_cast<int>(n);
        pbump(step);
        n -= static_cast<size_t>(step);
    }
}

void WXNHTTPStreamBuf::resetbuf()
{
    releaseHeld();
    setg(readStart(), readStart(), readStart());
    freshWindow();
}

void WXNHTTPStreamBuf::close() {}

WXNGenericHTTPStreamBuf::StreamType WXNHTTPStreamBuf::getStreamType() { return _streamtype; }

void WXNHTTPStreamBuf::setStreamType(StreamType type, int length)
{
    if (!_input && !_held.empty())
        return;
    _streamtype = type;
    if (_input) {
        _contentLength = length;
        return;
    }
    if (!_good)
        return;
    // Waiting bytes stay where they are; the window takes the new mode's end.
    const size_t held = waiting();
    char* end = windowEnd();
    if (pbase() + held > end)
        end = pbase() + held;
    setp(pbase(), end);
    advance(held);
}

WXNSocket* WXNHTTPStreamBuf::getSocket() { return _sock; }

void WXNHTTPStreamBuf::setShutdownAbortive() { _sock->setShutdownAbortive(); }

void WXNHTTPStreamBuf::abandonMessage()
{
    if (_input)
        return;
    _good = false;
    setp(nullptr, nullptr);
    releaseHeld();
    std::vector<char>().swap(_gather);
    // Nothing is left to end: no Content-Length, no last chunk.
    _end_of_headers_marked = false;
    _chunk_data = false;
    _contentStart = nullptr;
    try {
        _sock->setShutdownAbortive();
    } catch (const WXNNetException&) {
        // A connection that is gone already needs no reset.
    }
}

void WXNHTTPStreamBuf::getServerAddressString(WXNString& address, WXNString& port) const
{
    address = _sock->getSocketIP();
    port = WXNString::itoa(_sock->getBindPort(), 10);
}

void WXNHTTPStreamBuf::getPeerAddressString(WXNString& address, WXNString& port) const
{
    address = _sock->getPeerIP();
    port = _sock->getPeerPort();
}

// ---- output ----------------------------------------------------------------

// Gathered bytes go first, in the same send.
void WXNHTTPStreamBuf::sendAll(const char* bytes, size_t count)
{
    if (_gather.empty()) {
        sendRaw(bytes, count);
        return;
    }
    gather(bytes, count);
    sendGathered();
}

void WXNHTTPStreamBuf::gather(const char* bytes, size_t count)
{
    if (_gather.capacity() == 0)
        _gather.reserve(GATHER_SEND + MAX_CHUNK + CHUNK_WINDOW + 2 * CHUNK_HEAD);
    _gather.insert(_gather.end(), bytes, bytes + count);
}

void WXNHTTPStreamBuf::sendGathered()
{
    struct Emptied {
        std::vector<char>& bytes;
        ~Emptied() { bytes.clear(); }
    } emptied{_gather};
    sendRaw(_gather.data(), _gather.size());
}

// A short send is continued until every byte is gone or the socket fails;
// after a failure the buffer refuses every later write.
void WXNHTTPStreamBuf::sendRaw(const char* bytes, size_t count)
{
    try {
        while (count > 0) {
            const int sent = _sock->put(bytes, count);
            if (sent <= 0)
                throw WXNNetException("send : the connection took no bytes", 0);
            if (static_cast<size_t>(sent) >= count)
                break;
            bytes += sent;
            count -= static_cast<size_t>(sent);
        }
    } catch (const WXNNetException&) {
        _good = false;
        // No room left: every later write reaches overflow and is refused.
        setp(nullptr, nullptr);
        throw;
    }
}

bool WXNHTTPStreamBuf::sendFile(int fd, int64_t offset, int64_t count)
{
    if (_input || !_good || _streamtype != NotEncoded)
        return false;
    sendWaiting();
    try {
        _sock->putFile(fd, offset, count);
    } catch (const WXNNetException&) {
        _good = false;
        setp(nullptr, nullptr);
        throw;
    }
    return true;
}

void WXNHTTPStreamBuf::sendWaiting()
{
    const size_t count = waiting();
    freshWindow();
    sendAll(writeStart(), count);
}

bool WXNHTTPStreamBuf::hasOutput() const
{
    return pptr() > pbase() || !_gather.empty() ||
           (_streamtype == Full && _end_of_headers_marked);
}

int WXNHTTPStreamBuf::sync()
{
    if (_input) {
        // Unread input is dropped.
        setg(readStart(), readStart(), readStart());
        return 0;
    }
    if (hasOutput() && traits_type::eq_int_type(overflow(traits_type::eof()), traits_type::eof()))
        return -1;
    return 0;
}

WXNHTTPStreamBuf::int_type WXNHTTPStreamBuf::overflow(int_type c)
{
    if (!_good || _input)
        return traits_type::eof();
    try {
        switch (_streamtype) {
        case Full:
            overflowFull(c);
            break;
        case Chunked:
            overflowChunked(c);
            break;
        default:
            sendWaiting();
            if (!traits_type::eq_int_type(c, traits_type::eof())) {
                *pptr() = traits_type::to_char_type(c);
                pbump(1);
            }
            break;
        }
    } catch (const WXNNetException& e) {
        _good = false;
        setp(nullptr, nullptr);
        releaseHeld();
        throw WXNNetException(e);
    }
    return traits_type::not_eof(c);
}

void WXNHTTPStreamBuf::overflowFull(int_type c)
{
    if (traits_type::eq_int_type(c, traits_type::eof())) {
        flushFull();
        return;
    }
    grow(1);
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
}

// The head waits in the window with room kept behind it; the Content-Length
// line goes into the end of that room and the head moves up to meet it, so
// head, length and body leave in one send (one vectored send with the
// blocks a large body is held in).
void WXNHTTPStreamBuf::flushFull()
{
    if (!_end_of_headers_marked) {
        sendWaiting();
        return;
    }
    const bool blocks = !_held.empty();
    char* const windowBody = blocks ? _windowBodyEnd : pptr();
    const size_t bodyLength = static_cast<size_t>(windowBody - _contentStart) + heldLength();
    char line[CONTENT_LENGTH_ROOM];
    size_t length = sizeof(CONTENT_LENGTH) - 1;
    std::memcpy(line, CONTENT_LENGTH, length);
    length = static_cast<size_t>(std::to_chars(line + length, line + sizeof(line), bodyLength).ptr -
                                 line);
    std::memcpy(line + length, "\r\n\r\n", 4);
    length += 4;

    char* head = writeStart();
    const size_t headLength = static_cast<size_t>(_contentStart - CONTENT_LENGTH_ROOM - head);
    const size_t slack = CONTENT_LENGTH_ROOM - length;
    std::memcpy(_contentStart - length, line, length);
    std::memmove(head + slack, head, headLength);
    char* first = head + slack;
    const size_t count = static_cast<size_t>(windowBody - first);
    _end_of_headers_marked = false;
    _contentStart = nullptr;
    if (!blocks) {
        freshWindow();
        sendAll(first, count);
        return;
    }
    _held.back().length = static_cast<size_t>(pptr() - pbase());
    struct Released {
        WXNHTTPStreamBuf& buf;
        ~Released() { buf.releaseHeld(); }
    } released{*this};
    std::vector<struct iovec> pieces;
    pieces.reserve(_held.size() + 1);
    pieces.push_back(iovec{first, count});
    for (const HeldBlock& block : _held)
        pieces.push_back(iovec{block.bytes, block.length});
    freshWindow();
    sendPieces(pieces.data(), static_cast<int>(pieces.size()));
}

void WXNHTTPStreamBuf::grow(size_t need)
{
    if (static_cast<size_t>(epptr() - pptr()) >= need)
        return;
    if (_streamtype == Full && _contentStart != nullptr && need <= BODY_BLOCK) {
        holdInBlock();
        return;
    }
    const size_t held = waiting();
    const ptrdiff_t contentOffset = _contentStart != nullptr ? _contentStart - pbase() : -1;
    int size = _bufferSize;
    while (static_cast<size_t>(writeCapacity(size)) < held + need) {
        if (size > 0x3fffffff)
            throw WXNNetException("WXNHTTPStreamBuf: body too large to hold", 0);
        size *= 2;
    }
    char* area = newArea(size);
    std::memcpy(area + (size - 4) / 2 + 4, pbase(), held);
    adopt(area, size);
    setg(readStart(), readStart(), readStart());
    freshWindow();
    advance(held);
    if (contentOffset >= 0)
        _contentStart = pbase() + contentOffset;
}

// The window keeps the head and the body's first bytes where they are; the
// body goes on in blocks, written in place, never moved or grown.
void WXNHTTPStreamBuf::holdInBlock()
{
    if (_held.empty()) {
        _windowBodyEnd = pptr();
    } else {
        _held.back().length = static_cast<size_t>(pptr() - pbase());
        if (heldLength() + BODY_BLOCK > MAX_HELD_BODY)
            throw WXNNetException("WXNHTTPStreamBuf: body too large to hold", 0);
    }
    _held.reserve(_held.size() + 1);
    char* block = bodyBlocks().take();
    _held.push_back(HeldBlock{block, 0});
    setp(block, block + BODY_BLOCK);
}

size_t WXNHTTPStreamBuf::heldLength() const
{
    if (_held.empty())
        return 0;
    size_t length = static_cast<size_t>(pptr() - pbase());
    for (size_t i = 0; i + 1 < _held.size(); ++i)
        length += _held[i].length;
    return length;
}

void WXNHTTPStreamBuf::releaseHeld()
{
    if (_held.empty())
        return;
    // The put area must not point into a block that went back.
    if (pbase() == _held.back().bytes)
        setp(nullptr, nullptr);
    for (const HeldBlock& block : _held)
        bodyBlocks().give(block.bytes);
    _held.clear();
    _windowBodyEnd = nullptr;
}

void WXNHTTPStreamBuf::shrinkIfLarge()
{
    if (!_good || _bufferSize <= KEPT_AREA || waiting() != 0)
        return;
    allocate(BufferIncrement);
    resetbuf();
}

void WXNHTTPStreamBuf::openChunk()
{
    if (static_cast<size_t>(epptr() - pptr()) < CHUNK_HEAD)
        sendWaiting();
    _currentChunkSizeIndex = pptr();
    std::memcpy(pptr(), BufferSizeHexString, BufferSizeHexStringLen);
    std::memcpy(pptr() + BufferSizeHexStringLen, "\r\n", 2);
    pbump(static_cast<int>(CHUNK_HEAD));
    _currentChunkStartIndex = pptr();
}

// Sends the window with the open chunk closed. The closing bytes go behind
// the data (the spare bytes behind the area leave room for them), so the
// chunk and its end leave in one send. An empty chunk is never sent: a
// zero-size chunk would end the body.
void WXNHTTPStreamBuf::closeChunk(bool last)
{
    const size_t size = static_cast<size_t>(pptr() - _currentChunkStartIndex);
    char* end;
    if (size == 0) {
        end = _currentChunkSizeIndex;
        if (last) {
            std::memcpy(end, endTransferEncodingString + 2, SPARE - 2);
            end += SPARE - 2;
        }
    } else {
        writeChunkSize(_currentChunkSizeIndex, size);
        const size_t closing = last ? SPARE : 2;
        std::memcpy(pptr(), endTransferEncodingString, closing);
        end = pptr() + closing;
    }
    char* first = pbase();
    freshWindow();
    sendAll(first, static_cast<size_t>(end - first));
}

void WXNHTTPStreamBuf::writeChunkSize(char* field, size_t size)
{
    static const char digits[] = "0123456789ABCDEF";
    for (int i = BufferSizeHexStringLen - 1; i >= 0; --i) {
        field[i] = digits[size & 0xf];
        size >>= 4;
    }
}

// The window's bytes, with the open chunk ended, are gathered, then each
// chunk of the run with its framing; a new chunk opens in a fresh window.
void WXNHTTPStreamBuf::gatherChunkedRun(const char*& s, size_t& count)
{
    while (count >= LARGE_RUN) {
        const size_t size = count < MAX_CHUNK ? count : MAX_CHUNK;
        if (!_gather.empty() && _gather.size() + waiting() + size > GATHER_SEND)
            sendGathered();
        if (pptr() == _currentChunkStartIndex) {
            // An empty open chunk is dropped: a zero size would end the body.
            gather(pbase(), static_cast<size_t>(_currentChunkSizeIndex - pbase()));
        } else {
            writeChunkSize(_currentChunkSizeIndex,
                           static_cast<size_t>(pptr() - _currentChunkStartIndex));
            gather(pbase(), waiting());
            gather("\r\n", 2);
        }
        char line[CHUNK_HEAD];
        writeChunkSize(line, size);
        std::memcpy(line + BufferSizeHexStringLen, "\r\n", 2);
        gather(line, CHUNK_HEAD);
        gather(s, size);
        gather("\r\n", 2);
        freshWindow();
        openChunk();
        s += size;
        count -= size;
    }
}

bool WXNHTTPStreamBuf::sendRuns(const struct iovec* runs, size_t count)
{
    if (_input || !_good || _streamtype != Chunked || !_chunk_data || _resetting)
        return false;
    sendChunkedRuns(runs, count);
    return true;
}

void WXNHTTPStreamBuf::sendChunkedRun(const char*& s, size_t& count)
{
    struct iovec run;
    run.iov_base = const_cast<char*>(s);
    run.iov_len = count;
    sendChunkedRuns(&run, 1);
    s += count;
    count = 0;
}

void WXNHTTPStreamBuf::sendChunkedRuns(const struct iovec* runs, size_t runCount)
{
    // The framing of this many chunks is built on the stack and leaves with
    // them in one vectored send: a run of a megabyte (17 chunks) in one
    // call, its 3 pieces a chunk within the socket's window of 64.
    const size_t BATCH = 20;
    struct iovec pieces[3 * BATCH + 3];
    char heads[BATCH][CHUNK_HEAD];
    int used = 0;
    auto piece = [&pieces, &used](const char* bytes, size_t length) {
        pieces[used].iov_base = const_cast<char*>(bytes);
        pieces[used].iov_len = length;
        ++used;
    };
    struct Emptied {
        WXNHTTPStreamBuf& buf;
        ~Emptied()
        {
            buf._gather.clear();
            if (buf._good) {
                buf.freshWindow();
                buf.openChunk();
            }
        }
    } emptied{*this};
    if (!_gather.empty())
        piece(_gather.data(), _gather.size());
    if (pptr() == _currentChunkStartIndex) {
        // An empty open chunk is dropped: a zero size would end the body.
        piece(pbase(), static_cast<size_t>(_currentChunkSizeIndex - pbase()));
    } else {
        writeChunkSize(_currentChunkSizeIndex,
                       static_cast<size_t>(pptr() - _currentChunkStartIndex));
        piece(pbase(), waiting());
        piece("\r\n", 2);
    }
    size_t framed = 0;
    for (size_t r = 0; r < runCount; ++r) {
        const char* s = static_cast<const char*>(runs[r].iov_base);
        size_t count = runs[r].iov_len;
        // An empty run has no chunk: a zero size would end the body.
        if (count == 0)
            continue;
        // Chunks of even size: no short chunk at the end of each run.
        const size_t even = (count + (count + MAX_CHUNK - 1) / MAX_CHUNK - 1) /
                            ((count + MAX_CHUNK - 1) / MAX_CHUNK);
        while (count > 0) {
            if (framed == BATCH) {
                sendPieces(pieces, used);
                used = 0;
                framed = 0;
            }
            const size_t size = count < even ? count : even;
            char* head = heads[framed++];
            writeChunkSize(head, size);
            std::memcpy(head + BufferSizeHexStringLen, "\r\n", 2);
            piece(head, CHUNK_HEAD);
            piece(s, size);
            piece("\r\n", 2);
            s += size;
            count -= size;
        }
    }
    sendPieces(pieces, used);
}

void WXNHTTPStreamBuf::sendPieces(const struct iovec* pieces, int count)
{
    try {
        _sock->putv(pieces, count);
    } catch (const WXNNetException&) {
        _good = false;
        setp(nullptr, nullptr);
        throw;
    }
}

// Not encoded: a run shorter than a send is gathered behind the window's
// bytes; a longer one leaves from the writer's memory right after them.
void WXNHTTPStreamBuf::gatherRun(const char* s, size_t count)
{
    if (count >= GATHER_SEND) {
        sendWaiting();
        sendRaw(s, count);
        return;
    }
    if (!_gather.empty() && _gather.size() + waiting() + count > GATHER_SEND)
        sendGathered();
    gather(pbase(), waiting());
    freshWindow();
    gather(s, count);
}

std::streamsize WXNHTTPStreamBuf::xsputn(const char* s, std::streamsize n)
{
    if (n <= 0)
        return 0;
    size_t count = static_cast<size_t>(n);
    if (count <= static_cast<size_t>(epptr() - pptr())) {
        std::memcpy(pptr(), s, count);
        advance(count);
        return n;
    }
    if (_good && !_input && count >= LARGE_RUN) {
        if (_streamtype == Chunked && _chunk_data && !_resetting) {
            if (count >= GATHER_SEND)
                sendChunkedRun(s, count);
            else
                gatherChunkedRun(s, count);
        } else if (_streamtype == NotEncoded) {
            gatherRun(s, count);
            return n;
        }
    }
    // What is left, small runs and held (Full) bodies go through the window.
    const std::streamsize rest = static_cast<std::streamsize>(count);
    return n - rest + std::streambuf::xsputn(s, rest);
}

void WXNHTTPStreamBuf::overflowChunked(int_type c)
{
    const bool isChar = !traits_type::eq_int_type(c, traits_type::eof());
    if (!_chunk_data) {
        sendWaiting();
    } else if (_resetting && !isChar) {
        closeChunk(true);
    } else {
        // A full window or a flush in the middle of the body: the chunk so
        // far goes out and a new one opens for what follows.
        closeChunk(false);
        openChunk();
    }
    if (isChar) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
}

void WXNHTTPStreamBuf::markStartOfContent()
{
    if (_input) {
        _contentMarked = true;
        _contentMark = consumed();
        _headClock = false;
        return;
    }
    if (_end_of_headers_marked || !_good)
        return;
    switch (_streamtype) {
    case Full:
        grow(CONTENT_LENGTH_ROOM);
        pbump(static_cast<int>(CONTENT_LENGTH_ROOM));
        _contentStart = pptr();
        break;
    case Chunked:
        sputn(TRANSFER_ENCODING_LINE, sizeof(TRANSFER_ENCODING_LINE) - 1);
        if (!_good)
            return;
        openChunk();
        _chunk_data = true;
        break;
    default:
        break;
    }
    _end_of_headers_marked = true;
}

void WXNHTTPStreamBuf::reset()
{
    if (_input) {
        resetInput();
        return;
    }
    struct Ending {
        WXNHTTPStreamBuf& buf;
        ~Ending()
        {
            buf._resetting = false;
            buf._chunk_data = false;
            buf._end_of_headers_marked = false;
            buf._contentStart = nullptr;
            // Only large bodies use it; an idle connection keeps none.
            std::vector<char>().swap(buf._gather);
        }
    } ending{*this};
    _resetting = true;
    const int result = sync();
    if (result == 0)
        shrinkIfLarge();
}

// ---- input -----------------------------------------------------------------

uint64_t WXNHTTPStreamBuf::consumed() const
{
    return _received - static_cast<uint64_t>(egptr() - gptr());
}

uint64_t WXNHTTPStreamBuf::getContentBytesRead() const
{
    return _contentMarked ? consumed() - _contentMark : 0;
}

void WXNHTTPStreamBuf::expectContinue()
{
    // A client that sent body bytes with the head is not waiting.
    _continueAwaited = _input && _contentMarked && gptr() == egptr() && !_inputEnded;
}

bool WXNHTTPStreamBuf::isContinueAwaited() const { return _continueAwaited; }

// Only the reading thread writes here, and only before the final answer
// has begun: a handler reads the body before it answers.
void WXNHTTPStreamBuf::sendContinue()
{
    static const char CONTINUE[] = "HTTP/1.1 100 Continue\r\n\r\n";
    _continueAwaited = false;
    _sock->put(CONTINUE, sizeof(CONTINUE) - 1);
}

WXNHTTPStreamBuf::int_type WXNHTTPStreamBuf::underflow()
{
    if (base() == nullptr)
        throw WXNNetException("WXNHTTPSTream::underflow internal error.", 0);
    if (gptr() < egptr())
        return traits_type::to_int_type(*gptr());
    if (_inputEnded)
        return traits_type::eof();
    // Keep a few bytes for putting back.
    size_t keep = static_cast<size_t>(gptr() - eback());
    if (keep > 4)
        keep = 4;
    std::memmove(readStart() - keep, gptr() - keep, keep);
    setg(readStart() - keep, readStart(), readStart());
    if (_headTimeout >= 0 && !_contentMarked)
        waitWithinHead();
    if (_continueAwaited)
        sendContinue();
    const int got = _sock->get(readStart(), static_cast<size_t>(readEnd() - readStart()));
    if (got <= 0)
        return traits_type::eof();
    _received += static_cast<uint64_t>(got);
    setg(readStart() - keep, readStart(), readStart() + got);
    return traits_type::to_int_type(*gptr());
}

// Large reads go straight into the caller's memory.
std::streamsize WXNHTTPStreamBuf::xsgetn(char* s, std::streamsize n)
{
    std::streamsize done = 0;
    while (done < n) {
        const std::streamsize held = egptr() - gptr();
        if (held > 0) {
            const std::streamsize take = held < n - done ? held : n - done;
            std::memcpy(s + done, gptr(), static_cast<size_t>(take));
            gbump(static_cast<int>(take));
            done += take;
            continue;
        }
        if (_inputEnded)
            break;
        if (n - done >= readEnd() - readStart()) {
            if (_headTimeout >= 0 && !_contentMarked)
                waitWithinHead();
            if (_continueAwaited)
                sendContinue();
            const int got = _sock->get(s + done, static_cast<size_t>(n - done));
            if (got <= 0)
                break;
            _received += static_cast<uint64_t>(got);
            setg(readStart(), readStart(), readStart());
            done += got;
            continue;
        }
        if (traits_type::eq_int_type(underflow(), traits_type::eof()))
            break;
    }
    return done;
}

bool WXNHTTPStreamBuf::skipBytes(uint64_t count)
{
    std::istream in(this);
    return WXNHTTPChunkedBody::copy(in, nullptr, count) == count;
}

void WXNHTTPStreamBuf::skipRestOfBody()
{
    const uint64_t read = getContentBytesRead();
    try {
        if (_streamtype == Full && _contentLength > 0 &&
            read < static_cast<uint64_t>(_contentLength)) {
            const uint64_t rest = static_cast<uint64_t>(_contentLength) - read;
            if (rest > MAX_SKIP || !skipBytes(rest))
                _inputEnded = true;
        } else if (_streamtype == Chunked && read == 0) {
            std::istream in(this);
            WXNHTTPChunkedBody::transfer(in, nullptr, MAX_SKIP);
        }
    } catch (...) {
        _inputEnded = true;
    }
    if (_inputEnded)
        setg(readStart(), readStart(), readStart());
}

void WXNHTTPStreamBuf::setHeadTimeout(long milliseconds) { _headTimeout = milliseconds; }

// The first wait of a head is the socket's own receive wait, as long as the
// head's allowance; later ones get what is left of it, so a client that
// trickles its head cannot hold the connection.
void WXNHTTPStreamBuf::waitWithinHead()
{
    const std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now();
    if (!_headClock) {
        _headClock = true;
        _headStart = now;
        return;
    }
    const long long spent =
        std::chrono::duration_cast<std::chrono::milliseconds>(now - _headStart).count();
    const long long left = static_cast<long long>(_headTimeout) - spent;
    if (left <= 0)
        throw WXNNetException("select: The recv timed out.", 5);
    _sock->wait(left > 0x7fffffff ? 0x7fffffff : static_cast<int>(left));
}

void WXNHTTPStreamBuf::resetInput()
{
    _headClock = false;
    if (_continueAwaited) {
        // The client may send the body it held back or not: where a next
        // message would start is unknown.
        _continueAwaited = false;
        _inputEnded = true;
        setg(readStart(), readStart(), readStart());
    } else if (_contentMarked) {
        skipRestOfBody();
    }
    _contentMarked = false;
    _contentMark = 0;
    _contentLength = -1;
    _streamtype = NotEncoded;
}
