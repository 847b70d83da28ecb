#include "CIMXMLStream.h"

#include <charconv>

#include "CIMXMLWriterMemo.h"
#include "CI_XmlScan.h"
#include "WXNGenericHTTPOStream.h"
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
            // Control bytes XML 1.0 does not allow anywhere are dropped; DEL
            // (0x7F) is allowed and kept.
            cls[c] = c < 0x20 ? DROP : COPY;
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

// An HTTP body framed by its length leaves with its Content-Length at the
// first flush of its stream, which must wait for the end of the message. A
// chunked one sends what it holds with its next large run or its end: a
// flush per piece (the message's head, its trailer, the last block) would
// cost a send and a wake-up of the client each.
bool sentByMessage(std::ostream* target)
{
    WXNGenericHTTPOStream* http = dynamic_cast<WXNGenericHTTPOStream*>(target);
    return http != nullptr && http->getStreamType() != WXNGenericHTTPStreamBuf::NotEncoded;
}

// The bytes the escaper does not copy as they are: the controls and
// markup, the quotation mark among them.
constexpr unsigned kSpecial = CI_XmlScan::QUOTE;

#if defined(CI_XMLSCAN_WIDE)
// copyClean for long texts where the processor has AVX2: 64 bytes looked
// at per step, then 32.
__attribute__((target("avx2"))) void copyCleanWide(const unsigned char*& p,
                                                  const unsigned char* end, char*& out,
                                                  const char* outEnd)
{
    while (end - p >= 64 && outEnd - out >= 64) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), a);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 32), b);
        const uint64_t mask =
            CI_XmlScan::mask32<kSpecial>(a) | (static_cast<uint64_t>(CI_XmlScan::mask32<kSpecial>(b)) << 32);
        if (mask != 0) {
            // The bytes stored past the special one are written over later.
            const int clean = __builtin_ctzll(mask);
            p += clean;
            out += clean;
            return;
        }
        p += 64;
        out += 64;
    }
    while (end - p >= 32 && outEnd - out >= 32) {
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), x);
        const unsigned mask = CI_XmlScan::mask32<kSpecial>(x);
        if (mask != 0) {
            const int clean = __builtin_ctz(mask);
            p += clean;
            out += clean;
            return;
        }
        p += 32;
        out += 32;
    }
}
#endif

// Copies clean bytes from p to out while both have sixteen to spare, and
// stops at the first byte that is not copied as it is. One pass over the
// text instead of a scan and then a copy.
inline void copyClean(const unsigned char*& p, const unsigned char* end, char*& out,
                      const char* outEnd)
{
#if defined(CI_XMLSCAN_WIDE)
    if (end - p >= 64 && outEnd - out >= 64 && CI_XmlScan::hasWide())
        copyCleanWide(p, end, out, outEnd);
#endif
#if defined(__SSE2__)
    while (end - p >= 16 && outEnd - out >= 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), x);
        const unsigned mask = CI_XmlScan::mask16<kSpecial>(x);
        if (mask != 0) {
            // The bytes stored past the special one are written over later.
            const int clean = __builtin_ctz(mask);
            p += clean;
            out += clean;
            return;
        }
        p += 16;
        out += 16;
    }
#else
    (void)p;
    (void)end;
    (void)out;
    (void)outEnd;
#endif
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
    : CIMXMLStream(target, CIMXMLBlockSender::Sending::WhenFree, blockSize)
{
}

CIMXMLStream::CIMXMLStream(std::ostream& target, CIMXMLBlockSender::Sending sending,
                           size_t blockSize)
    : std::ostream(nullptr), _buffer(target, blockSize, sending)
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

CIMXMLStream::Buffer::Buffer(std::ostream& target, size_t blockSize,
                             CIMXMLBlockSender::Sending sending)
    : _targetStream(&target),
      _target(target.rdbuf()),
      _blockSize(blockSize < 256 ? 256 : blockSize),
      _largeBlockSize(_blockSize * LARGE_BLOCK_FACTOR),
      _handed(0),
      _grown(false),
      _abandoned(false),
      _sending(sending)
{
    _block = CIMXMLBlockSender::newBlock(_blockSize);
    setp(_block.get(), _block.get() + _blockSize);
}

CIMXMLStream::Buffer::Buffer()
    : _targetStream(nullptr),
      _target(nullptr),
      _blockSize(0),
      _largeBlockSize(0),
      _handed(0),
      _grown(false),
      _abandoned(false),
      _sending(CIMXMLBlockSender::Sending::OwnThread)
{
    _memory.resize(256);
    setp(&_memory[0], &_memory[0] + _memory.size());
}

CIMXMLStream::Buffer::~Buffer()
{
    try {
        handOver();
        if (_sender)
            _sender->drain();
    } catch (...) {
        // The connection is gone; nobody is left to tell.
    }
}

void CIMXMLStream::Buffer::useBlock(char* block, size_t size)
{
    setp(block, block + size);
    _blockSize = size;
}

void CIMXMLStream::Buffer::handOver()
{
    if (_target == nullptr)
        return;
    const std::streamsize pending = pptr() - pbase();
    if (pending == 0)
        return;
    _handed += static_cast<uint64_t>(pending);
    // The block is free again whatever the target does with it.
    setp(pbase(), epptr());
    if (_abandoned)
        return;
    if (_sender) {
        _sender->submit(static_cast<size_t>(pending));
        useBlock(_sender->block(), _sender->blockSize());
        return;
    }
    if (_target->sputn(_block.get(), pending) != pending)
        throw WXNNetException("CIMXMLStream: the connection did not take the whole reply", 0);
}

// A long body leaves in large blocks, and from the second of those on the
// sender sends them while the next ones are formatted.
void CIMXMLStream::Buffer::handOverFull()
{
    if (_abandoned) {
        handOver();
        return;
    }
    if (_grown && !_sender)
        _sender.reset(new CIMXMLBlockSender(*_target, std::move(_block), _blockSize,
                                            _largeBlockSize, CIMXMLBlockSender::DEFAULT_BLOCKS,
                                            _sending));
    handOver();
    if (!_grown) {
        _grown = true;
        if (_blockSize < _largeBlockSize) {
            _block = CIMXMLBlockSender::newBlock(_largeBlockSize);
            useBlock(_block.get(), _largeBlockSize);
        }
    }
}

void CIMXMLStream::Buffer::flushOut()
{
    if (_sender && !_abandoned) {
        // What is buffered leaves from this thread once the queued blocks
        // are sent: the end of a reply waits for no hand-over.
        const std::streamsize pending = pptr() - pbase();
        _handed += static_cast<uint64_t>(pending);
        setp(pbase(), epptr());
        if (pending == 0)
            _sender->drain();
        else
            _sender->sendLast(static_cast<size_t>(pending));
    } else {
        handOver();
        if (_abandoned)
            return;
    }
    if (_target == nullptr || sentByMessage(_targetStream))
        return;
    if (_target->pubsync() == -1)
        throw WXNNetException("CIMXMLStream: the connection refused the reply", 0);
}

void CIMXMLStream::Buffer::abandon()
{
    if (_target == nullptr)
        return;
    _abandoned = true;
    setp(pbase(), epptr());
    if (_sender) {
        try {
            // What is queued may still go; the target must be free of the
            // sender's thread before it is given up.
            _sender->drain();
        } catch (...) {
            // The connection failed already: nothing more to give up there.
        }
    }
    if (WXNGenericHTTPOStream* http = dynamic_cast<WXNGenericHTTPOStream*>(_targetStream))
        http->abandonMessage();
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
        handOverFull();
        if (length > _blockSize) {
            if (_sender) {
                _sender->enlargeBlock(length);
                useBlock(_sender->block(), _sender->blockSize());
            } else {
                _block = CIMXMLBlockSender::newBlock(length);
                useBlock(_block.get(), length);
            }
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
        // Fill the block, hand it over, then pass large rests straight on
        // (through the blocks while a sender has some queued).
        for (;;) {
            const size_t room = static_cast<size_t>(epptr() - pptr());
            std::memcpy(pptr(), text, room);
            pbump(static_cast<int>(room));
            text += room;
            length -= room;
            handOverFull();
            if (!_sender || length <= _blockSize)
                break;
        }
        if (_abandoned)
            return;
        if (!_sender && length >= _blockSize) {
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
        char* out = pptr();
        copyClean(p, end, out, epptr());
        pbump(static_cast<int>(out - pptr()));
        const unsigned char* run = p;
        p = CI_XmlScan::next<kSpecial>(p, end);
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

void CIMXMLStream::abandon() { _buffer.abandon(); }

template <class Number>
void CIMXMLStream::Buffer::appendNumber(Number value)
{
    // Into the block where it has room for the longest number, else through
    // a copy, which hands over no sooner than the digits need.
    const size_t longest = 24;
    if (static_cast<size_t>(epptr() - pptr()) >= longest) {
        const std::to_chars_result r = std::to_chars(pptr(), pptr() + longest, value);
        pbump(static_cast<int>(r.ptr - pptr()));
        return;
    }
    char digits[longest];
    const std::to_chars_result r = std::to_chars(digits, digits + longest, value);
    append(digits, static_cast<size_t>(r.ptr - digits));
}

void CIMXMLStream::appendDecimal(uint64_t value) { _buffer.appendNumber(value); }

void CIMXMLStream::appendDecimal(int64_t value) { _buffer.appendNumber(value); }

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

CIMXMLWriterMemo& CIMXMLStream::makeMemo()
{
    _memo = std::make_shared<CIMXMLWriterMemo>();
    return *_memo;
}

void CIMXMLStream::shareMemoOf(CIMXMLStream& other)
{
    other.memo();
    _memo = other._memo;
}

}  // namespace cimxmlpa
