// PullReplyStream: the output of a streamed Pull reply over the HTTP
// stream's buffer. It gathers what is written into runs of HELD_BYTES
// before handing them on, so that a reply of many small items leaves in few
// large sends, and counts what it handed on, so that a failure can tell
// whether any of the reply is on the wire yet. The first run leaves from
// the writer's thread; the runs after it go to a sending thread
// (CIMXMLBlockSender) that sends them while the writer formats the next,
// so a reply of a thousand instances spends its sends beside its writing;
// the last run leaves from the writer's thread again once the others are
// sent. At most a few runs of the reply are held at once. One reply, one
// writer thread.
#ifndef WSMAN_PULL_REPLY_STREAM_H
#define WSMAN_PULL_REPLY_STREAM_H

#include <cstddef>
#include <memory>
#include <ostream>
#include <streambuf>

#include "CIMXMLBlockSender.h"
#include "WXNString.h"

class WXNGenericHTTPOStream;

class PullReplyStream : private std::streambuf, public std::ostream {
public:
    // A run ends at the item that does not fit; with room for half as much
    // again as the HTTP stream's own send (128 KB), a run of small items
    // still passes it and leaves from here without being copied there.
    static constexpr size_t HELD_BYTES = 196608;

    explicit PullReplyStream(WXNGenericHTTPOStream& target);
    // What is still held is dropped, what was handed to the sending thread
    // is sent first: a reply is ended by flush, which hands the rest on
    // without flushing the connection's stream.
    ~PullReplyStream() override;

    // Bytes handed on to the connection's stream or its sending thread.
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
    // Hands the held bytes on; false when the target took fewer (a failure
    // of the sending thread is thrown).
    bool handOn();
    void dropHeld();

    WXNGenericHTTPOStream& _target;
    std::streambuf* _buffer;
    size_t _written;
    // The held run's block until the sender takes it over with the first
    // run sent.
    cimxmlpa::CIMXMLBlockSender::Block _first;
    std::unique_ptr<cimxmlpa::CIMXMLBlockSender> _sender;
};

#endif
