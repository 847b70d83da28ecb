// WXNFileSecureOStream: writes a file whose clear text only this
// installation can read back (WXNFileSecureIStream), with the ordinary
// stream operations; only cipher text reaches the disk (see
// WXNFileSecureBuf), a flush included. The file is complete once close() or
// the destructor has written what is pending. A file that cannot be
// created leaves a stream that is not good and whose is_open() is false; a
// failed write makes the stream bad. Nothing is thrown.
//
// One thread at a time.
#ifndef WXNFILESECUREOSTREAM_H
#define WXNFILESECUREOSTREAM_H

#include <ostream>

#include "WXNFileSecureBuf.h"

class WXNFileSecureOStream : public std::ostream {
public:
    // The mode gets out and binary added (the file is always truncated;
    // std::ios::app is refused); the int is not used (callers pass 0).
    WXNFileSecureOStream(const char* fileName, std::ios_base::openmode mode, int);
    // Finishes the file as close() does when close() was not called.
    ~WXNFileSecureOStream() override;

    virtual bool is_open() const;
    // Writes what is pending and closes; failbit when that fails or
    // nothing was open, otherwise the stream is good.
    virtual void close();

private:
    WXNFileSecureOStream(const WXNFileSecureOStream&) = delete;
    WXNFileSecureOStream& operator=(const WXNFileSecureOStream&) = delete;

    WXNFileSecureBuf _fileSecureBuf;
    bool _closeCalledAlready;
};

#endif
