#include "WSManReplyStream.h"

#include <utility>

WSManReplyStream::Buffer::Buffer(WXNGenericHTTPOStream& out, std::function<void()> head)
    : target(out), writeHead(std::move(head)), started(false)
{
}

void WSManReplyStream::Buffer::start()
{
    if (started)
        return;
    started = true;
    writeHead();
    if (!prelude.empty())
        target.write(prelude.data(), static_cast<std::streamsize>(prelude.size()));
}

WSManReplyStream::Buffer::int_type WSManReplyStream::Buffer::overflow(int_type c)
{
    if (traits_type::eq_int_type(c, traits_type::eof()))
        return traits_type::not_eof(c);
    start();
    target.put(traits_type::to_char_type(c));
    return target ? c : traits_type::eof();
}

std::streamsize WSManReplyStream::Buffer::xsputn(const char* data, std::streamsize count)
{
    if (count <= 0)
        return 0;
    start();
    target.write(data, count);
    return target ? count : 0;
}

int WSManReplyStream::Buffer::sync()
{
    // Nothing is held here; a flush before the first byte sends nothing.
    if (started)
        target.flush();
    return target ? 0 : -1;
}

WSManReplyStream::WSManReplyStream(WXNGenericHTTPOStream& target, std::function<void()> writeHead)
    : WXNGenericHTTPOStream(nullptr), m_buffer(target, std::move(writeHead))
{
    rdbuf(&m_buffer);
}

WSManReplyStream::~WSManReplyStream() {}

void WSManReplyStream::start() { m_buffer.start(); }

void WSManReplyStream::reset()
{
    start();
    m_buffer.target.reset();
}

void WSManReplyStream::close() { m_buffer.target.close(); }

void WSManReplyStream::setStreamType(StreamType type) { m_buffer.target.setStreamType(type); }

WSManReplyStream::StreamType WSManReplyStream::getStreamType() { return m_buffer.target.getStreamType(); }

// The head writer marks the start of the content on the target itself.
void WSManReplyStream::markStartOfContent() {}

bool WSManReplyStream::isAllowed() { return m_buffer.target.isAllowed(); }

void WSManReplyStream::setShutdownAbortive() { m_buffer.target.setShutdownAbortive(); }

void WSManReplyStream::abandonMessage()
{
    m_buffer.target.abandonMessage();
    setstate(std::ios::badbit);
}

WXNSocket* WSManReplyStream::getSocket() { return m_buffer.target.getSocket(); }

void WSManReplyStream::getServerAddressString(WXNString& address, WXNString& port) const
{
    m_buffer.target.getServerAddressString(address, port);
}

void WSManReplyStream::getPeerAddressString(WXNString& address, WXNString& port) const
{
    m_buffer.target.getPeerAddressString(address, port);
}

bool WSManReplyStream::isPPP() const { return m_buffer.target.isPPP(); }

bool WSManReplyStream::isLoopback() const { return m_buffer.target.isLoopback(); }

bool WSManReplyStream::isSecure() const { return m_buffer.target.isSecure(); }
