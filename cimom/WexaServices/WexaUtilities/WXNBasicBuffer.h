// WXNBasicBuffer: a counted, copy-on-write array of bytes with a size and a
// capacity. Copies share one record (one atomic increment); a write to a
// shared or too small record copies it first. WXNBuffer uses the plain
// allocator, WXNSecureBuffer the wiping one: key material, pass phrases,
// certificates and protected file contents belong in WXNSecureBuffer.
//
// Thread-safety: buffers sharing a record may be used and released on
// different threads; one buffer object is changed by one thread at a time.
#ifndef WXNBASICBUFFER_H
#define WXNBASICBUFFER_H

#include <cstdint>
#include <iosfwd>

#include "WXNAtomicInt.h"
#include "WXNBasicAllocator.h"
#include "WXNSecureAllocator.h"
#include "WXNString.h"

// Marker of the private constructor that builds the shared empty buffer.
struct WXNBasicBufferConstructionClass {};

template <class Allocator>
class WXNBasicBuffer {
public:
    typedef typename Allocator::value_type value_type;

    // Shares the empty buffer (size 0, capacity 29).
    WXNBasicBuffer();
    // Capacity max(bytes, 16), size 0.
    explicit WXNBasicBuffer(uint32_t bytes);
    WXNBasicBuffer(const unsigned char* data, uint32_t bytes);
    WXNBasicBuffer(const char* data, uint32_t bytes);
    // The string's length bytes, without its terminator.
    WXNBasicBuffer(const WXNString& s);
    WXNBasicBuffer(const WXNBasicBuffer& other);
    WXNBasicBuffer& operator=(const WXNBasicBuffer& other);
    ~WXNBasicBuffer();

    uint32_t size() const { return _sharedBuffer->_size; }
    uint32_t allocatedSize() const { return _sharedBuffer->_allocatedSize; }
    bool isEmpty() const { return _sharedBuffer->_size == 0; }
    // Read-only; valid until this buffer is next changed or released.
    const unsigned char* buffer() const { return _sharedBuffer->_storage; }

    // Un-shares, makes room for bytes and sets the size to bytes. The
    // content beyond the old size is left as it is.
    unsigned char* writePrivateBuffer(uint32_t bytes);
    void resize(uint32_t bytes);
    void set(const unsigned char* data, uint32_t bytes);
    void set(const char* data, uint32_t bytes);
    void append(const unsigned char* data, uint32_t bytes);
    void append(const char* data, uint32_t bytes);
    void append(const WXNBasicBuffer& other);

    bool operator==(const WXNBasicBuffer& other) const;
    bool operator!=(const WXNBasicBuffer& other) const { return !(*this == other); }

    // The bytes as text with every NUL left out; *isConversionLossy tells
    // whether one was.
    WXNString lossyToString(bool* isConversionLossy = nullptr) const;
    // Standard Base64 with "=" padding, no line breaks.
    WXNString encodeBase64() const;
    // White space in the text is skipped; malformed text never fails.
    static WXNBasicBuffer decodeBase64(const WXNString& text);

    static const WXNBasicBuffer& emptyBuffer();

private:
    struct SharedBuffer {
        unsigned char* _storage;
        uint32_t _size;
        uint32_t _allocatedSize;
        WXNAtomicInt _refCount;
        Allocator _allocator;

        SharedBuffer() : _storage(nullptr), _size(0), _allocatedSize(0), _refCount(1) {}
    };

    explicit WXNBasicBuffer(WXNBasicBufferConstructionClass);

    void _prepareWrite(uint32_t minSize);
    void _shareBuffer(SharedBuffer* source);
    void _abandonBuffer();
    static SharedBuffer* _newRecord(uint32_t capacity);

    SharedBuffer* _sharedBuffer;
};

template <class A>
std::ostream& operator<<(std::ostream& os, const WXNBasicBuffer<A>& buffer);
// Reads up to allocatedSize bytes; the size becomes the count read.
template <class A>
std::istream& operator>>(std::istream& is, WXNBasicBuffer<A>& buffer);

extern template class WXNBasicBuffer<WXNBasicAllocator<unsigned char> >;
extern template class WXNBasicBuffer<WXNSecureAllocator<unsigned char> >;
extern template std::ostream& operator<<(std::ostream&,
                                         const WXNBasicBuffer<WXNBasicAllocator<unsigned char> >&);
extern template std::ostream& operator<<(std::ostream&,
                                         const WXNBasicBuffer<WXNSecureAllocator<unsigned char> >&);
extern template std::istream& operator>>(std::istream&,
                                         WXNBasicBuffer<WXNBasicAllocator<unsigned char> >&);
extern template std::istream& operator>>(std::istream&,
                                         WXNBasicBuffer<WXNSecureAllocator<unsigned char> >&);

typedef WXNBasicBuffer<WXNBasicAllocator<unsigned char> > WXNBuffer;
typedef WXNBasicBuffer<WXNSecureAllocator<unsigned char> > WXNSecureBuffer;

#endif
