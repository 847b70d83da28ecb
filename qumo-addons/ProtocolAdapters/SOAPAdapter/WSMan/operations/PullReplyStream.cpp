#include "PullReplyStream.h"

#include <cstring>
#include <new>

#include "AdapterUtils.h"
#include "WXNGenericHTTPOStream.h"

PullReplyStream::PullReplyStream(WXNGenericHTTPOStream& target)
    : std::streambuf(), std::ostream(this), _target(target), _buffer(target.rdbuf()), _written(0),
      _held(HELD_BYTES)
{
    dropHeld();
}

PullReplyStream::~PullReplyStream()
{
    // The sending thread is done with the target before the caller goes on.
    try {
        _sender.reset();
    } catch (...) {
    }
}

void PullReplyStream::dropHeld()
{
    if (_sender)
        setp(_sender->block(), _sender->block() + _sender->blockSize());
    else
        setp(_held.data(), _held.data() + _held.size());
}

bool PullReplyStream::handOn(bool more)
{
    const std::streamsize held = pptr() - pbase();
    if (held == 0)
        return true;
    if (_sender) {
        if (more)
            _sender->submit(static_cast<size_t>(held));
        else
            _sender->sendLast(static_cast<size_t>(held));
        _written += static_cast<size_t>(held);
        dropHeld();
        return true;
    }
    const std::streamsize done = _buffer == nullptr ? 0 : _buffer->sputn(pbase(), held);
    if (done > 0)
        _written += static_cast<size_t>(done);
    // The first run went out from here, the response's head with it; more
    // of a long reply goes from a sending thread.
    if (done == held && more && _buffer != nullptr) {
        try {
            _sender.reset(new cimxmlpa::CIMXMLBlockSender(
                *_buffer, cimxmlpa::CIMXMLBlockSender::newBlock(HELD_BYTES), HELD_BYTES, HELD_BYTES));
            std::vector<char>().swap(_held);
        } catch (const std::bad_alloc&) {
            // The writer goes on sending itself.
        }
    }
    dropHeld();
    return done == held;
}

std::streambuf::int_type PullReplyStream::overflow(std::streambuf::int_type c)
{
    // Named through the buffer: the stream base has the same names.
    using Traits = std::streambuf::traits_type;
    if (Traits::eq_int_type(c, Traits::eof()))
        return Traits::not_eof(c);
    if (!handOn(true))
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
    if (!handOn(true))
        return 0;
    if (n < epptr() - pbase()) {
        std::memcpy(pptr(), s, static_cast<size_t>(n));
        pbump(static_cast<int>(n));
        return n;
    }
    // A run as large as the area goes on as it is, after what is queued.
    if (_sender)
        _sender->drain();
    const std::streamsize done = _buffer == nullptr ? 0 : _buffer->sputn(s, n);
    if (done > 0)
        _written += static_cast<size_t>(done);
    return done;
}

int PullReplyStream::sync()
{
    if (!handOn(false))
        return -1;
    return _buffer == nullptr ? -1 : _buffer->pubsync();
}

bool PullReplyStream::mayStillFault(const char* source, const WXNString& text)
{
    dropHeld();
    if (_written == 0)
        return true;
    // The target is the writer's again before it is abandoned; a failure
    // of the sending is the reason already being reported or a later one.
    if (_sender) {
        try {
            _sender->drain();
        } catch (...) {
        }
    }
    // Part of the envelope is out: a fault now would follow a broken one.
    AdapterUtils::log(source, "The reply failed after " + WXNString::ultoa(_written) + " bytes: " + text,
                      WexaTraceLog::WEXA_ERROR);
    _target.abandonMessage();
    return false;
}
