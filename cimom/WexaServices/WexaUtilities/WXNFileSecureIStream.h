// WXNFileSecureIStream: reads the clear text of a file written by
// WXNFileSecureOStream with the ordinary stream operations, deciphered
// block by block (see WXNFileSecureBuf). A file that cannot be opened, or
// that is shorter than its IV, leaves a stream that is not good and whose
// is_open() is false. A file under another key deciphers to noise; the
// caller's parser is what refuses it. Nothing is thrown.
//
// One thread at a time.
#ifndef WXNFILESECUREISTREAM_H
#define WXNFILESECUREISTREAM_H

#include <istream>

#include "WXNFileSecureBuf.h"

class WXNFileSecureIStream : public std::istream {
public:
    // The mode gets in and binary added; the int is not used (callers pass 0).
    WXNFileSecureIStream(const char* fileName, std::ios_base::openmode mode, int);
    ~WXNFileSecureIStream() override;

    virtual bool is_open() const;
    // Wipes the clear text; the stream is good afterwards unless nothing
    // was open (failbit).
    virtual void close();

private:
    WXNFileSecureIStream(const WXNFileSecureIStream&) = delete;
    WXNFileSecureIStream& operator=(const WXNFileSecureIStream&) = delete;

    WXNFileSecureBuf _fileSecureBuf;
    bool _closeCalledAlready;
};

#endif
