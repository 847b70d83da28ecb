#include "PasswordHash.h"

#include <crypt.h>
#include <openssl/evp.h>
#include <string.h>

#include <memory>

namespace {

const char kPrefix[] = "$6$";

struct WipedCryptData {
    WipedCryptData() { memset(&data, 0, sizeof data); }
    ~WipedCryptData() { explicit_bzero(&data, sizeof data); }
    struct crypt_data data;
};

bool constantTimeEqual(const char* a, size_t alen, const char* b, size_t blen)
{
    unsigned char diff = alen != blen;
    for (size_t i = 0; i < blen; ++i) {
        unsigned char c = i < alen ? static_cast<unsigned char>(a[i]) : 0;
        diff |= c ^ static_cast<unsigned char>(b[i]);
    }
    return diff == 0;
}

const char* text(const WXNString& s)
{
    return s.buffer() != nullptr ? s.buffer() : "";
}

}  // namespace

WXNString PasswordHash::make(const WXNString& password)
{
    char setting[CRYPT_GENSALT_OUTPUT_SIZE];
    // No random bytes given: libcrypt draws them from the operating system.
    if (crypt_gensalt_rn(kPrefix, 0, nullptr, 0, setting, sizeof setting) == nullptr)
        return WXNString("");
    // The work area holds the password: on the heap, wiped when done.
    std::unique_ptr<WipedCryptData> work(new WipedCryptData());
    const char* hash = crypt_r(text(password), setting, &work->data);
    if (hash == nullptr || hash[0] == '*' || strncmp(hash, kPrefix, sizeof kPrefix - 1) != 0)
        return WXNString("");
    return WXNString(hash);
}

bool PasswordHash::isHash(const WXNString& stored)
{
    return stored.length() > sizeof kPrefix - 1 &&
           strncmp(text(stored), kPrefix, sizeof kPrefix - 1) == 0;
}

bool PasswordHash::verify(const WXNString& password, const WXNString& stored)
{
    if (!isHash(stored))
        return false;
    std::unique_ptr<WipedCryptData> work(new WipedCryptData());
    const char* hash = crypt_r(text(password), text(stored), &work->data);
    if (hash == nullptr || hash[0] == '*')
        return false;
    return constantTimeEqual(hash, strlen(hash), text(stored), stored.length());
}

bool PasswordHash::sameText(const WXNString& a, const WXNString& b)
{
    return constantTimeEqual(text(a), a.length(), text(b), b.length());
}

WXNString PasswordHash::generation(const WXNString& stored)
{
    if (stored.length() == 0)
        return WXNString();
    static const char label[] = "qumo account generation";
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    const bool made = context != nullptr && EVP_DigestInit_ex(context, EVP_sha256(), nullptr) == 1 &&
                      EVP_DigestUpdate(context, label, sizeof label) == 1 &&
                      EVP_DigestUpdate(context, stored.data(), stored.length()) == 1 &&
                      EVP_DigestFinal_ex(context, digest, &length) == 1 && length >= 16;
    EVP_MD_CTX_free(context);
    if (!made)
        return WXNString();
    static const char hex[] = "0123456789abcdef";
    char text[32];
    for (int i = 0; i < 16; ++i) {
        text[2 * i] = hex[digest[i] >> 4];
        text[2 * i + 1] = hex[digest[i] & 15];
    }
    return WXNString(text, sizeof text);
}
