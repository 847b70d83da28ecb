// One regular file, "file", in a FUSE file system of the test's own,
// served from memory on a thread of the test's process, whose close(2)
// fails with EIO while the test asks it to: what was written and synced
// before is the file's all the same, as on a network file system that
// reports a late error. Any process of the test's user opens it, a server
// the test starts as well. Root only (it mounts): a test that cannot mount
// one says why and skips. Header only.
#ifndef TIRSA_TEST_SUPPORT_FAILINGCLOSEFILE_H
#define TIRSA_TEST_SUPPORT_FAILINGCLOSEFILE_H

#include <linux/fuse.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tirsatest {

class FailingCloseFile {
public:
    // Mounted at dir, an empty folder; unmounted at the end.
    explicit FailingCloseFile(const std::string& dir) : mountPoint(dir)
    {
        device = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
        if (device < 0) {
            why = std::string("no /dev/fuse (") + std::strerror(errno) + ")";
            return;
        }
        const std::string options = "fd=" + std::to_string(device) + ",rootmode=40000,user_id=" +
                                    std::to_string(::getuid()) + ",group_id=" + std::to_string(::getgid());
        if (::mount("failingclose", dir.c_str(), "fuse", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
            why = std::string("no FUSE file system could be mounted (") + std::strerror(errno) + ")";
            ::close(device);
            device = -1;
            return;
        }
        mounted = true;
        server = std::thread([this] { serve(); });
    }
    FailingCloseFile(const FailingCloseFile&) = delete;
    FailingCloseFile& operator=(const FailingCloseFile&) = delete;
    ~FailingCloseFile()
    {
        if (mounted)
            ::umount2(mountPoint.c_str(), MNT_DETACH);
        if (server.joinable())
            server.join();
        if (device >= 0)
            ::close(device);
    }

    std::string path() const { return mountPoint + "/file"; }
    // Closes fail from now on, or no more.
    void failCloses(bool on) { failing = on; }
    // Closes that failed so far.
    unsigned failedCloses() const { return failed; }
    std::string content()
    {
        const std::lock_guard<std::mutex> hold(lock);
        return data;
    }

    const std::string mountPoint;
    bool mounted = false;
    std::string why;

private:
    static constexpr uint64_t ROOT = FUSE_ROOT_ID;
    static constexpr uint64_t FILE_NODE = 2;

    fuse_attr attrOf(uint64_t node)
    {
        fuse_attr a{};
        a.ino = node;
        a.uid = ::getuid();
        a.gid = ::getgid();
        a.blksize = 4096;
        if (node == ROOT) {
            a.mode = S_IFDIR | 0700;
            a.nlink = 2;
        } else {
            a.mode = S_IFREG | 0600;
            a.nlink = 1;
            a.size = data.size();
            a.blocks = (data.size() + 511) / 512;
        }
        return a;
    }

    void reply(uint64_t unique, int error, const void* body = nullptr, std::size_t size = 0)
    {
        std::vector<char> out(sizeof(fuse_out_header) + (error == 0 ? size : 0));
        fuse_out_header header{};
        header.len = static_cast<uint32_t>(out.size());
        header.error = -error;
        header.unique = unique;
        std::memcpy(out.data(), &header, sizeof header);
        if (error == 0 && size != 0)
            std::memcpy(out.data() + sizeof header, body, size);
        // The kernel drops a reply to a request it no longer waits for.
        const ssize_t written = ::write(device, out.data(), out.size());
        (void)written;
    }

    template <class T>
    void reply(uint64_t unique, const T& body)
    {
        reply(unique, 0, &body, sizeof body);
    }

    void serve()
    {
        std::vector<char> buffer(FUSE_MIN_READ_BUFFER + (1 << 20));
        for (;;) {
            const ssize_t got = ::read(device, buffer.data(), buffer.size());
            if (got < 0 && (errno == EINTR || errno == EAGAIN || errno == ENOENT))
                continue;
            if (got < static_cast<ssize_t>(sizeof(fuse_in_header)))
                return;  // unmounted
            fuse_in_header in;
            std::memcpy(&in, buffer.data(), sizeof in);
            handle(in, buffer.data() + sizeof in, static_cast<std::size_t>(got) - sizeof in);
        }
    }

    void handle(const fuse_in_header& in, const char* arg, std::size_t argSize)
    {
        const std::lock_guard<std::mutex> hold(lock);
        switch (in.opcode) {
        case FUSE_INIT: {
            fuse_init_in asked{};
            std::memcpy(&asked, arg, std::min(argSize, sizeof asked));
            fuse_init_out out{};
            out.major = FUSE_KERNEL_VERSION;
            out.minor = std::min<uint32_t>(asked.minor, FUSE_KERNEL_MINOR_VERSION);
            out.max_readahead = asked.max_readahead;
            out.max_background = 16;
            out.congestion_threshold = 12;
            out.max_write = 1 << 20;
            out.time_gran = 1;
            out.max_pages = 256;
            reply(in.unique, out);
            return;
        }
        case FUSE_LOOKUP: {
            if (in.nodeid != ROOT || std::strcmp(arg, "file") != 0) {
                reply(in.unique, ENOENT);
                return;
            }
            fuse_entry_out out{};
            out.nodeid = FILE_NODE;
            out.generation = 1;
            out.attr = attrOf(FILE_NODE);
            reply(in.unique, out);
            return;
        }
        case FUSE_GETATTR: {
            fuse_attr_out out{};
            out.attr = attrOf(in.nodeid);
            reply(in.unique, out);
            return;
        }
        case FUSE_SETATTR: {
            fuse_setattr_in set{};
            std::memcpy(&set, arg, std::min(argSize, sizeof set));
            if (in.nodeid == FILE_NODE && (set.valid & FATTR_SIZE) != 0)
                data.resize(set.size);
            fuse_attr_out out{};
            out.attr = attrOf(in.nodeid);
            reply(in.unique, out);
            return;
        }
        case FUSE_OPEN:
        case FUSE_OPENDIR: {
            fuse_open_in open{};
            std::memcpy(&open, arg, std::min(argSize, sizeof open));
            fuse_open_out out{};
            out.fh = ++handles;
            if (in.opcode == FUSE_OPEN) {
                // Every read and write reaches this server.
                out.open_flags = FOPEN_DIRECT_IO;
                appending[out.fh] = (open.flags & O_APPEND) != 0;
                if ((open.flags & O_TRUNC) != 0)
                    data.clear();
            }
            reply(in.unique, out);
            return;
        }
        case FUSE_READ: {
            fuse_read_in read{};
            std::memcpy(&read, arg, std::min(argSize, sizeof read));
            const std::size_t from = std::min<std::size_t>(read.offset, data.size());
            const std::size_t size = std::min<std::size_t>(read.size, data.size() - from);
            reply(in.unique, 0, data.data() + from, size);
            return;
        }
        case FUSE_WRITE: {
            fuse_write_in write{};
            std::memcpy(&write, arg, std::min(argSize, sizeof write));
            const char* bytes = arg + sizeof write;
            const std::size_t at = appending[write.fh] ? data.size() : static_cast<std::size_t>(write.offset);
            if (data.size() < at + write.size)
                data.resize(at + write.size);
            std::memcpy(&data[at], bytes, write.size);
            fuse_write_out out{};
            out.size = write.size;
            reply(in.unique, out);
            return;
        }
        case FUSE_FLUSH:
            if (failing) {
                ++failed;
                reply(in.unique, EIO);
            } else {
                reply(in.unique, 0);
            }
            return;
        case FUSE_RELEASE:
            appending.erase(reinterpret_cast<const fuse_release_in*>(arg)->fh);
            reply(in.unique, 0);
            return;
        case FUSE_FSYNC:
        case FUSE_RELEASEDIR:
        case FUSE_ACCESS:
            reply(in.unique, 0);
            return;
        case FUSE_READDIR:
            reply(in.unique, 0, nullptr, 0);
            return;
        case FUSE_STATFS: {
            fuse_statfs_out out{};
            out.st.bsize = 4096;
            out.st.frsize = 4096;
            out.st.namelen = 255;
            reply(in.unique, out);
            return;
        }
        case FUSE_FORGET:
        case FUSE_BATCH_FORGET:
        case FUSE_INTERRUPT:
            return;  // no reply
        default:
            reply(in.unique, ENOSYS);
            return;
        }
    }

    int device = -1;
    std::thread server;
    std::mutex lock;
    std::string data;
    std::map<uint64_t, bool> appending;
    uint64_t handles = 0;
    std::atomic<bool> failing{false};
    std::atomic<unsigned> failed{0};
};

}  // namespace tirsatest

#endif
