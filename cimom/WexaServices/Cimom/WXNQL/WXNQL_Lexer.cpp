#include "WXNQL_Lexer.h"

#include <string>

#include "QumoConfigManager.h"
#include "WXNBoundsException.h"
#include "WXNQL_ParseException.h"
#include "WXNQL_Scanner.h"

namespace {

const uint32_t DefaultMaxQueryLength = 65536;

uint32_t maxQueryLength()
{
    uint32_t limit = 0;
    if (!QumoConfigManager::getInstance()->getUint32("QUMO", "MaxQueryLength", limit) ||
        limit == 0)
        return DefaultMaxQueryLength;
    return limit;
}

}  // namespace

WXNQL_Lexer::WXNQL_Lexer(const WXNString& queryString, bool)
    : _buffer(queryString.data()), _istream(nullptr), _flexLexer(nullptr)
{
    // Refused before any copy or scan: no real query comes near the bound,
    // and every caller that takes query text from a client builds a lexer.
    const uint32_t limit = maxQueryLength();
    if (queryString.length() > limit)
        throw WXNQL_ParseException(
            1,
            "Query text of " + WXNString::itoa(static_cast<long>(queryString.length()), 10) +
                " bytes is longer than the limit of " + WXNString::itoa(limit, 10) + " bytes",
            0);
    // The scanner reads its own copy, up to the first NUL character, with
    // a blank after it: a token that runs to the end of the text then ends
    // before the end of the buffer, which the scanner would meet by
    // scanning the whole token a second time.
    std::string text(_buffer == nullptr ? "" : _buffer);
    text += ' ';
    _istream = new std::istringstream(text);
    try {
        _flexLexer = new WXNQL_Scanner(_istream);
        // A buffer that holds the whole text is filled by one read and never
        // refilled, so no token is scanned twice.
        const size_t size = text.size() < (1u << 30) ? text.size() : (1u << 30);
        _flexLexer->yy_switch_to_buffer(
            _flexLexer->yy_create_buffer(_istream, static_cast<int>(size) + 2));
        next(false);
    } catch (...) {
        delete _flexLexer;
        delete _istream;
        throw;
    }
}

WXNQL_Lexer::~WXNQL_Lexer()
{
    delete _flexLexer;
    delete _istream;
}

WXNQL_Token WXNQL_Lexer::_getNext()
{
    const int type = _flexLexer->yylex();
    if (type == TokenEOF)
        return WXNQL_Token(WXNString(), TokenEOF);
    if (type < 256)
        return WXNQL_Token(WXNString(static_cast<char>(type)), static_cast<WXNQL_TokenType>(type));
    const char* text = _flexLexer->YYText();
    int length = _flexLexer->YYLeng();
    if (type == TokenSTRINGLITERAL) {
        // The text between the quotes.
        ++text;
        length -= 2;
    }
    WXNString value(text, length);
    value.trim("\"");
    return WXNQL_Token(value, static_cast<WXNQL_TokenType>(type));
}

WXNQL_Token& WXNQL_Lexer::next(bool revisit)
{
    _previousToken = _currentToken;
    if (revisit) {
        if (_revisitTokens.isEmpty())
            _currentToken = WXNQL_Token(WXNString(), TokenEOF);
        else
            _currentToken = _revisitTokens.removeFirst();
    } else if (!_nextTokens.isEmpty()) {
        _currentToken = _nextTokens.removeFirst();
    } else {
        _currentToken = _getNext();
    }
    return _currentToken;
}

WXNQL_Token& WXNQL_Lexer::lookAhead(int count)
{
    if (count < 0)
        throw WXNBoundsException("WXNQL_Lexer::lookAhead", "Negative look-ahead", count);
    if (count == 0)
        return _currentToken;
    while (_nextTokens.entries() < static_cast<uint64_t>(count))
        _nextTokens.append(_getNext());
    return _nextTokens.at(static_cast<uint64_t>(count - 1));
}

void WXNQL_Lexer::matchToken(int type)
{
    if (_currentToken.getType() != type)
        throw WXNQL_ParseException(2, "Unexpected token '" + _currentToken.getValue() + "' found",
                                   getCurrentLineNr());
}

WXNQL_Token& WXNQL_Lexer::skipUntilToken(WXNQL_TokenType type)
{
    do {
        next(false);
    } while (_currentToken.getType() != type && _currentToken.getType() != TokenEOF);
    return _currentToken;
}

WXNQL_Token& WXNQL_Lexer::skipUntilTokenAndRevisit(WXNQL_TokenType type)
{
    while (_currentToken.getType() != type && _currentToken.getType() != TokenEOF) {
        _revisitTokens.append(_currentToken);
        _previousToken = _currentToken;
        _currentToken = _getNext();
    }
    return _currentToken;
}

WXNuint32 WXNQL_Lexer::getCurrentLineNr() const
{
    return static_cast<WXNuint32>(_flexLexer->lineno());
}
