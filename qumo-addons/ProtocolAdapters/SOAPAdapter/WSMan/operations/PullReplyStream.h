// PullReplyStream: the output of a streamed Pull reply over the HTTP
// stream's buffer, counting what passes, so that a failure can tell
// whether any of the reply is on the wire yet. One reply, one thread.
#ifndef WSMAN_PULL_REPLY_STREAM_H
#define WSMAN_PULL_REPLY_STREAM_H

#include <cstddef>
#include <ostream>
#include <streambuf>

#include "WXNString.h"

class WXNGenericHTTPOStream;

class PullReplyStream : private std::streambuf, public std::ostream {
public:
    explicit PullReplyStream(WXNGenericHTTPOStream& target);
    ~PullReplyStream() override;

    size_t written() const { return _written; }

    // Writes through a failure that comes from the reply's writers: while
    // nothing is written the caller may still answer a fault (true);
    // otherwise the HTTP message is abandoned, the failure logged, and
    // false returned.
    bool mayStillFault(const char* source, const WXNString& text);

private:
    std::streambuf::int_type overflow(std::streambuf::int_type c) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;
    int sync() override;

    WXNGenericHTTPOStream& _target;
    std::streambuf* _buffer;
    size_t _written;
};

#endif
