#include "PullReplyStream.h"

#include "AdapterUtils.h"
#include "WXNGenericHTTPOStream.h"

PullReplyStream::PullReplyStream(WXNGenericHTTPOStream& target)
    : std::streambuf(), std::ostream(this), _target(target), _buffer(target.rdbuf()), _written(0)
{
}

PullReplyStream::~PullReplyStream() {}

std::streambuf::int_type PullReplyStream::overflow(std::streambuf::int_type c)
{
    // Named through the buffer: the stream base has the same names.
    using Traits = std::streambuf::traits_type;
    if (Traits::eq_int_type(c, Traits::eof()))
        return Traits::not_eof(c);
    if (_buffer == nullptr ||
        Traits::eq_int_type(_buffer->sputc(Traits::to_char_type(c)), Traits::eof()))
        return Traits::eof();
    ++_written;
    return c;
}

std::streamsize PullReplyStream::xsputn(const char* s, std::streamsize n)
{
    if (_buffer == nullptr)
        return 0;
    const std::streamsize done = _buffer->sputn(s, n);
    if (done > 0)
        _written += static_cast<size_t>(done);
    return done;
}

int PullReplyStream::sync()
{
    return _buffer == nullptr ? -1 : _buffer->pubsync();
}

bool PullReplyStream::mayStillFault(const char* source, const WXNString& text)
{
    if (_written == 0)
        return true;
    // Part of the envelope is out: a fault now would follow a broken one.
    AdapterUtils::log(source, "The reply failed after " + WXNString::ultoa(_written) + " bytes: " + text,
                      WexaTraceLog::WEXA_ERROR);
    _target.abandonMessage();
    return false;
}
