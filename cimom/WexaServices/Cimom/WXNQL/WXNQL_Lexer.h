// WXNQL_Lexer: the token stream of one query text. The whole text is split
// when the lexer is built; a character that starts no token, or a string
// that is not closed, becomes an Error token that the parser refuses.
// Keywords are identifiers; the parser compares them without regard to
// case. Used by one thread.
#ifndef WXNQL_LEXER_H
#define WXNQL_LEXER_H

#include <cstddef>
#include <vector>

#include "WXNString.h"

class WXNQL_Lexer {
public:
    enum TokenKind {
        End,
        Identifier,
        String,   // text holds the value, quotes removed and doubled quotes undone
        Integer,
        Real,
        Star,
        Comma,
        Dot,
        Semicolon,
        LeftParen,
        RightParen,
        Minus,
        Plus,
        Operator,  // = <> != < <= > >=
        Error      // text holds the reason
    };

    struct Token {
        TokenKind kind;
        WXNString text;
        size_t position;  // offset of the token in the query text
    };

    // The flag is kept for callers that pass it; it changes nothing.
    WXNQL_Lexer(const WXNString& queryText, bool unused);

    const Token& peek() const;
    // The current token; the stream then moves on (it stays at End).
    const Token& next();

private:
    void _split(const WXNString& text);
    size_t _readString(const WXNString& text, size_t start);
    size_t _readNumber(const WXNString& text, size_t start);
    void _add(TokenKind kind, const WXNString& text, size_t position);

    std::vector<Token> _tokens;
    size_t _current;
};

#endif
