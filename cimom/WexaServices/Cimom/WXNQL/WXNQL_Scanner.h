// WXNQL_Scanner: the table-driven scanner of the query language, generated
// at build time from WXNQL_Scanner.l. yylex returns the next token type
// (WXNQL_TokenType; 0 at the end of the input, and for ever after). It
// writes nothing to any stream: characters that start no token and strings
// not closed on their line are logged as errors and skipped. One thread.
#ifndef WXNQL_SCANNER_H
#define WXNQL_SCANNER_H

#include <istream>

// The generated scanner has included it already.
#ifndef yyFlexLexerOnce
#include <FlexLexer.h>
#endif

class WXNQL_Scanner : public yyFlexLexer {
public:
    explicit WXNQL_Scanner(std::istream* in);
    ~WXNQL_Scanner() override;

    int yylex() override;

protected:
    // The generated code's fatal errors (out of memory, buffer overflow)
    // would end the process; they are thrown instead.
    void LexerError(const char* msg) override;

private:
    WXNQL_Scanner(const WXNQL_Scanner&) = delete;
    WXNQL_Scanner& operator=(const WXNQL_Scanner&) = delete;

    void _complain(const char* what, const char* text, int length) const;
};

#endif
