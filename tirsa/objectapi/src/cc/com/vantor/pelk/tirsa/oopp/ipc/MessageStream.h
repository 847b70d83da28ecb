// com::vantor::pelk::tirsa::oopp::ipc::MessageStream: messages over a
// stream, each the text of one document followed by the delimiter byte.
// Reads go through a buffer the message stream keeps: bytes after a
// delimiter stay for its next recv, so one system call serves many bytes.
// A message longer than MAX_MESSAGE is refused and the connection closed.
// Writes may be queued: framed messages gather in a buffer written whole
// once it holds WRITE_SIZE bytes, or at flush, so that a run of small
// replies costs a few system calls instead of two each; a message may be
// written straight into that buffer.
// Used by one thread at a time.
#ifndef COM_VANTOR_PELK_TIRSA_OOPP_IPC_MESSAGESTREAM_H
#define COM_VANTOR_PELK_TIRSA_OOPP_IPC_MESSAGESTREAM_H

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>

#include "com/vantor/pelk/tirsa/oopp/ipc/IpcException.h"

namespace com::vantor::pelk::tirsa::oopp::ipc {

template <class S, char D>
class MessageStream {
public:
    static constexpr char delim = D;
    static constexpr std::size_t MAX_MESSAGE = 16777216;
    static constexpr std::size_t READ_SIZE = 65536;
    static constexpr std::size_t WRITE_SIZE = 65536;

    MessageStream() = default;
    explicit MessageStream(const S& s) : stream(s) {}
    // A copy shares the connection but not the bytes read ahead or queued.
    MessageStream(const MessageStream& other) : stream(other.stream) {}
    MessageStream& operator=(const MessageStream& other)
    {
        stream = other.stream;
        buffer.reset();
        pos = len = 0;
        out.clear();
        return *this;
    }

    // Nothing at all for an empty text; otherwise whatever was queued, the
    // text, then the delimiter, written before it returns.
    void send(const std::string& text)
    {
        queue(text);
        flush();
    }

    // The text and its delimiter behind what was queued before; written
    // when the queue reaches WRITE_SIZE bytes. Nothing for an empty text.
    void queue(const std::string& text)
    {
        if (text.empty())
            return;
        if (out.size() + text.size() < WRITE_SIZE) {
            out.append(text);
            out.push_back(delim);
            if (out.size() >= WRITE_SIZE)
                flush();
            return;
        }
        // Not copied: a long text goes out on its own.
        flush();
        stream.send(text.data(), text.size());
        out.push_back(delim);
    }

    // A message written in place, behind what was queued: the caller
    // appends its text to composing() and then calls composed() with the
    // size composing() had before; the delimiter follows, and the queue is
    // written once it reaches WRITE_SIZE bytes. Nothing for an empty text.
    std::string& composing() { return out; }
    void composed(std::size_t from)
    {
        if (out.size() == from)
            return;
        out.push_back(delim);
        if (out.size() >= WRITE_SIZE)
            flush();
    }

    // Writes what is queued.
    void flush()
    {
        if (out.empty())
            return;
        // Emptied before the send, so that a failed one is never sent
        // again; the buffer's room comes back for the next queue.
        std::string pending;
        pending.swap(out);
        stream.send(pending.data(), pending.size());
        pending.clear();
        out.swap(pending);
    }

    // Appends one message to `to`. True at the delimiter, or at once when
    // the stream is closed (with whatever arrived); false when the peer
    // closes first, with the part that came. IpcException for a message
    // over MAX_MESSAGE, after closing the connection.
    bool recv(std::string& to)
    {
        const std::size_t start = to.size();
        for (;;) {
            if (stream.closed())
                return true;
            if (pos == len && !fill())
                return false;
            const char* at = buffer.get() + pos;
            const std::size_t avail = len - pos;
            const void* end = std::memchr(at, delim, avail);
            const std::size_t run = end ? static_cast<std::size_t>(static_cast<const char*>(end) - at) : avail;
            if (to.size() - start + run > MAX_MESSAGE) {
                to.resize(start);
                pos = len = 0;
                stream.close();
                throw IpcException("message exceeds 16777216 bytes");
            }
            to.append(at, run);
            pos += run;
            if (end) {
                ++pos;
                return true;
            }
        }
    }

    bool closed() const { return stream.closed(); }
    S& getStream() { return stream; }
    const S& getStream() const { return stream; }

private:
    bool fill()
    {
        if (!buffer)
            buffer.reset(new char[READ_SIZE]);
        pos = 0;
        len = stream.recv(buffer.get(), READ_SIZE);
        return len != 0;
    }

    S stream;
    std::unique_ptr<char[]> buffer;
    std::size_t pos = 0;
    std::size_t len = 0;
    std::string out;
};

}  // namespace com::vantor::pelk::tirsa::oopp::ipc

#endif
