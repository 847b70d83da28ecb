#include "InstallationKey.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "CryptoLog.h"
#include "FileSyncUtil.h"
#include "WXNEntropy.h"

namespace qumo {
namespace crypto {

namespace {

const char Source[] = "Encrypt";
const char ConfigDirVariable[] = "PELK_QUMO_DIR_CONFIG";

enum ReadResult { ReadOk, ReadMissing, ReadFailed };

void logError(const WXNString& text)
{
    logCryptoError(Source, text);
}

WXNString errnoText(int error)
{
    return WXNString(::strerror(error));
}

// Closes the descriptor on every path out.
class Descriptor {
public:
    explicit Descriptor(int fd) : _fd(fd) {}
    ~Descriptor()
    {
        if (_fd >= 0)
            ::close(_fd);
    }
    int get() const { return _fd; }
    // Closes now; false when the close reports an error.
    bool close()
    {
        const int fd = _fd;
        _fd = -1;
        return ::close(fd) == 0;
    }

private:
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int _fd;
};

bool readAll(int fd, unsigned char* out, size_t n)
{
    while (n > 0) {
        const ssize_t r = ::read(fd, out, n);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return false;
        out += r;
        n -= static_cast<size_t>(r);
    }
    return true;
}

ReadResult readKeyFile(const WXNString& file, WXNSecureBuffer& key)
{
    Descriptor fd(::open(file.buffer(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (fd.get() < 0) {
        if (errno == ENOENT)
            return ReadMissing;
        logError("Cannot open the installation key " + file + ": " + errnoText(errno));
        return ReadFailed;
    }
    struct stat st;
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) ||
        st.st_size != static_cast<off_t>(InstallationKey::KeySize)) {
        logError("The installation key " + file + " is not a file of " +
                 WXNString::itoa(InstallationKey::KeySize) + " bytes");
        return ReadFailed;
    }
    WXNSecureBuffer bytes(InstallationKey::KeySize);
    if (!readAll(fd.get(), bytes.writePrivateBuffer(InstallationKey::KeySize),
                 InstallationKey::KeySize)) {
        logError("Cannot read the installation key " + file);
        return ReadFailed;
    }
    key = bytes;
    return ReadOk;
}

}  // namespace

const char InstallationKey::FileName[] = "qumo-installation.key";

InstallationKey::InstallationKey()
{
    const WXNString file = path();
    if (file.isNull()) {
        logError(WXNString("No installation key: the configuration directory (") +
                 ConfigDirVariable + ") is not set");
        return;
    }
    switch (readKeyFile(file, _key)) {
    case ReadOk:
    case ReadFailed:
        return;
    case ReadMissing:
        _create(file);
        return;
    }
}

WXNString InstallationKey::path()
{
    const char* dir = std::getenv(ConfigDirVariable);
    if (dir == nullptr || *dir == '\0')
        return WXNString();
    return WXNString(dir) + "/" + FileName;
}

bool InstallationKey::_create(const WXNString& file)
{
    WXNEntropy source;
    WXNSecureBuffer fresh = source.entropy(KeySize);
    if (fresh.size() != KeySize) {
        logError("Cannot create the installation key " + file + ": no random data");
        return false;
    }
    // The key is written whole under a private name and then linked into
    // place, so that no reader ever sees a partial key, and a process that
    // loses the race to create it adopts the winner's.
    WXNString name;
    if (!FileSyncUtil::randomTmpName(name)) {
        logError("Cannot create the installation key " + file + ": no random data");
        return false;
    }
    const WXNString temporary = FileSyncUtil::directoryOf(file) + name;
    Descriptor fd(FileSyncUtil::createExclusive(temporary, S_IRUSR | S_IWUSR));
    if (fd.get() < 0) {
        logError("Cannot create the installation key " + file + ": " + errnoText(errno));
        return false;
    }
    bool written = FileSyncUtil::writeAll(fd.get(), fresh.buffer(), KeySize) &&
                   ::fsync(fd.get()) == 0;
    written = fd.close() && written;
    const int linked = written && ::link(temporary.buffer(), file.buffer()) == 0 ? 0 : errno;
    ::unlink(temporary.buffer());
    if (!written) {
        logError("Cannot write the installation key " + file);
        return false;
    }
    if (linked == 0) {
        FileSyncUtil::syncDirectoryOf(file);
        _key = fresh;
        return true;
    }
    if (linked == EEXIST)
        return readKeyFile(file, _key) == ReadOk;
    logError("Cannot create the installation key " + file + ": " + errnoText(linked));
    return false;
}

}  // namespace crypto
}  // namespace qumo
