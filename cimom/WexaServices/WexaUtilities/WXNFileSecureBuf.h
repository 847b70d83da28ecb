// WXNFileSecureBuf: the stream buffer of the enciphered file streams
// (WXNFileSecureOStream, WXNFileSecureIStream). Only cipher text touches the
// disk. A file of this installation is
//   16-byte random IV | AES-128-OFB cipher text,
// under the installation key (InstallationKey), the cipher text exactly as
// long as the clear text. The IV is drawn afresh for every file, so no two
// files share a key stream.
//
// Writing enciphers the clear text in 8 KiB chunks as they fill, and every
// pending byte on overflow, sync and close, so single characters reach the
// disk enciphered and the key stream stays aligned. Reading deciphers the
// file in 8 KiB blocks into wiped memory. Nothing here can tell a file of
// another installation, or a plain file, from a good one: such a file
// deciphers to noise, which its reader refuses as malformed. Neither
// direction seeks.
//
// One thread at a time.
#ifndef WXNFILESECUREBUF_H
#define WXNFILESECUREBUF_H

#include <fstream>
#include <ios>
#include <memory>
#include <streambuf>
#include <vector>

#include "WXNSecureBuffer.h"
#include "WXNString.h"

namespace qumo {
namespace crypto {
class Encrypt;
}
}  // namespace qumo

class WXNFileSecureBuf : public std::streambuf {
public:
    WXNFileSecureBuf();
    // A file still open for writing is finished as by close().
    ~WXNFileSecureBuf() override;

    // Creates or truncates the file and writes its IV. False (logged,
    // except for a file that cannot be opened) when it cannot; appending
    // (std::ios::app) is refused, since a file has one key stream.
    bool openForWriting(const char* fileName, std::ios_base::openmode mode);
    // Opens the file and reads its IV. False when the file cannot be
    // opened, or (logged) when it is shorter than an IV or there is no key.
    bool openForReading(const char* fileName, std::ios_base::openmode mode);
    bool is_open() const { return _mode != Closed; }
    // Writing: enciphers what is pending and closes; false when any write
    // failed. Reading: wipes the clear text. False when nothing was open.
    bool close();

protected:
    int_type overflow(int_type c) override;
    int sync() override;
    int_type underflow() override;
    std::streamsize showmanyc() override;

private:
    enum Mode { Closed, Reading, Writing };

    WXNFileSecureBuf(const WXNFileSecureBuf&) = delete;
    WXNFileSecureBuf& operator=(const WXNFileSecureBuf&) = delete;

    // Enciphers and writes the put area; false once a write has failed.
    bool _flushClear();
    bool _writeCipher(const unsigned char* data, size_t n);
    void _release();

    Mode _mode;
    bool _failed;
    WXNString _fileName;
    std::filebuf _file;
    std::unique_ptr<qumo::crypto::Encrypt> _encryptDecryptObject;
    // The put area while writing; the deciphered block while reading.
    WXNSecureBuffer _clear;
    std::vector<unsigned char> _cipherText;
};

#endif
