// TorvaneSymCipher: one secret-key cipher (AES, triple DES; DES, RC2 and RC4
// from the legacy provider) of the plug-in's library context, behind
// ISSLSymCipher. One cipher object per direction, both keyed together.
//
// Output areas hold the input plus one block, enough for any padding and
// for data an update held back. One thread at a time.
#ifndef TORVANE_SYM_CIPHER_H
#define TORVANE_SYM_CIPHER_H

#include "ISSLSymCipher.h"

typedef struct ossl_lib_ctx_st OSSL_LIB_CTX;
typedef struct evp_cipher_st EVP_CIPHER;
typedef struct evp_cipher_ctx_st EVP_CIPHER_CTX;

class TorvaneSymCipher : public ISSLSymCipher {
public:
    // Throws WexaBaseException (type "TlsBridge") for a value outside the
    // table or a cipher the library context cannot provide (40-bit DES and
    // RC5 never can).
    explicit TorvaneSymCipher(QUMO_SSL_SYM_CIPHER_ALGORITHM alg);
    // AES-256 in CBC mode.
    TorvaneSymCipher();
    ~TorvaneSymCipher() override;

    void createCipher() override;
    void setCipher(const WXNSecureBuffer& key, const WXNBuffer& iv) override;

    unsigned char* encrypt(const unsigned char* in, unsigned int inLength,
                           unsigned int& outLength) override;
    unsigned char* encryptUpdate(const unsigned char* in, unsigned int inLength,
                                 unsigned int& outLength, unsigned int& allocatedLength) override;
    void encryptFinal(unsigned char* out, unsigned int& length) override;
    WXNSecureBuffer encrypt(const WXNSecureBuffer& in) override;
    WXNSecureBuffer encryptUpdate(const WXNSecureBuffer& in) override;
    WXNSecureBuffer encryptFinal() override;

    unsigned char* decrypt(const unsigned char* in, unsigned int inLength,
                           unsigned int& outLength) override;
    unsigned char* decryptUpdate(const unsigned char* in, unsigned int inLength,
                                 unsigned int& outLength, unsigned int& allocatedLength) override;
    void decryptFinal(unsigned char* out, unsigned int& length) override;
    WXNSecureBuffer decrypt(const WXNSecureBuffer& in) override;
    WXNSecureBuffer decryptUpdate(const WXNSecureBuffer& in) override;
    WXNSecureBuffer decryptFinal() override;

    WXNuint32 getKeySize() override;
    WXNuint32 getIVSize() override;
    WXNuint32 getBlockSize() override;
    WXNuint32 getPaddingOption() override;
    void setPaddingOption(const WXNuint32& padding) override;
    WXNSecureBuffer generateCipherKey() override;
    WXNBuffer generateIV() override;

private:
    // One direction's texts and object.
    struct Direction {
        EVP_CIPHER_CTX* obj;
        bool encrypt;
        const char* oneShot;  // who of the one-shot form
        const char* update;
        const char* final;
        const char* failed;       // "Error encrypting data. Error code: "
        const char* finalFailed;  // "Error encrypting final data. Error code: "
    };

    void initialize();
    // Frees the toolkit objects that exist.
    void release();
    void initializeCipher(const WXNSecureBuffer& key, const WXNBuffer& iv);
    WXNboolean isFIPS140Compliant(QUMO_SSL_SYM_CIPHER_ALGORITHM alg) const;
    const char* getAlgorithm(QUMO_SSL_SYM_CIPHER_ALGORITHM alg) const;
    WXNuint32 getKeySizeFromTorvane();
    WXNuint32 getIVSizeFromTorvane();
    WXNuint32 getBlockSizeFromTorvane();
    unsigned char* createBuffer(unsigned int inLength, unsigned int& allocated) const;

    Direction encryptDirection() const;
    Direction decryptDirection() const;
    unsigned char* run(const Direction& d, const unsigned char* in, unsigned int inLength,
                       unsigned int& outLength, unsigned int* allocatedLength, bool final);
    void runFinal(const Direction& d, unsigned char* out, unsigned int& length);
    WXNSecureBuffer runBuffer(const Direction& d, const WXNSecureBuffer& in, bool final);
    WXNSecureBuffer runFinalBuffer(const Direction& d);

    const char* algorithm;
    WXNuint32 keySize;
    WXNuint32 ivSize;
    WXNuint32 blockSize;
    OSSL_LIB_CTX* lib_ctx;
    EVP_CIPHER* cipher;
    EVP_CIPHER_CTX* encrypt_obj;
    EVP_CIPHER_CTX* decrypt_obj;
    WXNSecureBuffer key_obj;
    // The IV of the last setCipher: each one-shot call starts from it.
    WXNBuffer iv_obj;
};

#endif
