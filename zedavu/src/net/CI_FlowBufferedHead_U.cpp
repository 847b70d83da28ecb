// CI_FlowBufferedHead_U: buffered reading with push-back, gathered writing.
#include "CI_FlowBufferedHead_U.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "CI_Exception.h"
#include "CI_Mutex.h"
#include "CI_fmt.h"

namespace {

size_t writeSizeFor(size_t readSize, size_t writeSize)
{
    return writeSize == SIZE_MAX ? readSize : writeSize;
}

}  // namespace

CI_FlowBufferedHead_U::buffer::buffer(size_t size)
    : begin(new char[size]()), next(begin), last(begin + size), end(begin + size)
{
}

CI_FlowBufferedHead_U::buffer::~buffer()
{
    release();
}

void CI_FlowBufferedHead_U::buffer::release()
{
    CI_Locked_ g(CI_Flow_U::topologyLock());
    delete[] begin;
    begin = next = last = end = nullptr;
}

CI_String CI_FlowBufferedHead_U::buffer::info(CI_String const& indent, dv_bool_t forReading,
                                              size_t ungetRoom) const
{
    CI_String out;
    if (begin == nullptr) {
        out = "{";
        out += forReading ? "Read" : "Write";
        out += " buffer deleted}";
        return out;
    }
    if (forReading) {
        out = "Read buffer, ";
        out += CI_fmt(static_cast<unsigned long>(last - next));
        out += " bytes available of ";
    } else {
        out = "Write buffer, ";
        out += CI_fmt(static_cast<unsigned long>(next - begin));
        out += " bytes written of ";
    }
    out += CI_fmt(static_cast<unsigned long>(size()));
    out += '\n';
    out += indent;
    char* from = (next - begin) > 16 ? next - 16 : begin;
    char* to = (end - from) > 32 ? from + 32 : end;
    static char const hex[] = "0123456789ABCDEF";
    auto marks = [&](char* p) {
        if (p == begin)
            out += '[';
        if (forReading && p == begin + ungetRoom)
            out += '<';
        if (p == next)
            out += '^';
        if (forReading && p == last)
            out += '|';
        if (p == end)
            out += ']';
    };
    int shown = 0;
    for (char* p = from; p < to; ++p) {
        marks(p);
        unsigned char b = static_cast<unsigned char>(*p);
        out += hex[b >> 4];
        out += hex[b & 15];
        if (++shown % 4 == 0)
            out += ' ';
    }
    if (to == end)
        marks(end);
    return out;
}

CI_FlowBufferedHead_U::CI_FlowBufferedHead_U(size_t readSize, size_t ungetRoom, size_t writeSize)
    : CI_FlowHead_U(),
      _minUnget(ungetRoom),
      _rbuf(readSize + ungetRoom),
      _wbuf(writeSizeFor(readSize, writeSize)),
      _connectionProperties_()
{
    _rbuf.next = _rbuf.last = _rbuf.begin + _minUnget;
    setBits(BUFFERED);
}

CI_FlowBufferedHead_U::CI_FlowBufferedHead_U(CI_FlowBufferedHead_U const& other)
    : CI_FlowHead_U(other),
      _minUnget(other._minUnget),
      _rbuf(other._rbuf.size()),
      _wbuf(other._wbuf.size()),
      _connectionProperties_()
{
    _rbuf.next = _rbuf.last = _rbuf.begin + _minUnget;
}

CI_FlowBufferedHead_U::~CI_FlowBufferedHead_U()
{
    if (!_wbuf.isEmpty() && isComplete()) {
        try {
            flush();
        } catch (CI_ExErrorCI_EFLOWCLOSED const& e) {
            CI_ExDebug d(e);
            d.chain(CI_EWHILE, CI_String("~CI_FlowBufferedHead_U"));
            d.log(CI_Exception_::QUIET_Level);
        } catch (CI_ExError& e) {
            e.chain(CI_EWHILE, CI_String("~CI_FlowBufferedHead_U"));
            e.log(CI_Exception_::QUIET_Level);
        }
    }
    _rbuf.release();
    _wbuf.release();
}

CI_Flow_U* CI_FlowBufferedHead_U::clone() const
{
    return new CI_FlowBufferedHead_U(*this);
}

CI_String CI_FlowBufferedHead_U::className() const
{
    return CI_String("CI_FlowBufferedHead_U");
}

CI_String CI_FlowBufferedHead_U::info(CI_String const& indent) const
{
    CI_String out = _rbuf.info(indent, 1, _minUnget);
    out += '\n';
    out += indent;
    out += _wbuf.info(indent, 0, 0);
    return out;
}

size_t CI_FlowBufferedHead_U::read(char* buffer, size_t count)
{
    if (_rbuf.next < _rbuf.last) {
        size_t n = static_cast<size_t>(_rbuf.last - _rbuf.next);
        if (n > count)
            n = count;
        std::memcpy(buffer, _rbuf.next, n);
        _rbuf.next += n;
        return n;
    }
    return fillRead(buffer, count, 0, 0);
}

size_t CI_FlowBufferedHead_U::fillRead(char* buffer, size_t count, size_t minimum, size_t bound)
{
    if (count == 0)
        raiseNotSupported("fillRead", __LINE__, __FILE__);
    size_t left = bound == 0 ? SIZE_MAX : bound;
    if (minimum > count || minimum > left || _rbuf.begin + _minUnget >= _rbuf.end)
        raiseNotSupported("fillRead", __LINE__, __FILE__);
    size_t got = 0;
    size_t wanted = minimum == 0 ? 1 : minimum;
    while (got < wanted && minBufsize() <= left) {
        while (_rbuf.next >= _rbuf.last) {
            _rbuf.next = _rbuf.last = _rbuf.begin + _minUnget;
            size_t limit = static_cast<size_t>(_rbuf.end - _rbuf.next);
            if (left < limit)
                limit = left;
            if (limit < minBufsize()) {
                if (got > 0)
                    return got;
                raiseNotSupported("fillRead", __LINE__, __FILE__);
            }
            size_t n = 0;
            try {
                n = CI_Flow_U::read(_rbuf.next, limit);
            } catch (CI_ExError& e) {
                addContext(e, "fillRead");
                e.throwThis();
            }
            if (n == 0 && minimum == 0)
                return 0;
            _rbuf.last = _rbuf.next + n;
        }
        size_t n = static_cast<size_t>(_rbuf.last - _rbuf.next);
        if (n > count)
            n = count;
        std::memcpy(buffer + got, _rbuf.next, n);
        _rbuf.next += n;
        count -= n;
        left -= n;
        got += n;
    }
    return got;
}

char CI_FlowBufferedHead_U::getChar(size_t bound)
{
    char c = 0;
    if (bound > 0) {
        if (bound < minBufsize())
            raiseNotSupported("getChar", __LINE__, __FILE__);
        while (fillRead(&c, 1, 1, bound) != 1) {
        }
    } else {
        while (read(&c, 1) != 1) {
        }
    }
    return c;
}

CI_String CI_FlowBufferedHead_U::readLine(dv_bool_t strip, size_t limit, dv_bool_t buffered)
{
    size_t bound = buffered ? 0 : minBufsize();
    // Gathered here: appending to a CI_String copies it each time, which
    // would make a long line cost the square of its length.
    std::string line;
    char c = 0;
    while (line.size() < limit) {
        c = getChar(bound);
        if (c == '\n')
            break;
        line += c;
    }
    if (line.size() >= limit && c != '\n') {
        CI_ExError e(__LINE__, CI_String(__FILE__), CI_ERSLTTOOBIG);
        raise(e, "readLine");
    }
    if (strip && !line.empty() && line.back() == '\r')
        line.pop_back();
    return CI_String(line.data(), line.size());
}

size_t CI_FlowBufferedHead_U::readBypass(char* buffer, size_t count)
{
    return CI_Flow_U::read(buffer, count);
}

void CI_FlowBufferedHead_U::unget(char const* bytes, size_t count)
{
    if (count > static_cast<size_t>(_rbuf.next - _rbuf.begin)) {
        CI_ExErrorCI_EPROTO e(__LINE__, CI_String(__FILE__));
        raise(e, "unget");
    }
    _rbuf.next -= count;
    std::memmove(_rbuf.next, bytes, count);
}

void CI_FlowBufferedHead_U::ungetChar(char c)
{
    unget(&c, 1);
}

void CI_FlowBufferedHead_U::clearInputBuffer()
{
    _rbuf.next = _rbuf.last;
}

void CI_FlowBufferedHead_U::write(char const* bytes, size_t count)
{
    while (count > 0) {
        if (_wbuf.isEmpty() && count > _wbuf.avail()) {
            size_t direct = count - count % _wbuf.size();
            CI_Flow_U::write(bytes, direct);
            bytes += direct;
            count -= direct;
            continue;
        }
        if (!_wbuf.isFull()) {
            size_t n = count < _wbuf.avail() ? count : _wbuf.avail();
            std::memcpy(_wbuf.next, bytes, n);
            _wbuf.next += n;
            bytes += n;
            count -= n;
        }
        if (_wbuf.isFull())
            flush();
    }
}

void CI_FlowBufferedHead_U::writeHard(char const* bytes, size_t count)
{
    while (count > 0) {
        if (_wbuf.isFull())
            flush();
        size_t n = count < _wbuf.avail() ? count : _wbuf.avail();
        std::memcpy(_wbuf.next, bytes, n);
        _wbuf.next += n;
        bytes += n;
        count -= n;
    }
}

void CI_FlowBufferedHead_U::writeBypass(char const* bytes, size_t count)
{
    CI_Flow_U::write(bytes, count);
}

void CI_FlowBufferedHead_U::flush()
{
    if (_wbuf.isEmpty())
        return;
    CI_Flow_U::write(_wbuf.begin, static_cast<size_t>(_wbuf.next - _wbuf.begin));
    _wbuf.next = _wbuf.begin;
}

void CI_FlowBufferedHead_U::clearOutputBuffer()
{
    _wbuf.next = _wbuf.begin;
}

dv_bool_t CI_FlowBufferedHead_U::readableNow(CI_Time const& limit) const
{
    if (_rbuf.next < _rbuf.last)
        return 1;
    return CI_Flow_U::readableNow(limit);
}
