// The site master key file.
//
// A new installation gets its own master key at first use: 32 random bytes
// sealed under the location lock in a file that only its owner may read.
// The file is written complete under a temporary name in the same
// directory and then linked to its name, which never replaces a file that
// is already there; a process that loses that race reads the winner's file.
#include "net/CI_SiteKey.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "CI_Errors.h"
#include "CI_Exception.h"
#include "CI_Filespec.h"
#include "CI_fmt.h"
#include "dv_si_crypto.h"
#include "dv_si_fsquery.h"
#include "dv_si_random.h"
#include "net/CI_SiteConstants.h"

namespace CI_SiteKey {

namespace {

constexpr size_t AES_BLOCK = 16;
constexpr size_t MASTER_LENGTH = 32;
constexpr size_t CHECK_LENGTH = 16;
constexpr size_t IV_OFFSET = 6;
constexpr size_t SEALED_OFFSET = 22;
constexpr size_t SEALED_LENGTH = MASTER_LENGTH + CHECK_LENGTH;
constexpr size_t APP_KEY_LENGTH = 16;

std::atomic<bool> warnedNoKey{false};

// A facade context destroyed (and so wiped) when it goes.
struct Facade {
    si_crypto_ctx c;
    Facade() { std::memset(&c, 0, sizeof c); }
    ~Facade()
    {
        if (c.crypto != nullptr)
            dv_si_crypto_destroy(&c);
    }
    Facade(Facade const&) = delete;
    Facade& operator=(Facade const&) = delete;
};

// A byte buffer wiped when it goes.
template <size_t N>
struct Wiped {
    unsigned char b[N];
    Wiped() { std::memset(b, 0, N); }
    ~Wiped() { explicit_bzero(b, N); }
    Wiped(Wiped const&) = delete;
    Wiped& operator=(Wiped const&) = delete;
};

[[noreturn]] void platformError(dv_err_t err)
{
    CI_ExError(err).throwThis();
}

void check(dv_err_t err)
{
    if (err != 0)
        platformError(err);
}

CI_String directoryOf(CI_String const& path)
{
    size_t slash = path.last('/');
    if (slash == CI_String::NPOS)
        return CI_String(".");
    if (slash == 0)
        return CI_String("/");
    return path(0, slash);
}

void putNumber(unsigned char* out, uint64_t v)
{
    std::memcpy(out, &v, sizeof v);  // host order, as the key file's tool
}

// MD5 of the three location numbers and the site label with its zero byte.
void fileKey(uint64_t ino, uint64_t dev, uint64_t dirIno, unsigned char (&key)[16])
{
    Wiped<3 * 8 + CI_SiteConstants::SITE_LABEL_LENGTH + 1> in;
    putNumber(in.b, ino);
    putNumber(in.b + 8, dev);
    putNumber(in.b + 16, dirIno);
    std::memcpy(in.b + 24, CI_SiteConstants::SITE_LABEL, CI_SiteConstants::SITE_LABEL_LENGTH + 1);
    Facade md5;
    check(dv_si_crypto_init(&md5.c, nullptr, 0, SI_CRYPTO_MD5, 0));
    check(dv_si_crypto_updatehash(&md5.c, in.b, sizeof in.b));
    check(dv_si_crypto_finalizehash(&md5.c, key));
}

void locationNumbers(CI_String const& path, bool locked, uint64_t& ino, uint64_t& dev,
                     uint64_t& dirIno)
{
    ino = dev = dirIno = 0;
    if (!locked)
        return;
    si_cryptodata_t file, dir;
    check(dv_si_getcryptodata_(path.data(), &file));
    CI_String d = directoryOf(path);
    check(dv_si_getcryptodata_(d.data(), &dir));
    ino = static_cast<uint64_t>(file.st_ino);
    dev = static_cast<uint64_t>(file.st_dev);
    dirIno = static_cast<uint64_t>(dir.st_ino);
}

void sha1(unsigned char const* data, size_t n, unsigned char (&digest)[20])
{
    Facade sha;
    check(dv_si_crypto_init(&sha.c, nullptr, 0, SI_CRYPTO_SHA1, 0));
    check(dv_si_crypto_updatehash(&sha.c, data, n));
    check(dv_si_crypto_finalizehash(&sha.c, digest));
}

void cbc(unsigned char const (&key)[16], unsigned char* iv, unsigned char* data, size_t n,
         bool encrypt)
{
    Facade aes;
    check(dv_si_crypto_init(&aes.c, key, sizeof key, SI_CRYPTO_AES, encrypt ? 1 : 0));
    Wiped<AES_BLOCK> chain;
    std::memcpy(chain.b, iv, AES_BLOCK);
    check(encrypt ? dv_si_crypto_cbc_encrypt(&aes.c, chain.b, data, data, n)
                  : dv_si_crypto_cbc_decrypt(&aes.c, chain.b, data, data, n));
}

CI_String chosenSpec(CI_String const& keyFile, bool& fromSite)
{
    fromSite = false;
    if (!keyFile.isNone())
        return keyFile;
    char const* named = std::getenv("DV_KEYFILE");
    if (named != nullptr && named[0] != '\0')
        return CI_String(named);
    fromSite = true;
    return CI_String();
}

CI_String find(CI_String const& keyFile, CI_Filespec::access rights)
{
    bool fromSite;
    CI_String spec = chosenSpec(keyFile, fromSite);
    if (fromSite)
        return CI_Filespec(CI_String("$DV_SITEMOD"), CI_String("conf"), CI_String("imk.dat"), rights,
                           0)
            .filespec();
    return CI_Filespec(spec, rights, 0).filespec();
}

[[noreturn]] void refuse(CI_String const& path, CI_String const& reason)
{
    CI_ExError e(CI_EBLACKSTRING_OPEN, path);
    e.chain(CI_EGENERIC, reason);
    e.throwThis();
}

void writeAll(int fd, char const* p, size_t n, CI_String const& path)
{
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0) {
            CI_ExError e(CI_EBLACKSTRING_OPEN, path);
            e.chain(w < 0 ? errno : EIO);
            e.throwThis();
        }
        p += w;
        n -= static_cast<size_t>(w);
    }
}

// Fills a new record for the file at tmpPath and returns its text.
void sealNewRecord(CI_String const& tmpPath, char (&text)[TEXT_LENGTH])
{
    Record rec;
    rec.bytes[0] = 1;
    rec.bytes[1] = 0;
    rec.bytes[2] = LOCATION_LOCK;
    check(dv_si_srandom(rec.bytes + IV_OFFSET, AES_BLOCK));
    check(dv_si_srandom(rec.bytes + SEALED_OFFSET, MASTER_LENGTH));
    Wiped<20> digest;
    sha1(rec.bytes + SEALED_OFFSET, MASTER_LENGTH, digest.b);
    std::memcpy(rec.bytes + SEALED_OFFSET + MASTER_LENGTH, digest.b, CHECK_LENGTH);

    uint64_t ino, dev, dirIno;
    locationNumbers(tmpPath, true, ino, dev, dirIno);
    Wiped<16> key;
    fileKey(ino, dev, dirIno, key.b);
    cbc(key.b, rec.bytes + IV_OFFSET, rec.bytes + SEALED_OFFSET, SEALED_LENGTH, true);

    static char const digits[] = "0123456789abcdef";
    for (size_t i = 0; i < RECORD_LENGTH; ++i) {
        text[2 * i] = digits[rec.bytes[i] >> 4];
        text[2 * i + 1] = digits[rec.bytes[i] & 0xF];
    }
}

// Makes the key file at path unless one is there already.
void create(CI_String const& path)
{
    CI_String dir = directoryOf(path);
    CI_String tmpl = dir + "/.imk.dat.XXXXXX";
    int fd = mkostemp(&tmpl[0], O_CLOEXEC);  // mode 0600
    if (fd < 0) {
        CI_ExError e(CI_EBLACKSTRING_OPEN, path);
        e.chain(errno);
        e.throwThis();
    }
    CI_String tmp(tmpl.data());
    struct Cleanup {
        int fd;
        CI_String const& tmp;
        ~Cleanup()
        {
            if (fd >= 0)
                ::close(fd);
            ::unlink(tmp.data());
        }
    } cleanup{fd, tmp};

    char text[TEXT_LENGTH];
    try {
        sealNewRecord(tmp, text);
        writeAll(fd, text, sizeof text, path);
    } catch (...) {
        explicit_bzero(text, sizeof text);
        throw;
    }
    explicit_bzero(text, sizeof text);
    // Closed whether or not the sync took: the first failure is the one told.
    int failure = ::fsync(fd) != 0 ? errno : 0;
    if (::close(fd) != 0 && failure == 0)
        failure = errno;
    cleanup.fd = -1;
    if (failure != 0) {
        CI_ExError e(CI_EBLACKSTRING_OPEN, path);
        e.chain(failure);
        e.throwThis();
    }
    // The same inode takes the name, so the lock holds; an existing name
    // means another process made the key first.
    if (::link(tmp.data(), path.data()) != 0) {
        if (errno == EEXIST)
            return;
        CI_ExError e(CI_EBLACKSTRING_OPEN, path);
        e.chain(errno);
        e.throwThis();
    }
    int dfd = ::open(dir.data(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        (void)::fsync(dfd);
        ::close(dfd);
    }
    CI_ExNotice(CI_EGENERIC, "Created the site master key file \"" + path + "\"")
        .log(CI_Exception_::QUIET_Level);
}

}  // namespace

Record::Record()
{
    std::memset(bytes, 0, sizeof bytes);
}

Record::~Record()
{
    explicit_bzero(bytes, sizeof bytes);
}

CI_String resolve(CI_String const& keyFile)
{
    return find(keyFile, CI_Filespec::READ);
}

CI_String resolveOrCreate(CI_String const& keyFile)
{
    try {
        return resolve(keyFile);
    } catch (CI_ExWarning const& notFound) {
        bool fromSite;
        chosenSpec(keyFile, fromSite);
        char const* site = std::getenv("DV_SITEMOD");
        // Without a site tree the search falls back to the current
        // directory: no key is made there.
        if (fromSite && (site == nullptr || site[0] == '\0'))
            throw;
        create(find(keyFile, CI_Filespec::CREATE));
        return resolve(keyFile);
    }
}

size_t readText(CI_String const& path, char (&text)[TEXT_LENGTH])
{
    int fd = ::open(path.data(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        CI_ExError e(CI_EBLACKSTRING_OPEN, path);
        e.chain(errno);
        e.throwThis();
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        CI_ExError e(CI_EBLACKSTRING_OPEN, path);
        e.chain(errno);
        e.throwThis();
    }
    if (!S_ISREG(st.st_mode))
        refuse(path, "the key file is not a regular file");
    if ((st.st_mode & (S_IRWXG | S_IRWXO) & ~(S_IXGRP | S_IXOTH)) != 0)
        refuse(path, "the key file may be read or written by group or others (mode " +
                         CI_fmt(static_cast<unsigned int>(st.st_mode & 07777), CI_FMT_OCT) +
                         "); only its owner may have access");
    if (st.st_uid != ::geteuid())
        refuse(path, "the key file belongs to user " +
                         CI_fmt(static_cast<unsigned long>(st.st_uid)) +
                         ", not to this process's user " +
                         CI_fmt(static_cast<unsigned long>(::geteuid())));
    size_t got = 0;
    while (got < TEXT_LENGTH) {
        ssize_t n = ::read(fd, text + got, TEXT_LENGTH - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += static_cast<size_t>(n);
    }
    return got;
}

void decode(char const (&text)[TEXT_LENGTH], CI_String const& path, Record& record)
{
    for (size_t i = 0; i < RECORD_LENGTH; ++i) {
        int v = 0;
        for (int k = 0; k < 2; ++k) {
            char c = text[2 * i + k];
            int d = (c >= '0' && c <= '9')   ? c - '0'
                    : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                    : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                             : -1;
            if (d < 0) {
                CI_ExError e(CI_EENCODING, "hex");
                e.chain(CI_EINVALID, path);
                e.throwThis();
            }
            v = v * 16 + d;
        }
        record.bytes[i] = static_cast<unsigned char>(v);
    }
}

bool readRecord(CI_String const& path, Record& record)
{
    char text[TEXT_LENGTH];
    struct Wipe {
        char* p;
        ~Wipe() { explicit_bzero(p, TEXT_LENGTH); }
    } wipe{text};
    if (readText(path, text) < TEXT_LENGTH)
        return false;
    decode(text, path, record);
    return true;
}

CI_RedString_U applicationKey(Record& record, CI_String const& path, CI_String const& appID)
{
    uint64_t ino, dev, dirIno;
    locationNumbers(path, (record.bytes[2] & LOCATION_LOCK) != 0, ino, dev, dirIno);
    Wiped<16> key;
    fileKey(ino, dev, dirIno, key.b);
    cbc(key.b, record.bytes + IV_OFFSET, record.bytes + SEALED_OFFSET, SEALED_LENGTH, false);

    unsigned char const* master = record.bytes + SEALED_OFFSET;
    Wiped<20> digest;
    sha1(master, MASTER_LENGTH, digest.b);
    if (std::memcmp(digest.b, master + MASTER_LENGTH, CHECK_LENGTH) != 0)
        CI_ExError(CI_EBLACKSTRING_CHECKSUM).throwThis();

    CI_String data = appID + CI_String(CI_SiteConstants::SITE_LABEL,
                                       CI_SiteConstants::SITE_LABEL_LENGTH);
    Facade mac;
    Wiped<APP_KEY_LENGTH> out;
    check(dv_si_crypto_init(&mac.c, master, MASTER_LENGTH, SI_CRYPTO_HMAC_SHA1, 0));
    check(dv_si_crypto_hmac(&mac.c, reinterpret_cast<unsigned char const*>(data.data()),
                            data.length(), APP_KEY_LENGTH, out.b));
    explicit_bzero(record.bytes, sizeof record.bytes);
    CI_RedString_U appKey;
    appKey.moveTo(reinterpret_cast<char*>(out.b), APP_KEY_LENGTH);
    return appKey;
}

void warnNoKey(CI_String const& path)
{
    if (warnedNoKey.exchange(true))
        return;
    CI_ExWarning(CI_EGENERIC, "The site master key file \"" + path +
                                  "\" holds no key: secrets are kept in clear text")
        .log(CI_Exception_::QUIET_Level);
}

}  // namespace CI_SiteKey
