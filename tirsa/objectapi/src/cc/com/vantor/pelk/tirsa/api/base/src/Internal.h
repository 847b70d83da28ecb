// Helpers shared by the session base's sources: the class-not-found
// error, the cache file's creation and crash-safe replacement, and the
// mark of a collection worker's pool.
#ifndef COM_VANTOR_PELK_TIRSA_API_BASE_SRC_INTERNAL_H
#define COM_VANTOR_PELK_TIRSA_API_BASE_SRC_INTERNAL_H

#include <string>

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
    bool commit();

private:
    bool flush();

    const std::string target;
    std::string temp;
    std::string buffer;
    int fd;
    bool failed;
};

// "Class \"<fq_name>\" not found." (resource unavailable, invalid class).
[[noreturn]] void throwClassNotFound(const std::string& fq_name);

// Marks the calling thread as a worker of pool, for the rest of its life.
void markWorkerPool(const bexl::mt::ThreadPool* pool);
// The pool the calling thread works for, or null.
const bexl::mt::ThreadPool* currentWorkerPool();

}  // namespace com::vantor::pelk::tirsa::api::base

#endif
