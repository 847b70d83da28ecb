// CI_FlowBufferedHead_U: a head with a read buffer that keeps room in front
// of the unread input for pushing bytes back, and a write buffer that
// gathers small writes.
//
// Reads may be bounded, so that no byte beyond what the caller wants leaves
// the flow below. The destructor flushes pending output when the stack is
// complete and logs (never raises) a failure.
//
// Thread-safety: one thread at a time. The storage is released under the
// stack lock, so a description built elsewhere never reads freed memory.
#ifndef CI_FLOWBUFFEREDHEAD_U_H
#define CI_FLOWBUFFEREDHEAD_U_H

#include <cstddef>

#include "CI_Flow_U.h"
#include "CI_String.h"

class CI_FlowBufferedHead_U : public CI_FlowHead_U {
public:
    // One zero-filled block. Read buffer: [begin, next) is the room for
    // pushing back, [next, last) the unread bytes. Write buffer: [begin,
    // next) the pending bytes, last equals end.
    class buffer {
    public:
        explicit buffer(size_t size);
        buffer(buffer const&) = delete;
        buffer& operator=(buffer const&) = delete;
        ~buffer();

        size_t size() const { return static_cast<size_t>(end - begin); }
        size_t avail() const { return static_cast<size_t>(end - next); }
        dv_bool_t isFull() const { return next == end; }
        dv_bool_t isEmpty() const { return next == begin; }
        // A header and a marked hexadecimal window around next.
        CI_String info(CI_String const& indent, dv_bool_t forReading, size_t ungetRoom) const;
        // Frees the storage under the stack lock.
        void release();

        char* begin;
        char* next;
        char* last;
        char* end;
    };

    // The write buffer is readSize bytes when writeSize is the largest size_t.
    CI_FlowBufferedHead_U(size_t readSize, size_t ungetRoom, size_t writeSize);
    CI_FlowBufferedHead_U(CI_FlowBufferedHead_U const& other);
    ~CI_FlowBufferedHead_U() override;

    CI_Flow_U* clone() const override;
    size_t read(char* buffer, size_t count) override;
    void write(char const* bytes, size_t count) override;
    dv_bool_t readableNow(CI_Time const& limit) const override;
    CI_String className() const override;
    CI_String info(CI_String const& indent) const override;

    // One line without its line feed (and, with strip, without a carriage
    // return before it). Unbuffered, no byte beyond the line feed is taken
    // from below. CI_ERSLTTOOBIG when limit bytes come without a line feed.
    virtual CI_String readLine(dv_bool_t strip, size_t limit, dv_bool_t buffered);
    virtual size_t readBypass(char* buffer, size_t count);
    virtual void writeBypass(char const* bytes, size_t count);
    virtual void flush();
    // Copies into the write buffer, flushing it whenever it is full.
    virtual void writeHard(char const* bytes, size_t count);

    // One byte; bound limits each read from below (0: none).
    char getChar(size_t bound);
    // At least minimum bytes (one read from below's worth when 0), never
    // more than bound taken from below (0: none).
    size_t fillRead(char* buffer, size_t count, size_t minimum, size_t bound);
    size_t minUnget() const { return _minUnget; }
    // CI_ExErrorCI_EPROTO when there is not that much room in front.
    void unget(char const* bytes, size_t count);
    void ungetChar(char c);
    void clearInputBuffer();
    void clearOutputBuffer();
    CI_String connectionProperties() const { return _connectionProperties_; }
    void connectionProperties(CI_String const& text) { _connectionProperties_ = text; }

private:
    size_t _minUnget;
    buffer _rbuf;
    buffer _wbuf;
    CI_String _connectionProperties_;
};

#endif
