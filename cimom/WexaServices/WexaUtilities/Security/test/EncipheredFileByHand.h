// Deciphers what the installation-key cipher wrote without going through
// it: the first 16 bytes are the IV, the rest AES-128-OFB under the 16
// bytes of the key file. For the tests of the enciphered files, records
// and the pass phrase file.
#ifndef ENCIPHERED_FILE_BY_HAND_H
#define ENCIPHERED_FILE_BY_HAND_H

#include <openssl/evp.h>

#include <string>

#include "../../test/wxn_test_util.h"

namespace sectest {

// The clear text of IV and cipher text under key; "<bad>" when either is
// too short or the cipher fails.
inline std::string decipherBytes(const std::string& key, const std::string& sealed)
{
    const size_t ivSize = 16;
    if (key.size() != 16 || sealed.size() < ivSize)
        return "<bad>";
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(sealed.data());
    std::string clear(sealed.size() - ivSize + 16, '\0');
    unsigned char* out = reinterpret_cast<unsigned char*>(&clear[0]);
    int n = 0;
    int last = 0;
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    const bool ok =
        ctx != nullptr &&
        EVP_DecryptInit_ex(ctx, EVP_aes_128_ofb(), nullptr,
                           reinterpret_cast<const unsigned char*>(key.data()), bytes) == 1 &&
        EVP_DecryptUpdate(ctx, out, &n, bytes + ivSize, static_cast<int>(sealed.size() - ivSize)) ==
            1 &&
        EVP_DecryptFinal_ex(ctx, out + n, &last) == 1;
    EVP_CIPHER_CTX_free(ctx);
    if (!ok)
        return "<bad>";
    clear.resize(static_cast<size_t>(n + last));
    return clear;
}

// The same for a whole file under the key file.
inline std::string decipherByHand(const std::string& keyFile, const std::string& file)
{
    return decipherBytes(wxntest::readFile(keyFile), wxntest::readFile(file));
}

}  // namespace sectest

#endif
