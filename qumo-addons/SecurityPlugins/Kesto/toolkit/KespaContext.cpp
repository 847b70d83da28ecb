#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "FileTransaction.h"
#include "KespaInternal.h"
#include "KespaOptions.h"

namespace KESPA {
namespace INTERNAL {

const char* const Context::LOCAL_AUTHORITY = "LocalDirectory";
const char* const Context::LOCAL_AUTHORITY_TYPE = "LocalDirectory";

namespace {

const char kLockboxName[] = "kespa.clb";
const char kLockboxMagic[] = "KESTOLB1";
const char kStoreMagic[] = "KESTOST1";
const size_t kMagicSize = 8;
const size_t kSaltSize = 16;
const size_t kDigestSize = 32;
const uint32_t kIterations = 100000;
const char* const kStoreNames[STORE_COUNT] = {"users", "roles", "config", "certs"};

enum {
    ERR_INVALID_ARGS = 1,
    ERR_PASSWORD_MISSING = 2,
    ERR_INVALID_PW = 4,
    ERR_DECRYPT_FAILED = 17,
    ERR_ENCRYPT_FAILED = 18,
    ERR_FILE_OPEN = 28,
    ERR_HEADER_INVALID = 29,
    ERR_LOCKBOX_CORRUPT = 39,
    ERR_SYSTEM_FAILURE = 41,
    ERR_LB_FILE_ACCESS = 43,
    ERR_LB_FILE_NOT_FOUND = 44,
    ERR_CXT_STILL_OPEN = 50,
    ERR_ALREADY_EXISTS = 51,
    ERR_LB_FILE_READ = 52
};

bool fileExists(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// 0, or the negated error code.
int readFile(const std::string& path, std::string& content)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? -ERR_LB_FILE_NOT_FOUND : -ERR_LB_FILE_ACCESS;
    std::string out;
    char buffer[8192];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            ::close(fd);
            return -ERR_LB_FILE_READ;
        }
        if (got == 0)
            break;
        out.append(buffer, static_cast<size_t>(got));
    }
    ::close(fd);
    content.swap(out);
    return 0;
}

// Owner-only, whole or not at all.
bool writeFileAtomically(const std::string& path, const std::string& content)
{
    const std::string temporary = path + ".tmp";
    try {
        FileTransaction transaction(temporary.c_str(), path.c_str());
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC,
                              S_IRUSR | S_IWUSR);
        if (fd < 0)
            return false;
        bool ok = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0;
        size_t done = 0;
        while (ok && done < content.size()) {
            const ssize_t put = ::write(fd, content.data() + done, content.size() - done);
            if (put < 0 && errno == EINTR)
                continue;
            ok = put > 0;
            if (ok)
                done += static_cast<size_t>(put);
        }
        ok = ::close(fd) == 0 && ok;
        if (!ok)
            return false;
        transaction.commit();
        return true;
    } catch (...) {
        return false;
    }
}

std::string rowsOf(StoreKind kind, const StoreData& data)
{
    std::vector<Row> rows;
    switch (kind) {
    case USERS:
        for (const auto& user : data.users) {
            rows.push_back({"U", user.first, user.second.hash, std::to_string(user.second.changed)});
            for (const auto& attribute : user.second.attributes) {
                Row row = {"A", user.first, attribute.first};
                row.insert(row.end(), attribute.second.begin(), attribute.second.end());
                rows.push_back(row);
            }
            if (!user.second.history.empty()) {
                Row row = {"H", user.first};
                row.insert(row.end(), user.second.history.begin(), user.second.history.end());
                rows.push_back(row);
            }
        }
        break;
    case ROLES:
        for (const RoleRecord& role : data.roles) {
            Row row = {"R", role.name};
            row.insert(row.end(), role.members.begin(), role.members.end());
            rows.push_back(row);
        }
        break;
    case CONFIG:
        for (const ConfigRecord& config : data.configs) {
            Row row = {"C", config.className, std::to_string(config.version), config.name};
            for (const auto& setting : config.settings) {
                row.push_back(setting.first);
                row.push_back(setting.second);
            }
            rows.push_back(row);
        }
        for (const auto& option : data.options)
            rows.push_back({"O", option.first, option.second});
        break;
    case CERTS:
        for (const CertRecord& cert : data.certs) {
            Row row = {"X", cert.id, base64Encode(cert.der, false), cert.trusted ? "1" : "0"};
            row.insert(row.end(), cert.purposes.begin(), cert.purposes.end());
            rows.push_back(row);
        }
        break;
    default:
        break;
    }
    return writeRows(rows);
}

bool parseInt(const std::string& text, int64_t& value)
{
    if (text.empty() || text.size() > 19)
        return false;
    size_t i = text[0] == '-' ? 1 : 0;
    if (i == text.size())
        return false;
    int64_t v = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        v = v * 10 + (text[i] - '0');
    }
    value = text[0] == '-' ? -v : v;
    return true;
}

bool loadRows(StoreKind kind, const std::vector<Row>& rows, StoreData& data)
{
    for (const Row& row : rows) {
        if (row.empty())
            return false;
        const std::string& tag = row[0];
        if (kind == USERS && tag == "U" && row.size() == 4) {
            int64_t changed = 0;
            if (!parseInt(row[3], changed) || data.users.count(row[1]) != 0)
                return false;
            UserRecord& user = data.users[row[1]];
            user.hash = row[2];
            user.changed = changed;
        } else if (kind == USERS && (tag == "A" || tag == "H") && row.size() >= (tag == "H" ? 2u : 3u)) {
            auto user = data.users.find(row[1]);
            if (user == data.users.end())
                return false;
            if (tag == "A")
                user->second.attributes[row[2]] = std::vector<std::string>(row.begin() + 3, row.end());
            else
                user->second.history.assign(row.begin() + 2, row.end());
        } else if (kind == ROLES && tag == "R" && row.size() >= 2) {
            RoleRecord role;
            role.name = row[1];
            role.members.assign(row.begin() + 2, row.end());
            data.roles.push_back(role);
        } else if (kind == CONFIG && tag == "C" && row.size() >= 4 && row.size() % 2 == 0) {
            ConfigRecord config;
            int64_t version = 0;
            if (!parseInt(row[2], version))
                return false;
            config.className = row[1];
            config.version = static_cast<int>(version);
            config.name = row[3];
            for (size_t i = 4; i + 1 < row.size(); i += 2)
                config.settings[row[i]] = row[i + 1];
            data.configs.push_back(config);
        } else if (kind == CONFIG && tag == "O" && row.size() == 3) {
            data.options[row[1]] = row[2];
        } else if (kind == CERTS && tag == "X" && row.size() >= 4) {
            CertRecord cert;
            cert.id = row[1];
            if (!base64Decode(row[2], false, cert.der) || (row[3] != "0" && row[3] != "1"))
                return false;
            cert.trusted = row[3] == "1";
            cert.purposes.assign(row.begin() + 4, row.end());
            data.certs.push_back(cert);
        } else {
            return false;
        }
    }
    return true;
}

// A key pair and a self-signed certificate for signing the toolkit's
// assertions; false when OpenSSL cannot make them.
bool makeSigningKey(std::string& keyPem, std::string& certificatePem)
{
    EVP_PKEY* key = EVP_RSA_gen(2048);
    if (key == nullptr)
        return false;
    X509* cert = X509_new();
    bool ok = cert != nullptr;
    if (ok) {
        unsigned char serial[16];
        randomBytes(serial, sizeof serial);
        serial[0] &= 0x7F;
        BIGNUM* number = BN_bin2bn(serial, sizeof serial, nullptr);
        ok = number != nullptr && BN_to_ASN1_INTEGER(number, X509_get_serialNumber(cert)) != nullptr;
        BN_free(number);
        X509_NAME* name = X509_get_subject_name(cert);
        ok = ok && X509_set_version(cert, 2) == 1 &&
             X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                        reinterpret_cast<const unsigned char*>("Kesto token signer"),
                                        -1, -1, 0) == 1 &&
             X509_set_issuer_name(cert, name) == 1 &&
             X509_gmtime_adj(X509_getm_notBefore(cert), -3600) != nullptr &&
             X509_gmtime_adj(X509_getm_notAfter(cert), 20L * 365 * 86400) != nullptr &&
             X509_set_pubkey(cert, key) == 1 && X509_sign(cert, key, EVP_sha256()) > 0;
    }
    BIO* keyOut = BIO_new(BIO_s_mem());
    BIO* certOut = BIO_new(BIO_s_mem());
    ok = ok && keyOut != nullptr && certOut != nullptr &&
         PEM_write_bio_PrivateKey(keyOut, key, nullptr, nullptr, 0, nullptr, nullptr) == 1 &&
         PEM_write_bio_X509(certOut, cert) == 1;
    if (ok) {
        char* text = nullptr;
        long length = BIO_get_mem_data(keyOut, &text);
        keyPem.assign(text, static_cast<size_t>(length));
        length = BIO_get_mem_data(certOut, &text);
        certificatePem.assign(text, static_cast<size_t>(length));
    }
    BIO_free(keyOut);
    BIO_free(certOut);
    X509_free(cert);
    EVP_PKEY_free(key);
    return ok;
}

StoreData initialData()
{
    StoreData data;
    ConfigRecord local;
    local.className = "LocalDirectory";
    local.version = 1;
    local.name = Context::LOCAL_AUTHORITY;
    local.settings = defaultTexts("LocalDirectory");
    data.configs.push_back(local);
    return data;
}

std::string bytesText(const Bytes& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace

Context& Context::instance()
{
    static Context context;
    return context;
}

std::string Context::_storePath(StoreKind kind) const
{
    return _directory + "/kespa-" + kStoreNames[kind] + ".kst";
}

int Context::_writeStore(StoreKind kind, const StoreData& data) const
{
    std::string plain = rowsOf(kind, data);
    const std::string associated = std::string(kStoreMagic) + kStoreNames[kind];
    Bytes sealed;
    try {
        sealed = seal(_storeKey.bytes(), associated, plain);
    } catch (const EXCEPTIONS::KespaException&) {
        OPENSSL_cleanse(&plain[0], plain.size());
        return -ERR_ENCRYPT_FAILED;
    }
    if (!plain.empty())
        OPENSSL_cleanse(&plain[0], plain.size());
    const std::string content = std::string(kStoreMagic) + bytesText(sealed);
    return writeFileAtomically(_storePath(kind), content) ? 0 : -ERR_LB_FILE_ACCESS;
}

int Context::_readStore(StoreKind kind, StoreData& data) const
{
    std::string content;
    const int read = readFile(_storePath(kind), content);
    if (read != 0)
        return read == -ERR_LB_FILE_NOT_FOUND ? -ERR_FILE_OPEN : read;
    if (content.size() < kMagicSize || content.compare(0, kMagicSize, kStoreMagic) != 0)
        return -ERR_HEADER_INVALID;
    std::string plain;
    const std::string associated = std::string(kStoreMagic) + kStoreNames[kind];
    if (!open(_storeKey.bytes(), associated,
              reinterpret_cast<const unsigned char*>(content.data()) + kMagicSize,
              content.size() - kMagicSize, plain))
        return -ERR_DECRYPT_FAILED;
    std::vector<Row> rows;
    const bool ok = readRows(plain, rows) && loadRows(kind, rows, data);
    if (!plain.empty())
        OPENSSL_cleanse(&plain[0], plain.size());
    return ok ? 0 : -ERR_DECRYPT_FAILED;
}

int Context::create(const std::string& directory, const std::string& passPhrase)
{
    std::lock_guard<std::mutex> guard(_lock);
    if (directory.empty())
        return -ERR_INVALID_ARGS;
    const std::string path = directory + "/" + kLockboxName;
    if (fileExists(path))
        return -ERR_ALREADY_EXISTS;
    if (passPhrase.empty())
        return -ERR_PASSWORD_MISSING;
    if (_open)
        return -ERR_CXT_STILL_OPEN;
    struct stat st;
    if (::stat(directory.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return -ERR_LB_FILE_ACCESS;

    try {
        SecretBytes storeKey(32), tokenKey(32);
        randomBytes(storeKey.bytes().data(), 32);
        randomBytes(tokenKey.bytes().data(), 32);
        std::string keyPem, certificatePem;
        if (!makeSigningKey(keyPem, certificatePem))
            return -ERR_SYSTEM_FAILURE;

        _directory = directory;
        _storeKey = storeKey;
        _tokenKey = tokenKey;
        _signingKey = keyPem;
        _signingCertificate = certificatePem;
        const StoreData data = initialData();
        for (int kind = 0; kind < STORE_COUNT; ++kind) {
            const int written = _writeStore(static_cast<StoreKind>(kind), data);
            if (written != 0) {
                close();
                return written;
            }
        }

        std::string plain = writeRows({{"K", "store", base64Encode(bytesText(storeKey.bytes()), false)},
                                       {"K", "token", base64Encode(bytesText(tokenKey.bytes()), false)},
                                       {"K", "signingKey", keyPem},
                                       {"K", "signingCertificate", certificatePem}});
        Bytes salt(kSaltSize);
        randomBytes(salt.data(), salt.size());
        const SecretBytes wrapping = deriveKey(passPhrase, salt, kIterations);
        std::string header(kLockboxMagic);
        for (int shift = 24; shift >= 0; shift -= 8)
            header += static_cast<char>((kIterations >> shift) & 0xFF);
        header += bytesText(salt);
        const Bytes sealed = seal(wrapping.bytes(), header, plain);
        OPENSSL_cleanse(&plain[0], plain.size());
        std::string content = header + bytesText(sealed);
        const Bytes digest = sha256(reinterpret_cast<const unsigned char*>(content.data()), content.size());
        content += bytesText(digest);
        if (!writeFileAtomically(path, content)) {
            close();
            return -ERR_LB_FILE_ACCESS;
        }
        _data = data;
        _open = true;
        return 0;
    } catch (const EXCEPTIONS::KespaException&) {
        close();
        return -ERR_SYSTEM_FAILURE;
    }
}

int Context::openLockbox(const std::string& path, const std::string& passPhrase)
{
    std::lock_guard<std::mutex> guard(_lock);
    if (path.empty())
        return -ERR_INVALID_ARGS;
    if (passPhrase.empty())
        return -ERR_PASSWORD_MISSING;
    const size_t slash = path.rfind('/');
    const std::string directory = slash == std::string::npos ? "." : path.substr(0, slash);
    if (_open)
        return directory == _directory ? 0 : -ERR_CXT_STILL_OPEN;

    std::string content;
    const int read = readFile(path, content);
    if (read != 0)
        return read;
    const size_t headerSize = kMagicSize + 4 + kSaltSize;
    if (content.size() < headerSize + 28 + kDigestSize ||
        content.compare(0, kMagicSize, kLockboxMagic) != 0)
        return -ERR_HEADER_INVALID;
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(content.data());
    const size_t body = content.size() - kDigestSize;
    const Bytes digest = sha256(bytes, body);
    if (!sameBytes(digest.data(), bytes + body, kDigestSize))
        return -ERR_LOCKBOX_CORRUPT;
    uint32_t iterations = 0;
    for (size_t i = 0; i < 4; ++i)
        iterations = (iterations << 8) | bytes[kMagicSize + i];
    if (iterations == 0 || iterations > 10000000)
        return -ERR_HEADER_INVALID;
    const Bytes salt(bytes + kMagicSize + 4, bytes + headerSize);
    const std::string header = content.substr(0, headerSize);

    try {
        const SecretBytes wrapping = deriveKey(passPhrase, salt, iterations);
        std::string plain;
        if (!open(wrapping.bytes(), header, bytes + headerSize, body - headerSize, plain))
            return -ERR_INVALID_PW;
        std::vector<Row> rows;
        const bool parsed = readRows(plain, rows);
        if (!plain.empty())
            OPENSSL_cleanse(&plain[0], plain.size());
        if (!parsed)
            return -ERR_LOCKBOX_CORRUPT;
        std::map<std::string, std::string> items;
        for (Row& row : rows) {
            if (row.size() != 3 || row[0] != "K")
                return -ERR_LOCKBOX_CORRUPT;
            items[row[1]] = row[2];
            OPENSSL_cleanse(&row[2][0], row[2].size());
        }
        std::string storeKey, tokenKey;
        if (!base64Decode(items["store"], false, storeKey) || storeKey.size() != 32 ||
            !base64Decode(items["token"], false, tokenKey) || tokenKey.size() != 32 ||
            items["signingKey"].empty() || items["signingCertificate"].empty())
            return -ERR_LOCKBOX_CORRUPT;
        _directory = directory;
        _storeKey.bytes().assign(storeKey.begin(), storeKey.end());
        _tokenKey.bytes().assign(tokenKey.begin(), tokenKey.end());
        OPENSSL_cleanse(&storeKey[0], storeKey.size());
        OPENSSL_cleanse(&tokenKey[0], tokenKey.size());
        _signingKey = items["signingKey"];
        _signingCertificate = items["signingCertificate"];
        for (auto& item : items)
            if (!item.second.empty())
                OPENSSL_cleanse(&item.second[0], item.second.size());

        StoreData data;
        for (int kind = 0; kind < STORE_COUNT; ++kind) {
            const int loaded = _readStore(static_cast<StoreKind>(kind), data);
            if (loaded != 0) {
                close();
                return loaded;
            }
        }
        _data = data;
        _open = true;
        return 0;
    } catch (const EXCEPTIONS::KespaException&) {
        close();
        return -ERR_SYSTEM_FAILURE;
    }
}

void Context::close()
{
    _open = false;
    _storeKey.wipe();
    _tokenKey.wipe();
    if (!_signingKey.empty())
        OPENSSL_cleanse(&_signingKey[0], _signingKey.size());
    _signingKey.clear();
    _signingCertificate.clear();
    _data = StoreData();
    _directory.clear();
}

void Context::commit(StoreKind kind, const StoreData& changed)
{
    if (!_open)
        KESPA_THROW(IOException, "The lockbox is not open");
    const int written = _writeStore(kind, changed);
    if (written != 0) {
        EXCEPTIONS::IOException e("The " + std::string(kStoreNames[kind]) + " store cannot be written",
                                  __FILE__, __LINE__, __func__);
        e.setDetail("FileName", _storePath(kind));
        throw e;
    }
    _data = changed;
}

}  // namespace INTERNAL
}  // namespace KESPA

extern "C" {

const char* kespa_getVersionString()
{
    return "3.0.1";
}

int kesto_initialize(const char* configDirectory, const char* passPhrase, int createFlag)
{
    if (configDirectory == nullptr || passPhrase == nullptr)
        return -1;
    if (createFlag == 0)
        return -1;
    return KESPA::INTERNAL::Context::instance().create(configDirectory, passPhrase);
}

int clb_open(const char* lockboxPath, const char* passPhrase, int flags, void** handle)
{
    (void)flags;
    if (lockboxPath == nullptr || passPhrase == nullptr || handle == nullptr)
        return -1;
    const int result = KESPA::INTERNAL::Context::instance().openLockbox(lockboxPath, passPhrase);
    *handle = result == 0 ? &KESPA::INTERNAL::Context::instance() : nullptr;
    return result;
}

int clb_close(void* handle)
{
    KESPA::INTERNAL::Context& context = KESPA::INTERNAL::Context::instance();
    if (handle != nullptr && handle != &context)
        return -38;  // ERR_INVALID_HANDLE
    std::lock_guard<std::mutex> guard(context.lock());
    context.close();
    return 0;
}

const char* clb_getErrorMessage(int result)
{
    const int code = result < 0 ? -result : result;
    switch (code) {
    case 0: return "The lockbox is open";
    case 1: return "Lockbox error ERR_INVALID_ARGS: invalid arguments";
    case 2: return "Lockbox error ERR_PASSWORD_MISSING: no pass phrase was given";
    case 4: return "Lockbox error ERR_INVALID_PW: the pass phrase does not open the lockbox";
    case 17: return "Lockbox error ERR_DECRYPT_FAILED: a store of the lockbox cannot be deciphered";
    case 18: return "Lockbox error ERR_ENCRYPT_FAILED: a store cannot be enciphered";
    case 28: return "Lockbox error ERR_FILE_OPEN: a store of the lockbox is missing";
    case 29: return "Lockbox error ERR_HEADER_INVALID: the file is not a lockbox or store of this toolkit";
    case 38: return "Lockbox error ERR_INVALID_HANDLE: not a handle of an open lockbox";
    case 39: return "Lockbox error ERR_LOCKBOX_CORRUPT: the lockbox file is damaged";
    case 41: return "Lockbox error ERR_SYSTEM_FAILURE: the system failed";
    case 43: return "Lockbox error ERR_LB_FILE_ACCESS: the lockbox file cannot be accessed";
    case 44: return "Lockbox error ERR_LB_FILE_NOT_FOUND: the lockbox file does not exist";
    case 50: return "Lockbox error ERR_CXT_STILL_OPEN: another lockbox is open";
    case 51: return "Lockbox error ERR_ALREADY_EXISTS: the lockbox exists";
    case 52: return "Lockbox error ERR_LB_FILE_READ: the lockbox file cannot be read";
    default: return "Lockbox error";
    }
}

}  // extern "C"
