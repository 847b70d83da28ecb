// WXNSocketStreamBuf: a standard stream buffer over a WXNSocket with one
// fixed area of BufferSize bytes: 4 bytes of put-back room, a read half and
// a write half of (BufferSize - 4) / 2 bytes each. Bytes are received and
// sent in runs of up to one half; nothing adds or removes HTTP framing,
// except that after readChunkLength the read side delivers the de-chunked
// body of a chunked message (chunk-size lines, chunk ends and trailers are
// consumed; the zero-size chunk is end-of-file).
//
// The socket is not owned and never closed here. A buffer serves one
// direction and one thread. Receive time-outs and failures of the socket
// pass out as WXNNetException (a malformed chunk-size line, code 3); the
// destructor sends what is waiting and logs a failure instead of throwing.
#ifndef WXN_SOCKET_STREAM_BUF_H
#define WXN_SOCKET_STREAM_BUF_H

#include <streambuf>
#include <string>

#include "WXNBufStore.h"
#include "WXNString.h"

class WXNSocket;

class WXNSocketStreamBuf : public std::streambuf {
public:
    static const int BufferSize = 8192;
    enum StreamType { Full = 0, Chunked = 1, NotEncoded = 2 };

    explicit WXNSocketStreamBuf(WXNSocket* sock);
    ~WXNSocketStreamBuf() override;

    // Empties both halves.
    virtual void resetbuf();
    // Does nothing; the socket is closed by its owner.
    virtual void close();
    virtual StreamType getStreamType() const;
    // Stores the type; the length is ignored. Reads and writes do not
    // depend on it.
    virtual void setStreamType(StreamType type, int length);

    // Reads a chunk-size line (hexadecimal, optional "0x", extensions after
    // ";" ignored) and from then on delivers the de-chunked body.
    void readChunkLength();
    // The next line without its end (CRLF, CR alone or LF alone); what was
    // read so far at end-of-file.
    WXNString readLine();

protected:
    int sync() override;
    int_type underflow() override;
    int_type overflow(int_type c) override;

private:
    friend class WXNSocketOStream;

    // sync that logs a network failure (trace for a peer that went away,
    // error otherwise) instead of throwing; for destructors.
    void syncLogged();
    void setb(char* b, char* eb, bool owned);
    char* base() const { return _BS.getBase(); }
    char* ebuf() const { return _BS.getBuf(); }
    int out_waiting() const;
    bool unbuffered() const { return base() == nullptr; }
    char* readStart() const { return base() + 4; }
    char* writeStart() const;

    // Sends the waiting bytes of the write half.
    void sendWaiting();
    // Receives once into the read half, keeping put-back bytes; false at
    // end of stream.
    bool fill();
    // De-chunked reading.
    int_type underflowChunked();
    bool rawByte(char& c);
    // One raw line without its end; false at end of stream before any byte.
    bool rawLineFits(std::string& line);
    bool startChunk();
    void exposeChunkData();
    static bool parseChunkSize(const WXNString& line, int& size);

    WXNSocket* _sock;
    StreamType _streamtype;
    int _chunkLeft;
    int _chunkLength;
    bool _cliParsingOn;
    bool _hasReadCRLF;
    bool _isEOF;
    WXNBufStore _BS;
    // Received bytes not yet delivered (raw view while de-chunking).
    char* _rawPos;
    char* _rawEnd;
};

#endif
