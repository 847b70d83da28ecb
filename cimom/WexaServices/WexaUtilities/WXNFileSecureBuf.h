// WXNFileSecureBuf: the file buffer of the enciphered file streams
// (WXNFileSecureOStream, WXNFileSecureIStream): clear text on the caller's
// side, cipher text on the disk. A file is
//   16-byte random IV | AES-128-OFB cipher text of the clear text
// under the installation key (qumo::crypto::Encrypt), the cipher text as
// long as the clear text; a file with nothing written is empty. The IV is
// drawn afresh for every file, so no two files share a key stream.
//
// Writing: clear text collects in the put area; every pending byte is
// enciphered in place before the area goes to the file (overflow, sync,
// close), whichever way it came (block or single character), so the key
// stream stays in step. Reading: each block read from the file is
// deciphered once, in place, before any of it is handed out. A cipher
// failure stops the buffer for good: nothing is written in clear and no
// block is handed out undeciphered.
//
// Positions count clear bytes. Seeking only reports the position or skips
// forward while reading; a seek backwards or from the end fails.
//
// One thread at a time.
#ifndef WXNFILESECUREBUF_H
#define WXNFILESECUREBUF_H

#include <cstdint>
#include <fstream>
#include <ios>

#include "Encrypt.h"
#include "QumoSSLSymCipherAlgorithm.h"

class WXNFileSecureBuf : public std::filebuf {
public:
    // The encryptor of the security settings' algorithm.
    WXNFileSecureBuf();
    explicit WXNFileSecureBuf(QUMO_SSL_SYM_CIPHER_ALGORITHM algorithm);
    // Finishes a file open for writing as close() does.
    ~WXNFileSecureBuf() override;

    // Creates or truncates the file (in is dropped from the mode, out,
    // trunc and binary added); appending is refused (logged), since a file
    // has one key stream. Null when the file cannot be opened or there is
    // no cipher; an existing file is then left as it was.
    WXNFileSecureBuf* openForWriting(const char* fileName, std::ios_base::openmode mode);
    // Opens the file (in and binary added, out dropped) and reads its IV.
    // Null when it cannot be opened, there is no cipher, or (logged) the
    // file is shorter than an IV but not empty.
    WXNFileSecureBuf* openForReading(const char* fileName, std::ios_base::openmode mode);
    // Writing: enciphers and writes what is pending. Reading: wipes the
    // clear text held. Null when nothing was open or anything failed.
    WXNFileSecureBuf* close();
    // Hands new key and IV texts to the encryptor (Encrypt::SetCipher);
    // before the first read or write, and alike on both sides.
    void SetCipher(const char* key, const char* iv);

protected:
    pos_type seekoff(off_type off, std::ios_base::seekdir dir,
                     std::ios_base::openmode which) override;
    pos_type seekpos(pos_type pos, std::ios_base::openmode which) override;
    int sync() override;
    std::streamsize showmanyc() override;
    std::streamsize xsgetn(char_type* s, std::streamsize n) override;
    int_type underflow() override;
    int_type uflow() override;
    // Only the byte just read may go back: a block is never deciphered twice.
    int_type pbackfail(int_type c) override;
    std::streamsize xsputn(const char_type* s, std::streamsize n) override;
    int_type overflow(int_type c) override;

    void newsetp(char* begin, char* end) { setp(begin, end); }
    void newsetg(char* begin, char* next, char* end) { setg(begin, next, end); }

private:
    enum Mode { Closed, Reading, Writing };

    WXNFileSecureBuf(const WXNFileSecureBuf&) = delete;
    WXNFileSecureBuf& operator=(const WXNFileSecureBuf&) = delete;

    bool _readIV(const char* fileName);
    // Deciphers the get area from its read position, in place.
    bool _decryptInBuf();
    // Enciphers the put area behind _lastEncryptedpptr, in place.
    bool _encipherPending();
    // Wipes and forgets clear bytes that can no longer be enciphered.
    void _dropPending();
    std::streamoff _position() const;
    void _reset();

    bool _inBufTranslated;
    // Clear bytes still to skip when the next block arrives.
    int64_t _seekOff;
    qumo::crypto::Encrypt _encryptDecryptObject;
    char* _lastEncryptedpptr;

    Mode _mode;
    bool _failed;
    bool _ivPlaced;
    // An IV of an earlier file is never used again.
    bool _ivSpent;
    // Reading: cipher text read with the IV, deciphered on first demand.
    char* _stashBegin;
    char* _stashEnd;
    // Clear bytes enciphered (writing) or deciphered (reading) so far.
    std::streamoff _processed;
};

#endif
