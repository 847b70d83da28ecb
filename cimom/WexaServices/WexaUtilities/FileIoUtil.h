// FileIoUtil: reads a whole file into a byte buffer and writes a byte buffer
// as a whole file, byte for byte. The secure pair keeps the bytes in
// WXNSecureBuffer memory on their way between file and caller and creates
// files owner-only (0600). A write replaces the file through a synced
// temporary file and a rename, so a failed or interrupted write leaves the
// old content in place. Every failure raises UtilityException (27138 open,
// 27141 read or write). No shared state; concurrent writers of one file are
// not coordinated (the last rename wins).
#ifndef FILEIOUTIL_H
#define FILEIOUTIL_H

#include <cstdint>

#include "WXNBuffer.h"
#include "WXNSecureBuffer.h"
#include "WXNString.h"

class FileIoUtil {
public:
    static const uint32_t CHUNKED_READ_SIZE;  // 1024

    FileIoUtil() {}

    WXNBuffer readData(const WXNString& fileName);
    void writeData(const WXNString& fileName, const WXNBuffer& data);
    WXNSecureBuffer readSecureData(const WXNString& fileName);
    void writeSecureData(const WXNString& fileName, const WXNSecureBuffer& data);

private:
    FileIoUtil(const FileIoUtil&) = delete;
    FileIoUtil& operator=(const FileIoUtil&) = delete;
};

#endif
