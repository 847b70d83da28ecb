// WXNTokenizer: splits a string at delimiter characters. Empty tokens are
// kept: "a,,b" at "," gives "a", "" and "b"; k delimiters give k + 1 tokens.
// A tokenizer belongs to one thread and is not copied.
#ifndef WXNTOKENIZER_H
#define WXNTOKENIZER_H

#include <cstddef>

#include "WXNString.h"

class WXNTokenizer {
public:
    explicit WXNTokenizer(const WXNString& s);

    // The next token; the empty string once the text is used up.
    WXNString operator()(const char* delimiters);
    // Blank, tab and newline (not carriage return).
    WXNString operator()();
    bool endOfString() const;

private:
    WXNTokenizer(const WXNTokenizer&) = delete;
    WXNTokenizer& operator=(const WXNTokenizer&) = delete;

    WXNString _string;
    size_t _pos;
};

#endif
