#include "WXNXMLLexer.h"

#include <cctype>
#include <cstring>
#include <string>

namespace qumo {

namespace {

bool isSpace(char c)
{
    // isspace wants an unsigned char's value; a plain char may be negative.
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

bool endsName(char c)
{
    return c == '\0' || std::strchr("<>\"=/?", c) != nullptr;
}

} // namespace

WXNXMLLexer::WXNXMLLexer(std::istream& inStream)
    : _inStream(inStream), _currentTokenID(TokINVALID), _numberOfSpacesBeforeToken(0)
{
    next();
}

WXNXMLLexer::~WXNXMLLexer() {}

char WXNXMLLexer::nextChar()
{
    char c = '\0';
    if (!_inStream.get(c))
        return '\0';
    return c;
}

void WXNXMLLexer::putback(char c)
{
    _inStream.putback(c);
}

int WXNXMLLexer::eof()
{
    return _inStream.eof() ? 1 : 0;
}

void WXNXMLLexer::_set(TokenID id, const char* text)
{
    _currentTokenID = id;
    _currentTokenValue = text;
}

void WXNXMLLexer::next()
{
    // A NUL met while skipping is consumed and ends the skipping.
    WXNuint32 spaces = 0;
    for (;;) {
        const char c = nextChar();
        if (!_inStream || c == '\0')
            break;
        if (!isSpace(c)) {
            putback(c);
            break;
        }
        ++spaces;
    }
    _numberOfSpacesBeforeToken = spaces;

    const char c = nextChar();
    if (!_inStream || c == '\0') {
        _set(TokENDOFINPUT, "");
        return;
    }

    switch (c) {
    case '<': {
        const char d = nextChar();
        if (_inStream && d == '/') {
            _set(TokENDTAGOPEN, "</");
        } else if (_inStream && d == '?') {
            _set(TokOPENQUTAG, "<?");
        } else {
            if (_inStream)
                putback(d);
            _set(TokBEGINTAGOPEN, "<");
        }
        return;
    }
    case '>':
        _set(TokTAGCLOSE, ">");
        return;
    case '=':
        _set(TokEQUALS, "=");
        return;
    case '"':
        _set(TokQUOTE, "\"");
        return;
    case '/': {
        const char d = nextChar();
        if (_inStream && d == '>') {
            _set(TokSINGLETAGCLOSE, "/>");
        } else {
            if (_inStream)
                putback(d);
            _set(TokSLASH, "/");
        }
        return;
    }
    case '?': {
        const char d = nextChar();
        if (_inStream && d == '>') {
            _set(TokCLOSEQUTAG, "?>");
        } else {
            if (_inStream)
                putback(d);
            _set(TokQUESTIONMARK, "?");
        }
        return;
    }
    default:
        break;
    }

    // Inside quotes blanks belong to the value.
    const bool keepBlanks = _currentTokenID == TokQUOTE;
    std::string text(1, c);
    for (;;) {
        const char d = nextChar();
        if (!_inStream)
            break;
        if (endsName(d) || (!keepBlanks && isSpace(d))) {
            putback(d);
            break;
        }
        text += d;
    }
    _currentTokenID = TokID;
    _currentTokenValue = WXNString(text.data(), text.size());
}

} // namespace qumo
