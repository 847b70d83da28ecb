#include "WXNBitString.h"

#include <cstring>

WXNBitString::WXNBitString(uint32_t size)
    : _size(size), _numChars(size / 8 + 1), _chars(new unsigned char[_numChars])
{
    std::memset(_chars, 0, _numChars);
}

WXNBitString::WXNBitString(const WXNBitString& other)
    : _size(other._size), _numChars(other._numChars), _chars(new unsigned char[other._numChars])
{
    std::memcpy(_chars, other._chars, _numChars);
}

WXNBitString& WXNBitString::operator=(const WXNBitString& other)
{
    if (this == &other)
        return *this;
    unsigned char* chars = new unsigned char[other._numChars];
    std::memcpy(chars, other._chars, other._numChars);
    delete[] _chars;
    _chars = chars;
    _size = other._size;
    _numChars = other._numChars;
    return *this;
}

WXNBitString::~WXNBitString()
{
    delete[] _chars;
}

void WXNBitString::setBit(uint32_t position, bool value)
{
    unsigned char mask = static_cast<unsigned char>(1u << (position % 8));
    if (value)
        _chars[position / 8] |= mask;
    else
        _chars[position / 8] &= static_cast<unsigned char>(~mask);
}

bool WXNBitString::getBit(uint32_t position) const
{
    return (_chars[position / 8] >> (position % 8)) & 1;
}

void WXNBitString::clear()
{
    std::memset(_chars, 0, _numChars);
}

bool WXNBitString::operator==(const WXNBitString& other) const
{
    return _numChars == other._numChars && std::memcmp(_chars, other._chars, _numChars) == 0;
}
