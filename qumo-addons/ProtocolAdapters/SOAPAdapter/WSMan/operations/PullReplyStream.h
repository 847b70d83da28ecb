// PullReplyStream: the output of a streamed Pull reply over the HTTP
// stream's buffer. It gathers what is written into runs of HELD_BYTES
// before handing them on, so that a reply of many small items leaves in few
// large sends, and counts what it handed on, so that a failure can tell
// whether any of the reply is on the wire yet. The first run and the last
// leave from the writer's thread; the runs between them from a sending
// thread, while the writer fills the next, a few runs at most in flight.
// One reply, one writer thread.
#ifndef WSMAN_PULL_REPLY_STREAM_H
#define WSMAN_PULL_REPLY_STREAM_H

#include <cstddef>
#include <memory>
#include <ostream>
#include <streambuf>
#include <vector>

#include "CIMXMLBlockSender.h"
#include "WXNString.h"

class WXNGenericHTTPOStream;

class PullReplyStream : private std::streambuf, public std::ostream {
public:
    static constexpr size_t HELD_BYTES = 131072;

    explicit PullReplyStream(WXNGenericHTTPOStream& target);
    // What is still held is dropped: a reply is ended by flush. Runs
    // already handed to the sending thread still go out.
    ~PullReplyStream() override;

    // Bytes handed on to the connection's stream.
    size_t written() const { return _written; }

    // Writes through a failure that comes from the reply's writers: while
    // nothing is handed on the caller may still answer a fault (true; what
    // was held is dropped); otherwise the HTTP message is abandoned, the
    // failure logged, and false returned.
    bool mayStillFault(const char* source, const WXNString& text);

private:
    std::streambuf::int_type overflow(std::streambuf::int_type c) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;
    int sync() override;
    // Hands the held bytes on; false when the target took fewer. more:
    // the reply goes on, so they may leave from the sending thread.
    // Throws what the sending thread met.
    bool handOn(bool more);
    void dropHeld();

    WXNGenericHTTPOStream& _target;
    std::streambuf* _buffer;
    size_t _written;
    std::vector<char> _held;
    // From the second run of a reply on; it holds the writer's area then.
    std::unique_ptr<cimxmlpa::CIMXMLBlockSender> _sender;
};

#endif
