#include "WXNQL_Lexer.h"

#include <cctype>

namespace {

bool isIdentifierStart(char c)
{
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}

bool isIdentifierPart(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

bool isDigit(char c)
{
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

}  // namespace

WXNQL_Lexer::WXNQL_Lexer(const WXNString& queryText, bool) : _current(0)
{
    _split(queryText);
}

const WXNQL_Lexer::Token& WXNQL_Lexer::peek() const
{
    return _tokens[_current];
}

const WXNQL_Lexer::Token& WXNQL_Lexer::next()
{
    const Token& token = _tokens[_current];
    if (_current + 1 < _tokens.size())
        ++_current;
    return token;
}

void WXNQL_Lexer::_add(TokenKind kind, const WXNString& text, size_t position)
{
    _tokens.push_back(Token{kind, text, position});
}

void WXNQL_Lexer::_split(const WXNString& text)
{
    const size_t length = text.length();
    size_t i = 0;
    while (i < length) {
        const char c = text[i];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
            continue;
        }
        const size_t start = i;
        if (isIdentifierStart(c)) {
            while (i < length && isIdentifierPart(text[i]))
                ++i;
            _add(Identifier, text.substr(start, i - start), start);
        } else if (isDigit(c) || (c == '.' && i + 1 < length && isDigit(text[i + 1]))) {
            i = _readNumber(text, start);
        } else if (c == '\'' || c == '"') {
            i = _readString(text, start);
            if (i == 0)
                return;  // an unclosed string ends the stream with its error
        } else if (c == '<' || c == '>' || c == '=' || c == '!') {
            ++i;
            if (i < length && (text[i] == '=' || (c == '<' && text[i] == '>')))
                ++i;
            WXNString op = text.substr(start, i - start);
            if (op == "!")
                _add(Error, "unexpected character '!'", start);
            else
                _add(Operator, op, start);
        } else {
            ++i;
            switch (c) {
            case '*': _add(Star, "*", start); break;
            case ',': _add(Comma, ",", start); break;
            case '.': _add(Dot, ".", start); break;
            case ';': _add(Semicolon, ";", start); break;
            case '(': _add(LeftParen, "(", start); break;
            case ')': _add(RightParen, ")", start); break;
            case '-': _add(Minus, "-", start); break;
            case '+': _add(Plus, "+", start); break;
            default:
                _add(Error, WXNString("unexpected character '") + c + "'", start);
                break;
            }
        }
    }
    _add(End, WXNString(), length);
}

size_t WXNQL_Lexer::_readNumber(const WXNString& text, size_t start)
{
    const size_t length = text.length();
    size_t i = start;
    bool real = false;
    while (i < length && isDigit(text[i]))
        ++i;
    if (i < length && text[i] == '.') {
        real = true;
        ++i;
        while (i < length && isDigit(text[i]))
            ++i;
    }
    if (i < length && (text[i] == 'e' || text[i] == 'E')) {
        size_t j = i + 1;
        if (j < length && (text[j] == '+' || text[j] == '-'))
            ++j;
        if (j < length && isDigit(text[j])) {
            real = true;
            i = j;
            while (i < length && isDigit(text[i]))
                ++i;
        }
    }
    if (i < length && isIdentifierPart(text[i])) {
        // "12abc" is neither a number nor a name.
        while (i < length && isIdentifierPart(text[i]))
            ++i;
        _add(Error, "malformed number " + text.substr(start, i - start), start);
        return i;
    }
    _add(real ? Real : Integer, text.substr(start, i - start), start);
    return i;
}

size_t WXNQL_Lexer::_readString(const WXNString& text, size_t start)
{
    const size_t length = text.length();
    const char quote = text[start];
    WXNString value("");
    size_t i = start + 1;
    while (i < length) {
        const char c = text[i];
        if (c == quote) {
            if (i + 1 < length && text[i + 1] == quote) {
                value += quote;
                i += 2;
                continue;
            }
            _add(String, value, start);
            return i + 1;
        }
        value += c;
        ++i;
    }
    _add(Error, "unterminated string", start);
    _add(End, WXNString(), length);
    return 0;
}
