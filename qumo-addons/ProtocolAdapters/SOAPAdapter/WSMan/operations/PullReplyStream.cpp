#include "PullReplyStream.h"

#include <cstring>

#include "AdapterUtils.h"
#include "WXNGenericHTTPOStream.h"

PullReplyStream::PullReplyStream(WXNGenericHTTPOStream& target)
    : std::streambuf(), std::ostream(this), _target(target), _buffer(target.rdbuf()), _written(0),
      _first(cimxmlpa::CIMXMLBlockSender::newBlock(HELD_BYTES))
{
    dropHeld();
}

PullReplyStream::~PullReplyStream() {}

void PullReplyStream::dropHeld()
{
    char* const block = _sender ? _sender->block() : _first.get();
    setp(block, block + HELD_BYTES);
}

bool PullReplyStream::handOn()
{
    const std::streamsize held = pptr() - pbase();
    if (held == 0)
        return true;
    // The block is free again whatever becomes of its bytes.
    dropHeld();
    if (_buffer == nullptr)
        return false;
    if (_sender) {
        _sender->submit(static_cast<size_t>(held));
        _written += static_cast<size_t>(held);
        dropHeld();
        return true;
    }
    const std::streamsize done = _buffer->sputn(pbase(), held);
    if (done > 0)
        _written += static_cast<size_t>(done);
    if (done != held)
        return false;
    // More follows the first run: the rest goes through a sending thread.
    _sender.reset(new cimxmlpa::CIMXMLBlockSender(*_buffer, std::move(_first), HELD_BYTES, HELD_BYTES));
    dropHeld();
    return true;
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
    // An item that does not fit starts the next run; one larger than a run
    // fills whole runs of its own.
    if (!handOn())
        return 0;
    std::streamsize done = 0;
    while (done < n) {
        const std::streamsize room = epptr() - pptr();
        const std::streamsize part = n - done < room ? n - done : room;
        std::memcpy(pptr(), s + done, static_cast<size_t>(part));
        pbump(static_cast<int>(part));
        done += part;
        if (done < n && !handOn())
            return done;
    }
    return done;
}

// The held bytes go on, but the connection's stream is not flushed: the
// message's end follows at once and takes the last bytes with it. Once this
// returns, the connection's stream is the writer's again.
int PullReplyStream::sync()
{
    if (!_sender)
        return handOn() && _buffer != nullptr ? 0 : -1;
    const std::streamsize held = pptr() - pbase();
    dropHeld();
    if (held == 0) {
        _sender->drain();
        return 0;
    }
    _sender->sendLast(static_cast<size_t>(held));
    _written += static_cast<size_t>(held);
    return 0;
}

bool PullReplyStream::mayStillFault(const char* source, const WXNString& text)
{
    dropHeld();
    if (_written == 0)
        return true;
    if (_sender) {
        try {
            // The connection's stream must be free of the sending thread
            // before the message is given up.
            _sender->drain();
        } catch (...) {
            // The connection failed already.
        }
    }
    // Part of the envelope is out: a fault now would follow a broken one.
    AdapterUtils::log(source, "The reply failed after " + WXNString::ultoa(_written) + " bytes: " + text,
                      WexaTraceLog::WEXA_ERROR);
    _target.abandonMessage();
    return false;
}
