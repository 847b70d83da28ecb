#include "WXNTokenizer.h"

#include <cstring>

WXNTokenizer::WXNTokenizer(const WXNString& s) : _string(s), _pos(0)
{
}

WXNString WXNTokenizer::operator()(const char* delimiters)
{
    size_t length = _string.length();
    if (_pos > length)
        return WXNString();
    const char* text = _string.data();
    size_t delimLen = std::strlen(delimiters);
    size_t start = _pos;
    for (;;) {
        char c = text[_pos++];
        // The terminating NUL ends the last token and moves past the length.
        if (c == '\0' || std::memchr(delimiters, c, delimLen) != nullptr)
            break;
    }
    return WXNString(text + start, _pos - 1 - start);
}

WXNString WXNTokenizer::operator()()
{
    return (*this)(" \t\n");
}

bool WXNTokenizer::endOfString() const
{
    return _pos > _string.length();
}
