// Helpers shared by the session base's sources: the class-not-found
// error, the cache file's creation and crash-safe replacement, the journal
// of changes beside it, the files the records are read back from, and the
// mark of a collection worker's pool.
#ifndef COM_VANTOR_PELK_TIRSA_API_BASE_SRC_INTERNAL_H
#define COM_VANTOR_PELK_TIRSA_API_BASE_SRC_INTERNAL_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <sys/types.h>

namespace com::vantor::pelk::bexl::mt {
class ThreadPool;
}

namespace com::vantor::pelk::tirsa::api::base {

// A cache file written whole to a temporary file beside the target, flushed
// to disk and renamed over it, so that a crash leaves the old file or the
// new one. Files are readable and writable by the owner only. The file
// goes to the disk as it is written, a megabyte at a time: a sync of
// another file on the same file system (the journal's, at each change)
// may have to write out this one's data written so far with it, and so
// waits behind a little of it, never the whole file.
class CacheFile {
public:
    // An empty file; "Unable to open ... for writing: " when it cannot be
    // made.
    static void create(const std::string& path);

    explicit CacheFile(const std::string& path);
    CacheFile(const CacheFile&) = delete;
    CacheFile& operator=(const CacheFile&) = delete;
    // Removes the temporary file unless committed.
    ~CacheFile();

    // False, with errno set, when the temporary file cannot be made.
    bool open();
    // Buffered; false (errno set) once a write has failed.
    bool write(const std::string& text);
    // Flushes, syncs and renames; false (errno set) on failure.
    bool commit() { return sync() && install(); }
    // What was written so far flushed and on the disk, the file left open
    // for more; false (errno set) on failure.
    bool syncSoFar();
    // The two halves of commit: the temporary file flushed, synced and
    // closed; then renamed over the target.
    bool sync();
    bool install();
    // The temporary file while open, else -1.
    int descriptor() const { return fd; }

private:
    bool flush();
    bool push();

    const std::string target;
    std::string temp;
    std::string buffer;
    int fd;
    bool failed;
    // Bytes written to fd; where the write-out last started; what is on
    // the disk up to there (waited for).
    off_t written;
    off_t started;
    off_t waited;
    // False where the file system cannot start a write-out: then the
    // sync alone sends the file.
    bool pushing;
};

// The process's hold of a cache file: one process at a time owns the
// files of a cache, so that appends and folds of two never interleave. The
// owner holds an exclusive flock on the cache file; a fold that replaces
// the file locks the new one before the rename, so the lock never lapses.
// Sessions of one process over the same path share one hold.
class CacheOwner {
public:
    // The hold of the cache file at path (which exists) and of its
    // journal. The first hold of the process also removes the temporary
    // files that a kill in a write of an earlier owner left beside both. Raises "Cache file
    // \"<path>\" is in use by another process." when another has it.
    static std::shared_ptr<CacheOwner> take(const std::string& path, const std::string& journal);
    CacheOwner(const CacheOwner&) = delete;
    CacheOwner& operator=(const CacheOwner&) = delete;
    ~CacheOwner();

    // A locked descriptor, open for reading only, of the file open as fd
    // (the replacement of the cache file, before its rename), or -1 with
    // errno set.
    static int lockCopy(int fd);
    // After the rename: the hold moves to locked, a result of lockCopy.
    // The descriptor it held before, which the caller closes (-1 for none).
    int adopt(int locked);

private:
    CacheOwner(const std::string& path, int fd) : path(path), fd(fd) {}

    const std::string path;
    std::mutex lock;
    int fd;
};

// Removes what a kill in the middle of a CacheFile's write left beside
// target: files named like its temporary files (the target's name, a dot
// and six letters or digits) that only mkstemp could have made (regular,
// of this user, mode 0600).
void removeLeftoverTemporaries(const std::string& target);

// A file the cache's records are read back from, open for as long as a
// record read from it is held, whatever its name comes to name later (a
// fold's rename, a journal replaced): a record's bytes are read from the
// file they were written to. Or, for a record the files hold in another
// form than the one it is read in, those bytes alone, held in memory.
// Shared and read from any thread.
class StoredFile {
public:
    // The file at path open for reading; null with errno set.
    static std::shared_ptr<const StoredFile> open(const std::string& path);
    // The file open as fd, which the caller keeps, through a descriptor of
    // its own open for reading only; null with errno set.
    static std::shared_ptr<const StoredFile> copyOf(int fd, const std::string& path);
    // The file open as fd, which it closes at its end.
    static std::shared_ptr<const StoredFile> adopt(int fd, const std::string& path);
    static std::shared_ptr<const StoredFile> holding(std::string bytes);
    StoredFile(const StoredFile&) = delete;
    StoredFile& operator=(const StoredFile&) = delete;
    ~StoredFile();

    // The length bytes at offset into out; false with errno set (EIO for
    // a file shorter than that).
    bool read(uint64_t offset, std::size_t length, std::string& out) const;
    // The whole file into out, as read would give it.
    bool readAll(std::string& out) const;
    // Whether fd is open on this very file; whether named, what stat gave
    // of a path, is this very file.
    bool isFileOf(int fd) const;
    bool isFileAt(const struct stat& named) const;
    // The name it was opened by, for messages.
    const std::string& name() const { return path; }

private:
    StoredFile(int fd, std::string path, std::string bytes);

    const int fd;
    const std::string path;
    const std::string bytes;
    dev_t device = 0;
    ino_t inode = 0;
};

// What a fold replaced, kept open until this ends: the last close of a
// replaced file frees what the system caches of it (tens of milliseconds
// for one of a hundred megabytes), so the folder thread lets go of it with
// the session's lock free, where no reader or change waits for it.
class ReplacedFiles {
public:
    ReplacedFiles() = default;
    ReplacedFiles(const ReplacedFiles&) = delete;
    ReplacedFiles& operator=(const ReplacedFiles&) = delete;
    // Closes what it holds.
    ~ReplacedFiles();

    void hold(std::shared_ptr<const StoredFile> file);
    // A descriptor it closes; nothing for -1.
    void hold(int fd);

private:
    std::vector<std::shared_ptr<const StoredFile>> files;
    std::vector<int> descriptors;
};

// The journal beside a cache file: changes appended since the file was
// last written whole, one framed record each. A frame is the payload's
// length in decimal, one blank, the CRC-32 of the payload in eight
// lower-case hexadecimal digits, a line feed, the payload and a line feed,
// so that a record cut or damaged by a crash is known, and with it all
// that follows.
namespace journal {

// The framed record of payload.
std::string frame(const std::string& payload);

// The frame line of an entry written as it grows (Writer): its length in
// as many digits (zeros before it), a blank, the CRC and a line feed; blank
// until the entry's last record is in.
const std::size_t STREAMED_LENGTH_DIGITS = 16;
const std::size_t STREAMED_HEAD = STREAMED_LENGTH_DIGITS + 1 + 8 + 1;

// NOT_CLOSED: the bytes are on disk (written and synced), and the close
// that followed failed; they are a record written all the same.
enum class Append { DONE, NOT_OPENED, FAILED, NOT_CLOSED };

// One journal entry, appended as its records come, so that no record and
// no batch of them is ever whole in memory: each record is framed in a
// buffer, its payload given in pieces that are copied there once, and the
// buffer goes to the file each time it fills. One record is the entry
// itself; several are "B ", one blank and their frames, in a frame of
// their own. An entry that fits the buffer is written at its commit; a
// longer one is written as it grows, behind a frame line kept blank, whose
// length of fixed width (zeros before it) is written there once the last
// record is in, before the sync. Until the sync the entry is no record: a
// crash leaves it cut (the journal's torn tail), a failure or an entry
// left uncommitted cuts it off the file again. Owned by one thread, which
// holds the files' lock from the first add to the commit.
class Writer {
public:
    // Appends to the journal at path (made 0600 when absent); known is the
    // file the caller reads the journal's records from so far, if any.
    Writer(const std::string& path, std::shared_ptr<const StoredFile> known);
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;
    // An entry not committed is cut off the file again.
    ~Writer();

    // A record whose payload is the pieces, one after the other; at is
    // where its payload begins in the entry (see fileOffset), crc its
    // checksum. False, with errno set, when the journal could not be
    // opened or written: the entry has failed (failure() says how).
    bool add(std::initializer_list<std::string_view> pieces, std::size_t& at, uint32_t& crc);
    std::size_t records() const { return count; }
    // Where the next record's frame begins, in add's terms (see
    // fileOffset); after the last add, where the entry's records end.
    std::size_t mark() const { return count == 0 ? 2 : bodySize; }
    // Writes the rest and syncs, with the directory when the file was new.
    // Without sync it is written and not synced: a kill keeps it, a power
    // loss may not.
    Append commit(bool sync = true);
    // What an add that failed left: NOT_OPENED or FAILED.
    Append failure() const { return opened ? Append::FAILED : Append::NOT_OPENED; }
    // After a commit: the file offset of a payload that add placed at at,
    // the bytes the entry holds, and the file it was written to, open for
    // reading (known itself where the journal is still that file).
    uint64_t fileOffset(std::size_t at) const;
    std::size_t size() const { return written; }
    const std::shared_ptr<const StoredFile>& file() const { return readBack; }

private:
    bool open();
    bool flush();
    bool fail();

    const std::string path;
    std::shared_ptr<const StoredFile> readBack;
    std::string buffer;
    std::size_t count = 0;
    // Bytes of the batch's body so far (with its "B "), and their CRC.
    std::size_t bodySize = 0;
    uint32_t bodyCrc = 0;
    int fd = -1;
    bool opened = false;
    bool made = false;
    bool streaming = false;
    bool committed = false;
    off_t start = 0;
    std::size_t headSize = 0;
    std::size_t written = 0;
};

// The whole records of a journal's text, in order, up to the first record
// that is cut or damaged.
class Reader {
public:
    explicit Reader(std::string_view data, std::size_t from = 0) : text(data), at(from) {}
    // The next record's payload, a part of the text; false at the end or
    // at a damaged record.
    bool next(std::string_view& payload);
    // Bytes of the records read so far: where the next append belongs.
    std::size_t end() const { return at; }
    // The last record's: where its payload begins in the text, and its
    // checksum.
    std::size_t payloadAt() const { return payloadStart; }
    uint32_t checksum() const { return crc; }

private:
    const std::string_view text;
    std::size_t at;
    std::size_t payloadStart = 0;
    uint32_t crc = 0;
};

// CRC-32 of IEEE 802.3 (that of the frames), carried on over pieces:
// start with 0, give each piece the result of the last.
uint32_t checksum(const char* data, std::size_t size, uint32_t before = 0);

// Cuts the journal at path to length and syncs it; true when there is no
// journal. False with errno set on failure.
bool truncate(const std::string& path, std::size_t length);
// Keeps the bytes from..to of the journal at path and no others: the
// journal is replaced as a CacheFile replaces its target (copied a piece
// at a time), by an empty file where there are none, so that a crash
// leaves the old journal or the new one, and whoever still reads the old
// one (a fold with its lock let go, another session over the same files)
// reads it whole; kept is then the new journal, open for reading, where a
// record of the old one at offset from + n is at n. With first, the bytes
// of those ranges (offset, length) of the old journal come before them, in
// the order given, and the offsets after by as many bytes. Where there is
// no journal and none are to be kept, none is made (kept null). False with
// errno set on failure.
typedef std::vector<std::pair<std::size_t, std::size_t>> Ranges;
bool keep(const std::string& path, std::size_t from, std::size_t to,
          std::shared_ptr<const StoredFile>& kept, const Ranges& first = Ranges());
// The bytes of the ranges of the file at path, one after the other; false
// with errno set when they cannot all be read.
bool readRanges(const std::string& path, const Ranges& ranges, std::string& out);

}  // namespace journal

// The process-wide lock of the files of the cache file at path, held
// around a read of them, an append and the replacement of both, so that
// sessions over the same files never see one of them replaced and not yet
// the other.
std::mutex& cacheFilesLock(const std::string& path);

// "Class \"<fq_name>\" not found." (resource unavailable, invalid class).
[[noreturn]] void throwClassNotFound(const std::string& fq_name);

// Marks the calling thread as a worker of pool, for the rest of its life.
void markWorkerPool(const bexl::mt::ThreadPool* pool);
// The pool the calling thread works for, or null.
const bexl::mt::ThreadPool* currentWorkerPool();

}  // namespace com::vantor::pelk::tirsa::api::base

#endif
