// cimxmlpa::CIMXMLStream: the output stream of one CIM-XML reply body. It is
// a std::ostream over one reused block buffer; full blocks go to the target
// stream's buffer in one write each (for the HTTP body: one chunk), so the
// document is never held whole. Without a target it collects everything in
// memory (str()), for nested texts and tests.
//
// The CIM-XML writer appends straight into the block (append, appendEscaped,
// appendDecimal); code that writes its own markup may use << as on any
// stream. Everything of the body must go through this stream until flush():
// bytes written to the target directly would overtake the buffered ones.
//
// A body longer than its first block goes on in blocks LARGE_BLOCK_FACTOR
// times as large (each leaves as one large send), and from the second of
// those on a thread of its own (CIMXMLBlockSender) sends them while the
// writer formats the next, when a processor is free for it (else, as when
// the stream is made to send from the writer's thread, for a pulled batch
// of paths, the writer sends them); flushOut() returns once the target has
// taken everything. Either way the blocks leave in the same runs.
//
// Failures of the target (WXNNetException from the connection) reach the
// caller of the write, of << and of flushOut() unchanged, at the latest at
// the next hand-over of a block. The destructor hands over what is left,
// waits until it is sent and swallows a failure: call flushOut() to see it.
//
// Ownership: the target is borrowed and must outlive the stream; between
// construction and flushOut() only the stream uses it. One thread at a
// time.
#ifndef CIMXMLPA_CIMXMLSTREAM_H
#define CIMXMLPA_CIMXMLSTREAM_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>

#include "CIMXMLBlockSender.h"
#include "WXNString.h"

namespace cimxmlpa {

class CIMXMLWriterMemo;

class CIMXMLStream : public std::ostream {
public:
    static const size_t DEFAULT_BLOCK_SIZE = 32768;
    // A body longer than its first block goes on in blocks this many times
    // as large: a megabyte each. Every send ends in a short segment, and on
    // the loop-back path each segment and send costs the server a wake-up
    // of the reader and a pass through the stack: with blocks of a quarter
    // of that, 8 clients cost 15-20% more of its processor per answer.
    static const size_t LARGE_BLOCK_FACTOR = 32;

    // Writes full blocks into target's stream buffer, a long body's from a
    // thread of their own when a processor is free for it
    // (CIMXMLBlockSender::Sending::WhenFree).
    explicit CIMXMLStream(std::ostream& target, size_t blockSize = DEFAULT_BLOCK_SIZE);
    // The same, the blocks of a long body sent as sending says.
    CIMXMLStream(std::ostream& target, CIMXMLBlockSender::Sending sending,
                 size_t blockSize = DEFAULT_BLOCK_SIZE);
    // Collects in memory.
    CIMXMLStream();
    ~CIMXMLStream() override;

    // Hands the buffered bytes to the target and flushes it (memory: no-op).
    // An HTTP body is not flushed: one framed by its length sends its
    // Content-Length at its first flush, so it waits for the end of the
    // message; a chunked one sends what it holds with its next large run or
    // at the end of the message.
    void flushOut() { _buffer.flushOut(); }
    // Gives the reply up after a failure once it has begun: what is
    // buffered is dropped, the sending thread is done with the target, and
    // a target that is an HTTP stream abandons its message (never ended,
    // the connection reset at close). Later writes are dropped.
    void abandon();
    // Memory mode: everything written so far.
    std::string str() const { return _buffer.str(); }
    // Bytes written since construction.
    uint64_t bytesWritten() const { return _buffer.bytesWritten(); }

    void append(const char* text, size_t length) { _buffer.append(text, length); }
    template <size_t N>
    void append(const char (&literal)[N])
    {
        _buffer.append(literal, N - 1);
    }
    void append(const WXNString& text)
    {
        if (text.length() != 0)
            _buffer.append(text.data(), text.length());
    }
    void appendChar(char c) { _buffer.appendChar(c); }
    // Escaped for XML times times (0: as is), as CIMUtil::xmlEncode does it:
    // & < > " and tab, LF, CR as references, other bytes below 0x20 dropped, the
    // text taken as C text (it ends at a NUL byte). An apostrophe stays as is,
    // and so does DEL, which XML allows and the shared encoder drops.
    void appendEscaped(const char* text, size_t length, int times)
    {
        _buffer.appendEscaped(text, length, times);
    }
    void appendEscaped(const WXNString& text, int times)
    {
        _buffer.appendEscaped(text.data(), text.length(), times);
    }
    void appendDecimal(uint64_t value);
    void appendDecimal(int64_t value);

    // Room for length bytes without a hand-over, so that what follows can be
    // taken back with truncate() until more is written.
    void reserve(size_t length) { _buffer.reserve(length); }
    size_t mark() const { return _buffer.mark(); }
    // Back to a mark taken after reserve(); the bytes after it are dropped.
    void truncate(size_t markAt) { _buffer.truncate(markAt); }

    // A stream over this one that escapes what it is given times times and
    // counts the bytes it was given (for value texts written by
    // IWexaValue::getAsStream).
    std::ostream& escaping(int times);
    uint64_t escapingInput() const;

    // The writer's memo for this reply; shareMemoOf makes a nested stream
    // use the memo of the reply it is written for.
    CIMXMLWriterMemo& memo() { return _memo ? *_memo : makeMemo(); }
    void shareMemoOf(CIMXMLStream& other);

    // Failures the writer wrote into the stream in place of what failed.
    void noteFailure(uint64_t count = 1) { _failures += count; }
    uint64_t failures() const { return _failures; }

private:
    // The block (or, in memory mode, the growing text) as a stream buffer.
    class Buffer : public std::streambuf {
    public:
        Buffer(std::ostream& target, size_t blockSize, CIMXMLBlockSender::Sending sending);
        Buffer();
        ~Buffer() override;

        void flushOut();
        void abandon();
        std::string str() const;
        uint64_t bytesWritten() const
        {
            return _handed + static_cast<uint64_t>(pptr() - pbase());
        }
        void append(const char* text, size_t length)
        {
            if (static_cast<size_t>(epptr() - pptr()) >= length) {
                copyBytes(pptr(), text, length);
                pbump(static_cast<int>(length));
            } else {
                appendSlow(text, length);
            }
        }
        void appendChar(char c)
        {
            if (pptr() == epptr())
                makeRoom(1);
            *pptr() = c;
            pbump(1);
        }
        template <class Number>
        void appendNumber(Number value);
        // False when the text ended at a NUL byte.
        bool appendEscaped(const char* text, size_t length, int times);
        void reserve(size_t length)
        {
            if (static_cast<size_t>(epptr() - pptr()) < length)
                makeRoom(length);
        }
        size_t mark() const { return static_cast<size_t>(pptr() - pbase()); }
        void truncate(size_t markAt) { pbump(-static_cast<int>(mark() - markAt)); }

    protected:
        int sync() override;
        int_type overflow(int_type c) override;
        std::streamsize xsputn(const char* s, std::streamsize n) override;

    private:
        // Most pieces of markup are short: those are moved in a few words
        // of fixed size, without a call.
        static void copyBytes(char* to, const char* from, size_t n)
        {
            if (n <= 16) {
                if (n >= 8) {
                    copyFixed<8>(to, from, n);
                } else if (n >= 4) {
                    copyFixed<4>(to, from, n);
                } else if (n != 0) {
                    const char first = from[0];
                    const char middle = from[n / 2];
                    const char last = from[n - 1];
                    to[0] = first;
                    to[n / 2] = middle;
                    to[n - 1] = last;
                }
            } else if (n <= 32) {
                copyFixed<16>(to, from, n);
            } else {
                std::memcpy(to, from, n);
            }
        }
        // The first and the last W bytes of n (W <= n <= 2 W).
        template <size_t W>
        static void copyFixed(char* to, const char* from, size_t n)
        {
            char head[W];
            char tail[W];
            std::memcpy(head, from, W);
            std::memcpy(tail, from + n - W, W);
            std::memcpy(to, head, W);
            std::memcpy(to + n - W, tail, W);
        }
        void appendSlow(const char* text, size_t length);
        void makeRoom(size_t length);
        void handOver();
        // Hands over a full block that more will follow.
        void handOverFull();
        void useBlock(char* block, size_t size);

        std::ostream* _targetStream;  // null in memory mode
        std::streambuf* _target;
        std::string _memory;  // memory mode: the whole text
        // Target mode: the block, until a sender holds it.
        CIMXMLBlockSender::Block _block;
        size_t _blockSize;
        size_t _largeBlockSize;
        uint64_t _handed;
        bool _grown;
        bool _abandoned;
        CIMXMLBlockSender::Sending _sending;
        std::unique_ptr<CIMXMLBlockSender> _sender;
    };
    class EscapingBuf;

    CIMXMLStream(const CIMXMLStream&) = delete;
    CIMXMLStream& operator=(const CIMXMLStream&) = delete;

    CIMXMLWriterMemo& makeMemo();

    Buffer _buffer;
    std::unique_ptr<EscapingBuf> _escapingBuf;
    std::unique_ptr<std::ostream> _escapingStream;
    std::shared_ptr<CIMXMLWriterMemo> _memo;
    uint64_t _failures = 0;
};

}  // namespace cimxmlpa

#endif
