#include "TorvaneCertIo.h"

#include <string>

#include <openssl/asn1err.h>
#include <openssl/bio.h>
#include <openssl/crypto.h>
#include <openssl/err.h>

#include "FileIoUtil.h"
#include "LegacyInterfaceGuard.h"
#include "TorvaneError.h"
#include "WexaBaseException.h"

namespace torvane {

void freeBio(BIO* bio)
{
    BIO_free_all(bio);
}

BIO* memoryStreamOf(const unsigned char* bytes, size_t n)
{
    BIO* memory = BIO_new(BIO_s_mem());
    if (memory != nullptr && n > 0 && BIO_write(memory, bytes, static_cast<int>(n)) != static_cast<int>(n)) {
        BIO_free_all(memory);
        return nullptr;
    }
    // The end of the bytes is the end of the input, not "try again later".
    if (memory != nullptr)
        BIO_set_mem_eof_return(memory, 0);
    return memory;
}

void appendStream(BIO* memory, WXNSecureBuffer& out)
{
    char* bytes = nullptr;
    const long length = BIO_get_mem_data(memory, &bytes);
    if (length > 0)
        out.append(bytes, static_cast<uint32_t>(length));
}

bool readFile(const WXNString& fileName, WXNSecureBuffer& out)
{
    BIO* file = BIO_new_file(fileName.buffer(), "rb");
    LegacyInterfaceGuard<BIO> fileGuard(file, freeBio);
    if (file == nullptr)
        return false;
    unsigned char chunk[4096];
    int n;
    while ((n = BIO_read(file, chunk, sizeof(chunk))) > 0)
        out.append(chunk, static_cast<uint32_t>(n));
    OPENSSL_cleanse(chunk, sizeof(chunk));
    return n == 0 || BIO_eof(file);
}

void replaceFile(const WXNString& fileName, const WXNSecureBuffer& data, const char* who,
                 const char* message)
{
    try {
        FileIoUtil().writeSecureData(fileName, data);
    } catch (const WexaBaseException& e) {
        ERR_clear_error();
        WXNString text(message);
        text += std::to_string(e.getCode() != 0 ? e.getCode() : -1).c_str();
        raise("TorvaneCert", who, text);
    }
}

void queueUnsupported()
{
    ERR_raise(ERR_LIB_ASN1, ASN1_R_UNKNOWN_FORMAT);
}

}  // namespace torvane
