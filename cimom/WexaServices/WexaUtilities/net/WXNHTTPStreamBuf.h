// WXNHTTPStreamBuf: the stream buffer of one direction of an HTTP
// connection over a WXNSocket, with one area of BufferIncrement bytes (put-
// back room, a read half and a write half) and 7 spare bytes behind it.
//
// Output: the write half collects bytes and leaves in whole runs. Per
// message the mode decides the framing: Full holds the body and sends the
// head, a "Content-Length" line and the body together at the first flush
// after markStartOfContent (what outgrows the window is held in blocks of a
// process-wide pool, which take it back after the send, and leaves with
// the head in vectored sends; the mode of a held body cannot change); Chunked
// writes "Transfer-encoding: chunked" at markStartOfContent and sends the
// body as chunks with a fixed-width size field, the last one at reset();
// NotEncoded sends bytes as written. Large runs of body bytes (chunked or
// not encoded) are not cut into windows: they are gathered (chunked: as
// whole chunks of at most 0xFFFF bytes) and leave in sends of about 128 KB
// (a longer run straight from the writer's memory, chunked: framed in one
// vectored send); the last gathered bytes leave with the end of the message
// or a flush. A failed send makes the buffer refuse every later write.
//
// Input: delivers the connection's raw bytes. The reader declares the body
// of the current message (setStreamType with its length, then
// markStartOfContent); reset() then steps over what the reader left of that
// body and keeps the bytes after it, so a pipelined next request survives.
// A body whose client waits for "100 Continue" gets that interim answer,
// straight on the socket, when it is first read; one never read is never
// asked for, and reset() does not wait for it.
//
// Ownership: the buffer owns its area, and the socket when deleteSocket is
// set (it is closed and deleted with the buffer). One thread at a time.
// Socket failures pass out as WXNNetException; the destructor never throws.
#ifndef WXN_HTTP_STREAM_BUF_H
#define WXN_HTTP_STREAM_BUF_H

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "WXNBufStore.h"
#include "WXNGenericHTTPStreamBuf.h"
#include "WXNString.h"

class WXNSocket;
struct iovec;

class WXNHTTPStreamBuf : public WXNGenericHTTPStreamBuf {
public:
    static const int BufferIncrement;
    // The placeholder of a chunk's size and its width.
    static const char* const BufferSizeHexString;
    static const int BufferSizeHexStringLen;
    // CR LF "0" CR LF CR LF: the end of the last data chunk, the last chunk
    // and the end of the trailer.
    static const char* const endTransferEncodingString;

    // A null socket throws WXNNetException. input marks the buffer of an
    // input stream; a buffer serves one direction.
    WXNHTTPStreamBuf(WXNSocket* socket, bool deleteSocket, bool input = false);
    ~WXNHTTPStreamBuf() override;

    void close() override;
    void resetbuf() override;
    StreamType getStreamType() override;
    void setStreamType(StreamType type, int length) override;
    // Output: ends the message (the Content-Length or the last chunk goes
    // out) and readies the buffer for the next one; the mode stays.
    // Input: steps over the unread rest of the declared body.
    void reset() override;
    WXNSocket* getSocket() override;

    virtual void markStartOfContent();
    // The connection will be closed with a reset (linger 0).
    virtual void setShutdownAbortive();
    // Output: drops what waits or is gathered, refuses every later write,
    // so the message is never ended, and the connection will be closed
    // with a reset.
    void abandonMessage();
    // Output, not encoded: what waits leaves, then count bytes of the open
    // file fd from offset go straight from the file to the socket. False,
    // and nothing sent, in any other mode or after a failed send; a failure
    // passes out as WXNNetException and the buffer refuses later writes.
    bool sendFile(int fd, int64_t offset, int64_t count);
    // Output, chunked, once the body has begun: what is gathered and what
    // waits leave, then the bytes of count runs in order, framed as chunks
    // straight from the runs' memory, many chunks to each vectored send.
    // False, and nothing sent, in any other mode or after a failed send; a
    // failure passes out as WXNNetException and the buffer refuses later
    // writes.
    bool sendRuns(const struct iovec* runs, size_t count);
    virtual void getServerAddressString(WXNString& address, WXNString& port) const;
    virtual void getPeerAddressString(WXNString& address, WXNString& port) const;

    // Input: the body bytes taken since markStartOfContent.
    uint64_t getContentBytesRead() const;
    // Input, after markStartOfContent: the client waits for "HTTP/1.1 100
    // Continue" before it sends the body; it goes out on the socket when the
    // body is first read, unless bytes of the body have come already.
    void expectContinue();
    // Input: the client still waits for that answer (cleared by reset).
    bool isContinueAwaited() const;
    // Input: the whole head of each message (from the first wait for it to
    // markStartOfContent) must arrive within milliseconds (-1: no limit);
    // after that reads fail as a receive time-out. The socket's own receive
    // time-out should be the same.
    void setHeadTimeout(long milliseconds);

protected:
    int sync() override;
    int_type underflow() override;
    int_type overflow(int_type c) override;
    std::streamsize xsgetn(char* s, std::streamsize n) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;

private:
    char* base() const { return _BS.getBase(); }
    char* readStart() const { return base() + 4; }
    char* readEnd() const;
    char* writeStart() const;
    char* writeEnd() const { return base() + _bufferSize; }
    char* windowEnd() const;
    void freshWindow();
    void advance(size_t n);
    size_t waiting() const { return static_cast<size_t>(pptr() - pbase()); }
    bool hasOutput() const;

    void sendAll(const char* bytes, size_t count);
    void sendRaw(const char* bytes, size_t count);
    void gather(const char* bytes, size_t count);
    void sendGathered();
    void sendWaiting();
    void overflowFull(int_type c);
    void overflowChunked(int_type c);
    void flushFull();
    void openChunk();
    void closeChunk(bool last);
    static void writeChunkSize(char* field, size_t size);
    // Gathers the leading whole chunks of a large run; s and count are left
    // at the rest, which is shorter than a large run.
    void gatherChunkedRun(const char*& s, size_t& count);
    // What is gathered, the window's bytes and the whole run as framed
    // chunks leave at once, the run from the writer's memory; count ends 0.
    void sendChunkedRun(const char*& s, size_t& count);
    // The same of count runs, each framed as chunks of its own.
    void sendChunkedRuns(const struct iovec* runs, size_t count);
    void sendPieces(const struct iovec* pieces, int count);
    void gatherRun(const char* s, size_t count);
    void grow(size_t need);
    // Full: the body goes on in a fresh block of the pool.
    void holdInBlock();
    size_t heldLength() const;
    // The blocks go back to the pool.
    void releaseHeld();
    void shrinkIfLarge();
    void allocate(int size);
    // Frees the held area and holds area, of size bytes, instead.
    void adopt(char* area, int size);

    uint64_t consumed() const;
    void resetInput();
    void waitWithinHead();
    void skipRestOfBody();
    bool skipBytes(uint64_t count);
    void sendContinue();

    WXNSocket* _sock;
    bool _deleteSocket;
    bool _input;
    int _bufferSize;
    char* _currentChunkSizeIndex;
    char* _currentChunkStartIndex;
    // Full mode: where the body starts, behind the room kept for the
    // Content-Length line.
    char* _contentStart;
    bool _resetting;
    WXNBufStore _BS;
    bool _good;
    // Full: the body past the window, in order; the last block is the put
    // area and its length is set when the next one starts. Empty while the
    // body fits the window.
    struct HeldBlock {
        char* bytes;
        size_t length;
    };
    std::vector<HeldBlock> _held;
    // Full, with blocks held: where the body's bytes in the window end.
    char* _windowBodyEnd;
    // Output that goes before the window's bytes: large runs, framed, and
    // what waited in the window before them. Empty between messages.
    std::vector<char> _gather;

    // Input bookkeeping.
    uint64_t _received;
    uint64_t _contentMark;
    int _contentLength;
    bool _contentMarked;
    bool _continueAwaited;
    // Set when the rest of a body could not be stepped over: the
    // connection cannot carry another message and reads end.
    bool _inputEnded;
    long _headTimeout;
    bool _headClock;
    std::chrono::steady_clock::time_point _headStart;
};

#endif
