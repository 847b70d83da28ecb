#include "MD5HashGenerator.h"

#include <memory>
#include <new>

#include "SSLManager.h"
#include "WXNLog.h"
#include "WexaBaseException.h"

namespace {

// Only this many digest bytes make up the text, whatever the digest length.
const unsigned HexedBytes = 16;
const unsigned HexLength = 2 * HexedBytes;

void logError(const WXNString& text)
{
    WXNLog::log("MD5HashGenerator", text, WexaTraceLog::WEXA_ERROR, WexaTraceLog::WEXA_DEBUG_HIGH, 0,
                WXNLog::CIMOMLOG);
}

}  // namespace

MD5HashGenerator::MD5HashGenerator() : MD5HashGenerator(SSL_DIG_ALG_SHA256) {}

MD5HashGenerator::MD5HashGenerator(QUMO_SSL_DIGEST_ALGORITHM algorithm)
{
    try {
        dgst = SSLManager::createDigest(algorithm);
    } catch (const WexaBaseException& e) {
        logError("Error creating digest object (" + e.getMessage() + ")");
    } catch (...) {
        logError("Unknown error creating digest object");
    }
}

void MD5HashGenerator::createDigest(const WXNSecureBuffer& input, WXNSecureBuffer& output) const
{
    if (dgst.IsNull()) {
        logError("digest object is NULL");
        return;
    }
    std::unique_ptr<char[]> text;
    try {
        text.reset(new char[HexLength + 1]);
    } catch (const std::bad_alloc& e) {
        logError(WXNString("Error generating digest data (") + e.what() + ")");
        return;
    }
    std::unique_ptr<unsigned char[]> digest;
    try {
        unsigned int length = 0;
        digest.reset(dgst->generate(input.buffer(), input.size(), length));
        if (digest == nullptr || length < HexedBytes) {
            logError("Error generating digest data.");
            return;
        }
    } catch (const WexaBaseException& e) {
        logError("Error generating digest data (" + e.getMessage() + ")");
        return;
    }
    try {
        make_hex(digest.get(), text.get());
        output.set(text.get(), HexLength + 1);
    } catch (...) {
        logError("Error generating digest data.");
    }
}

void MD5HashGenerator::make_hex(const unsigned char* digest, char* text)
{
    static const char digits[] = "0123456789abcdef";
    for (unsigned i = 0; i < HexedBytes; ++i) {
        text[2 * i] = digits[digest[i] >> 4];
        text[2 * i + 1] = digits[digest[i] & 0x0f];
    }
    text[HexLength] = '\0';
}
