#include "com/vantor/pelk/tirsa/api/base/src/Internal.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "com/vantor/pelk/bexl/sys/system_error.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"

namespace com::vantor::pelk::tirsa::api::base {

namespace {

const std::size_t FLUSH_AT = 1 << 16;

thread_local const bexl::mt::ThreadPool* workerPool = nullptr;

std::string directoryOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

void syncDirectoryOf(const std::string& path)
{
    const int dir = ::open(directoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

bool writeAll(int fd, const char* data, std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// CRC-32 of IEEE 802.3 (reflected, polynomial 0xEDB88320), carried on
// over pieces: start with 0, give each piece the result of the last.
uint32_t crc32(const char* data, std::size_t size, uint32_t before = 0)
{
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    uint32_t crc = before ^ 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i)
        crc = table[(crc ^ static_cast<unsigned char>(data[i])) & 0xFFu] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

const char HEX[] = "0123456789abcdef";
// Digits of a length: more could not be a string's size here.
const std::size_t MAX_LENGTH_DIGITS = 19;

}  // namespace

void markWorkerPool(const bexl::mt::ThreadPool* pool)
{
    workerPool = pool;
}

const bexl::mt::ThreadPool* currentWorkerPool()
{
    return workerPool;
}

std::mutex& cacheFilesLock(const std::string& path)
{
    static std::mutex guard;
    // Never erased: one entry per cache file the process has opened.
    static std::map<std::string, std::unique_ptr<std::mutex>> locks;
    const std::lock_guard<std::mutex> hold(guard);
    std::unique_ptr<std::mutex>& lock = locks[path];
    if (!lock)
        lock.reset(new std::mutex);
    return *lock;
}

void throwClassNotFound(const std::string& fq_name)
{
    throw Exception(0, ERROR_CLASS_RESOURCE_UNAVAILABLE, ERROR_FAMILY_INVALID_CLASS, 0, 0,
                    "Class \"" + fq_name + "\" not found.");
}

namespace {

[[noreturn]] void throwCacheFileError(const std::string& text, int err)
{
    throw Exception(static_cast<uint32_t>(err), ERROR_CLASS_RESOURCE_UNAVAILABLE,
                    ERROR_FAMILY_FAILED, 0, 0, text);
}

bool isTemporaryName(const std::string& name, const std::string& base)
{
    // mkstemp's six characters after the template's dot.
    const std::size_t suffix = 6;
    if (name.size() != base.size() + 1 + suffix || name.compare(0, base.size(), base) != 0
        || name[base.size()] != '.')
        return false;
    for (std::size_t i = base.size() + 1; i < name.size(); ++i) {
        const char c = name[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    }
    return true;
}

}  // namespace

void removeLeftoverTemporaries(const std::string& target)
{
    const std::string dir = directoryOf(target);
    const std::size_t slash = target.rfind('/');
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    DIR* listing = ::opendir(dir.c_str());
    if (listing == nullptr)
        return;
    const uid_t self = ::geteuid();
    while (const struct dirent* entry = ::readdir(listing)) {
        const std::string name = entry->d_name;
        if (!isTemporaryName(name, base))
            continue;
        const std::string path = dir + "/" + name;
        struct stat st;
        if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == self
            && (st.st_mode & 07777) == 0600)
            ::unlink(path.c_str());
    }
    ::closedir(listing);
}

std::shared_ptr<CacheOwner> CacheOwner::take(const std::string& path, const std::string& journal)
{
    static std::mutex guard;
    // Never erased: one entry per cache file the process has owned.
    static std::map<std::string, std::weak_ptr<CacheOwner>> owners;
    // One hold however the path is spelt: the lock is the process's, and
    // a second open of the file would be refused by the first.
    std::string key = path;
    if (char* dir = ::realpath(directoryOf(path).c_str(), nullptr)) {
        const std::size_t slash = path.rfind('/');
        key = std::string(dir) + "/" + (slash == std::string::npos ? path : path.substr(slash + 1));
        std::free(dir);
    }
    const std::lock_guard<std::mutex> hold(guard);
    std::weak_ptr<CacheOwner>& entry = owners[key];
    if (std::shared_ptr<CacheOwner> held = entry.lock())
        return held;
    // An owner's fold may replace the file between the open and the lock:
    // the lock counts only on the file the path names after it.
    for (;;) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            const int err = bexl::sys::sys_err_num();
            throwCacheFileError("Unable to open \"" + path + "\" for reading: "
                                    + bexl::sys::sys_err_string(err),
                                err);
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int err = bexl::sys::sys_err_num();
            ::close(fd);
            if (err == EWOULDBLOCK)
                throwCacheFileError("Cache file \"" + path + "\" is in use by another process.",
                                    err);
            throwCacheFileError("Unable to lock \"" + path + "\": " + bexl::sys::sys_err_string(err),
                                err);
        }
        struct stat locked;
        struct stat named;
        if (::fstat(fd, &locked) == 0 && ::stat(path.c_str(), &named) == 0
            && locked.st_dev == named.st_dev && locked.st_ino == named.st_ino) {
            std::shared_ptr<CacheOwner> owner(new CacheOwner(path, fd));
            entry = owner;
            removeLeftoverTemporaries(path);
            removeLeftoverTemporaries(journal);
            return owner;
        }
        ::close(fd);
    }
}

CacheOwner::~CacheOwner()
{
    if (fd >= 0)
        ::close(fd);
}

int CacheOwner::lockCopy(int fd)
{
    if (fd < 0) {
        errno = EBADF;
        return -1;
    }
    const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (copy < 0)
        return -1;
    if (::flock(copy, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        ::close(copy);
        errno = err;
        return -1;
    }
    return copy;
}

void CacheOwner::adopt(int locked)
{
    const std::lock_guard<std::mutex> hold(lock);
    if (fd >= 0)
        ::close(fd);
    fd = locked;
}

void CacheFile::create(const std::string& path)
{
    const int made = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (made < 0) {
        const int err = bexl::sys::sys_err_num();
        throwCacheFileError("Unable to open \"" + path + "\" for writing: " + bexl::sys::sys_err_string(err),
                            err);
    }
    ::close(made);
}

CacheFile::CacheFile(const std::string& path) : target(path), fd(-1), failed(false) {}

CacheFile::~CacheFile()
{
    if (fd >= 0)
        ::close(fd);
    if (!temp.empty())
        ::unlink(temp.c_str());
}

bool CacheFile::open()
{
    std::string name = target + ".XXXXXX";
    // mkstemp makes the file with mode 0600.
    fd = ::mkstemp(&name[0]);
    if (fd < 0)
        return false;
    temp = name;
    return true;
}

bool CacheFile::flush()
{
    if (!writeAll(fd, buffer.data(), buffer.size())) {
        failed = true;
        return false;
    }
    buffer.clear();
    return true;
}

bool CacheFile::write(const std::string& text)
{
    if (failed)
        return false;
    buffer += text;
    return buffer.size() < FLUSH_AT || flush();
}

bool CacheFile::sync()
{
    if (failed || fd < 0 || !flush())
        return false;
    if (::fsync(fd) != 0)
        return false;
    const int closing = fd;
    fd = -1;
    return ::close(closing) == 0;
}

bool CacheFile::install()
{
    if (temp.empty() || fd >= 0)
        return false;
    if (::rename(temp.c_str(), target.c_str()) != 0)
        return false;
    temp.clear();
    // The rename itself reaches the disk with the directory.
    syncDirectoryOf(target);
    return true;
}

namespace journal {

namespace {

// A frame's line: the payload's length, a blank, its CRC and a line feed.
void frameLine(std::string& out, std::size_t length, uint32_t crc)
{
    out += std::to_string(length);
    out += ' ';
    for (int shift = 28; shift >= 0; shift -= 4)
        out += HEX[(crc >> shift) & 0xFu];
    out += '\n';
}

}  // namespace

std::string frame(const std::string& payload)
{
    std::string out;
    out.reserve(payload.size() + 32);
    frameLine(out, payload.size(), crc32(payload.data(), payload.size()));
    out += payload;
    out += '\n';
    return out;
}

// The buffer begins with the batch's "B " so that a batch needs no copy;
// one record is the buffer after it.
Entry::Entry() : batch("B ") {}

void Entry::add(std::initializer_list<std::string_view> pieces)
{
    std::size_t length = 0;
    uint32_t crc = 0;
    for (const std::string_view piece : pieces) {
        length += piece.size();
        crc = crc32(piece.data(), piece.size(), crc);
    }
    frameLine(batch, length, crc);
    lined = false;
    line.clear();
    batch.reserve(batch.size() + length + 1);
    for (const std::string_view piece : pieces)
        batch.append(piece.data(), piece.size());
    batch += '\n';
    ++count;
}

const std::string& Entry::head() const
{
    if (!lined && count > 1)
        frameLine(line, batch.size(), crc32(batch.data(), batch.size()));
    lined = true;
    return line;
}

std::string_view Entry::body() const
{
    if (count > 1)
        return batch;
    return std::string_view(batch).substr(2);
}

std::size_t Entry::size() const
{
    return head().size() + body().size() + tail().size();
}

bool Reader::next(std::string& payload)
{
    std::size_t p = at;
    std::size_t length = 0;
    const std::size_t digits = p;
    while (p < text.size() && text[p] >= '0' && text[p] <= '9' && p - digits < MAX_LENGTH_DIGITS)
        length = length * 10 + static_cast<std::size_t>(text[p++] - '0');
    if (p == digits || p >= text.size() || text[p] != ' ')
        return false;
    ++p;
    uint32_t crc = 0;
    for (int i = 0; i < 8; ++i, ++p) {
        if (p >= text.size())
            return false;
        const char c = text[p];
        uint32_t nibble;
        if (c >= '0' && c <= '9')
            nibble = static_cast<uint32_t>(c - '0');
        else if (c >= 'a' && c <= 'f')
            nibble = static_cast<uint32_t>(c - 'a' + 10);
        else
            return false;
        crc = crc << 4 | nibble;
    }
    if (p >= text.size() || text[p] != '\n')
        return false;
    ++p;
    // The payload and its closing line feed must both be there.
    if (text.size() - p <= length || text[p + length] != '\n')
        return false;
    if (crc32(text.data() + p, length) != crc)
        return false;
    payload.assign(text, p, length);
    at = p + length + 1;
    return true;
}

bool wholeRecordAfter(const std::string& text, std::size_t from)
{
    for (std::size_t line = text.find('\n', from); line != std::string::npos && line + 1 < text.size();
         line = text.find('\n', line + 1)) {
        Reader reader(text, line + 1);
        std::string payload;
        if (reader.next(payload))
            return true;
    }
    return false;
}

namespace {

// Writes the pieces, one after the other, as append does its bytes.
Append appendPieces(const std::string& path, std::initializer_list<std::string_view> pieces, bool sync,
                    std::size_t* at)
{
    bool made = false;
    int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) {
        fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        made = true;
    }
    if (fd < 0)
        return Append::NOT_OPENED;
    const off_t before = ::lseek(fd, 0, SEEK_END);
    bool written = before >= 0;
    for (const std::string_view piece : pieces)
        written = written && writeAll(fd, piece.data(), piece.size());
    if (!written || (sync && ::fdatasync(fd) != 0)) {
        const int err = errno;
        if (before >= 0 && ::ftruncate(fd, before) == 0)
            ::fdatasync(fd);
        ::close(fd);
        errno = err;
        return Append::FAILED;
    }
    if (at != nullptr)
        *at = static_cast<std::size_t>(before);
    // Written (and synced when asked), the bytes are the journal's whatever
    // the close says.
    const bool closed = ::close(fd) == 0;
    const int err = errno;
    if (made)
        syncDirectoryOf(path);
    if (closed)
        return Append::DONE;
    errno = err;
    return Append::NOT_CLOSED;
}

bool readAt(int fd, std::size_t offset, std::size_t length, std::string& out)
{
    const std::size_t start = out.size();
    out.resize(start + length);
    std::size_t got = 0;
    while (got < length) {
        const ssize_t n = ::pread(fd, &out[start + got], length - got, static_cast<off_t>(offset + got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            errno = n == 0 ? EIO : errno;
            return false;
        }
        got += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

Append append(const std::string& path, const std::string& bytes, bool sync)
{
    return appendPieces(path, {std::string_view(bytes)}, sync, nullptr);
}

Append append(const std::string& path, const Entry& entry, std::size_t* at)
{
    return appendPieces(path, {entry.head(), entry.body(), entry.tail()}, true, at);
}

bool truncate(const std::string& path, std::size_t length)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT;
    const bool done = ::ftruncate(fd, static_cast<off_t>(length)) == 0 && ::fdatasync(fd) == 0;
    const int err = errno;
    ::close(fd);
    errno = err;
    return done;
}

bool readRanges(const std::string& path, const Ranges& ranges, std::string& out)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool done = true;
    for (const auto& range : ranges)
        done = done && readAt(fd, range.first, range.second, out);
    const int err = errno;
    ::close(fd);
    errno = err;
    return done;
}

bool keep(const std::string& path, std::size_t from, std::size_t to, const Ranges& first)
{
    if (from >= to && first.empty())
        return truncate(path, 0);
    Ranges all(first);
    if (from < to)
        all.emplace_back(from, to - from);
    std::string kept;
    if (!readRanges(path, all, kept))
        return false;
    CacheFile next(path);
    return next.open() && next.write(kept) && next.commit();
}

}  // namespace journal

}  // namespace com::vantor::pelk::tirsa::api::base
