#include "FileIoUtil.h"

#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <limits>

#include "FileSyncUtil.h"
#include "UtilityException.h"

const uint32_t FileIoUtil::CHUNKED_READ_SIZE = 1024;

namespace {

const char* cstr(const WXNString& s) { return s.buffer() != nullptr ? s.buffer() : ""; }

// Bounds the search for a free temporary name.
const int MAX_NAME_ATTEMPTS = 100;

template <class Buffer>
Buffer readWhole(const WXNString& fileName, const char* thrownBy, bool secure)
{
    std::ifstream in;
    // Unbuffered, secure bytes go from the file straight into wiped memory.
    if (secure)
        in.rdbuf()->pubsetbuf(nullptr, 0);
    in.open(cstr(fileName), std::ios::in | std::ios::binary);
    if (!in.is_open())
        throw UtilityException(thrownBy, "Could not open file for reading: " + fileName, 27138);

    // Room for the whole file up front: the buffer grows exactly, one
    // reallocation per chunk otherwise.
    uint32_t expected = 0;
    in.seekg(0, std::ios::end);
    std::streamoff end = in.tellg();
    in.seekg(0, std::ios::beg);
    in.clear();
    if (end > 0 && end < static_cast<std::streamoff>(std::numeric_limits<uint32_t>::max()))
        expected = static_cast<uint32_t>(end);

    Buffer chunk(FileIoUtil::CHUNKED_READ_SIZE);
    Buffer result(expected);
    while (!in.eof()) {
        in >> chunk;
        if (in.fail() && !in.eof()) {
            if (secure)
                in.close();
            throw UtilityException(thrownBy, "Could not read " + fileName, 27141);
        }
        result.append(chunk);
    }
    in.close();
    return result;
}

template <class Buffer>
void writeWhole(const WXNString& fileName, const Buffer& data, const char* thrownBy, bool secure)
{
    // The new content goes to a fresh file beside the target and replaces it
    // by rename only once it is whole and on disk.
    const WXNString directory = FileSyncUtil::directoryOf(fileName);
    const mode_t mode = secure ? (S_IRUSR | S_IWUSR) : 0666;
    WXNString temporary;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < MAX_NAME_ATTEMPTS; ++attempt) {
        WXNString name;
        if (fileName.isNull() || !FileSyncUtil::randomTmpName(name))
            break;
        temporary = directory + name;
        fd = FileSyncUtil::createExclusive(temporary, mode);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        throw UtilityException(thrownBy, "Could not open file for writing: " + fileName, 27138);

    // Plain data keeps the mode of the file it replaces; secure data stays
    // owner-only whatever the old file allowed.
    struct stat st;
    bool ok = true;
    if (secure)
        ok = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0;
    else if (::stat(cstr(fileName), &st) == 0 && S_ISREG(st.st_mode))
        ok = ::fchmod(fd, st.st_mode & 07777) == 0;
    ok = ok && FileSyncUtil::writeAll(fd, data.buffer(), data.size()) && ::fsync(fd) == 0;
    if (::close(fd) != 0)
        ok = false;
    if (!ok) {
        ::unlink(cstr(temporary));
        throw UtilityException(thrownBy, "Could not write " + fileName, 27141);
    }
    if (FileSyncUtil::renameDurably(temporary, fileName) != 0) {
        ::unlink(cstr(temporary));
        throw UtilityException(thrownBy, "Could not open file for writing: " + fileName, 27138);
    }
}

}  // namespace

WXNBuffer FileIoUtil::readData(const WXNString& fileName)
{
    return readWhole<WXNBuffer>(fileName, "FileIoUtil::readFile", false);
}

void FileIoUtil::writeData(const WXNString& fileName, const WXNBuffer& data)
{
    writeWhole(fileName, data, "FileIoUtil::writeData", false);
}

WXNSecureBuffer FileIoUtil::readSecureData(const WXNString& fileName)
{
    return readWhole<WXNSecureBuffer>(fileName, "FileIoUtil::readSecureData", true);
}

void FileIoUtil::writeSecureData(const WXNString& fileName, const WXNSecureBuffer& data)
{
    writeWhole(fileName, data, "FileIoUtil::writeSecureData", true);
}
