// WXNHTTPTraceMask: hides the values of the Authorization and Cookie header
// lines of captured HTTP input (Set-Cookie of output), and the values of
// form and query fields whose names hold "password" or "passphrase" (any
// case), so that credentials and session cookies never reach the trace log. The bytes arrive in arbitrary pieces (one per receive),
// so a header may be split anywhere; the mask carries its state across pieces.
//
// A header line is recognised at the start of any line, header section or not
// (the socket does not know where a body ends); its value, and any folded
// continuation lines, are replaced by MASK, while the line ends stay so that
// the trace keeps its layout. One mask belongs to one connection's input and
// is used by one thread at a time.
#ifndef WXN_HTTP_TRACE_MASK_H
#define WXN_HTTP_TRACE_MASK_H

#include <stddef.h>
#include <string>

class WXNHTTPTraceMask {
public:
    static const char* const MASK;

    // The mask of a connection's input, or with output its output.
    explicit WXNHTTPTraceMask(bool output = false);

    // Appends the masked form of the count bytes to out.
    void apply(const char* bytes, size_t count, std::string& out);

private:
    enum State {
        LINE_START,  // at the first byte of a line
        NAME,        // in a header name that may still be a masked one
        NAME_BLANK,  // blanks between a masked name and its colon
        MASKING,     // in a masked value: bytes are dropped up to the line end
        OTHER,       // in any other line: bytes are copied
        FIELD_VALUE  // in the value of a secret field: dropped up to its end
    };

    // Follows the field names of form and query text; true when c is the
    // "=" after a name that holds a secret's word.
    bool _secretFieldStarts(char c);

    State _state;
    // The candidates still matching the name so far, one bit per name.
    unsigned _candidates;
    size_t _matched;
    // The previous line was a masked header, so a folded line continues it.
    bool _continuesMasked;
    // The header names masked: input's, or output's as well.
    unsigned _names;
    // The last letters of the field name being read, lower case.
    char _field[10];
    size_t _fieldLength;
    bool _fieldIsSecret;
    bool _inFieldValue;
};

#endif
