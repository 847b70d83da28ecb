// WXNFileSecureOStream: writes a file whose clear text only this
// installation can read back (WXNFileSecureIStream), with the ordinary
// stream operations; only cipher text reaches the disk (see
// WXNFileSecureBuf), a flush included. The file is complete once close() or
// the destructor has written what is pending. A file that cannot be
// created, or a missing cipher, leaves a stream that is not good and whose
// is_open() is false, and an existing file as it was; a failed write makes
// the stream bad. Nothing is thrown.
//
// One thread at a time.
#ifndef WXNFILESECUREOSTREAM_H
#define WXNFILESECUREOSTREAM_H

#include <memory>
#include <ostream>

#include "QumoSSLSymCipherAlgorithm.h"
#include "WXNFileSecureBuf.h"

class WXNFileSecureOStream : public std::ostream {
public:
    // The mode gets out, trunc and binary added (std::ios::app is refused);
    // the int is not used (callers pass 0). The security settings'
    // algorithm.
    WXNFileSecureOStream(const char* fileName, std::ios_base::openmode mode, int);
    WXNFileSecureOStream(const char* fileName, QUMO_SSL_SYM_CIPHER_ALGORITHM algorithm,
                         std::ios_base::openmode mode);
    // Finishes the file as close() does when close() was not called.
    ~WXNFileSecureOStream() override;

    virtual bool is_open() const;
    // Writes what is pending and closes; failbit when that fails or
    // nothing was open, otherwise the stream is good.
    virtual void close();
    // See WXNFileSecureBuf::SetCipher: before the first write.
    void SetCipher(const char* key, const char* iv);

private:
    WXNFileSecureOStream(const WXNFileSecureOStream&) = delete;
    WXNFileSecureOStream& operator=(const WXNFileSecureOStream&) = delete;

    void init(const char* fileName, std::ios_base::openmode mode);

    std::unique_ptr<WXNFileSecureBuf> _fileSecureBuf;
    int _bufferSize;
    // The file buffer's area: clear text lives here, so it is wiped.
    std::unique_ptr<char[]> _buffer;
    bool _closeCalledAlready;
};

#endif
