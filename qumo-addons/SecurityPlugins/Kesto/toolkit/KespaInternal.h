// Inside the toolkit: the ciphers, the record format of the stores, and the
// process-wide context that the lockbox opens (its key and the stores read
// under it). Not for the toolkit's callers.
#ifndef KESPA_INTERNAL_H
#define KESPA_INTERNAL_H

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "Kespa.h"
#include "KespaAuthority.h"

namespace KESPA {
namespace INTERNAL {

typedef std::vector<unsigned char> Bytes;

// Wipes its bytes when destroyed.
class SecretBytes {
public:
    SecretBytes() {}
    explicit SecretBytes(size_t n) : _bytes(n) {}
    SecretBytes(const SecretBytes& other) : _bytes(other._bytes) {}
    SecretBytes& operator=(const SecretBytes& other);
    ~SecretBytes();
    Bytes& bytes() { return _bytes; }
    const Bytes& bytes() const { return _bytes; }
    void wipe();

private:
    Bytes _bytes;
};

// Random bytes of the operating system's generator; UnexpectedException
// when none can be had.
void randomBytes(unsigned char* out, size_t n);
// AES-256-GCM; open gives false when the tag does not match.
Bytes seal(const Bytes& key, const std::string& associated, const std::string& plain);
bool open(const Bytes& key, const std::string& associated, const unsigned char* data, size_t length,
          std::string& plain);
// PBKDF2-HMAC-SHA-256.
SecretBytes deriveKey(const std::string& passPhrase, const Bytes& salt, uint32_t iterations);
Bytes hmacSha256(const Bytes& key, const std::string& data);
Bytes sha256(const unsigned char* data, size_t length);
bool sameBytes(const unsigned char* a, const unsigned char* b, size_t n);
std::string base64Encode(const std::string& data, bool urlSafe);
// False for text that is not whole Base64 of the chosen alphabet.
bool base64Decode(const std::string& text, bool urlSafe, std::string& data);

// Salted slow hash (crypt(3), SHA-512); empty on failure.
std::string hashPassword(const std::string& password);
bool verifyPassword(const std::string& password, const std::string& hash);

// Records: one per line, fields separated by tabs, each field escaped.
typedef std::vector<std::string> Row;
std::string writeRows(const std::vector<Row>& rows);
// False for text that is not rows of this format.
bool readRows(const std::string& text, std::vector<Row>& rows);

// The data of the stores.
struct UserRecord {
    std::string hash;
    int64_t changed = 0;
    std::vector<std::string> history;  // earlier hashes, newest first
    std::map<std::string, std::vector<std::string>> attributes;
    // Of the hash, which has a salt of its own each time it is made.
    std::string generation() const;
};

struct RoleRecord {
    std::string name;
    std::vector<std::string> members;  // IIdentity::key texts, in order of adding
};

struct ConfigRecord {
    std::string className;
    int version = 1;
    std::string name;
    std::map<std::string, std::string> settings;
};

struct CertRecord {
    std::string id;     // serial "$" issuer
    std::string der;    // the certificate
    bool trusted = false;
    std::vector<std::string> purposes;
};

struct StoreData {
    std::map<std::string, UserRecord> users;
    std::vector<RoleRecord> roles;
    std::vector<ConfigRecord> configs;
    std::map<std::string, std::string> options;  // application name "\t" option name
    std::vector<CertRecord> certs;
};

enum StoreKind { USERS = 0, ROLES = 1, CONFIG = 2, CERTS = 3, STORE_COUNT = 4 };

// The process-wide context of the open lockbox.
class Context {
public:
    static Context& instance();

    std::mutex& lock() { return _lock; }
    bool isOpen() const { return _open; }
    std::string directory() const { return _directory; }

    // Lockbox results are negated error codes, 0 on success.
    int create(const std::string& directory, const std::string& passPhrase);
    int openLockbox(const std::string& path, const std::string& passPhrase);
    void close();

    // Under lock(): the data, and the writing of one store from a changed
    // copy (IOException when it cannot be written; the data then keep their
    // old state).
    const StoreData& data() const { return _data; }
    void commit(StoreKind kind, const StoreData& changed);
    const Bytes& tokenKey() const { return _tokenKey.bytes(); }
    std::string signingKeyPem() const { return _signingKey; }
    std::string signingCertificatePem() const { return _signingCertificate; }

    static const char* const LOCAL_AUTHORITY;       // "LocalDirectory"
    static const char* const LOCAL_AUTHORITY_TYPE;  // "LocalDirectory"

private:
    Context() {}
    std::string _storePath(StoreKind kind) const;
    int _writeStore(StoreKind kind, const StoreData& data) const;
    int _readStore(StoreKind kind, StoreData& data) const;

    std::mutex _lock;
    bool _open = false;
    std::string _directory;
    SecretBytes _storeKey;
    SecretBytes _tokenKey;
    std::string _signingKey;
    std::string _signingCertificate;
    StoreData _data;
};

// Password policy of the local directory, from its configuration.
struct PasswordPolicy {
    size_t minimumLength = 8;
    size_t maximumLength = 64;
    int expireAfterDays = 0;
    int historyCount = 0;
    bool specialRequired = false;
    bool alphaNumericMixRequired = false;
    bool mixedCaseRequired = false;
    static PasswordPolicy of(const StoreData& data);
    // Throws PolicyException naming the rule broken.
    void check(const std::string& password, const UserRecord* user) const;
};

void checkUserName(const std::string& name);
void toolkitLog(LOG::Level level, const std::string& text);
void setToolkitLogProvider(LogProvider* provider);

// A native token of that principal carrying its groups and its account's
// generation (empty for a principal of another authority).
TOKEN::Token newNativeToken(const AUTHN::Identity& principal, const std::vector<std::string>& groups,
                            const std::string& generation = std::string());
// Whether the token is of a local account that no longer exists in the
// token's generation; under the context's lock.
bool staleLocked(const TOKEN::IToken& token);

// The toolkit's service manager: every service by its name.
RT::SmartPointer<IServiceManager> newServiceManager();
// The service manager an application hands out (KespaServiceManagerFactory.cpp).
RT::SmartPointer<IServiceManager> makeServiceManager();

}  // namespace INTERNAL
}  // namespace KESPA

#endif
