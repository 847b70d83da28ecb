// WXNEncryptString: turns one line of text into an enciphered record and
// reads such a record back from a stream, under the installation key
// (qumo::crypto::Encrypt). A record is
//   16-byte random IV | cipher text of (4-byte header | the line's characters)
// where the header is the line's length in decimal (at most three digits)
// and a zero byte, zero-filled; each record has a key stream of its own.
// Lines of more than 999 characters, and records whose header is not such a
// number, are refused (logged with the source "WXNEncryptString", nothing
// held).
//
// The object holds its last result: an enciphered record after writing, a
// clear line after reading (wiped when replaced or destroyed). One thread
// at a time.
#ifndef WXNENCRYPTSTRING_H
#define WXNENCRYPTSTRING_H

#include <cstddef>
#include <istream>

#include "Encrypt.h"
#include "WXNString.h"

class WXNEncryptString {
public:
    static const size_t MaxLineLength = 999;

    WXNEncryptString();
    // Enciphers the line at once (encryptString).
    explicit WXNEncryptString(const WXNString* line);
    explicit WXNEncryptString(const char* line);
    ~WXNEncryptString();

    // The record of line, or nothing when it is too long or the cipher
    // fails.
    void encryptString(const WXNString& line);
    // Reads one line (skipping the characters of skip) and enciphers it.
    std::istream& readAndEncryptLine(std::istream& in, const char* skip);
    // Reads up to a delimiter and enciphers the text as it is: IV and
    // cipher text, no header, no length limit but the line reader's.
    std::istream& readToDelim(std::istream& in, const char* delimiters);
    // Reads one record and holds its clear line. A record that ends early,
    // or whose header is bad, holds nothing and sets failbit.
    std::istream& readAndDecryptLine(std::istream& in);

    size_t length() const { return static_cast<size_t>(_length); }
    // The result's bytes (a clear line is zero-terminated); null when none.
    const char* buffer() const { return _buffer; }
    const char* data() const { return _buffer; }

private:
    WXNEncryptString(const WXNEncryptString&) = delete;
    WXNEncryptString& operator=(const WXNEncryptString&) = delete;

    // IV and cipher text of n bytes at clear, held as the result.
    void seal(const unsigned char* clear, size_t n);
    void release();

    qumo::crypto::Encrypt _encrypter;
    char* _buffer;
    int _length;
};

#endif
