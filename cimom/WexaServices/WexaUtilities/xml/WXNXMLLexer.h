// qumo::WXNXMLLexer: splits a character stream into the tokens of a simple
// XML-like markup (tag openers and closers, names, "=", quotes and the
// "<?" / "?>" forms). It always holds the current token; next() reads the
// following one. It checks no grammar.
//
// White space ends a name, except right after a quote token: there it
// belongs to the text, so a quoted value keeps its inner blanks.
//
// The stream is not owned and must outlive the lexer. One thread at a time.
#ifndef WXN_XML_LEXER_H
#define WXN_XML_LEXER_H

#include <istream>

#include "WXNScalarTypes.h"
#include "WXNString.h"

namespace qumo {

class WXNXMLLexer
{
public:
    enum TokenID {
        TokBEGINTAGOPEN = 257,    // <
        TokTAGCLOSE = 258,        // >
        TokENDTAGOPEN = 259,      // </
        TokID = 260,              // a name or value
        TokENDOFINPUT = 261,      // empty
        TokEQUALS = 262,          // =
        TokQUOTE = 263,           // "
        TokSINGLETAGCLOSE = 264,  // />
        TokSLASH = 265,           // /
        TokOPENQUTAG = 266,       // <?
        TokCLOSEQUTAG = 267,      // ?>
        TokQUESTIONMARK = 268,    // ?
        TokINVALID = 269          // before the first token
    };

    // Reads the first token at once.
    explicit WXNXMLLexer(std::istream& inStream);
    virtual ~WXNXMLLexer();

    void next();
    TokenID getTokenID() const { return _currentTokenID; }
    const WXNString& getTokenValue() const { return _currentTokenValue; }
    // White-space characters skipped before the current token.
    WXNuint32 getNumberOfSpaces() const { return _numberOfSpacesBeforeToken; }

    // NUL at the end of the stream.
    char nextChar();
    void putback(char c);
    int eof();

private:
    WXNXMLLexer(const WXNXMLLexer&);
    WXNXMLLexer& operator=(const WXNXMLLexer&);

    void _set(TokenID id, const char* text);

    std::istream& _inStream;
    TokenID _currentTokenID;
    WXNString _currentTokenValue;
    WXNuint32 _numberOfSpacesBeforeToken;
};

} // namespace qumo

#endif
