// ISSLSymCipher: one secret-key cipher of the TLS adapter plug-in. Made by
// "CreateSymCipher"; owned by the caller and deleted through this
// interface. It has no key until createCipher or setCipher. Failures throw
// WexaBaseException. One thread at a time.
//
// The pointer forms return a new area allocated with malloc that the caller
// releases with free; it holds the input plus one block.
#ifndef ISSLSYMCIPHER_H
#define ISSLSYMCIPHER_H

#include "QumoSSLSymCipherAlgorithm.h"
#include "WXNBasicBuffer.h"
#include "WXNScalarTypes.h"

class ISSLSymCipher {
public:
    virtual ~ISSLSymCipher() {}

    // A fresh random key and IV.
    virtual void createCipher() = 0;
    virtual void setCipher(const WXNSecureBuffer& key, const WXNBuffer& iv) = 0;

    // One whole operation (initialise, update, final).
    virtual unsigned char* encrypt(const unsigned char* in, unsigned int inLength,
                                   unsigned int& outLength) = 0;
    // Continues the running operation; allocatedLength receives the size of
    // the returned array.
    virtual unsigned char* encryptUpdate(const unsigned char* in, unsigned int inLength,
                                         unsigned int& outLength,
                                         unsigned int& allocatedLength) = 0;
    // Ends the running operation into out; length holds the area's size on
    // entry and the bytes written on return.
    virtual void encryptFinal(unsigned char* out, unsigned int& length) = 0;
    virtual WXNSecureBuffer encrypt(const WXNSecureBuffer& in) = 0;
    virtual WXNSecureBuffer encryptUpdate(const WXNSecureBuffer& in) = 0;
    // Ends the running operation; its last output as a new buffer.
    virtual WXNSecureBuffer encryptFinal() = 0;

    virtual unsigned char* decrypt(const unsigned char* in, unsigned int inLength,
                                   unsigned int& outLength) = 0;
    virtual unsigned char* decryptUpdate(const unsigned char* in, unsigned int inLength,
                                         unsigned int& outLength,
                                         unsigned int& allocatedLength) = 0;
    virtual void decryptFinal(unsigned char* out, unsigned int& length) = 0;
    virtual WXNSecureBuffer decrypt(const WXNSecureBuffer& in) = 0;
    virtual WXNSecureBuffer decryptUpdate(const WXNSecureBuffer& in) = 0;
    virtual WXNSecureBuffer decryptFinal() = 0;

    virtual WXNuint32 getKeySize() = 0;
    virtual WXNuint32 getIVSize() = 0;
    virtual WXNuint32 getBlockSize() = 0;
    // 1: block padding on (the default), 0: off.
    virtual WXNuint32 getPaddingOption() = 0;
    virtual void setPaddingOption(const WXNuint32& padding) = 0;
    // A random key / IV of the cipher's sizes (not installed).
    virtual WXNSecureBuffer generateCipherKey() = 0;
    virtual WXNBuffer generateIV() = 0;

protected:
    ISSLSymCipher() {}

private:
    ISSLSymCipher(const ISSLSymCipher&) = delete;
    ISSLSymCipher& operator=(const ISSLSymCipher&) = delete;
};

#endif
