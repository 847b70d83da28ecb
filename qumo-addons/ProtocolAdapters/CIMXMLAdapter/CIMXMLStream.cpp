#include "CIMXMLStream.h"

#include <charconv>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "CIMXMLWriterMemo.h"
#include "WXNNetException.h"

namespace cimxmlpa {

namespace {

// What the escaper does with a byte.
enum ByteClass : unsigned char { COPY = 0, ESCAPE = 1, DROP = 2, STOP = 3 };

struct ByteTable {
    unsigned char cls[256];
    const char* entity[256];  // the entity without its leading '&'
    unsigned char entityLength[256];

    ByteTable()
    {
        for (int c = 0; c < 256; ++c) {
            // Control bytes XML 1.0 does not allow anywhere are dropped.
            cls[c] = (c < 0x20 || c == 0x7f) ? DROP : COPY;
            entity[c] = nullptr;
            entityLength[c] = 0;
        }
        cls[0] = STOP;
        set('&', "amp;");
        set('<', "lt;");
        set('>', "gt;");
        set('"', "quot;");
        set('\t', "#9;");
        set('\n', "#10;");
        set('\r', "#13;");
    }
    void set(unsigned char c, const char* text)
    {
        cls[c] = ESCAPE;
        entity[c] = text;
        entityLength[c] = static_cast<unsigned char>(std::strlen(text));
    }
};

const ByteTable kBytes;

// The first byte from p on that is not copied as it is, or end. Most text
// has none: sixteen bytes are looked at together where the CPU can.
inline const unsigned char* nextSpecial(const unsigned char* p, const unsigned char* end)
{
#if defined(__SSE2__)
    const __m128i controls = _mm_set1_epi8(0x1f);
    const __m128i amp = _mm_set1_epi8('&');
    const __m128i lt = _mm_set1_epi8('<');
    const __m128i gt = _mm_set1_epi8('>');
    const __m128i quot = _mm_set1_epi8('"');
    const __m128i del = _mm_set1_epi8(0x7f);
    while (end - p >= 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        // Unsigned x <= 0x1f: NUL and every control byte.
        __m128i special = _mm_cmpeq_epi8(_mm_max_epu8(x, controls), controls);
        special = _mm_or_si128(special, _mm_cmpeq_epi8(x, amp));
        special = _mm_or_si128(special, _mm_cmpeq_epi8(x, lt));
        special = _mm_or_si128(special, _mm_cmpeq_epi8(x, gt));
        special = _mm_or_si128(special, _mm_cmpeq_epi8(x, quot));
        special = _mm_or_si128(special, _mm_cmpeq_epi8(x, del));
        const int mask = _mm_movemask_epi8(special);
        if (mask != 0)
            return p + __builtin_ctz(static_cast<unsigned>(mask));
        p += 16;
    }
#endif
    while (p < end && kBytes.cls[*p] == COPY)
        ++p;
    return p;
}

}  // namespace

// The stream behind escaping(): every byte goes through the owner's escaper.
class CIMXMLStream::EscapingBuf : public std::streambuf {
public:
    explicit EscapingBuf(CIMXMLStream& owner) : _owner(owner), _times(1), _input(0), _ended(false)
    {
    }
    void start(int times)
    {
        _times = times;
        _input = 0;
        _ended = false;
    }
    uint64_t input() const { return _input; }

protected:
    int_type overflow(int_type c) override
    {
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            const char ch = traits_type::to_char_type(c);
            xsputn(&ch, 1);
        }
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override
    {
        _input += static_cast<uint64_t>(n);
        // Text ends at its first NUL byte, as C text does.
        if (!_ended)
            _ended = !_owner._buffer.appendEscaped(s, static_cast<size_t>(n), _times);
        return n;
    }

private:
    CIMXMLStream& _owner;
    int _times;
    uint64_t _input;
    bool _ended;
};

CIMXMLStream::CIMXMLStream(std::ostream& target, size_t blockSize)
    : std::ostream(nullptr), _buffer(target.rdbuf(), blockSize)
{
    rdbuf(&_buffer);
    exceptions(std::ios::badbit);
}

CIMXMLStream::CIMXMLStream() : std::ostream(nullptr)
{
    rdbuf(&_buffer);
    exceptions(std::ios::badbit);
}

CIMXMLStream::~CIMXMLStream() {}

CIMXMLStream::Buffer::Buffer(std::streambuf* target, size_t blockSize)
    : _target(target), _blockSize(blockSize < 256 ? 256 : blockSize), _handed(0)
{
    _block.reset(new char[_blockSize]);
    setp(_block.get(), _block.get() + _blockSize);
}

CIMXMLStream::Buffer::Buffer() : _target(nullptr), _blockSize(0), _handed(0)
{
    _memory.resize(256);
    setp(&_memory[0], &_memory[0] + _memory.size());
}

CIMXMLStream::Buffer::~Buffer()
{
    try {
        handOver();
    } catch (...) {
        // The connection is gone; nobody is left to tell.
    }
}

void CIMXMLStream::Buffer::handOver()
{
    if (_target == nullptr)
        return;
    const std::streamsize pending = pptr() - pbase();
    if (pending == 0)
        return;
    // The block is free again whatever the target does with it.
    setp(_block.get(), _block.get() + _blockSize);
    _handed += static_cast<uint64_t>(pending);
    if (_target->sputn(_block.get(), pending) != pending)
        throw WXNNetException("CIMXMLStream: the connection did not take the whole reply", 0);
}

void CIMXMLStream::Buffer::flushOut()
{
    handOver();
    if (_target != nullptr && _target->pubsync() == -1)
        throw WXNNetException("CIMXMLStream: the connection refused the reply", 0);
}

std::string CIMXMLStream::Buffer::str() const
{
    if (_target != nullptr)
        return std::string();
    return std::string(pbase(), static_cast<size_t>(pptr() - pbase()));
}

void CIMXMLStream::Buffer::makeRoom(size_t length)
{
    if (_target != nullptr) {
        handOver();
        if (length > _blockSize) {
            _block.reset(new char[length]);
            _blockSize = length;
            setp(_block.get(), _block.get() + _blockSize);
        }
        return;
    }
    const size_t used = mark();
    size_t size = _memory.size() * 2;
    if (size < used + length)
        size = used + length;
    _memory.resize(size);
    setp(&_memory[0], &_memory[0] + _memory.size());
    pbump(static_cast<int>(used));
}

void CIMXMLStream::Buffer::appendSlow(const char* text, size_t length)
{
    if (_target != nullptr) {
        // Fill the block, hand it over, then pass large rests straight on.
        const size_t room = static_cast<size_t>(epptr() - pptr());
        std::memcpy(pptr(), text, room);
        pbump(static_cast<int>(room));
        text += room;
        length -= room;
        handOver();
        if (length >= _blockSize) {
            _handed += length;
            if (_target->sputn(text, static_cast<std::streamsize>(length)) !=
                static_cast<std::streamsize>(length))
                throw WXNNetException("CIMXMLStream: the connection did not take the whole reply", 0);
            return;
        }
    } else {
        makeRoom(length);
    }
    std::memcpy(pptr(), text, length);
    pbump(static_cast<int>(length));
}

bool CIMXMLStream::Buffer::appendEscaped(const char* text, size_t length, int times)
{
    if (text == nullptr)
        return true;
    if (times <= 0) {
        const void* nul = std::memchr(text, '\0', length);
        const size_t kept =
            nul == nullptr ? length : static_cast<size_t>(static_cast<const char*>(nul) - text);
        if (kept != 0)
            append(text, kept);
        return nul == nullptr;
    }
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    const unsigned char* const end = p + length;
    while (p < end) {
        const unsigned char* run = p;
        p = nextSpecial(p, end);
        if (p != run)
            append(reinterpret_cast<const char*>(run), static_cast<size_t>(p - run));
        if (p == end)
            return true;
        const unsigned char c = *p++;
        switch (kBytes.cls[c]) {
        case STOP:
            return false;
        case DROP:
            break;
        default:
            // Each further level escapes the '&' that starts the entity.
            appendChar('&');
            for (int level = 1; level < times; ++level)
                append("amp;", 4);
            append(kBytes.entity[c], kBytes.entityLength[c]);
            break;
        }
    }
    return true;
}

int CIMXMLStream::Buffer::sync()
{
    flushOut();
    return 0;
}

CIMXMLStream::Buffer::int_type CIMXMLStream::Buffer::overflow(int_type c)
{
    if (traits_type::eq_int_type(c, traits_type::eof()))
        return traits_type::not_eof(c);
    appendChar(traits_type::to_char_type(c));
    return c;
}

std::streamsize CIMXMLStream::Buffer::xsputn(const char* s, std::streamsize n)
{
    append(s, static_cast<size_t>(n));
    return n;
}

void CIMXMLStream::appendDecimal(uint64_t value)
{
    char digits[24];
    const std::to_chars_result r = std::to_chars(digits, digits + sizeof digits, value);
    append(digits, static_cast<size_t>(r.ptr - digits));
}

void CIMXMLStream::appendDecimal(int64_t value)
{
    char digits[24];
    const std::to_chars_result r = std::to_chars(digits, digits + sizeof digits, value);
    append(digits, static_cast<size_t>(r.ptr - digits));
}

std::ostream& CIMXMLStream::escaping(int times)
{
    if (!_escapingBuf) {
        _escapingBuf.reset(new EscapingBuf(*this));
        _escapingStream.reset(new std::ostream(_escapingBuf.get()));
        _escapingStream->exceptions(std::ios::badbit);
    }
    _escapingStream->clear();
    _escapingBuf->start(times);
    return *_escapingStream;
}

uint64_t CIMXMLStream::escapingInput() const
{
    return _escapingBuf ? _escapingBuf->input() : 0;
}

CIMXMLWriterMemo& CIMXMLStream::memo()
{
    if (!_memo)
        _memo = std::make_shared<CIMXMLWriterMemo>();
    return *_memo;
}

void CIMXMLStream::shareMemoOf(CIMXMLStream& other)
{
    other.memo();
    _memo = other._memo;
}

}  // namespace cimxmlpa
