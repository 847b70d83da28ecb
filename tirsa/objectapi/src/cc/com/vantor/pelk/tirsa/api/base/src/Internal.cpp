#include "com/vantor/pelk/tirsa/api/base/src/Internal.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string_view>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "com/vantor/pelk/bexl/sys/system_error.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"

namespace com::vantor::pelk::tirsa::api::base {

namespace {

// A descriptor of its own, open for reading only, of the file open as fd:
// what is kept open to read or to hold a lock must not keep the file open
// for writing, which would keep its file system from being made read-only.
// A copy of fd where /proc is not to be had.
int readingCopy(int fd)
{
    if (fd < 0) {
        errno = EBADF;
        return -1;
    }
    const int reading = ::open(("/proc/self/fd/" + std::to_string(fd)).c_str(), O_RDONLY | O_CLOEXEC);
    return reading >= 0 ? reading : ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
}

const std::size_t FLUSH_AT = 1 << 16;
// How much of a cache file written whole is sent to the disk at a time.
const off_t PUSH_AT = 1 << 20;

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

// At the file's offset at, or where it stands for a negative one.
bool writeAll(int fd, const char* data, std::size_t size, off_t at = -1)
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = at < 0 ? ::write(fd, data + done, size - done)
                                 : ::pwrite(fd, data + done, size - done, at + static_cast<off_t>(done));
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
// Eight bytes a step (each table the one before carried a byte further):
// every journal record is summed twice or more as it is written and read.
uint32_t crc32(const char* data, std::size_t size, uint32_t before = 0)
{
    static const std::array<std::array<uint32_t, 256>, 8> table = [] {
        std::array<std::array<uint32_t, 256>, 8> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[0][i] = c;
        }
        for (std::size_t k = 1; k < 8; ++k)
            for (uint32_t i = 0; i < 256; ++i)
                t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFFu];
        return t;
    }();
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    uint32_t crc = before ^ 0xFFFFFFFFu;
    for (; size >= 8; size -= 8, p += 8) {
        const uint32_t low = crc ^ (uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
        crc = table[7][low & 0xFFu] ^ table[6][(low >> 8) & 0xFFu] ^ table[5][(low >> 16) & 0xFFu] ^
              table[4][low >> 24] ^ table[3][p[4]] ^ table[2][p[5]] ^ table[1][p[6]] ^ table[0][p[7]];
    }
    for (; size > 0; --size, ++p)
        crc = table[0][(crc ^ *p) & 0xFFu] ^ (crc >> 8);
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
    const int copy = readingCopy(fd);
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

int CacheOwner::adopt(int locked)
{
    const std::lock_guard<std::mutex> hold(lock);
    const int before = fd;
    fd = locked;
    return before;
}

ReplacedFiles::~ReplacedFiles()
{
    files.clear();
    for (const int fd : descriptors)
        ::close(fd);
}

void ReplacedFiles::hold(std::shared_ptr<const StoredFile> file)
{
    if (file)
        files.push_back(std::move(file));
}

void ReplacedFiles::hold(int fd)
{
    if (fd >= 0)
        descriptors.push_back(fd);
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

CacheFile::CacheFile(const std::string& path)
    : target(path), fd(-1), failed(false), written(0), started(0), waited(0), pushing(true)
{
}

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
    written += static_cast<off_t>(buffer.size());
    buffer.clear();
    return written - started < PUSH_AT || push();
}

// Starts the write-out of what was written since the last one, then waits
// for the one before it: at most two pieces are dirty or on their way.
// A failure is the write's: a write-out error reported here would not be
// reported again by the sync.
bool CacheFile::push()
{
    if (!pushing)
        return true;
    if (::sync_file_range(fd, started, written - started, SYNC_FILE_RANGE_WRITE) != 0
        || (started > waited
            && ::sync_file_range(fd, waited, started - waited,
                                 SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER)
                   != 0)) {
        if (errno == ENOSYS || errno == EINVAL || errno == ESPIPE || errno == EOPNOTSUPP) {
            pushing = false;
            return true;
        }
        failed = true;
        return false;
    }
    waited = started;
    started = written;
    return true;
}

bool CacheFile::write(const std::string& text)
{
    if (failed)
        return false;
    buffer += text;
    return buffer.size() < FLUSH_AT || flush();
}

bool CacheFile::syncSoFar()
{
    return !failed && fd >= 0 && flush() && ::fdatasync(fd) == 0;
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

// ---- StoredFile

StoredFile::StoredFile(int fd, std::string path, std::string bytes)
    : fd(fd), path(std::move(path)), bytes(std::move(bytes))
{
    struct stat st;
    if (fd >= 0 && ::fstat(fd, &st) == 0) {
        device = st.st_dev;
        inode = st.st_ino;
    }
}

StoredFile::~StoredFile()
{
    if (fd >= 0)
        ::close(fd);
}

std::shared_ptr<const StoredFile> StoredFile::open(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    return fd < 0 ? nullptr : adopt(fd, path);
}

std::shared_ptr<const StoredFile> StoredFile::copyOf(int fd, const std::string& path)
{
    const int copy = readingCopy(fd);
    return copy < 0 ? nullptr : adopt(copy, path);
}

std::shared_ptr<const StoredFile> StoredFile::adopt(int fd, const std::string& path)
{
    return std::shared_ptr<const StoredFile>(new StoredFile(fd, path, std::string()));
}

std::shared_ptr<const StoredFile> StoredFile::holding(std::string bytes)
{
    return std::shared_ptr<const StoredFile>(new StoredFile(-1, std::string(), std::move(bytes)));
}

bool StoredFile::read(uint64_t offset, std::size_t length, std::string& out) const
{
    if (fd < 0) {
        if (offset > bytes.size() || bytes.size() - offset < length) {
            errno = EIO;
            return false;
        }
        out.assign(bytes, static_cast<std::size_t>(offset), length);
        return true;
    }
    out.resize(length);
    std::size_t got = 0;
    while (got < length) {
        const ssize_t n = ::pread(fd, &out[got], length - got, static_cast<off_t>(offset + got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        got += static_cast<std::size_t>(n);
    }
    return true;
}

bool StoredFile::readAll(std::string& out) const
{
    if (fd < 0) {
        out = bytes;
        return true;
    }
    out.clear();
    std::size_t got = 0;
    for (;;) {
        out.resize(got + FLUSH_AT);
        const ssize_t n = ::pread(fd, &out[got], FLUSH_AT, static_cast<off_t>(got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            out.resize(got);
            return false;
        }
        got += static_cast<std::size_t>(n);
        if (n == 0) {
            out.resize(got);
            return true;
        }
    }
}

bool StoredFile::isFileOf(int other) const
{
    struct stat st;
    return ::fstat(other, &st) == 0 && isFileAt(st);
}

bool StoredFile::isFileAt(const struct stat& named) const
{
    return fd >= 0 && named.st_dev == device && named.st_ino == inode;
}

namespace journal {

namespace {

// A frame's line: the payload's length (in at least width digits, zeros
// before it), a blank, its CRC and a line feed.
void frameLine(std::string& out, std::size_t length, uint32_t crc, std::size_t width = 0)
{
    const std::string digits = std::to_string(length);
    if (digits.size() < width)
        out.append(width - digits.size(), '0');
    out += digits;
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

uint32_t checksum(const char* data, std::size_t size, uint32_t before)
{
    return crc32(data, size, before);
}

namespace {

// An entry of up to this much is written at its commit, as one write.
const std::size_t ENTRY_BUFFER = 1 << 20;

}  // namespace

// The buffer begins with the batch's "B " so that a batch needs no copy;
// one record is the buffer after it.
Writer::Writer(const std::string& path, std::shared_ptr<const StoredFile> known)
    : path(path), readBack(std::move(known)), buffer("B ")
{
}

Writer::~Writer()
{
    if (fd < 0)
        return;
    if (!committed)
        fail();
    else
        ::close(fd);
}

bool Writer::open()
{
    if (fd >= 0)
        return true;
    fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) {
        fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        made = true;
    }
    if (fd < 0)
        return false;
    opened = true;
    start = ::lseek(fd, 0, SEEK_END);
    if (start < 0) {
        const int err = errno;
        ::close(fd);
        fd = -1;
        errno = err;
        return false;
    }
    return true;
}

bool Writer::fail()
{
    const int err = errno;
    if (fd >= 0) {
        if (::ftruncate(fd, start) == 0)
            ::fdatasync(fd);
        ::close(fd);
        fd = -1;
    }
    errno = err;
    return false;
}

bool Writer::flush()
{
    if (!open())
        return false;
    if (!streaming) {
        // A frame line kept blank until the entry's length is known: read
        // before it is written, it is no record.
        const std::string blank(STREAMED_HEAD, ' ');
        if (!writeAll(fd, blank.data(), blank.size()))
            return fail();
        streaming = true;
        headSize = STREAMED_HEAD;
        written = STREAMED_HEAD;
    }
    if (!writeAll(fd, buffer.data(), buffer.size())) {
        written += buffer.size();
        return fail();
    }
    written += buffer.size();
    buffer.clear();
    return true;
}

bool Writer::add(std::initializer_list<std::string_view> pieces, std::size_t& at, uint32_t& crc)
{
    std::size_t length = 0;
    crc = 0;
    for (const std::string_view piece : pieces) {
        length += piece.size();
        crc = crc32(piece.data(), piece.size(), crc);
    }
    const std::size_t from = buffer.size();
    frameLine(buffer, length, crc);
    at = bodySize + (buffer.size() - from) + (count == 0 ? 2 : 0);
    buffer.reserve(buffer.size() + length + 1);
    for (const std::string_view piece : pieces)
        buffer.append(piece.data(), piece.size());
    buffer += '\n';
    const std::size_t added = buffer.size() - from + (count == 0 ? 2 : 0);
    bodyCrc = crc32(buffer.data() + from - (count == 0 ? 2 : 0), added, bodyCrc);
    bodySize += added;
    ++count;
    if (buffer.size() > ENTRY_BUFFER)
        return flush();
    return true;
}

Append Writer::commit(bool sync)
{
    if (!open())
        return Append::NOT_OPENED;
    bool ok;
    if (streaming) {
        std::string head;
        frameLine(head, bodySize, bodyCrc, STREAMED_LENGTH_DIGITS);
        ok = writeAll(fd, buffer.data(), buffer.size()) && writeAll(fd, "\n", 1);
        written += buffer.size() + 1;
        ok = ok && writeAll(fd, head.data(), head.size(), start);
    } else if (count > 1) {
        std::string head;
        frameLine(head, buffer.size(), bodyCrc);
        headSize = head.size();
        ok = writeAll(fd, head.data(), head.size());
        written = head.size();
        ok = ok && writeAll(fd, buffer.data(), buffer.size()) && writeAll(fd, "\n", 1);
        written += buffer.size() + 1;
    } else {
        ok = writeAll(fd, buffer.data() + 2, buffer.size() - 2);
        written = buffer.size() - 2;
    }
    if (!ok || (sync && ::fdatasync(fd) != 0)) {
        fail();
        return Append::FAILED;
    }
    committed = true;
    buffer = std::string();
    if (!readBack || !readBack->isFileOf(fd)) {
        readBack = StoredFile::copyOf(fd, path);
        // No second descriptor to be had: the records are read through
        // this one, closed once they are read no more.
        if (!readBack) {
            readBack = StoredFile::adopt(fd, path);
            fd = -1;
            if (made)
                syncDirectoryOf(path);
            return Append::DONE;
        }
    }
    // Written (and synced when asked), the bytes are the journal's
    // whatever the close says.
    const int closing = fd;
    fd = -1;
    const bool closed = ::close(closing) == 0;
    const int err = errno;
    if (made)
        syncDirectoryOf(path);
    if (closed)
        return Append::DONE;
    errno = err;
    return Append::NOT_CLOSED;
}

uint64_t Writer::fileOffset(std::size_t at) const
{
    // One record written as it grew is in a batch's frame too.
    if (count > 1 || streaming)
        return static_cast<uint64_t>(start) + headSize + at;
    // One record is written without the batch's "B ".
    return static_cast<uint64_t>(start) + at - 2;
}

bool Reader::next(std::string_view& payload)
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
    payload = text.substr(p, length);
    payloadStart = p;
    this->crc = crc;
    at = p + length + 1;
    return true;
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

bool keep(const std::string& path, std::size_t from, std::size_t to,
          std::shared_ptr<const StoredFile>& kept, const Ranges& first)
{
    kept.reset();
    Ranges all(first);
    if (from < to)
        all.emplace_back(from, to - from);
    const std::shared_ptr<const StoredFile> old = StoredFile::open(path);
    if (!old)
        return all.empty() && errno == ENOENT;
    CacheFile next(path);
    bool ok = next.open();
    std::string piece;
    for (const auto& range : all)
        for (std::size_t got = 0; ok && got < range.second;) {
            const std::size_t n = std::min<std::size_t>(FLUSH_AT, range.second - got);
            ok = old->read(range.first + got, n, piece) && next.write(piece);
            got += n;
        }
    if (!ok)
        return false;
    std::shared_ptr<const StoredFile> copy = StoredFile::copyOf(next.descriptor(), path);
    if (!copy || !next.commit())
        return false;
    kept = std::move(copy);
    return true;
}

bool readRanges(const std::string& path, const Ranges& ranges, std::string& out)
{
    const std::shared_ptr<const StoredFile> file = StoredFile::open(path);
    if (!file)
        return false;
    std::string piece;
    for (const auto& range : ranges) {
        if (!file->read(range.first, range.second, piece))
            return false;
        out += piece;
    }
    return true;
}

}  // namespace journal

}  // namespace com::vantor::pelk::tirsa::api::base
