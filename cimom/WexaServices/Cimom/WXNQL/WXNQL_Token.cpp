#include "WXNQL_Token.h"

WXNQL_Token::WXNQL_Token() : _tokenType(TokenINVALID) {}

WXNQL_Token::WXNQL_Token(const WXNString& value, WXNQL_TokenType type)
    : _tokenValue(value), _tokenType(type)
{
}

WXNQL_Token::WXNQL_Token(const WXNQL_Token& other)
    : _tokenValue(other._tokenValue), _tokenType(other._tokenType)
{
}

WXNQL_Token& WXNQL_Token::operator=(const WXNQL_Token& other)
{
    _tokenValue = other._tokenValue;
    _tokenType = other._tokenType;
    return *this;
}

WXNQL_Token::~WXNQL_Token() {}
