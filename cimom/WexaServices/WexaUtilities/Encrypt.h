// qumo::crypto::Encrypt: enciphers and deciphers byte sequences under the
// installation key (InstallationKey, 16 random bytes of this installation)
// with a secret-key cipher of the TLS adapter plug-in (SSLManager). The
// algorithm is AES-128 in OFB mode, a stream mode: cipher text is exactly as
// long as clear text, and the object keeps its place in the key stream from
// one call to the next, so a sequence enciphered in pieces equals the
// sequence enciphered at once, and any split deciphers it.
//
// Every object starts a key stream of its own under a fresh random 16-byte
// IV (iv()); whoever stores cipher text stores that IV in front of it, and
// the reader hands it back with SetIV before deciphering.
//
// Nothing is thrown but the plug-in's refusal of a key or an IV (never for
// the installation key). Failures are logged to the server log with the
// source "Encrypt" and leave the object not ready: every data operation then
// logs and gives nothing. A cipher that fails in the middle of a stream
// makes the object not ready for good, since its key stream has lost its
// place.
//
// The data operations return a new buffer allocated by the plug-in with
// malloc; the caller releases it with ReleaseData (which wipes it first).
//
// An object carries a running key stream: one thread at a time.
#ifndef QUMO_CRYPTO_ENCRYPT_H
#define QUMO_CRYPTO_ENCRYPT_H

#include <cstdint>
#include <memory>

#include "ISSLSymCipher.h"
#include "QumoSSLSymCipherAlgorithm.h"

namespace qumo {
namespace crypto {

class Encrypt {
public:
    enum Encrypt_Alg { AES = 0, RC4 = 1, INVALID = 2 };
    static const Encrypt_Alg g_iEncrypt_Algorithms[2];

    static constexpr uint32_t IVSize = 16;

    // The algorithm of the security settings (AES-128-OFB).
    Encrypt();
    // Only AES-128-OFB is accepted; any other algorithm leaves the object
    // not ready.
    explicit Encrypt(QUMO_SSL_SYM_CIPHER_ALGORITHM algorithm);
    ~Encrypt();

    // A new buffer of *outLength bytes, or null (and *outLength 0) when the
    // object is not ready, the length is 0xFFFFFFFF or the cipher fails.
    char* EncryptData(const unsigned char* data, uint32_t length, uint32_t* outLength);
    char* DecryptData(const unsigned char* data, uint32_t length, uint32_t* outLength);
    // In place, one byte of the key stream; the byte is left as it was on
    // failure.
    void EncryptChar(char* c);
    void DecryptChar(char* c);
    // Replaces the key and the IV with the starts of the given texts (at
    // most 64 characters each; bytes behind a text's terminator keep their
    // previous content) and restarts the key stream. A null or longer text
    // leaves the object without a cipher.
    void SetCipher(const char* key, const char* iv);

    // Restarts the key stream under the IVSize bytes at iv, or under a fresh
    // random IV when iv is null.
    void SetIV(const unsigned char* iv);
    // The IVSize bytes of the current IV; valid while the object lives.
    const unsigned char* iv() const { return _encryptIV; }
    bool isReady() const { return _status; }
    // Wipes length bytes of a buffer of EncryptData or DecryptData and
    // frees it; null is ignored.
    static void ReleaseData(char* data, uint32_t length);

private:
    Encrypt(const Encrypt&) = delete;
    Encrypt& operator=(const Encrypt&) = delete;

    void initData(QUMO_SSL_SYM_CIPHER_ALGORITHM algorithm);
    void initAlgorithm(QUMO_SSL_SYM_CIPHER_ALGORITHM algorithm);
    void cleanup();
    // Draws a fresh IV into _encryptIV; false (logged) when none came.
    bool drawIV();
    // Hands the key and IV areas to the cipher and marks the object ready.
    void keyCipher();
    char* apply(bool encrypt, const unsigned char* data, uint32_t length, uint32_t* outLength);

    unsigned char _encryptKey[65];
    unsigned char _encryptIV[65];
    std::unique_ptr<ISSLSymCipher> symcipher;
    bool _status;
    uint32_t _encryptKeySize;
    uint32_t _encryptIVSize;
    QUMO_SSL_SYM_CIPHER_ALGORITHM _encryptAlgorithm;
};

}  // namespace crypto
}  // namespace qumo

#endif
