// WXNBitString: a fixed-size array of bits. Bit i is bit (i mod 8), from
// the least significant end, of byte i / 8. Storage is size / 8 + 1 bytes.
// Positions are not checked against the size: callers keep them below it.
#ifndef WXNBITSTRING_H
#define WXNBITSTRING_H

#include <cstdint>

class WXNBitString {
public:
    explicit WXNBitString(uint32_t size);
    WXNBitString(const WXNBitString& other);
    WXNBitString& operator=(const WXNBitString& other);
    ~WXNBitString();

    void setBit(uint32_t position, bool value);
    bool getBit(uint32_t position) const;
    void clear();
    bool operator==(const WXNBitString& other) const;

    uint32_t size() const { return _size; }
    uint32_t numChars() const { return _numChars; }
    const unsigned char* chars() const { return _chars; }

private:
    uint32_t _size;
    uint32_t _numChars;
    unsigned char* _chars;
};

#endif
