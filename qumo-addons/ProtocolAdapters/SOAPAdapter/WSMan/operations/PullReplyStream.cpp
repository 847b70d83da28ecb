#include "PullReplyStream.h"

#include <cstring>

#include "AdapterUtils.h"
#include "WXNGenericHTTPOStream.h"

PullReplyStream::PullReplyStream(WXNGenericHTTPOStream& target)
    : std::streambuf(), std::ostream(this), _target(target), _buffer(target.rdbuf()), _written(0),
      _held(HELD_BYTES)
{
    dropHeld();
}

PullReplyStream::~PullReplyStream() {}

void PullReplyStream::dropHeld() { setp(_held.data(), _held.data() + _held.size()); }

bool PullReplyStream::handOn()
{
    const std::streamsize held = pptr() - pbase();
    if (held == 0)
        return true;
    const std::streamsize done = _buffer == nullptr ? 0 : _buffer->sputn(pbase(), held);
    if (done > 0)
        _written += static_cast<size_t>(done);
    dropHeld();
    return done == held;
}

std::streambuf::int_type PullReplyStream::overflow(std::streambuf::int_type c)
{
    // Named through the buffer: the stream base has the same names.
    using Traits = std::streambuf::traits_type;
    if (Traits::eq_int_type(c, Traits::eof()))
        return Traits::not_eof(c);
    if (!handOn())
        return Traits::eof();
    *pptr() = Traits::to_char_type(c);
    pbump(1);
    return c;
}

std::streamsize PullReplyStream::xsputn(const char* s, std::streamsize n)
{
    if (n <= 0)
        return 0;
    if (n <= epptr() - pptr()) {
        std::memcpy(pptr(), s, static_cast<size_t>(n));
        pbump(static_cast<int>(n));
        return n;
    }
    if (!handOn())
        return 0;
    if (static_cast<size_t>(n) < _held.size()) {
        std::memcpy(pptr(), s, static_cast<size_t>(n));
        pbump(static_cast<int>(n));
        return n;
    }
    // A run as large as the area goes on as it is.
    const std::streamsize done = _buffer == nullptr ? 0 : _buffer->sputn(s, n);
    if (done > 0)
        _written += static_cast<size_t>(done);
    return done;
}

// The held bytes go on, but the connection's stream is not flushed: the
// message's end follows at once and takes the last bytes with it.
int PullReplyStream::sync()
{
    if (!handOn())
        return -1;
    return _buffer == nullptr ? -1 : 0;
}

bool PullReplyStream::mayStillFault(const char* source, const WXNString& text)
{
    dropHeld();
    if (_written == 0)
        return true;
    // Part of the envelope is out: a fault now would follow a broken one.
    AdapterUtils::log(source, "The reply failed after " + WXNString::ultoa(_written) + " bytes: " + text,
                      WexaTraceLog::WEXA_ERROR);
    _target.abandonMessage();
    return false;
}
