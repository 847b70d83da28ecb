// A tmpfs of a test's own for the simulated array's cache files, that the
// test fills (a full disk: not one page left, the journal's last page
// filled by a record that changes nothing) or makes read-only, and then
// gives back. Root only: a test that cannot mount one says why and skips.
// Header only.
#ifndef XMLSIM_TEST_SMALLDISK_H
#define XMLSIM_TEST_SMALLDISK_H

#include <dirent.h>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace xmlsimtest {

// CRC-32 (IEEE), as the journal's frames carry it.
inline uint32_t crc32Of(const std::string& data)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (const unsigned char c : data) {
        crc ^= c;
        for (int k = 0; k < 8; ++k)
            crc = (crc & 1) != 0 ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
    }
    return ~crc;
}

// A journal record of that many bytes that changes nothing when read: the
// removal of a record no cache holds.
inline std::string noChange(std::size_t bytes)
{
    for (std::size_t payload = bytes > 16 ? bytes - 12 : 0; payload > 12; --payload) {
        std::string text = "D I nothing " + std::string(payload - 12, 'x');
        char crc[16];
        std::snprintf(crc, sizeof crc, "%08x", crc32Of(text));
        const std::string frame = std::to_string(text.size()) + " " + crc + "\n" + text + "\n";
        if (frame.size() == bytes)
            return frame;
    }
    return std::string();
}

inline bool padToPage(const std::string& journal)
{
    struct stat st;
    if (::stat(journal.c_str(), &st) != 0)
        return false;
    const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    std::size_t slack = (page - static_cast<std::size_t>(st.st_size) % page) % page;
    if (slack == 0)
        return true;
    if (slack < 64)
        slack += page;
    // A frame's length field gains a digit where its body does, so a few
    // sizes (113, 1,014) have no frame: a page more has.
    std::string record = noChange(slack);
    if (record.empty())
        record = noChange(slack + page);
    const int fd = ::open(journal.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (record.empty() || fd < 0)
        return false;
    const bool written = ::write(fd, record.data(), record.size()) == static_cast<ssize_t>(record.size());
    ::close(fd);
    return written;
}

// A tmpfs of the test's own at dir, for the cache; unmounted at the end.
class SmallDisk {
public:
    explicit SmallDisk(const std::string& dir) : path(dir)
    {
        mounted = ::mount("tmpfs", path.c_str(), "tmpfs", 0, "size=16m,mode=0700") == 0;
        if (!mounted)
            why = std::string("no tmpfs could be mounted (") + std::strerror(errno) + ")";
    }
    ~SmallDisk()
    {
        if (mounted)
            ::umount2(path.c_str(), MNT_DETACH);
    }
    // Full: the journal beside the cache file ends at a page's end (a
    // record that removes no record fills its last page), then a file takes
    // every page left, so that no append of the server's fits anywhere.
    bool fill(const std::string& journal)
    {
        if (!padToPage(journal))
            return false;
        const int fd = ::open((path + "/filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        const std::string block(65536, 'x');
        for (std::size_t size = block.size(); size > 0; size /= 2)
            while (::write(fd, block.data(), size) == static_cast<ssize_t>(size)) {
            }
        ::close(fd);
        return true;
    }
    // Once full: that many bytes free again, the rest still taken.
    bool spare(std::size_t bytes)
    {
        const std::string filler = path + "/filler";
        struct stat st;
        if (::stat(filler.c_str(), &st) != 0 || static_cast<std::size_t>(st.st_size) < bytes)
            return false;
        return ::truncate(filler.c_str(), st.st_size - static_cast<off_t>(bytes)) == 0;
    }
    // The mount point's own flag: the file system's is refused (busy) while
    // any file there is unlinked but still open, as a replaced cache file
    // is while records kept on disk still read from it.
    bool readOnly(bool on)
    {
        return ::mount(nullptr, path.c_str(), nullptr, MS_REMOUNT | MS_BIND | (on ? MS_RDONLY : 0), nullptr) == 0;
    }
    // The files there that some process holds open for writing, as
    // "pid:path" lines: what refuses a read-only remount as busy.
    std::string writers() const
    {
        std::string out;
        if (DIR* procs = ::opendir("/proc")) {
            while (const dirent* p = ::readdir(procs)) {
                const std::string pid = p->d_name;
                if (pid.find_first_not_of("0123456789") != std::string::npos)
                    continue;
                DIR* fds = ::opendir(("/proc/" + pid + "/fd").c_str());
                if (fds == nullptr)
                    continue;
                while (const dirent* f = ::readdir(fds)) {
                    char target[4096];
                    const ssize_t n = ::readlink(("/proc/" + pid + "/fd/" + f->d_name).c_str(), target, sizeof target - 1);
                    if (n <= 0 || std::string(target, static_cast<std::size_t>(n)).compare(0, path.size() + 1, path + "/") != 0)
                        continue;
                    std::FILE* info = std::fopen(("/proc/" + pid + "/fdinfo/" + f->d_name).c_str(), "r");
                    unsigned flags = 0;
                    char line[256];
                    while (info != nullptr && std::fgets(line, sizeof line, info) != nullptr)
                        std::sscanf(line, "flags: %o", &flags);
                    if (info != nullptr)
                        std::fclose(info);
                    if ((flags & O_ACCMODE) != O_RDONLY)
                        out += pid + ":" + std::string(target, static_cast<std::size_t>(n)) + "\n";
                }
                ::closedir(fds);
            }
            ::closedir(procs);
        }
        return out;
    }
    // The space back, writable again.
    bool free() { return readOnly(false) && (::unlink((path + "/filler").c_str()) == 0 || errno == ENOENT); }

    const std::string path;
    bool mounted = false;
    std::string why;
};

}  // namespace xmlsimtest

#endif
