#include "InternalDigest.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "QumoConfigManager.h"
#include "WXNLog.h"
#include "dv_si_random.h"

namespace qumo {

const char* const InternalDigest::PREFIX = "Digest response=\"";

namespace {

const size_t SECRET_BYTES = 32;

WXNString toHex(const unsigned char* bytes, size_t n)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(n * 2);
    for (size_t i = 0; i < n; ++i) {
        text.push_back(digits[bytes[i] >> 4]);
        text.push_back(digits[bytes[i] & 0x0f]);
    }
    return WXNString(text.c_str());
}

bool isHexSecret(const char* text, size_t n)
{
    if (n != SECRET_BYTES * 2)
        return false;
    for (size_t i = 0; i < n; ++i) {
        char c = text[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

WXNString readSecretFile(const WXNString& path)
{
    int fd = open(path.data(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return WXNString();
    char buf[SECRET_BYTES * 2 + 2];
    ssize_t n = read(fd, buf, sizeof buf);
    close(fd);
    if (n < 0 || !isHexSecret(buf, static_cast<size_t>(n)))
        return WXNString();
    return WXNString(buf, static_cast<size_t>(n));
}

// Writes a new secret with O_EXCL, so two servers starting at once agree on
// the one written first.
WXNString createSecretFile(const WXNString& path)
{
    unsigned char bytes[SECRET_BYTES];
    if (dv_si_srandom(bytes, sizeof bytes) != 0)
        return WXNString();
    WXNString secret = toHex(bytes, sizeof bytes);
    memset(bytes, 0, sizeof bytes);
    int fd = open(path.data(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return errno == EEXIST ? readSecretFile(path) : WXNString();
    bool written = write(fd, secret.data(), secret.length()) == static_cast<ssize_t>(secret.length());
    written = fsync(fd) == 0 && written;
    close(fd);
    if (!written) {
        unlink(path.data());
        return WXNString();
    }
    return secret;
}

// The text of an address without brackets, zone or port.
std::string bareAddress(const WXNString& address)
{
    std::string text(address.isNull() ? "" : address.data());
    if (!text.empty() && text[0] == '[') {
        size_t end = text.find(']');
        text = text.substr(1, end == std::string::npos ? std::string::npos : end - 1);
    } else if (text.find(':') != text.rfind(':')) {
        // An IPv6 address without brackets has no port.
    } else if (text.find(':') != std::string::npos) {
        text = text.substr(0, text.find(':'));
    }
    size_t zone = text.find('%');
    if (zone != std::string::npos)
        text = text.substr(0, zone);
    return text;
}

}  // namespace

WXNString InternalDigest::secretFilePath()
{
    return QumoConfigManager::getPropertyBaseDir() + "internal_digest.key";
}

WXNString InternalDigest::secret()
{
    WXNString configured;
    QumoConfigManager* settings = QumoConfigManager::getInstance();
    if (settings->getString("Digests", "internalDigest", configured) && !configured.isNull())
        return configured;
    if (QumoConfigManager::getPropertyBaseDir().isNull())
        return WXNString();
    WXNString path = secretFilePath();
    WXNString secret = readSecretFile(path);
    if (secret.isNull())
        secret = createSecretFile(path);
    if (secret.isNull()) {
        WXNLog::log("CIMOM", WXNString("No internal digest could be read from or written to ") + path,
                    WexaTraceLog::WEXA_WARNING, WexaTraceLog::WEXA_DEBUG_HIGH, 0, WXNLog::CIMOMLOG);
    }
    return secret;
}

WXNString InternalDigest::credentialPrefix()
{
    WXNString s = secret();
    if (s.isNull())
        return WXNString();
    return WXNString(PREFIX) + s;
}

bool InternalDigest::matches(const WXNString& credentials, const WXNString& expectedSecret)
{
    size_t prefixLength = strlen(PREFIX);
    if (expectedSecret.isNull() || credentials.isNull() || credentials.length() < prefixLength ||
        strncasecmp(credentials.data(), PREFIX, prefixLength) != 0)
        return false;
    const char* given = credentials.data() + prefixLength;
    size_t rest = credentials.length() - prefixLength;
    const char* quote = static_cast<const char*>(memchr(given, '"', rest));
    size_t givenLength = quote != nullptr ? static_cast<size_t>(quote - given) : rest;
    // Every byte of the expected secret is looked at, whatever differs.
    const char* expected = expectedSecret.data();
    size_t expectedLength = expectedSecret.length();
    unsigned char diff = givenLength == expectedLength ? 0 : 1;
    for (size_t i = 0; i < expectedLength; ++i) {
        unsigned char g = i < givenLength ? static_cast<unsigned char>(given[i]) : 0;
        diff |= static_cast<unsigned char>(g ^ static_cast<unsigned char>(expected[i]));
    }
    return diff == 0;
}

bool InternalDigest::isOwnAddress(const WXNString& address)
{
    std::string text = bareAddress(address);
    in_addr v4;
    in6_addr v6;
    bool isV4 = inet_pton(AF_INET, text.c_str(), &v4) == 1;
    bool isV6 = !isV4 && inet_pton(AF_INET6, text.c_str(), &v6) == 1;
    if (isV6 && IN6_IS_ADDR_V4MAPPED(&v6)) {
        memcpy(&v4, &v6.s6_addr[12], sizeof v4);
        isV4 = true;
        isV6 = false;
    }
    if (isV4 && (ntohl(v4.s_addr) >> 24) == 127)
        return true;
    if (isV6 && IN6_IS_ADDR_LOOPBACK(&v6))
        return true;
    if (!isV4 && !isV6)
        return false;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return false;
    bool found = false;
    for (ifaddrs* entry = list; entry != nullptr && !found; entry = entry->ifa_next) {
        if (entry->ifa_addr == nullptr)
            continue;
        if (isV4 && entry->ifa_addr->sa_family == AF_INET) {
            const sockaddr_in* sa = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
            found = sa->sin_addr.s_addr == v4.s_addr;
        } else if (isV6 && entry->ifa_addr->sa_family == AF_INET6) {
            const sockaddr_in6* sa = reinterpret_cast<const sockaddr_in6*>(entry->ifa_addr);
            found = memcmp(&sa->sin6_addr, &v6, sizeof v6) == 0;
        }
    }
    freeifaddrs(list);
    return found;
}

}  // namespace qumo
