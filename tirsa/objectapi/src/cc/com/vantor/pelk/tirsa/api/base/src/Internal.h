// Helpers shared by the session base's sources: the class-not-found
// error, the cache file's creation and crash-safe replacement, the journal
// of changes beside it, and the mark of a collection worker's pool.
#ifndef COM_VANTOR_PELK_TIRSA_API_BASE_SRC_INTERNAL_H
#define COM_VANTOR_PELK_TIRSA_API_BASE_SRC_INTERNAL_H

#include <cstddef>
#include <memory>
#include <mutex>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace com::vantor::pelk::bexl::mt {
class ThreadPool;
}

namespace com::vantor::pelk::tirsa::api::base {

// A cache file written whole to a temporary file beside the target, flushed
// to disk and renamed over it, so that a crash leaves the old file or the
// new one. Files are readable and writable by the owner only.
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
    // The two halves of commit: the temporary file flushed, synced and
    // closed; then renamed over the target.
    bool sync();
    bool install();
    // The temporary file while open, else -1.
    int descriptor() const { return fd; }

private:
    bool flush();

    const std::string target;
    std::string temp;
    std::string buffer;
    int fd;
    bool failed;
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

    // A locked descriptor of the file open as fd (the replacement of the
    // cache file, before its rename), or -1 with errno set.
    static int lockCopy(int fd);
    // After the rename: the hold moves to locked, a result of lockCopy.
    void adopt(int locked);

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

// The journal beside a cache file: changes appended since the file was
// last written whole, one framed record each. A frame is the payload's
// length in decimal, one blank, the CRC-32 of the payload in eight
// lower-case hexadecimal digits, a line feed, the payload and a line feed,
// so that a record cut or damaged by a crash is known, and with it all
// that follows.
namespace journal {

// The framed record of payload.
std::string frame(const std::string& payload);

// One journal entry, made as its records come: each record is framed in
// place in one buffer, its payload given in pieces that are copied there
// once, and the entry's bytes are written from that buffer, so that no
// record and no batch of them is copied whole. One record is the entry
// itself; several are "B ", one blank and their frames, in a frame of
// their own.
class Entry {
public:
    Entry();
    // A record whose payload is the pieces, one after the other.
    void add(std::initializer_list<std::string_view> pieces);
    std::size_t records() const { return count; }
    // What append writes: the entry's frame line (empty for one record;
    // made once no more records come), its body and the line feed that
    // ends a batch's frame.
    const std::string& head() const;
    std::string_view body() const;
    std::string_view tail() const { return count > 1 ? std::string_view("\n", 1) : std::string_view(); }
    std::size_t size() const;
    // Where the next record begins, to be turned into its place among the
    // bytes append writes (offsetOf) once no more records come.
    std::size_t mark() const { return batch.size(); }
    std::size_t offsetOf(std::size_t mark) const { return count > 1 ? head().size() + mark : mark - 2; }

private:
    std::string batch;
    std::size_t count = 0;
    mutable std::string line;
    mutable bool lined = false;
};

// The whole records of a journal's text, in order, up to the first record
// that is cut or damaged.
class Reader {
public:
    explicit Reader(const std::string& data, std::size_t from = 0) : text(data), at(from) {}
    // The next record's payload; false at the end or at a damaged record.
    bool next(std::string& payload);
    // Bytes of the records read so far: where the next append belongs.
    std::size_t end() const { return at; }

private:
    const std::string& text;
    std::size_t at;
};

// Whether a whole record starts anywhere in text after offset from: a
// damaged record with others after it, not the torn tail of a crash.
bool wholeRecordAfter(const std::string& text, std::size_t from);

// NOT_CLOSED: the bytes are on disk (written and synced), and the close
// that followed failed; they are a record written all the same.
enum class Append { DONE, NOT_OPENED, FAILED, NOT_CLOSED };

// Appends bytes to the journal at path (made 0600 when absent) and syncs
// them to disk, with the directory when the file was new; at, when given,
// is set to where they begin. Without sync they are written and not
// synced: a kill keeps them, a power loss may not. A failed write cuts the
// file back to its length before; errno is set on failure and after a
// failed close.
Append append(const std::string& path, const std::string& bytes, bool sync = true);
Append append(const std::string& path, const Entry& entry, std::size_t* at = nullptr);
// Cuts the journal at path to length and syncs it; true when there is no
// journal. False with errno set on failure.
bool truncate(const std::string& path, std::size_t length);
// Keeps the bytes from..to of the journal at path and no others: emptied
// when there are none, else replaced as a CacheFile replaces its target,
// so that a crash leaves the old journal or the new one; with first, the
// bytes of those ranges (offset, length) of the old journal come before
// them, in the order given. False with errno set on failure.
typedef std::vector<std::pair<std::size_t, std::size_t>> Ranges;
bool keep(const std::string& path, std::size_t from, std::size_t to, const Ranges& first = Ranges());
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
