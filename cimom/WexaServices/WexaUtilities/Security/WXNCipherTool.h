// WXNCipherTool: a secret-key cipher over whole buffers, AES-256 in CBC
// mode with PKCS#7 padding. Random keys and initialisation vectors come
// from generateCipherKey and generateIV; setCipher installs one of each,
// and encrypt and decrypt then work with them. Every key and IV is held in
// a wiping buffer.
//
// No operation throws: a failure is logged to the server log (source
// "WXNCipherTool") and gives an empty buffer, so callers tell failure by
// the empty result.
//
// A tool is made for one use on one thread; it has no lock.
#ifndef WXN_CIPHER_TOOL_H
#define WXN_CIPHER_TOOL_H

#include "WXNSecureBuffer.h"

typedef struct evp_cipher_st EVP_CIPHER;

class WXNCipherTool {
public:
    // AES-256-CBC.
    WXNCipherTool();
    virtual ~WXNCipherTool();

    // Installs a key and an IV of the cipher's sizes; anything else is
    // logged and leaves the tool without a key.
    void setCipher(const WXNSecureBuffer& key, const WXNSecureBuffer& iv);
    // Fresh random bytes, as many as the cipher's key (or IV) takes; they
    // are only returned, not installed.
    WXNSecureBuffer generateCipherKey() const;
    WXNSecureBuffer generateIV() const;
    // Under the installed key and IV.
    WXNSecureBuffer encrypt(const WXNSecureBuffer& clearText) const;
    WXNSecureBuffer decrypt(const WXNSecureBuffer& cipherText) const;

private:
    WXNCipherTool(const WXNCipherTool&) = delete;
    WXNCipherTool& operator=(const WXNCipherTool&) = delete;

    WXNSecureBuffer _random(int count, const char* errorText) const;
    WXNSecureBuffer _run(bool encrypting, const WXNSecureBuffer& input) const;

    const EVP_CIPHER* _cipher;  // null when the cipher could not be had
    WXNSecureBuffer _key;
    WXNSecureBuffer _iv;
    bool _keySet;
};

#endif
