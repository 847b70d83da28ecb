// qumo::crypto::Encrypt: the file cipher, AES-128 in OFB mode under the
// installation key (InstallationKey) and a 16-byte initialisation vector of
// its own. OFB is a stream mode: the cipher text is exactly as long as the
// clear text, and the object keeps its place in the key stream from one call
// to the next, so a sequence enciphered in chunks equals the sequence
// enciphered at once, and any split deciphers it.
//
// Each file or message takes a fresh object and therefore a fresh random
// IV; the IV is not secret and travels in front of the cipher text.
// Failures are logged with the source "Encrypt" and leave the object not
// ready; nothing is thrown.
//
// An object carries a running key stream: one thread at a time.
#ifndef QUMO_CRYPTO_ENCRYPT_H
#define QUMO_CRYPTO_ENCRYPT_H

#include <cstdint>

#include "QumoSSLSymCipherAlgorithm.h"
#include "WXNSecureBuffer.h"

typedef struct evp_cipher_ctx_st EVP_CIPHER_CTX;

namespace qumo {
namespace crypto {

class Encrypt {
public:
    static constexpr uint32_t IVSize = 16;

    // Under the given 16-byte key. With iv null a fresh random IV is drawn
    // (writing); otherwise the IVSize bytes at iv are used (reading).
    Encrypt(const WXNSecureBuffer& key, const unsigned char* iv);
    ~Encrypt();

    bool isReady() const { return _status; }
    QUMO_SSL_SYM_CIPHER_ALGORITHM algorithm() const { return SSL_SYM_ALG_AES_128_OFB; }
    // The IVSize bytes of the IV; valid while the object lives.
    const unsigned char* iv() const { return _encryptIV; }

    // Enciphers or deciphers length bytes from in to out (which may be the
    // same place), advancing the key stream. False, with the failure
    // logged, when the object is not ready or the cipher fails.
    bool EncryptData(const unsigned char* in, uint32_t length, unsigned char* out);
    bool DecryptData(const unsigned char* in, uint32_t length, unsigned char* out);

private:
    Encrypt(const Encrypt&) = delete;
    Encrypt& operator=(const Encrypt&) = delete;

    bool _apply(const unsigned char* in, uint32_t length, unsigned char* out);
    void cleanup();

    unsigned char _encryptIV[IVSize];
    EVP_CIPHER_CTX* symcipher;
    bool _status;
};

}  // namespace crypto
}  // namespace qumo

#endif
