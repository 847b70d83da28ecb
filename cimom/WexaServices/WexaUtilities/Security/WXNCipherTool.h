// WXNCipherTool: a secret-key cipher over whole buffers, done by one cipher
// object of the TLS adapter plug-in (AES-256-CBC with padding unless
// another algorithm is asked for). Random keys and IVs come from
// generateCipherKey and generateIV, which only return them; setCipher
// installs one of each, and encrypt and decrypt then work with them.
//
// No operation throws: a failure is logged to the server log (source
// "WXNCipherTool") and gives an empty buffer or a size of 0, so callers
// tell failure by the empty result.
//
// Copies share the cipher object. A tool is made for one use on one
// thread; it has no lock.
#ifndef WXN_CIPHER_TOOL_H
#define WXN_CIPHER_TOOL_H

#include "ISSLSymCipher.h"
#include "QumoSSLSymCipherAlgorithm.h"
#include "WXNSecureBuffer.h"
#include "WXNSmrPtr.h"

class WXNCipherTool {
public:
    // AES-256-CBC.
    WXNCipherTool();
    explicit WXNCipherTool(const QUMO_SSL_SYM_CIPHER_ALGORITHM& algorithm);
    virtual ~WXNCipherTool();

    void setCipher(const WXNSecureBuffer& key, const WXNBuffer& iv);
    // The same, for an IV kept in wiped memory.
    void setCipher(const WXNSecureBuffer& key, const WXNSecureBuffer& iv);
    WXNSecureBuffer generateCipherKey() const;
    // Handed out in wiped memory, as its users keep it beside the key.
    WXNSecureBuffer generateIV() const;
    // Under the installed key and IV.
    WXNSecureBuffer encrypt(const WXNSecureBuffer& clearText) const;
    WXNSecureBuffer decrypt(const WXNSecureBuffer& cipherText) const;
    WXNuint32 getKeySize() const;
    WXNuint32 getIVSize() const;
    WXNuint32 getBlockSize() const;
    // 16 bytes of this installation's own secret key (never a key built
    // into the program); empty when the installation key cannot be had.
    WXNSecureBuffer legacyCipherKey() const;

private:
    WXNSmrPtr<ISSLSymCipher> symcipher;
};

#endif
