#include "WXNBasicBuffer.h"

#include <cstring>
#include <istream>
#include <new>
#include <ostream>

#include "WXNBase64Coder.h"

namespace {

const uint32_t MinimumCapacity = 16;
const char EmptyBufferText[] = "Static Constant Empty Buffer";

uint32_t maxOf(uint32_t a, uint32_t b) { return a > b ? a : b; }

bool isBase64Space(unsigned char c) { return (c >= 7 && c <= 13) || c == ' '; }

bool isInside(const unsigned char* p, const unsigned char* start, uint32_t length)
{
    uintptr_t a = reinterpret_cast<uintptr_t>(p);
    uintptr_t b = reinterpret_cast<uintptr_t>(start);
    return start != nullptr && a >= b && a - b < length;
}

uint32_t checkedLength(const WXNString& s)
{
    if (s.length() > UINT32_MAX)
        throw WXNBoundsException("WXNBasicBuffer::WXNBasicBuffer", "Out of Bounds",
                                 static_cast<long long>(s.length()));
    return static_cast<uint32_t>(s.length());
}

}  // namespace

template <class A>
typename WXNBasicBuffer<A>::SharedBuffer* WXNBasicBuffer<A>::_newRecord(uint32_t capacity)
{
    SharedBuffer* record = new SharedBuffer();
    try {
        record->_storage = record->_allocator.allocate(capacity);
        // The wiping allocator refuses sizes near 4 GiB instead of throwing.
        if (record->_storage == nullptr && capacity != 0)
            throw std::bad_alloc();
    } catch (...) {
        delete record;
        throw;
    }
    record->_allocatedSize = capacity;
    return record;
}

template <class A>
WXNBasicBuffer<A>::WXNBasicBuffer(WXNBasicBufferConstructionClass)
    : _sharedBuffer(_newRecord(sizeof EmptyBufferText))
{
    std::memcpy(_sharedBuffer->_storage, EmptyBufferText, sizeof EmptyBufferText);
}

template <class A>
const WXNBasicBuffer<A>& WXNBasicBuffer<A>::emptyBuffer()
{
    static const WXNBasicBuffer empty{WXNBasicBufferConstructionClass()};
    return empty;
}

template <class A>
WXNBasicBuffer<A>::WXNBasicBuffer() : _sharedBuffer(emptyBuffer()._sharedBuffer)
{
    _sharedBuffer->_refCount.atomicInc();
}

template <class A>
WXNBasicBuffer<A>::WXNBasicBuffer(uint32_t bytes)
    : _sharedBuffer(_newRecord(maxOf(bytes, MinimumCapacity)))
{
}

template <class A>
WXNBasicBuffer<A>::WXNBasicBuffer(const unsigned char* data, uint32_t bytes)
    : _sharedBuffer(_newRecord(maxOf(bytes, MinimumCapacity)))
{
    try {
        append(data, bytes);
    } catch (...) {
        _abandonBuffer();
        throw;
    }
}

template <class A>
WXNBasicBuffer<A>::WXNBasicBuffer(const char* data, uint32_t bytes)
    : WXNBasicBuffer(reinterpret_cast<const unsigned char*>(data), bytes)
{
}

template <class A>
WXNBasicBuffer<A>::WXNBasicBuffer(const WXNString& s)
    : WXNBasicBuffer(s.data(), checkedLength(s))
{
}

template <class A>
WXNBasicBuffer<A>::WXNBasicBuffer(const WXNBasicBuffer& other)
    : _sharedBuffer(other._sharedBuffer)
{
    _sharedBuffer->_refCount.atomicInc();
}

template <class A>
WXNBasicBuffer<A>& WXNBasicBuffer<A>::operator=(const WXNBasicBuffer& other)
{
    _shareBuffer(other._sharedBuffer);
    return *this;
}

template <class A>
WXNBasicBuffer<A>::~WXNBasicBuffer()
{
    _abandonBuffer();
}

template <class A>
void WXNBasicBuffer<A>::_shareBuffer(SharedBuffer* source)
{
    if (source == _sharedBuffer)
        return;
    source->_refCount.atomicInc();
    _abandonBuffer();
    _sharedBuffer = source;
}

template <class A>
void WXNBasicBuffer<A>::_abandonBuffer()
{
    SharedBuffer* record = _sharedBuffer;
    _sharedBuffer = nullptr;
    if (record == nullptr || record->_refCount.atomicDec() != 0)
        return;
    try {
        record->_allocator.deallocate(record->_storage, record->_allocatedSize);
        delete record;
    } catch (...) {
        // A release must not throw out of a destructor.
    }
}

template <class A>
void WXNBasicBuffer<A>::_prepareWrite(uint32_t minSize)
{
    SharedBuffer* old = _sharedBuffer;
    if (old == nullptr) {
        _sharedBuffer = _newRecord(maxOf(minSize, MinimumCapacity));
        return;
    }
    // A count of 1 is ours alone: no other thread can raise it.
    if (old->_refCount.getValue() <= 1 && old->_allocatedSize >= minSize)
        return;
    SharedBuffer* record = _newRecord(maxOf(old->_allocatedSize, minSize));
    if (old->_size != 0)
        std::memcpy(record->_storage, old->_storage, old->_size);
    record->_size = old->_size;
    _abandonBuffer();
    _sharedBuffer = record;
}

template <class A>
unsigned char* WXNBasicBuffer<A>::writePrivateBuffer(uint32_t bytes)
{
    _prepareWrite(bytes);
    _sharedBuffer->_size = bytes;
    return _sharedBuffer->_storage;
}

template <class A>
void WXNBasicBuffer<A>::resize(uint32_t bytes)
{
    writePrivateBuffer(bytes);
}

template <class A>
void WXNBasicBuffer<A>::set(const unsigned char* data, uint32_t bytes)
{
    if (data != nullptr && data == _sharedBuffer->_storage)
        return;
    if (data == nullptr)
        bytes = 0;
    // The source may lie inside our own storage, which a copy would free.
    if (bytes != 0 && isInside(data, _sharedBuffer->_storage, _sharedBuffer->_allocatedSize)) {
        WXNBasicBuffer copy(data, bytes);
        set(copy.buffer(), bytes);
        return;
    }
    _prepareWrite(bytes);
    if (bytes != 0)
        std::memcpy(_sharedBuffer->_storage, data, bytes);
    _sharedBuffer->_size = bytes;
}

template <class A>
void WXNBasicBuffer<A>::set(const char* data, uint32_t bytes)
{
    set(reinterpret_cast<const unsigned char*>(data), bytes);
}

template <class A>
void WXNBasicBuffer<A>::append(const unsigned char* data, uint32_t bytes)
{
    if (bytes == 0 || data == nullptr)
        return;
    if (isInside(data, _sharedBuffer->_storage, _sharedBuffer->_allocatedSize)) {
        // Growing would free the bytes being appended.
        WXNBasicBuffer copy(data, bytes);
        append(copy.buffer(), bytes);
        return;
    }
    uint32_t size = _sharedBuffer->_size;
    if (bytes > UINT32_MAX - size)
        throw WXNBoundsException("WXNBasicBuffer::append", "Out of Bounds",
                                 static_cast<long long>(size) + bytes);
    _prepareWrite(size + bytes);
    std::memcpy(_sharedBuffer->_storage + size, data, bytes);
    _sharedBuffer->_size = size + bytes;
}

template <class A>
void WXNBasicBuffer<A>::append(const char* data, uint32_t bytes)
{
    append(reinterpret_cast<const unsigned char*>(data), bytes);
}

template <class A>
void WXNBasicBuffer<A>::append(const WXNBasicBuffer& other)
{
    append(other.buffer(), other.size());
}

template <class A>
bool WXNBasicBuffer<A>::operator==(const WXNBasicBuffer& other) const
{
    if (_sharedBuffer == other._sharedBuffer)
        return true;
    uint32_t n = size();
    return n == other.size() && (n == 0 || std::memcmp(buffer(), other.buffer(), n) == 0);
}

template <class A>
WXNString WXNBasicBuffer<A>::lossyToString(bool* isConversionLossy) const
{
    if (isConversionLossy != nullptr)
        *isConversionLossy = false;
    const unsigned char* bytes = buffer();
    uint32_t n = size();
    if (std::memchr(bytes, 0, n) == nullptr)
        return WXNString(reinterpret_cast<const char*>(bytes), static_cast<size_t>(n));
    // Build the text in a buffer of our own kind so secure bytes stay wiped.
    WXNBasicBuffer kept(n);
    unsigned char* out = kept.writePrivateBuffer(n);
    uint32_t length = 0;
    for (uint32_t i = 0; i < n; ++i) {
        if (bytes[i] != 0)
            out[length++] = bytes[i];
    }
    if (isConversionLossy != nullptr)
        *isConversionLossy = true;
    return WXNString(reinterpret_cast<const char*>(out), static_cast<size_t>(length));
}

template <class A>
WXNString WXNBasicBuffer<A>::encodeBase64() const
{
    if (isEmpty())
        return WXNString();
    WXNBase64Coder coder;
    coder.Encode(buffer(), size());
    uint64_t length = (uint64_t(size()) + 2) / 3 * 4;
    return WXNString(coder.EncodedMessage(), static_cast<size_t>(length));
}

template <class A>
WXNBasicBuffer<A> WXNBasicBuffer<A>::decodeBase64(const WXNString& text)
{
    if (text.length() == 0)
        return WXNBasicBuffer();
    // The byte count comes from the text less its white space, which the
    // coder skips as well.
    const unsigned char* in = reinterpret_cast<const unsigned char*>(text.data());
    size_t kept = 0;
    unsigned char last = 0, beforeLast = 0;
    for (size_t i = 0; i < text.length(); ++i) {
        if (isBase64Space(in[i]))
            continue;
        beforeLast = last;
        last = in[i];
        ++kept;
    }
    uint64_t outputSize = (uint64_t(kept) + 3) / 4 * 3;
    uint64_t correction = 0;
    if (kept >= 2 && last == '=' && beforeLast == '=')
        correction = 2;
    else if (kept >= 1 && last == '=')
        correction = 1;
    if (correction >= outputSize)
        return WXNBasicBuffer();
    uint64_t bytes = outputSize - correction;
    if (bytes > UINT32_MAX)
        throw WXNBoundsException("WXNBasicBuffer::decodeBase64", "Out of Bounds",
                                 static_cast<long long>(bytes));
    WXNBase64Coder coder;
    coder.Decode(in, static_cast<int64_t>(text.length()));
    return WXNBasicBuffer(coder.DecodedMessage(), static_cast<uint32_t>(bytes));
}

template <class A>
std::ostream& operator<<(std::ostream& os, const WXNBasicBuffer<A>& buffer)
{
    if (!buffer.isEmpty())
        os.write(reinterpret_cast<const char*>(buffer.buffer()),
                 static_cast<std::streamsize>(buffer.size()));
    return os;
}

template <class A>
std::istream& operator>>(std::istream& is, WXNBasicBuffer<A>& buffer)
{
    uint32_t capacity = buffer.allocatedSize();
    unsigned char* p = buffer.writePrivateBuffer(capacity);
    is.read(reinterpret_cast<char*>(p), static_cast<std::streamsize>(capacity));
    buffer.resize(static_cast<uint32_t>(is.gcount()));
    return is;
}

template class WXNBasicBuffer<WXNBasicAllocator<unsigned char> >;
template class WXNBasicBuffer<WXNSecureAllocator<unsigned char> >;
template std::ostream& operator<<(std::ostream&,
                                  const WXNBasicBuffer<WXNBasicAllocator<unsigned char> >&);
template std::ostream& operator<<(std::ostream&,
                                  const WXNBasicBuffer<WXNSecureAllocator<unsigned char> >&);
template std::istream& operator>>(std::istream&, WXNBasicBuffer<WXNBasicAllocator<unsigned char> >&);
template std::istream& operator>>(std::istream&,
                                  WXNBasicBuffer<WXNSecureAllocator<unsigned char> >&);
