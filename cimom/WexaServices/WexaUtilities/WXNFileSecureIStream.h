// WXNFileSecureIStream: reads the clear text of a file written by
// WXNFileSecureOStream with the ordinary stream operations, deciphered
// block by block (see WXNFileSecureBuf). A file that cannot be opened, a
// missing cipher, or a file shorter than its IV (but not empty) leaves a
// stream that is not good and whose is_open() is false. A file under
// another key deciphers to noise; the caller's parser is what refuses it.
// Nothing is thrown.
//
// One thread at a time.
#ifndef WXNFILESECUREISTREAM_H
#define WXNFILESECUREISTREAM_H

#include <istream>
#include <memory>

#include "QumoSSLSymCipherAlgorithm.h"
#include "WXNFileSecureBuf.h"

class WXNFileSecureIStream : public std::istream {
public:
    // The mode gets in and binary added; the int is not used (callers pass
    // 0). The security settings' algorithm.
    WXNFileSecureIStream(const char* fileName, std::ios_base::openmode mode, int);
    WXNFileSecureIStream(const char* fileName, QUMO_SSL_SYM_CIPHER_ALGORITHM algorithm,
                         std::ios_base::openmode mode);
    ~WXNFileSecureIStream() override;

    virtual bool is_open() const;
    // Wipes the clear text held and closes; failbit when nothing was open,
    // otherwise the stream is good.
    virtual void close();
    // See WXNFileSecureBuf::SetCipher: before the first read.
    void SetCipher(const char* key, const char* iv);

private:
    WXNFileSecureIStream(const WXNFileSecureIStream&) = delete;
    WXNFileSecureIStream& operator=(const WXNFileSecureIStream&) = delete;

    void init(const char* fileName, std::ios_base::openmode mode);

    std::unique_ptr<WXNFileSecureBuf> _fileSecureBuf;
    int _bufferSize;
    // The file buffer's area: clear text lives here, so it is wiped.
    std::unique_ptr<char[]> _buffer;
    bool _closeCalledAlready;
};

#endif
